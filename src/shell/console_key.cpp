// SPDX-License-Identifier: MIT
// The key is read from /dev/tty, not standard input, so it works when the
// output is piped. The wait is raw in every way that could swallow a byte:
// no canonical lines, no echo, no signals from the keys (Ctrl-C is a key
// here) and no flow control (Ctrl-S and Ctrl-Q are keys too). Whatever was
// typed during play is thrown away as the wait begins, so only a key
// pressed after the report ends it.
//
// A key may send several bytes (an arrow is ESC [ A), all in one write of
// the terminal: the wait takes what follows the first byte for a moment, and
// hands the terminal back with its input flushed, so no tail of the key is
// left for the shell to run as a command.
//
// The terminal is the player's shell's once the game is gone, so every
// way out puts it back: the key, any signal whose default action ends the
// process (restored, then re-raised to end it as it would have), and a stop
// (restored on SIGTSTP, raw again on SIGCONT, as a full-screen terminal
// program does). A signal the caller had ignored stays ignored.
//
// The handlers share the terminal and its two settings, so they run on the
// main thread only, one at a time: the threads the GL renderer starts have
// these signals blocked from birth, and each handler blocks the others.
#include "shell/console_key.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <ctime>

namespace {

int tty_fd = -1;           // the terminal being waited on
struct termios saved_tty;  // its settings before the wait, for every way out
struct termios raw_tty;    // the wait's own settings, taken again after a stop

// A terminal sends a whole key in one write; this allows for a slow link.
constexpr int KEY_BYTES_WINDOW_MS = 50;

// Every signal the wait takes over, and what each did before, so it leaves
// them as it found them.
sigset_t taken_signals;
struct sigaction previous_actions[NSIG];

// The main thread's mask from before block_key_wait_signals.
sigset_t mask_before_block;

// The terminal may be set only while the game is its foreground job: from
// the background, setting it would stop the game with SIGTTOU instead.
bool in_foreground()
{
    return tcgetpgrp(tty_fd) == getpgrp();
}

void restore_tty_and_reraise(int sig)
{
    if (in_foreground()) tcsetattr(tty_fd, TCSANOW, &saved_tty);  // async-signal-safe
    signal(sig, SIG_DFL);
    raise(sig);  // delivered once this handler returns, and ends the process
}

// SIGCONT is blocked while this runs, so the terminal goes raw again only
// after the stop. The kernel discards the stop when no job-control shell
// is there to resume the game (its process group is orphaned): the wait
// goes on at once, and must be raw again then too, so this handler retakes
// raw mode itself rather than leave it to a SIGCONT that never comes.
void stop_with_tty_restored(int)
{
    const int saved_errno = errno;
    if (in_foreground()) tcsetattr(tty_fd, TCSANOW, &saved_tty);
    struct sigaction current;
    sigaction(SIGTSTP, nullptr, &current);
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the process stops here, or the stop is dropped
    sigaction(SIGTSTP, &current, nullptr);     // for the next stop
    if (in_foreground()) tcsetattr(tty_fd, TCSANOW, &raw_tty);
    errno = saved_errno;
}

// Also after a SIGSTOP, which nothing can catch: the shell has put its own
// settings back by the time it resumes the game.
void retake_raw_tty(int)
{
    const int saved_errno = errno;
    if (in_foreground()) tcsetattr(tty_fd, TCSANOW, &raw_tty);
    errno = saved_errno;
}

// Every signal whose default action ends the process, SIGKILL aside, which
// nothing can catch; and the two of a stop.
void list_wait_signals(sigset_t& signals)
{
    static const int ending[] = {
        SIGHUP,    SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
        SIGFPE,    SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
        SIGXCPU,   SIGVTALRM, SIGXFSZ, SIGPROF, SIGPOLL, SIGSYS,
#ifdef SIGSTKFLT
        SIGSTKFLT,
#endif
#ifdef SIGPWR
        SIGPWR,
#endif
    };
    sigemptyset(&signals);
    for (int sig : ending) sigaddset(&signals, sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&signals, sig);
    sigaddset(&signals, SIGTSTP);
    sigaddset(&signals, SIGCONT);
}

// Each handler runs with every other wait signal blocked: none finds the
// terminal half set by another, and no raw mode comes back while one runs.
void take_signal(int sig, const sigset_t& wait_signals)
{
    struct sigaction current;
    if (sigaction(sig, nullptr, &current) != 0) return;  // not one this system has
    if (current.sa_handler == SIG_IGN) return;           // the caller asked for it to be ignored
    struct sigaction action = {};
    action.sa_handler = sig == SIGTSTP   ? stop_with_tty_restored
                        : sig == SIGCONT ? retake_raw_tty
                                         : restore_tty_and_reraise;
    action.sa_mask = wait_signals;
    if (sigaction(sig, &action, &previous_actions[sig]) != 0) return;
    sigaddset(&taken_signals, sig);
}

void take_signals()
{
    sigset_t wait_signals;
    list_wait_signals(wait_signals);
    sigemptyset(&taken_signals);
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&wait_signals, sig)) take_signal(sig, wait_signals);
}

