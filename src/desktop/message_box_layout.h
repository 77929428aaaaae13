// SPDX-License-Identifier: MIT
// The message box's layout and key rules as plain numbers: the lines of its
// text, its size for a font, the OK button's place, where it goes on the
// monitor, and which key press arms which release. The X11 box asks the
// server for the numbers and draws what these give; nothing here needs a
// display, so tables test it without one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "desktop/keymap.h"

struct BoxArea {
    int x, y, width, height;
};

bool area_contains(const BoxArea& area, int x, int y);

// The text's lines, split at '\n'; a closing newline ends the last line and
// starts none, and no text is one empty line.
std::vector<std::string> split_box_lines(const char* text);

// The layout is drawn for "fixed", the default font, 13 pixels high, as
// fits 96 dpi.
constexpr int BOX_DEFAULT_FONT_HEIGHT = 13;
constexpr int BOX_DEFAULT_DPI = 96;

// The desktop's dots per inch from the text of its Xft.dpi resource (as
// desktops set it for a high-resolution screen); BOX_DEFAULT_DPI where the
// text is no number from 1 to ten times that.
int box_dpi(const std::string& xft_dpi);

// The larger core fonts that xfonts-base installs with X to try, largest
// first, for a desktop of that DPI: each no higher than "fixed" scaled to
// it. None at 96 dpi; the first the server has is the box's font.
std::vector<const char*> box_fonts_for_dpi(int dpi);

struct BoxFont {
    int height;  // pixels the layout is scaled to: BOX_DEFAULT_FONT_HEIGHT for the default font
    int ascent;  // the font's own metrics, for the baselines
    int descent;
};

struct BoxLayout {
    int margin;
    int line_gap;
    int min_width;
    int button_width;
    int button_height;
    int ascent;       // from a line's top to its baseline
    int line_height;  // from one baseline to the next
    int width;        // the whole box
    int height;
};

// The box's size for these lines in this font; text_width says how many
// pixels the font takes for a line.
BoxLayout measure_box(const std::vector<std::string>& lines, const BoxFont& font,
                      const std::function<int(const std::string&)>& text_width);

// The OK button: centred, one margin above the bottom.
BoxArea box_button(const BoxLayout& layout);

// The monitor holding the point, the first that does; the whole screen where
// none does (one monitor, or no Xinerama).
BoxArea monitor_holding(const std::vector<BoxArea>& monitors, const BoxArea& screen, int x, int y);

// The box centred on the point, no larger than the monitor and wholly on it.
BoxArea place_on_monitor(int centre_x, int centre_y, int width, int height, const BoxArea& monitor);

// The keys the box has seen. A key down already as the box gets the
// keyboard was pressed elsewhere: its release, and with auto-repeat its
// repeated presses, close nothing. A press while the box has the keyboard
// arms its key; the release of an armed dismiss key closes the box.
struct BoxKeys {
    unsigned char held[KEYMAP_BYTES];     // down already when the box got the keyboard
    unsigned char pressed[KEYMAP_BYTES];  // pressed while the box had the keyboard
};

// The keys down as the box gets the keyboard (a KeymapNotify's vector).
void note_box_keys_held(BoxKeys* keys, const char (&down)[KEYMAP_BYTES]);
void box_key_pressed(BoxKeys* keys, unsigned code);
// True when this release closes the box.
bool box_key_released(BoxKeys* keys, unsigned code, bool dismiss_key);
