// SPDX-License-Identifier: MIT
// A private Xvfb for one test program: started before the first test, on a
// display number the server picks itself, and stopped after the last one.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <string>

// Registered with AddGlobalTestEnvironment; sets DISPLAY for the tests and
// for every program they start.
class PrivateXServer : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    pid_t server_pid = -1;
};

// Runs the command through /bin/sh with a time limit; returns its exit status,
// or -1 when it could not be run or did not end normally.
int run_command(const std::string& command);
