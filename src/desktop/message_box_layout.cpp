// SPDX-License-Identifier: MIT
// The message box's layout and key rules, apart from X. Needs: nothing but
// the standard library.
#include "desktop/message_box_layout.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The layout at the default font's height; a larger font scales it.
constexpr int MARGIN = 16;
constexpr int LINE_GAP = 4;
constexpr int MIN_WIDTH = 240;
constexpr int BUTTON_WIDTH = 80;
constexpr int BUTTON_HEIGHT = 26;

struct CoreFont {
    const char* name;
    int height;  // pixels, ascent and descent together
};
// Keep this table largest first: box_fonts_for_dpi copies it in order, and the box takes the first
// font the server can load.
constexpr CoreFont LARGER_FONTS[] = {
    {"12x24", 24}, {"10x20", 20}, {"9x18", 18}, {"8x16", 16}, {"7x14", 14}};

bool key_bit(const unsigned char* keys, unsigned code)
{
    // The range test comes first so that a code past the vector reads as up instead of indexing
    // beyond it. Code 38 is byte 4, bit 6.
    return code < 8 * KEYMAP_BYTES && (keys[code / 8] >> (code % 8) & 1);
}

void set_key_bit(unsigned char* keys, unsigned code, bool down)
{
    if (code >= 8 * KEYMAP_BYTES) return;
    const auto bit = static_cast<unsigned char>(1U << (code % 8));
    keys[code / 8] =
        static_cast<unsigned char>(down ? keys[code / 8] | bit : keys[code / 8] & ~bit);
}

}  // namespace

int box_dpi(const std::string& xft_dpi)
{
    char* end = nullptr;
    const double read = std::strtod(xft_dpi.c_str(), &end);
    // An untouched end pointer means no number was read. Text after a number is ignored and a
    // fraction is cut off: "120.5" gives 120, while "0" and "2000" give 96.
    if (end == xft_dpi.c_str() || read < 1 || read > 10 * BOX_DEFAULT_DPI) return BOX_DEFAULT_DPI;
    return static_cast<int>(read);
}

std::vector<const char*> box_fonts_for_dpi(int dpi)
{
    // Integer division rounds down: 144 dpi wants 19 pixels, which leaves 9x18, 8x16 and 7x14. The
    // smallest, 7x14, first qualifies at 104 dpi.
    const int wanted = BOX_DEFAULT_FONT_HEIGHT * dpi / BOX_DEFAULT_DPI;
    std::vector<const char*> fonts;
    for (const CoreFont& font : LARGER_FONTS)
        if (font.height <= wanted) fonts.push_back(font.name);
    return fonts;
}

bool area_contains(const BoxArea& area, int x, int y)
{
    // The right and bottom edges are outside, so a point where two monitors meet belongs to one of
    // them.
    return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

std::vector<std::string> split_box_lines(const char* text)
{
    // Starting with one line keeps back() valid and makes null or empty text one empty line.
    std::vector<std::string> lines(1);
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '\n')
            lines.emplace_back();
        else
            lines.back() += *c;
    }
    // Only one closing newline is dropped: "a\n\n" still gives "a" and an empty line.
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();  // a closing newline ends the last line; it starts none
    return lines;
}

BoxLayout measure_box(const std::vector<std::string>& lines, const BoxFont& font,
                      const std::function<int(const std::string&)>& text_width)
{
    // Multiplies before dividing to keep precision: a margin of 16 in a 24-pixel font becomes 29.
    const auto scaled = [&font](int length) {
        return length * font.height / BOX_DEFAULT_FONT_HEIGHT;
    };
    BoxLayout layout{};
    layout.margin = scaled(MARGIN);
    layout.line_gap = scaled(LINE_GAP);
    layout.min_width = scaled(MIN_WIDTH);
    layout.button_width = scaled(BUTTON_WIDTH);
    layout.button_height = scaled(BUTTON_HEIGHT);
    layout.ascent = font.ascent;
    layout.line_height = font.ascent + font.descent + layout.line_gap;
    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, text_width(line));
    const int text_height = static_cast<int>(lines.size()) * layout.line_height;
    const int margin = layout.margin;
    layout.width = std::max(widest + 2 * margin, layout.min_width);
    // Margins go above the text, between text and button, and below the button. Two lines at
    // ascent 10, descent 3 give 16 + 34 + 16 + 26 + 16 = 108.
    layout.height = margin + text_height + margin + layout.button_height + margin;
    return layout;
}

BoxArea box_button(const BoxLayout& layout)
{
    return {(layout.width - layout.button_width) / 2,
            layout.height - layout.margin - layout.button_height, layout.button_width,
            layout.button_height};
}

BoxArea monitor_holding(const std::vector<BoxArea>& monitors, const BoxArea& screen, int x, int y)
{
    for (const BoxArea& monitor : monitors)
        if (area_contains(monitor, x, y)) return monitor;
    return screen;
}

BoxArea place_on_monitor(int centre_x, int centre_y, int width, int height, const BoxArea& monitor)
{
    // Shrinking to the monitor first keeps the upper bounds below from falling under the lower
    // ones, which std::clamp requires.
    BoxArea box{0, 0, std::min(width, monitor.width), std::min(height, monitor.height)};
    box.x = std::clamp(centre_x - box.width / 2, monitor.x, monitor.x + monitor.width - box.width);
    box.y =
        std::clamp(centre_y - box.height / 2, monitor.y, monitor.y + monitor.height - box.height);
    return box;
}

void note_box_keys_held(BoxKeys* keys, const char (&down)[KEYMAP_BYTES])
{
    // Replaces the whole held set, but leaves out keys already armed, so a later vector cannot
    // disarm them.
    for (int i = 0; i < KEYMAP_BYTES; ++i)
        keys->held[i] =
            static_cast<unsigned char>(static_cast<unsigned char>(down[i]) & ~keys->pressed[i]);
}

void box_key_pressed(BoxKeys* keys, unsigned code)
{
    if (!key_bit(keys->held, code)) set_key_bit(keys->pressed, code, true);
}

bool box_key_released(BoxKeys* keys, unsigned code, bool dismiss_key)
{
    // Read before the bits are cleared. Clearing held as well lets the next press of that key arm
    // it.
    const bool armed = key_bit(keys->pressed, code);
    set_key_bit(keys->pressed, code, false);
    set_key_bit(keys->held, code, false);
    return armed && dismiss_key;
}
