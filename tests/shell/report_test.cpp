// SPDX-License-Identifier: MIT
// The end-of-game report, printed into a buffer and read line by line, every
// line word for word: this is where the report's text is held. The rig's
// tests of the real game check only what the game alone can show (its
// counts, the best player's line, the order of things on the terminal).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "printed_text.h"
#include "shell/report.h"

namespace {

const std::string SEPARATOR(53, '-');

// The whole report, line by line, as a player reads it.
std::vector<std::string> expected_report(bool won, int shortest, int moves)
{
    std::vector<std::string> lines{
        SEPARATOR,
        "#                    Kelvaron 2.1                   #",
    };
    if (won) {
        lines.push_back(SEPARATOR);
        lines.push_back("# The shortest path " + std::to_string(shortest) +
                        ".                            #");
        lines.push_back("# Your path " + std::to_string(moves) +
                        ".                                    #");
        lines.push_back("# Congratulate you passed the game.                 #");
        if (shortest == moves) {
            lines.push_back(SEPARATOR);
            lines.push_back("#           YOU BEST PLAYER OF THE WORLD.           #");
        }
    }
    const std::string closing[] = {
        SEPARATOR,
        "# Every run builds a new maze: play again for       #",
        "# another. Arrows roll the ball, Esc or Q quits.    #",
        "# Series found:                                     #",
        "#        Kelvaron 1: the maze seen from above.      #",
        "#        Kelvaron 2: the maze in three dimensions.  #",
        SEPARATOR,
        "#         Denoted to Birth day of my sister.        #",
        SEPARATOR,
    };
    lines.insert(lines.end(), std::begin(closing), std::end(closing));
    return lines;
}

std::string report_text(bool won, int shortest, int moves)
{
    return printed([&](std::FILE* out) { print_report(out, won, shortest, moves); });
}

struct Shape {
    const char* name;
    bool won;
    int shortest, moves;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Shape& c, std::ostream* out)
{
    *out << c.name;
}

class ReportTest : public ::testing::TestWithParam<Shape> {};

TEST_P(ReportTest, PrintsTheBoxLineByLine)
{
    const Shape& s = GetParam();
    const std::string text = report_text(s.won, s.shortest, s.moves);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "expected the last line ended";
    std::vector<std::string> got;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        got.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    const std::vector<std::string> expected = expected_report(s.won, s.shortest, s.moves);
    ASSERT_EQ(got.size(), expected.size()) << "lines of the report:\n" << text;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
    // The box's edge: every line but the two count lines is 53 wide.
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i].find("path ") == std::string::npos) {
            EXPECT_EQ(got[i].size(), 53u) << "line " << i + 1 << ": \"" << got[i] << "\"";
        }
}

// Two-digit and four-digit counts stand a column in and out of the box.
const Shape SHAPES[] = {
    {"quit_shows_no_counts", false, 130, 7},
    {"quit_with_equal_counts_shows_no_best_line", false, 1, 1},
    {"win", true, 130, 142},
    {"perfect_win", true, 130, 130},
    {"win_with_two_digit_counts", true, 45, 47},
    {"win_with_four_digit_moves", true, 130, 1002},
};

INSTANTIATE_TEST_SUITE_P(Shapes, ReportTest, ::testing::ValuesIn(SHAPES),
                         [](const auto& info) { return std::string(info.param.name); });

// The box's words stay as the game has always printed them, so the banner
// names the version in a literal of its own; it must be the version the
// build gives --version and the manual page.
TEST(Report, TheBannerNamesTheVersionOfTheBuild)
{
    const std::string banner = report_text(false, 0, 0).substr(SEPARATOR.size() + 1, 53);
    EXPECT_NE(banner.find(" Kelvaron " KELVARON_VERSION " "), std::string::npos)
        << "expected the banner to name version " << KELVARON_VERSION << ", got " << banner;
}

// The manual page quotes the best player's line as the box shows it.
TEST(Report, TheManualPageQuotesTheBestPlayersLine)
{
    std::ifstream page(KELVARON_MANUAL_SOURCE);
    std::vector<std::string> quoted;
    for (std::string line; std::getline(page, line);)
        if (line.rfind(".B \"", 0) == 0 && line.size() > 5 && line.back() == '"')
            quoted.push_back(line.substr(4, line.size() - 5));
    const std::string perfect = report_text(true, 130, 130);
    const std::string won = report_text(true, 130, 131);
    size_t found = 0;
    for (const std::string& text : quoted)
        if (perfect.find(" " + text + " ") != std::string::npos &&
            won.find(text) == std::string::npos)
            ++found;
    EXPECT_EQ(found, 1u) << "expected the page to quote, in one .B line, the line that only a "
                            "perfect game's report has";
}

}  // namespace
