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

void begin_standard_output()
{
    std::clearerr(stdout);
    errno = 0;
}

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

namespace {

std::string reason(int error)
{
    return std::strerror(error);
}

}  // namespace

std::string unwritten_output_line(int progress_error, int report_error)
{
    std::string what;
    if (progress_error && report_error && progress_error == report_error)
        what = "the progress lines and the report to standard output: " + reason(report_error);
    else if (progress_error && report_error)
        what = "the progress lines (" + reason(progress_error) + ") and the report (" +
               reason(report_error) + ") to standard output";
    else if (progress_error)
        what = "the progress lines to standard output: " + reason(progress_error);
    else if (report_error)
        what = "the report to standard output: " + reason(report_error);
    else
        return "";
    return "kelvaron: could not write " + what + "\n";
}
