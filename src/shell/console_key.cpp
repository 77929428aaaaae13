// SPDX-License-Identifier: MIT
// The key is read from /dev/tty, not standard input, so it works when the
// output is piped. Ctrl-C is read as an ordinary key (signals from the keys
// are off during the wait); a SIGTERM, SIGHUP or SIGINT from elsewhere puts
// the terminal back before the signal ends the process.
#include "shell/console_key.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace {

int tty_fd = -1;           // the terminal being waited on
struct termios saved_tty;  // its settings before the wait

void restore_tty_and_reraise(int sig)
{
    tcsetattr(tty_fd, TCSANOW, &saved_tty);  // async-signal-safe
    signal(sig, SIG_DFL);
    raise(sig);
}

void catch_ending_signals()
{
    struct sigaction action = {};
    action.sa_handler = restore_tty_and_reraise;
    sigemptyset(&action.sa_mask);
    static const int ending[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
    for (int sig : ending) sigaction(sig, &action, nullptr);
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
    catch_ending_signals();
    struct termios raw = saved_tty;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(tty_fd, TCSANOW, &raw);
    read_one_key();
    tcsetattr(tty_fd, TCSANOW, &saved_tty);
    close(tty_fd);
}
