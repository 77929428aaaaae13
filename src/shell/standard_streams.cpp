// SPDX-License-Identifier: MIT
// Standard streams the caller closed or pointed nowhere. With descriptor 1
// closed, the X connection would take it and the report would go into the
// X protocol; filling it with /dev/null opened read-only keeps every write
// failing, so a report that went nowhere is told as such.
#include "shell/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

bool fill_closed_standard_streams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open gives the lowest free descriptor: this one, as the lower ones are open.
        const int filled = open("/dev/null", O_RDONLY);
        if (filled < 0) return false;
        if (filled != fd) {
            close(filled);
            return false;
        }
    }
    return true;
}

bool standard_output_lost = false;

void begin_standard_output()
{
    std::clearerr(stdout);
    errno = 0;
}

namespace {

// A write that failed before the flush left its errno; the flush, finding
// nothing more to write, leaves it alone.
int standard_output_error()
{
    const bool flushed = std::fflush(stdout) == 0;
    const int cause = errno;
    const bool failed = !flushed || std::ferror(stdout);
    std::clearerr(stdout);
    if (!failed) return 0;
    return cause ? cause : EIO;
}

}  // namespace

std::string unwritten_output_line(const char* what, int error)
{
    if (error == 0) return "";
    return std::string("kelvaron: could not write ") + what +
           " to standard output: " + std::strerror(error) + "\n";
}

void tell_lost_standard_output(const char* what)
{
    const int error = standard_output_error();
    if (error == 0) return;
    std::fputs(unwritten_output_line(what, error).c_str(), stderr);
    std::fflush(stderr);
    standard_output_lost = true;
}
