// SPDX-License-Identifier: MIT
// The message box's layout and key rules without an X server: the lines of
// the text, the desktop's DPI and the fonts that fit it, the size for the
// default and the larger fonts, the OK button's edges, the monitor and the
// clamp to it, and which releases close the box.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/message_box_layout.h"

namespace {

using Lines = std::vector<std::string>;

// Writes an area as "x,y WIDTHxHEIGHT", so {80, 49, 80, 26} becomes "80,49 80x26". The tests
// compare areas through this text, which checks all four numbers at once and makes a failure
// readable.
std::string shown(const BoxArea& area)
{
    return std::to_string(area.x) + "," + std::to_string(area.y) + " " +
           std::to_string(area.width) + "x" + std::to_string(area.height);
}

// There is at least one line even for null or empty text. One newline at the end closes the last
// line instead of opening another, so "one\n\n" gives "one" and one empty line, not two.
TEST(MessageBoxLayout, LinesSplitAtNewlines)
{
    const struct {
        const char* text;
        Lines expected;
    } cases[] = {
        {nullptr, {""}},
        {"", {""}},
        {"\n", {""}},
        {"Not a BMP file.", {"Not a BMP file."}},
        {"Not a BMP file.\n", {"Not a BMP file."}},
        {"one\ntwo", {"one", "two"}},
        {"one\n\ntwo", {"one", "", "two"}},
        {"one\n\n", {"one", ""}},
    };
    for (const auto& c : cases) {
        // A std::string cannot be built from a null pointer, so the message names that case in
        // words.
        const std::string text = c.text ? c.text : "(none)";
        EXPECT_EQ(split_box_lines(c.text), c.expected) << "for the text \"" << text << "\"";
    }
}

// Whole values from 1 to 960 are kept and the rest fall back to 96. The fraction is dropped first,
// so "144.5" gives 144 while "0.5" becomes 0 and falls back; text after the digits is ignored, as
// in "120abc".
TEST(MessageBoxLayout, DpiIsReadFromXftDpiWithinReason)
{
    const struct {
        std::string text;
        int dpi;
    } cases[] = {
        {"96", 96}, {"192", 192}, {"144.5", 144}, {"1", 1}, {"960", 960}, {"961", 96},
        {"0", 96},  {"-120", 96}, {"0.5", 96},    {"", 96}, {"abc", 96},  {"120abc", 120},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box_dpi(c.text), c.dpi) << "for Xft.dpi \"" << c.text << "\"";
}

// The wanted height is 13 pixels scaled by dpi / 96, and fonts no taller than that are listed,
// tallest first. At 120 dpi it is 16.25, which admits 8x16 and 7x14 but not 9x18; an empty list
// means the default font stays.
TEST(MessageBoxLayout, LargerFontsFitTheDpi)
{
    using Names = std::vector<std::string>;
    const Names all{"12x24", "10x20", "9x18", "8x16", "7x14"};
    const struct {
        int dpi;
        Names fonts;
    } cases[] = {
        {72, {}},
        {96, {}},
        {103, {}},  // 13.9 pixels: still "fixed"
        {104, {"7x14"}},
        {120, {"8x16", "7x14"}},
        {144, {"9x18", "8x16", "7x14"}},
        {160, {"10x20", "9x18", "8x16", "7x14"}},
        {192, all},
        {960, all},
    };
    for (const auto& c : cases) {
        const std::vector<const char*> got = box_fonts_for_dpi(c.dpi);
        // Copied into strings because comparing the const char* elements would compare addresses,
        // not names.
        EXPECT_EQ(Names(got.begin(), got.end()), c.fonts) << "at " << c.dpi << " dpi";
    }
}

// Six pixels a character, as "fixed" is.
int fixed_width(const std::string& line)
{
    return static_cast<int>(line.size()) * 6;
}

TEST(MessageBoxLayout, SizeFollowsTheTextAndTheFont)
{
    const BoxFont fixed{BOX_DEFAULT_FONT_HEIGHT, 10, 3};
    const BoxFont doubled{26, 20, 6};
    const BoxFont ten_by_twenty{20, 16, 4};
    const std::string fifty(50, 'x');
    const struct {
        const char* name;
        Lines lines;
        BoxFont font;
        int width, height, margin, button_width, button_height, line_height;
    } cases[] = {
        // 16 + 17 + 16 + 26 + 16: margin, a line, margin, button, margin.
        {"a short line keeps the least width", {"abc"}, fixed, 240, 91, 16, 80, 26, 17},
        {"a long line widens the box", {fifty}, fixed, 300 + 32, 91, 16, 80, 26, 17},
        {"each line adds its height", {"a", "", "c"}, fixed, 240, 125, 16, 80, 26, 17},
        {"no line is one empty line's height less", {}, fixed, 240, 74, 16, 80, 26, 17},
        {"twice the font, twice the layout", {"abc"}, doubled, 480, 182, 32, 160, 52, 34},
        // 16 * 20 / 13 = 24, 4 * 20 / 13 = 6, 240 * 20 / 13 = 369, ...
        {"a larger font scales and rounds down", {"abc"}, ten_by_twenty, 369, 138, 24, 123, 40, 26},
    };
    for (const auto& c : cases) {
        // fixed_width answers six pixels a character whatever the font, so the fifty characters
        // need 300 plus two margins of 16, while "abc" stays under the least width in each font.
        // Heights add up parts already rounded down: for the 20-pixel font 24 + 26 + 24 + 40 + 24
        // = 138, where scaling 91 as a whole would give 140.
        const BoxLayout layout = measure_box(c.lines, c.font, fixed_width);
        EXPECT_EQ(layout.width, c.width) << c.name;
        EXPECT_EQ(layout.height, c.height) << c.name;
        EXPECT_EQ(layout.margin, c.margin) << c.name;
        EXPECT_EQ(layout.button_width, c.button_width) << c.name;
        EXPECT_EQ(layout.button_height, c.button_height) << c.name;
        EXPECT_EQ(layout.line_height, c.line_height) << c.name;
        EXPECT_EQ(layout.ascent, c.font.ascent) << c.name;
    }
}

// The button starts at (240 - 80) / 2 = 80 across and 91 - 16 - 26 = 49 down. Its left and top
// edges belong to it and its right and bottom ends do not: 159,74 is on it, 160 across or 75 down
// is off.
TEST(MessageBoxLayout, ButtonIsCentredOneMarginAboveTheBottom)
{
    const BoxLayout layout =
        measure_box({"abc"}, BoxFont{BOX_DEFAULT_FONT_HEIGHT, 10, 3}, fixed_width);
    const BoxArea button = box_button(layout);
    EXPECT_EQ(shown(button), "80,49 80x26") << "in a box of 240x91";
    const struct {
        int x, y;
        bool on;
    } points[] = {
        {80, 49, true},   {159, 74, true}, {120, 60, true}, {79, 49, false},
        {160, 49, false}, {80, 48, false}, {80, 75, false}, {0, 0, false},
    };
    for (const auto& p : points)
        EXPECT_EQ(area_contains(button, p.x, p.y), p.on)
            << "the point " << p.x << "," << p.y << " expected " << (p.on ? "on" : "off")
            << " the button " << shown(button);
}

// Areas are half-open, so x = 1024 falls on the second monitor and not on both. A point on no
// monitor, such as 500,800 below the shorter first one, gets the whole screen, as does an empty
// monitor list.
TEST(MessageBoxLayout, MonitorIsTheFirstHoldingThePoint)
{
    const BoxArea screen{0, 0, 2304, 1024};
    const std::vector<BoxArea> two{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}};
    const struct {
        std::vector<BoxArea> monitors;
        int x, y;
        BoxArea expected;
    } cases[] = {
        {two, 500, 300, two[0]},   {two, 1023, 767, two[0]}, {two, 1024, 0, two[1]},
        {two, 2303, 1023, two[1]}, {two, 500, 800, screen},  {two, 2304, 0, screen},
        {two, -1, 0, screen},      {{}, 500, 300, screen},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(monitor_holding(c.monitors, screen, c.x, c.y)), shown(c.expected))
            << "for the point " << c.x << "," << c.y;
}

