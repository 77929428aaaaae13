// SPDX-License-Identifier: MIT
// The standard streams as a caller may leave them: descriptors closed before
// start are filled with /dev/null, read-only, in a child process that closes
// them for real; and the one line told when output was lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "shell/standard_streams.h"

namespace {

struct Closed {
    const char* name;
    bool fd[3];  // which of 0, 1 and 2 the caller closed
};

void PrintTo(const Closed& c, std::ostream* out)
{
    *out << c.name;
}

// What one descriptor is after the filling, in words a failure can show.
std::string describe(int fd, const struct stat& was)
{
    struct stat now;
    if (fstat(fd, &now) != 0) return "closed";
    struct stat null;
    if (stat("/dev/null", &null) != 0) return "no /dev/null to compare with";
    const bool is_null = S_ISCHR(now.st_mode) && now.st_rdev == null.st_rdev;
    if (was.st_ino == 0) {
        if (!is_null) return "filled with something other than /dev/null";
        const char byte = 'x';
        if (write(fd, &byte, 1) != -1 || errno != EBADF) return "filled with /dev/null, writable";
        return "filled with /dev/null, read-only";
    }
    return now.st_ino == was.st_ino && now.st_dev == was.st_dev ? "kept" : "replaced";
}

// Runs the filling in a child that first closes the chosen descriptors, and
// gives back its account of 0, 1 and 2 and of the next descriptor opened.
std::string fill_in_child(const Closed& closed)
{
    int result[2];
    if (pipe(result) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        struct stat was[3] = {};
        for (int fd = 0; fd < 3; ++fd)
            if (!closed.fd[fd] && fstat(fd, &was[fd]) != 0) _exit(2);
        for (int fd = 0; fd < 3; ++fd)
            if (closed.fd[fd]) close(fd);
        const bool filled = fill_closed_standard_streams();
        std::string account = filled ? "" : "fill failed; ";
        for (int fd = 0; fd < 3; ++fd)
            account += std::to_string(fd) + " " + describe(fd, was[fd]) + "; ";
        const int next = open("/dev/null", O_RDONLY);
        account += next > 2 ? "next open above 2" : "next open " + std::to_string(next);
        if (write(result[1], account.data(), account.size()) < 0) _exit(3);
        _exit(0);
    }
    close(result[1]);
    std::string account;
    char chunk[256];
    for (ssize_t got; (got = read(result[0], chunk, sizeof chunk)) > 0;) account.append(chunk, got);
    close(result[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return account;
}

class FillClosed : public ::testing::TestWithParam<Closed> {};

TEST_P(FillClosed, FillsOnlyTheClosedOnesWithReadOnlyNull)
{
    const Closed& closed = GetParam();
    std::string expected;
    for (int fd = 0; fd < 3; ++fd)
        expected += std::to_string(fd) + " " +
                    (closed.fd[fd] ? "filled with /dev/null, read-only" : "kept") + "; ";
    expected += "next open above 2";
    EXPECT_EQ(fill_in_child(closed), expected);
}

const Closed CLOSED_CASES[] = {
    {"none", {false, false, false}},           {"input", {true, false, false}},
    {"output", {false, true, false}},          {"error", {false, false, true}},
    {"output_and_error", {false, true, true}}, {"all_three", {true, true, true}},
};

INSTANTIATE_TEST_SUITE_P(Streams, FillClosed, ::testing::ValuesIn(CLOSED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct Lost {
    const char* name;
    const char* what;
    int error;
    const char* expected;
};

void PrintTo(const Lost& c, std::ostream* out)
{
    *out << c.name;
}

class UnwrittenOutput : public ::testing::TestWithParam<Lost> {};

TEST_P(UnwrittenOutput, SaysWhatWasLostAndWhy)
{
    const Lost& lost = GetParam();
    EXPECT_EQ(unwritten_output_line(lost.what, lost.error), lost.expected);
}

const Lost LOST_CASES[] = {
    {"nothing", "the report", 0, ""},
    {"progress_lines", "the progress lines", ENOSPC,
     "kelvaron: could not write the progress lines to standard output: "
     "No space left on device\n"},
    {"progress_lines_closed", "the progress lines", EBADF,
     "kelvaron: could not write the progress lines to standard output: Bad file descriptor\n"},
    {"report", "the report", EPIPE,
     "kelvaron: could not write the report to standard output: Broken pipe\n"},
};

INSTANTIATE_TEST_SUITE_P(Writes, UnwrittenOutput, ::testing::ValuesIn(LOST_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
