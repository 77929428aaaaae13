// SPDX-License-Identifier: MIT
// The places the program itself names the keys that end the game, held to
// the one list the game ends on (shell/quit_keys.h): the usage and the
// report's notice line. The documents are held to it with the other facts
// they state (document_facts_test.cpp).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "printed_text.h"
#include "shell/command_line.h"
#include "shell/quit_keys.h"
#include "shell/report.h"

namespace {

TEST(QuitKeys, TheUsageNamesThem)
{
    char name[] = "kelvaron";
    char help[] = "--help";
    char* argv[] = {name, help, nullptr};
    const CommandLine command = read_command_line(2, argv);
    const std::string usage =
        printed([&](std::FILE* out) { answer_command_line(command, out, stderr); });
    const std::regex line("\n  (.*[^ ]) +end the game\n");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(usage, found, line))
        << "expected a line of the usage for the keys that end the game, got:\n"
        << usage;
    EXPECT_EQ(found[1].str(), quit_key_names());
}

// On a key cap Q and q are one key, so the report's short notice names each
// cap once: "Esc or Q quits".
TEST(QuitKeys, TheReportsNoticeNamesTheirKeyCaps)
{
    std::vector<std::string> caps;
    for (const QuitKey& quit : QUIT_KEYS) {
        std::string cap = quit.name;
        if (cap.size() == 1) cap[0] = static_cast<char>(std::toupper(cap[0]));
        bool known = false;
        for (const std::string& seen : caps) known = known || seen == cap;
        if (!known) caps.push_back(cap);
    }
    // From the comma after the arrows, so that a key left out of the list
    // cannot hide inside the notice's longer phrase.
    std::string phrase = ", ";
    for (const std::string& cap : caps) phrase += (phrase == ", " ? "" : " or ") + cap;
    phrase += " quits.";
    const std::string report = printed([](std::FILE* out) { print_report(out, false, 0, 0); });
    EXPECT_NE(report.find(phrase), std::string::npos)
        << "expected the report's notice to say \"" << phrase << "\", got:\n"
        << report;
}

}  // namespace
