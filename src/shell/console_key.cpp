// SPDX-License-Identifier: MIT
// The key is read from /dev/tty, not standard input, so it works when the
// output is piped. The wait is raw in every way that could swallow a byte:
// no canonical lines, no echo, no signals from the keys (Ctrl-C is a key
// here) and no flow control (Ctrl-S and Ctrl-Q are keys too). Whatever was
// typed during play is thrown away as the wait begins, so only a key
// pressed after the report ends it.
//
// A key held as the game's window closed goes on repeating into whichever
// window takes the keyboard next, often the player's terminal; the terminal
// cannot tell a repeat from a press. So what arrives is thrown away, as the
// rule of key_wait_rules says, until the X server has that key up, and only
// then does a key count.
//
// A key may send several bytes (an arrow is ESC [ A), and a slow link
// spaces them: the wait reads the key by the terminal's syntax and waits
// only for what is still missing, so a key of one byte ends it at once.
// Bytes beyond the key mean a burst: they are taken while more keep coming.
// A paste the terminal marks (the wait turns bracketed paste on, as a line
// editor does) is taken to its end mark however slowly it comes. The
// terminal is handed back with its input flushed, so no tail of either is
// left for the shell to run as a command. Every wait here is bounded, so a
// terminal that never stops sending cannot hold the game.
//
// The terminal is the player's shell's once the game is gone, so every
// way out puts it back, bracketed paste off again included: the key, any
// signal whose default action ends the process (restored, then re-raised
// to end it as it would have), and a stop (restored on SIGTSTP, raw again
// on SIGCONT, as a full-screen terminal program does). A signal the caller
// had ignored stays ignored.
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
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "shell/key_syntax.h"
#include "shell/key_wait_rules.h"
#include "shell/key_wait_timings.h"