// The corner is the centre less half the size, rounded down: 512 - 120 = 392 and 384 - 45 = 339.
// It is then moved just far enough to fit, so a centre at 1000 gives 1024 - 240 = 784. A box
// larger than its monitor is cut to the monitor's size.
TEST(MessageBoxLayout, BoxIsCentredAndKeptOnItsMonitor)
{
    const BoxArea left{0, 0, 1024, 768};
    const BoxArea right{1024, 0, 1280, 1024};
    const struct {
        const char* name;
        int centre_x, centre_y, width, height;
        BoxArea monitor;
        BoxArea expected;
    } cases[] = {
        {"centred", 512, 384, 240, 91, left, {392, 339, 240, 91}},
        {"past the right edge", 1000, 384, 240, 91, left, {784, 339, 240, 91}},
        {"past the top left corner", 10, 10, 240, 91, left, {0, 0, 240, 91}},
        {"past the bottom", 512, 760, 240, 91, left, {392, 677, 240, 91}},
        {"larger than the monitor", 512, 384, 2000, 1000, left, {0, 0, 1024, 768}},
        {"onto the second monitor's left edge", 1100, 500, 240, 91, right, {1024, 455, 240, 91}},
        {"a window beyond every monitor", 5000, -300, 240, 91, right, {2064, 0, 240, 91}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(place_on_monitor(c.centre_x, c.centre_y, c.width, c.height, c.monitor)),
                  shown(c.expected))
            << c.name;
}

// One step the box sees: the keys down as it gets the keyboard, a press, or
// a release (of a dismiss key or not).
struct KeyStep {
    enum : std::uint8_t { HELD, PRESS, RELEASE } kind;
    unsigned code;
    bool dismiss_key;
};

constexpr unsigned RETURN = 36, ESCAPE = 9, LETTER_A = 38;

// The false is a filler: the loop below reads dismiss_key for RELEASE steps only, and the same
// goes for press.
KeyStep held(unsigned code)
{
    return {KeyStep::HELD, code, false};
}
KeyStep press(unsigned code)
{
    return {KeyStep::PRESS, code, false};
}
// The step itself says whether the key dismisses, since the code does not decide it; a key that
// must not close the box passes false.
KeyStep release(unsigned code, bool dismiss_key = true)
{
    return {KeyStep::RELEASE, code, dismiss_key};
}

// A key held as the box opens sends repeated presses that look like fresh ones, so those must not
// count until the key has been released once. In the fresh tap case the release at step 2 closes
// nothing and the one at step 4 does. A press already seen still counts if the keymap reports the
// key down afterwards.
TEST(MessageBoxKeys, OnlyTheReleaseOfAKeyPressedInTheBoxCloses)
{
    const struct {
        const char* name;
        std::vector<KeyStep> steps;
        int closing_step;  // the index of the step that closes the box, -1 for none
    } cases[] = {
        {"a tap of Return", {press(RETURN), release(RETURN)}, 1},
        {"a release with no press seen", {release(RETURN)}, -1},
        {"a key held from before, repeating",
         {held(RETURN), press(RETURN), press(RETURN), release(RETURN)},
         -1},
        {"a fresh tap once the held key is up",
         {held(RETURN), press(RETURN), release(RETURN), press(RETURN), release(RETURN)},
         4},
        {"a key that does not dismiss", {press(LETTER_A), release(LETTER_A, false)}, -1},
        {"a press seen before the keymap says it is down",
         {press(RETURN), held(RETURN), release(RETURN)},
         2},
        {"a held Escape's release while Return is pressed",
         {held(ESCAPE), press(RETURN), release(ESCAPE), release(RETURN)},
         3},
        {"a release of another key than the one pressed", {press(RETURN), release(ESCAPE)}, -1},
        {"a repeated press then its release", {press(RETURN), press(RETURN), release(RETURN)}, 2},
        {"the highest key code", {press(255), release(255)}, 1},
        {"a code past the key vector", {press(300), release(300)}, -1},
    };
    for (const auto& c : cases) {
        // Zeroed for each case, so no key pressed or held in one case carries into the next.
        BoxKeys keys{};
        int closed_at = -1;
        // Stops at the first step that closes the box, so closing too early shows up as a wrong
        // index.
        for (std::size_t i = 0; i < c.steps.size() && closed_at < 0; ++i) {
            const KeyStep& step = c.steps[i];
            if (step.kind == KeyStep::HELD) {
                char down[KEYMAP_BYTES] = {};
                // X keymap layout, one bit per key code: Return, 36, is bit 4 of byte 4. A HELD
                // step therefore needs a code that the array covers, and each such step reports
                // one key as down.
                down[step.code / 8] = static_cast<char>(1 << (step.code % 8));
                note_box_keys_held(&keys, down);
            } else if (step.kind == KeyStep::PRESS) {
                box_key_pressed(&keys, step.code);
            } else if (box_key_released(&keys, step.code, step.dismiss_key)) {
                closed_at = static_cast<int>(i);
            }
        }
        EXPECT_EQ(closed_at, c.closing_step) << c.name << ": expected the box to close at step "
                                             << c.closing_step << ", got " << closed_at;
    }
}

}  // namespace
