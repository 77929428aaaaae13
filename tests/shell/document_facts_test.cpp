// SPDX-License-Identifier: MIT
// Every fact that the README, the manual page or the benchmarks' page states
// and the program can tell, held to the one place the program takes it
// from: the version, the maze's and the window's size, the keys of the game
// and of the Error box, the options, and the limits of the key wait after
// the report. Each row of the table
// names a document, a pattern that finds every statement of the fact there
// (a space in it stands for any white space, so a sentence may wrap), and
// the fact's home. What the document states, over all its statements, must
// be exactly what the home says: a statement that differs fails, and so
// does a document that no longer states the fact at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/message_box.h"
#include "desktop/window_identity.h"
#include "maze/game_state.h"
#include "play/arrow_keys.h"
#include "printed_text.h"
#include "shell/command_line.h"
#include "shell/key_wait_timings.h"
#include "shell/quit_keys.h"

#ifndef KELVARON_README
#error "the build names the README and the manual page's source for these tests"
#endif

namespace {

using Values = std::set<std::string>;

std::string file_text(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The usage, as --help prints it.
std::string usage()
{
    char name[] = "kelvaron";
    char help[] = "--help";
    char* argv[] = {name, help, nullptr};
    const CommandLine command = read_command_line(2, argv);
    return printed([&](std::FILE* out) { answer_command_line(command, out, stderr); });
}

// The options the usage lists, each once: "--seed", "-h", "-display"...
Values usage_options()
{
    const std::string text = usage();
    const std::string options = text.substr(text.find("Options:\n"));
    Values found;
    const std::regex option("(?:^|[ ,])(--?[a-z]+)");
    for (std::sregex_iterator it(options.begin(), options.end(), option), end; it != end; ++it)
        found.insert((*it)[1].str());
    return found;
}

// What a statement says, from its match: by default its groups, each a value.
using Reading = Values (*)(const std::smatch&);

Values groups(const std::smatch& match)
{
    Values values;
    for (size_t group = 1; group < match.size(); ++group)
        if (match[group].matched) values.insert(match[group].str());
    return values;
}

// A time as the manual page gives it ("150 ms", "10 s"), in milliseconds.
Values milliseconds(const std::smatch& match)
{
    const long number = std::stol(match[1].str());
    return {std::to_string(match[2].str() == "s" ? number * 1000 : number)};
}

// A roff tag line's quoted words run together: .BR "Esc" ", " "Q" gives "Esc, Q".
Values quoted_words(const std::smatch& match)
{
    const std::string tag = match[1].str();
    std::string words;
    const std::regex quoted("\"([^\"]*)\"");
    for (std::sregex_iterator it(tag.begin(), tag.end(), quoted), end; it != end; ++it)
        words += (*it)[1].str();
    return {words};
}

// An option as roff writes it, "\-\-seed", as the player types it.
Values roff_options(const std::smatch& match)
{
    Values values;
    for (std::string option : groups(match)) {
        for (size_t at; (at = option.find('\\')) != std::string::npos;) option.erase(at, 1);
        values.insert(option);
    }
    return values;
}

struct Fact {
    std::string what;
    const char* document;
    std::string pattern;
    Values home;
    Reading reading = groups;
};

const char* const README = KELVARON_README;
const char* const MANUAL = KELVARON_MANUAL_SOURCE;
const char* const BENCHMARKS = KELVARON_BENCH_README;

// "150 ms" for the pattern of a time in the manual page.
const char TIME[] = "([0-9]+) (ms|s)";

Values in_ms(int value)
{
    return {std::to_string(value)};
}

std::vector<Fact> facts()
{
    std::vector<Fact> table = {
        {"the version", README, "[Kk]elvaron ([0-9]+\\.[0-9]+(?:\\.[0-9]+)?)", {KELVARON_VERSION}},
        // The page is configured with the project's version: it writes none itself.
        {"the version",
         MANUAL,
         "[Kk]elvaron (@PROJECT_VERSION@|[0-9]+\\.[0-9.]+)",
         {"@PROJECT_VERSION@"}},
        {"the maze's size", README, "random ([0-9]+)×([0-9]+) maze", {std::to_string(MAZE_SIZE)}},
        {"the maze's size",
         MANUAL,
         "maze of ([0-9]+ by [0-9]+) cells",
         {std::to_string(MAZE_SIZE) + " by " + std::to_string(MAZE_SIZE)}},
        {"the window's size",
         MANUAL,
         "window of ([0-9]+ by [0-9]+)",
         {std::to_string(GAME_WINDOW_WIDTH) + " by " + std::to_string(GAME_WINDOW_HEIGHT)}},
        {"the keys that close the Error box",
         README,
         "((?:[A-Z][a-z]+, )*[A-Z][a-z]+ or [A-Z][a-z]+) closes? (?:it|the box)",
         {box_close_key_names()}},
        {"the keys that close the Error box",
         MANUAL,
         "((?:[A-Z][a-z]+, )*[A-Z][a-z]+ or [A-Z][a-z]+) closes? (?:it|the box)",
         {box_close_key_names()}},
        {"the keys that end the game",
         README,
         "^\\| (.*) \\| end the game \\|$",
         {quit_key_names()}},
        // CONTROLS gives each key as a .TP entry: its tag line, then what it does.
        {"the keys that end the game",
         MANUAL,
         "^(\\.BR? .*)\\nQuit the game\\.$",
         {quit_key_names()},
         quoted_words},
        // The options table: a row's first cell, "`-h`, `--help`".
        {"the options", README, "(?:^\\| |`, )`(--?[a-z]+)", usage_options()},
        // OPTIONS: a .TP entry's tag line, ".BR \-h ", " \-\-help".
        {"the options", MANUAL,
         "^\\.TP\\n\\.[BIR]+ ((?:\\\\-)+[a-z]+)(?: \", \" ((?:\\\\-)+[a-z]+))?", usage_options(),
         roff_options},
        // The key wait, sentence by sentence.
        {"the margin after a held key's release", MANUAL,
         std::string("until it is let go, then ") + TIME + " more", in_ms(RELEASE_MARGIN_MS),
         milliseconds},
        {"the bound on a held key", MANUAL, std::string(TIME) + " at most: a key held longer",
         in_ms(HELD_KEY_LIMIT_MS), milliseconds},
        {"the bound on the repeat delay", MANUAL,
         std::string("the repeat delay \\(at most ") + TIME + "\\)", in_ms(REPEAT_DELAY_LIMIT_MS),
         milliseconds},
        {"what the terminal takes to pass a repeat on", MANUAL,
         std::string("\\) plus ") + TIME + " more", in_ms(REPEAT_PASSED_ON_MS), milliseconds},
        {"the gap allowed between a key's bytes", MANUAL,
         std::string("its next byte may take ") + TIME + " at most", in_ms(KEY_BYTE_GAP_MS),
         milliseconds},
        {"what Esc alone waits", MANUAL, std::string("Esc alone ends the wait after ") + TIME,
         in_ms(KEY_BYTE_GAP_MS), milliseconds},
        {"what Esc alone waits", BENCHMARKS, std::string("Esc alone waits ") + TIME,
         in_ms(KEY_BYTE_GAP_MS), milliseconds},
        {"the gap within a burst", MANUAL,
         std::string("each comes within ") + TIME + " of the last", in_ms(BURST_GAP_MS),
         milliseconds},
        {"the bound on a burst", MANUAL, std::string("of the last, for ") + TIME + " at most",
         in_ms(BURST_LIMIT_MS), milliseconds},
        {"the bound on a marked paste", MANUAL,
         std::string("however slowly it comes, for ") + TIME + " at most", in_ms(PASTE_LIMIT_MS),
         milliseconds},
    };
    // Each arrow, wherever a document says which way it rolls the ball: by
    // its name or its symbol, then "roll(s) it" or "roll(s) the ball (one
    // cell)" and a way.
    for (const ArrowKey& arrow : ARROW_KEYS) {
        const std::string pattern = std::string("(?:^|[^A-Za-z])(?:") + arrow.name + "|" +
                                    arrow.symbol +
                                    ")[^A-Za-z]{0,12}[Rr]olls? (?:it|the ball)(?: one cell)? "
                                    "(away from you|towards you|to the left|to the right)";
        for (const char* document : {README, MANUAL})
            table.push_back({std::string("the way ") + arrow.name + " rolls the ball",
                             document,
                             pattern,
                             {arrow.way}});
    }
    return table;
}

// A space in a fact's pattern matches any run of white space.
std::regex compiled(const std::string& pattern)
{
    std::string spread;
    for (const char c : pattern) spread += c == ' ' ? std::string("\\s+") : std::string(1, c);
    return std::regex(spread, std::regex::ECMAScript | std::regex::multiline);
}

std::string listed(const Values& values)
{
    std::string text;
    for (const std::string& value : values) text += (text.empty() ? "\"" : ", \"") + value + "\"";
    return text.empty() ? "nothing" : text;
}

// What the document's text states of the fact, over all its statements.
Values stated(const Fact& fact, const std::string& text)
{
    const std::regex pattern = compiled(fact.pattern);
    Values values;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        for (const std::string& value : fact.reading(*it)) values.insert(value);
    return values;
}

TEST(DocumentFacts, EachDocumentStatesWhatTheProgramDoes)
{
    for (const Fact& fact : facts()) {
        SCOPED_TRACE(fact.what + " in " + fact.document);
        const std::string text = file_text(fact.document);
        ASSERT_FALSE(text.empty()) << "expected the document at " << fact.document;
        EXPECT_EQ(stated(fact, text), fact.home)
            << "expected " << fact.document << " to state " << fact.what << " as "
            << listed(fact.home) << " (found by /" << fact.pattern << "/), got "
            << listed(stated(fact, text));
    }
}

// The judge itself: a statement that differs from its home, as an edit
// would plant it, is told apart, where a pattern that no longer found it
// would pass it by.
TEST(DocumentFacts, APlantedFaultIsTold)
{
    struct Planted {
        const char* what;
        const char* document;
        const char* text;
    };
    const Planted cases[] = {
        {"the version", README, "| `--version` | `kelvaron 2.0` |"},
        {"the window's size", MANUAL, "The game asks for a window of 1024\nby 768 first."},
        {"the maze's size", README, "a random 42×40 maze"},
        {"the keys that close the Error box", README, "Return or Space closes it"},
        {"the keys that end the game", README, "| Esc, q | end the game |"},
        {"the options", README, "| `--seed N` | x |\n| `-h`, `--help` | x |"},
        {"the way Down rolls the ball", README, "Down rolls it away from you."},
        {"the way Down rolls the ball", MANUAL, ".B Down\nRoll the ball one cell away from you."},
        {"the margin after a held key's release", MANUAL, "until it is let go, then 80 ms more"},
        {"the bound on a held key", MANUAL, "10000 s at most: a key held longer"},
    };
    const std::vector<Fact> table = facts();
    for (const Planted& planted : cases) {
        const Fact* fact = nullptr;
        for (const Fact& row : table)
            if (row.what == planted.what && row.document == planted.document) fact = &row;
        ASSERT_NE(fact, nullptr) << "expected a fact " << planted.what << " in "
                                 << planted.document;
        const Values found = stated(*fact, planted.text);
        EXPECT_FALSE(found.empty()) << planted.what << ": expected /" << fact->pattern
                                    << "/ to find \"" << planted.text << "\"";
        EXPECT_NE(found, fact->home) << planted.what << ": expected \"" << planted.text
                                     << "\" told from " << listed(fact->home);
    }
}

}  // namespace
