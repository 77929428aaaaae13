// SPDX-License-Identifier: MIT
// The key is read from /dev/tty, not standard input, so it works when the
// output is piped. The wait is raw in every way that could swallow a byte:
// no canonical lines, no echo, no signals from the keys (Ctrl-C is a key
// here) and no flow control (Ctrl-S and Ctrl-Q are keys too). Whatever was
// typed during play is thrown away as the wait begins, so only a key
// pressed after the report ends it.
//
// The terminal is the player's shell's once the game is gone, so every
// way out puts it back: the key, any signal whose default action ends the
// process (restored, then re-raised to end it as it would have), and a stop
// (restored on SIGTSTP, raw again on SIGCONT, as a full-screen terminal
// program does). A signal the caller had ignored stays ignored.
#include "shell/console_key.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace {

int tty_fd = -1;           // the terminal being waited on
struct termios saved_tty;  // its settings before the wait, for every way out
struct termios raw_tty;    // the wait's own settings, taken again after a stop

// Every signal the wait takes over, and what each did before, so it leaves
// them as it found them.
sigset_t taken_signals;
struct sigaction previous_actions[NSIG];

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
// after the stop, in retake_raw_tty.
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
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the process stops here
    sigaction(SIGTSTP, &current, nullptr);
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

void take_signal(int sig, void (*handler)(int))
{
    struct sigaction current;
    if (sigaction(sig, nullptr, &current) != 0) return;  // not one this system has
    if (current.sa_handler == SIG_IGN) return;           // the caller asked for it to be ignored
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGCONT);  // no raw mode again while a handler runs
    if (sigaction(sig, &action, &previous_actions[sig]) != 0) return;
    sigaddset(&taken_signals, sig);
}

// Every signal whose default action ends the process, SIGKILL aside, which
// nothing can catch.
void take_signals()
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
    sigemptyset(&taken_signals);
    for (int sig : ending) take_signal(sig, restore_tty_and_reraise);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) take_signal(sig, restore_tty_and_reraise);
    take_signal(SIGTSTP, stop_with_tty_restored);
    take_signal(SIGCONT, retake_raw_tty);
}

// With the taken signals held back, so none finds the terminal half put back;
// one that came meanwhile is delivered afterwards, as the caller had it.
void restore_tty_and_signals()
{
    sigset_t before;
    sigprocmask(SIG_BLOCK, &taken_signals, &before);
    if (in_foreground()) tcsetattr(tty_fd, TCSANOW, &saved_tty);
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

void read_one_key()
{
    unsigned char key;
    // A signal that does not end us interrupts the read: keep waiting. A
    // hung-up terminal gives end of file or an error: stop waiting.
    while (read(tty_fd, &key, 1) < 0 && errno == EINTR) {}
}

}  // namespace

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
