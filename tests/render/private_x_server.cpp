// SPDX-License-Identifier: MIT
// The private X server. Xvfb writes its display number to the -displayfd
// pipe once it accepts connections, so no test waits a guessed time for it.
#include "private_x_server.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string read_display_number(int fd)
{
    std::string number;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n') number += c;
    return number;
}

}  // namespace

void PrivateXServer::SetUp()
{
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0) << "expected a pipe for -displayfd";
    server_pid = fork();
    ASSERT_GE(server_pid, 0) << "expected to fork for Xvfb";
    if (server_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that dies takes its server with it
        close(pipe_fds[0]);
        const std::string fd = std::to_string(pipe_fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_fds[1]);
    const std::string number = read_display_number(pipe_fds[0]);
    close(pipe_fds[0]);
    ASSERT_FALSE(number.empty()) << "expected Xvfb to report its display number, got nothing";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
}

void PrivateXServer::TearDown()
{
    if (server_pid <= 0) return;
    kill(server_pid, SIGTERM);
    int status = 0;
    waitpid(server_pid, &status, 0);
    server_pid = -1;
}

int run_command(const std::string& command)
{
    const int status = std::system(("timeout 20 " + command).c_str());
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
