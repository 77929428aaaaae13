// SPDX-License-Identifier: MIT
// Where a key's bytes end: every kind of key a terminal sends, whole, cut
// short and still arriving, as the console wait sees them byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "shell/key_syntax.h"

namespace {

struct KeyCase {
    const char* name;
    std::string bytes;
    size_t length;  // of the first key; 0 while more is needed
};

const KeyCase KEY_CASES[] = {
    {"nothing yet", "", 0},
    {"a letter", "x", 1},
    {"a letter, a paste behind it", "xecho PASTE_RAN\n", 1},
    {"Enter", "\r", 1},
    {"Ctrl-C", "\x03", 1},
    {"Delete", "\x7f", 1},
    {"Esc alone, so far", "\x1b", 0},
    {"Esc, then a letter: Alt-x", "\x1bx", 2},
    {"Alt-Ctrl-x", "\x1b\x18", 2},
    {"Up, the first two bytes", "\x1b[", 0},
    {"Up", "\x1b[A", 3},
    {"Up, then Up", "\x1b[A\x1b[A", 3},
    {"Up in application mode, so far", "\x1bO", 0},
    {"Up in application mode", "\x1bOA", 3},
    {"F1", "\x1bOP", 3},
    {"F5, so far", "\x1b[15", 0},
    {"F5", "\x1b[15~", 5},
    {"Shift-Up", "\x1b[1;2A", 6},
    {"a CSI with an intermediate byte", "\x1b[1 q", 5},
    {"the console's F1, so far", "\x1b[[", 0},
    {"the console's F1", "\x1b[[A", 4},
    {"a sequence cut by another Esc", "\x1b[1\x1b[A", 3},
    {"a sequence cut by a control byte", "\x1b[1\n", 3},
    {"Alt-Up", "\x1b\x1b[A", 4},
    {"Alt-Up, so far", "\x1b\x1b[", 0},
    {"Esc twice, so far", "\x1b\x1b", 0},
    {"\u00e9 (two bytes), the lead alone", "\xc3", 0},
    {"\u00e9", "\xc3\xa9", 2},
    {"\u20ac (three bytes), two of them", "\xe2\x82", 0},
    {"\u20ac", "\xe2\x82\xac", 3},
    {"U+1F600 (four bytes), three of them", "\xf0\x9f\x98", 0},
    {"U+1F600", "\xf0\x9f\x98\x80", 4},
    {"a lead byte cut by a letter", "\xe2x", 1},
    {"a lead byte cut after one continuation", "\xe2\x82x", 2},
    {"a stray continuation byte", "\x80", 1},
    {"a lead byte no encoding uses", "\xc0\x80", 1},
    {"a byte above any lead", "\xff", 1},
    {"Alt-\u00e9, so far", "\x1b\xc3", 0},
    {"Alt-\u00e9", "\x1b\xc3\xa9", 3},
};

TEST(KeySyntax, EachKindOfKeyEndsAtItsLastByte)
{
    for (const KeyCase& key : KEY_CASES) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(key.bytes.data());
        EXPECT_EQ(key_length(bytes, key.bytes.size()), key.length)
            << "for " << key.name << ": expected " << key.length
            << (key.length ? " bytes" : " (more needed)");
    }
}

// Byte by byte, as a slow link brings them: never whole before its last
// byte, whole from then on, whatever follows.
TEST(KeySyntax, AKeyArrivingByteByByteIsWholeOnlyAtItsLastByte)
{
    const std::string keys[] = {"\x1b[A", "\x1b[15~", "\x1bOP", "\xf0\x9f\x98\x80", "\x1b[[A"};
    for (const std::string& key : keys) {
        const std::string arriving = key + "x";
        const auto* bytes = reinterpret_cast<const unsigned char*>(arriving.data());
        for (size_t count = 1; count <= arriving.size(); ++count) {
            const size_t expected = count < key.size() ? 0 : key.size();
            EXPECT_EQ(key_length(bytes, count), expected)
                << "for a key of " << key.size() << " bytes after " << count << " of them";
        }
    }
}

}  // namespace

namespace {

// How far a paste's bytes, taken one at a time, have come towards the end
// mark: the bytes after which the mark is whole, or none.
TEST(KeySyntax, APastesEndMarkIsFoundWhereverReadsSplitIt)
{
    const struct {
        const char* name;
        std::string bytes;
        size_t whole_at;  // bytes taken when the mark is whole; 0 for never
    } cases[] = {
        {"the mark alone", "\x1b[201~", 6},
        {"text, then the mark", "echo hi\n\x1b[201~", 14},
        {"the start mark is not the end", "\x1b[200~", 0},
        {"a mark broken by text", "\x1b[20x1~", 0},
        {"a broken mark, then the mark", "\x1b[2\x1b[201~", 9},
        {"an arrow inside the paste", "\x1b[A\x1b[201~", 9},
    };
    for (const auto& c : cases) {
        size_t matched = 0;
        size_t whole_at = 0;
        for (size_t at = 0; at < c.bytes.size() && whole_at == 0; ++at) {
            matched = paste_end_matched(matched, static_cast<unsigned char>(c.bytes[at]));
            if (matched == sizeof PASTE_END) whole_at = at + 1;
        }
        EXPECT_EQ(whole_at, c.whole_at) << "for " << c.name;
    }
}

TEST(KeySyntax, OnlyTheStartMarkStartsAPaste)
{
    const auto* start = reinterpret_cast<const unsigned char*>("\x1b[200~");
    const auto* f9 = reinterpret_cast<const unsigned char*>("\x1b[20~");
    EXPECT_TRUE(is_paste_start(start, 6));
    EXPECT_FALSE(is_paste_start(start, 5)) << "expected a cut mark to start no paste";
    EXPECT_FALSE(is_paste_start(f9, 5)) << "expected F9 to start no paste";
}

}  // namespace
