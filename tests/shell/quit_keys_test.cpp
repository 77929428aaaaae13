// SPDX-License-Identifier: MIT
// Every place a player reads which keys end the game, held to the one list
// the game ends on (shell/quit_keys.h): the usage, the README's table of
// keys, the manual page's CONTROLS and the report's notice line.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "printed_text.h"
#include "shell/command_line.h"
#include "shell/quit_keys.h"
#include "shell/report.h"

#ifndef KELVARON_README
#error "the build names the README and the manual page's source for these tests"
#endif

namespace {

std::string file_text(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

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

TEST(QuitKeys, TheReadmesTableOfKeysNamesThem)
{
    const std::string readme = file_text(KELVARON_README);
    ASSERT_FALSE(readme.empty()) << "expected the README at " << KELVARON_README;
    std::vector<std::string> rows;
    const std::regex row("^\\| (.*) \\| end the game \\|$");
    for (const std::string& line : lines_of(readme)) {
        std::smatch found;
        if (std::regex_match(line, found, row)) rows.push_back(found[1].str());
    }
    ASSERT_EQ(rows.size(), 1u) << "expected one row of the README's key table that ends the game";
    EXPECT_EQ(rows[0], quit_key_names()) << "the README's keys that end the game";
}

// The page's CONTROLS give each key as a .TP entry: its tag line, .BR with
// every key quoted and ", " between them, then what the keys do.
TEST(QuitKeys, TheManualPageNamesThem)
{
    const std::vector<std::string> page = lines_of(file_text(KELVARON_MANUAL_SOURCE));
    ASSERT_FALSE(page.empty()) << "expected the manual page at " << KELVARON_MANUAL_SOURCE;
    std::vector<std::string> tags;
    for (size_t i = 1; i < page.size(); ++i)
        if (page[i] == "Quit the game.") tags.push_back(page[i - 1]);
    ASSERT_EQ(tags.size(), 1u) << "expected one entry \"Quit the game.\" in the page";
    std::string names;
    const std::regex quoted("\"([^\"]*)\"");
    for (std::sregex_iterator it(tags[0].begin(), tags[0].end(), quoted), end; it != end; ++it)
        names += (*it)[1].str();
    EXPECT_EQ(names, quit_key_names()) << "the page's tag line " << tags[0];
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