namespace {

int tty_fd = -1;           // the terminal being waited on
struct termios saved_tty;  // its settings before the wait, for every way out
struct termios raw_tty;    // the wait's own settings, taken again after a stop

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

// Bracketed paste on or off: a write, safe in a signal handler. A terminal
// without the mode ignores both, but one that says it is dumb (TERM=dumb,
// as an editor's shell window does) would show them as text: there, as a
// line editor does, the wait leaves the mode alone. Only from the
// foreground, where writing cannot stop the game with SIGTTOU.
const char PASTE_MARKS_ON[] = "\033[?2004h";
const char PASTE_MARKS_OFF[] = "\033[?2004l";
bool pastes_can_be_marked = false;  // the terminal is not a dumb one

bool terminal_takes_control_sequences()
{
    const char* term = std::getenv("TERM");
    return term && *term && std::strcmp(term, "dumb") != 0;
}

void mark_pastes(bool on)
{
    if (!pastes_can_be_marked || !in_foreground()) return;
    const char* mode = on ? PASTE_MARKS_ON : PASTE_MARKS_OFF;
    while (write(tty_fd, mode, sizeof PASTE_MARKS_ON - 1) < 0 && errno == EINTR) {}
}

void restore_tty_and_reraise(int sig)
{
    mark_pastes(false);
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
    mark_pastes(false);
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
    mark_pastes(true);
    errno = saved_errno;
}

// Also after a SIGSTOP, which nothing can catch: the shell has put its own
// settings back by the time it resumes the game.
void retake_raw_tty(int)
{
    const int saved_errno = errno;
    if (in_foreground()) tcsetattr(tty_fd, TCSANOW, &raw_tty);
    mark_pastes(true);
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
    mark_pastes(false);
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

enum Arrival : std::uint8_t { BYTES_CAME, NOTHING_CAME, TERMINAL_GONE };

// Waits up to `wait_ms` for input, 0 to look without waiting; a signal
// that does not end us interrupts nothing.
Arrival wait_for_bytes(int wait_ms)
{
    const long long deadline = now_ms() + wait_ms;
    for (;;) {
        struct pollfd tty = {tty_fd, POLLIN, 0};
        const long long left = deadline - now_ms();
        const int ready = poll(&tty, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return TERMINAL_GONE;
        if (ready == 0) return NOTHING_CAME;
        return (tty.revents & POLLIN) ? BYTES_CAME : TERMINAL_GONE;
    }
}

// Reads what the terminal has, at least a byte, blocking for it; 0 once
// it has hung up or failed.
size_t read_bytes(unsigned char* into, size_t room)
{
    ssize_t got;
    while ((got = read(tty_fd, into, room)) < 0 && errno == EINTR) {}
    return got > 0 ? static_cast<size_t>(got) : 0;
}

// Throws away whatever arrives until nothing has for `quiet_ms`, or until
// `limit_ms` have passed; false once the terminal is gone.
bool take_bytes_until_quiet(int quiet_ms, int limit_ms)
{
    const long long deadline = now_ms() + limit_ms;
    unsigned char thrown[4096];
    for (long long left = limit_ms; left > 0; left = deadline - now_ms()) {
        const Arrival arrival = wait_for_bytes(static_cast<int>(quiet_ms < left ? quiet_ms : left));
        if (arrival == NOTHING_CAME) return true;
        if (arrival == TERMINAL_GONE || read_bytes(thrown, sizeof thrown) == 0) return false;
    }
    return true;
}

int since(long long then_ms)
{
    return static_cast<int>(now_ms() - then_ms);
}

// Throws away what the terminal sends while a key held as the window closed
// may be repeating into it, until the rule says a key counts; false once the
// terminal is gone.
bool throw_away_held_key(const HeldKeyWatch& held)
{
    const long long start = now_ms();
    long long last_byte = start;
    long long all_up = start;
    KeyWatch keys = !held.key_held ? KeyWatch::NOTHING_HELD
                    : held.ask     ? KeyWatch::STILL_DOWN
                                   : KeyWatch::CANNOT_WATCH;
    unsigned char thrown[4096];
    for (;;) {
        if (keys == KeyWatch::STILL_DOWN) {
            keys = held.ask();
            all_up = now_ms();  // kept from the first answer that has them all up
        }
        const DiscardStep step = next_discard_step(
            {keys, since(start), since(all_up), since(last_byte), held.quiet_needed_ms});
        if (step.armed) return true;
        const Arrival arrival = wait_for_bytes(step.wait_ms);
        if (arrival == TERMINAL_GONE) return false;
        if (arrival == BYTES_CAME) {
            if (read_bytes(thrown, sizeof thrown) == 0) return false;
            last_byte = now_ms();
        }
    }
}

// The rest of a marked paste, whose first `count` bytes came with its start
// mark, taken to its end mark, for PASTE_LIMIT_MS at most; false once the
// terminal is gone.
bool take_paste(const unsigned char* first, size_t count)
{
    size_t matched = 0;
    for (size_t at = 0; at < count && matched < sizeof PASTE_END; ++at)
        matched = paste_end_matched(matched, first[at]);
    const long long deadline = now_ms() + PASTE_LIMIT_MS;
    unsigned char chunk[4096];
    while (matched < sizeof PASTE_END) {
        const long long left = deadline - now_ms();
        if (left <= 0) return true;
        const Arrival arrival = wait_for_bytes(static_cast<int>(left));
        if (arrival == TERMINAL_GONE) return false;
        if (arrival == NOTHING_CAME) return true;
        const size_t got = read_bytes(chunk, sizeof chunk);
        if (got == 0) return false;
        for (size_t at = 0; at < got && matched < sizeof PASTE_END; ++at)
            matched = paste_end_matched(matched, chunk[at]);
    }
    return true;
}

// One key, whole, and then whatever keeps coming right after it. The
// first read blocks: the key may come at any time. A key that is whole
// with nothing after it ends the read without any wait.
void read_one_key()
{
    unsigned char key[KEY_BYTES_MAX];
    size_t count = read_bytes(key, sizeof key);
    if (count == 0) return;  // a hung-up terminal: stop waiting
    size_t length;
    while ((length = key_length(key, count)) == 0 && count < sizeof key) {
        // Esc alone, or a key whose next byte is on its way.
        const Arrival arrival = wait_for_bytes(KEY_BYTE_GAP_MS);
        if (arrival == TERMINAL_GONE) return;
        if (arrival == NOTHING_CAME) break;
        const size_t got = read_bytes(key + count, sizeof key - count);
        if (got == 0) return;
        count += got;
    }
    if (is_paste_start(key, length) && !take_paste(key + length, count - length)) return;
    const bool more = (length > 0 && count > length && !is_paste_start(key, length)) ||
                      wait_for_bytes(0) == BYTES_CAME;
    if (more) take_bytes_until_quiet(BURST_GAP_MS, BURST_LIMIT_MS);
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

void wait_for_console_key(const HeldKeyWatch& held)
{
    tty_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty_fd < 0) return;
    if (tcgetattr(tty_fd, &saved_tty) != 0) {
        close(tty_fd);
        return;
    }
    make_raw_settings();
    pastes_can_be_marked = terminal_takes_control_sequences();
    take_signals();
    enter_raw_tty();
    mark_pastes(true);
    if (throw_away_held_key(held)) read_one_key();
    restore_tty_and_signals();
    close(tty_fd);
}
