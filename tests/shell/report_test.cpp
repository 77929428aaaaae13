// SPDX-License-Identifier: MIT
// The end-of-game report, printed into a buffer and read line by line: the
// fixed lines and the number lines word for word, the free lines (the words
// under the box's top and the list of the series, the game's own to choose)
// by their boxed form.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "shell/report.h"

namespace {

constexpr size_t BOX_WIDTH = 53;
const std::string SEPARATOR(BOX_WIDTH, '-');
const std::string BANNER = "#                    Kelvaron 2.1                   #";
const std::string SERIES = "# Series found:                                     #";
const std::string CONGRATULATE = "# Congratulate you passed the game.                 #";
const std::string BEST = "#           YOU BEST PLAYER OF THE WORLD.           #";
const std::string DEDICATION = "#         Denoted to Birth day of my sister.        #";

// One line as expected: its exact text, or for a free line only its form,
// 53 wide with "#" at both ends, and where `indent` is set its text that
// many spaces in.
struct Line {
    std::string text;
    bool free;
    size_t indent;
};

Line fixed(const std::string& text)
{
    return {text, false, 0};
}

Line free_line(size_t indent = 0)
{
    return {"", true, indent};
}

std::vector<Line> expected_report(bool won, int shortest, int moves)
{
    std::vector<Line> lines{fixed(SEPARATOR), fixed(BANNER)};
    if (won) {
        lines.push_back(fixed(SEPARATOR));
        lines.push_back(fixed("# The shortest path " + std::to_string(shortest) +
                              ".                            #"));
        lines.push_back(fixed("# Your path " + std::to_string(moves) +
                              ".                                    #"));
        lines.push_back(fixed(CONGRATULATE));
        if (shortest == moves) {
            lines.push_back(fixed(SEPARATOR));
            lines.push_back(fixed(BEST));
        }
    }
    for (const Line& line :
         {fixed(SEPARATOR), free_line(), free_line(), fixed(SERIES), free_line(8), free_line(8),
          fixed(SEPARATOR), fixed(DEDICATION), fixed(SEPARATOR)})
        lines.push_back(line);
    return lines;
}

// Why `line` is not of the free form expected, or empty.
std::string free_form_problem(const std::string& line, size_t indent)
{
    if (line.size() != BOX_WIDTH || line.front() != '#' || line.back() != '#')
        return "expected 53 characters with '#' at both ends";
    if (indent &&
        (line.compare(1, indent, std::string(indent, ' ')) != 0 || line[1 + indent] == ' '))
        return "expected its text indented by " + std::to_string(indent) + " spaces";
    return "";
}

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
    const std::vector<Line> expected = expected_report(s.won, s.shortest, s.moves);
    ASSERT_EQ(got.size(), expected.size()) << "lines of the report:\n" << text;
    for (size_t i = 0; i < got.size(); ++i) {
        if (expected[i].free) {
            EXPECT_EQ(free_form_problem(got[i], expected[i].indent), "")
                << "line " << i + 1 << ": \"" << got[i] << "\"";
        } else {
            EXPECT_EQ(got[i], expected[i].text) << "line " << i + 1;
        }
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

}  // namespace