// With the taken signals held back, so none finds the terminal half put back;
// one that came meanwhile is delivered afterwards, as the caller had it. The
// flush drops whatever the key left queued, and anything typed before it.
void restore_tty_and_signals()
{
    sigset_t before;
    sigprocmask(SIG_BLOCK, &taken_signals, &before);
    if (in_foreground()) tcsetattr(tty_fd, TCSAFLUSH, &saved_tty);
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&taken_signals, sig)) sigaction(sig, &previous_actions[sig], nullptr);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Set before any handler is taken: retake_raw_tty may need it at once.
void make_raw_settings()
{
    raw_tty = saved_tty;
    raw_tty.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw_tty.c_iflag &= ~static_cast<tcflag_t>(IXON);
    raw_tty.c_cc[VMIN] = 1;
    raw_tty.c_cc[VTIME] = 0;
}

void enter_raw_tty()
{
    // The flush is part of the same call: a key sent as soon as raw mode
    // shows is never lost, and nothing typed before it ends the wait.
    while (tcsetattr(tty_fd, TCSAFLUSH, &raw_tty) != 0 && errno == EINTR) {}
}

long long now_ms()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The rest of a key: whatever comes within the window after its first
// byte. Bounded by the window, so a terminal that never stops sending
// cannot hold the game.
void read_rest_of_key()
{
    const long long deadline = now_ms() + KEY_BYTES_WINDOW_MS;
    for (long long left = KEY_BYTES_WINDOW_MS; left > 0; left = deadline - now_ms()) {
        struct pollfd tty = {tty_fd, POLLIN, 0};
        const int ready = poll(&tty, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (tty.revents & POLLIN) == 0) return;
        unsigned char rest[64];
        const ssize_t got = read(tty_fd, rest, sizeof rest);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
    }
}

void read_one_key()
{
    unsigned char first;
    // A signal that does not end us interrupts the read: keep waiting. A
    // hung-up terminal gives end of file or an error: stop waiting.
    ssize_t got;
    while ((got = read(tty_fd, &first, 1)) < 0 && errno == EINTR) {}
    if (got == 1) read_rest_of_key();
}

}  // namespace

void block_key_wait_signals()
{
    sigset_t wait_signals;
    list_wait_signals(wait_signals);
    pthread_sigmask(SIG_BLOCK, &wait_signals, &mask_before_block);
}

void unblock_key_wait_signals()
{
    pthread_sigmask(SIG_SETMASK, &mask_before_block, nullptr);
}

void wait_for_console_key()
{
    tty_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty_fd < 0) return;
    if (tcgetattr(tty_fd, &saved_tty) != 0) {
        close(tty_fd);
        return;
    }
    make_raw_settings();
    take_signals();
    enter_raw_tty();
    read_one_key();
    restore_tty_and_signals();
    close(tty_fd);
}
