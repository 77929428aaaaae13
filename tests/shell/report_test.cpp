// SPDX-License-Identifier: MIT
// The end-of-game report, printed into a buffer and compared with the text a
// player sees, line for line.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/report.h"

namespace {

const std::string SEP = "-----------------------------------------------------\n";
const std::string BANNER = "#                    Kelvaron 2.1                   #\n";
const std::string CLOSING = SEP +
                            "# Every run builds a new maze: play again for       #\n"
                            "# another. Arrows roll the ball, Esc or Q quits.    #\n"
                            "# Series found:                                     #\n"
                            "#        Kelvaron 1: the maze seen from above.      #\n"
                            "#        Kelvaron 2: the maze in three dimensions.  #\n" +
                            SEP + "#         Denoted to Birth day of my sister.        #\n" + SEP;

std::string report_text(bool won, int shortest, int moves)
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    print_report(out, won, shortest, moves);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

std::string win_lines(const std::string& shortest, const std::string& moves)
{
    return SEP + "# The shortest path " + shortest + ".                            #\n" +
           "# Your path " + moves + ".                                    #\n" +
           "# Congratulate you passed the game.                 #\n";
}

struct Shape {
    const char* name;
    bool won;
    int shortest, moves;
    std::string expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Shape& c, std::ostream* out)
{
    *out << c.name;
}

class ReportTest : public ::testing::TestWithParam<Shape> {};

TEST_P(ReportTest, PrintsExactlyTheBoxedLines)
{
    const Shape& s = GetParam();
    EXPECT_EQ(report_text(s.won, s.shortest, s.moves), s.expected);
}

const Shape SHAPES[] = {
    {"quit_shows_no_counts", false, 130, 7, SEP + BANNER + CLOSING},
    {"win", true, 130, 142, SEP + BANNER + win_lines("130", "142") + CLOSING},
    {"perfect_win", true, 130, 130,
     SEP + BANNER + win_lines("130", "130") + SEP +
         "#           YOU BEST PLAYER OF THE WORLD.           #\n" + CLOSING},
    {"win_with_two_digit_counts", true, 45, 47, SEP + BANNER + win_lines("45", "47") + CLOSING},
    {"win_with_four_digit_moves", true, 130, 1002,
     SEP + BANNER + win_lines("130", "1002") + CLOSING},
};

INSTANTIATE_TEST_SUITE_P(Shapes, ReportTest, ::testing::ValuesIn(SHAPES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Report, FixedLinesAre53WideAndNumberLinesFollowTheirDigits)
{
    const std::string text = report_text(true, 45, 1002);
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        size_t expected = 53;
        if (line.rfind("# The shortest path", 0) == 0) expected = 52;  // two digits
        if (line.rfind("# Your path", 0) == 0) expected = 54;          // four digits
        EXPECT_EQ(line.size(), expected) << "line: \"" << line << "\"";
        if (line[0] == '#') {
            EXPECT_EQ(line.back(), '#') << line;
        }
        start = end + 1;
    }
}

TEST(Report, ShapesHaveTheirLineCounts)
{
    auto lines = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
    EXPECT_EQ(lines(report_text(false, 1, 1)), 11);
    EXPECT_EQ(lines(report_text(true, 1, 2)), 15);
    EXPECT_EQ(lines(report_text(true, 2, 2)), 17);
}

}  // namespace
