// SPDX-License-Identifier: MIT
// The command line as a player and GLUT see it: which decision each argument
// list gives, what is left in argv for glutInit, and the exact lines written
// for the usage, the version and a usage error.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "printed_text.h"
#include "shell/command_line.h"

namespace {

using Words = std::vector<std::string>;

// A writable argv of the program's name and `words`, as main receives it.
struct Argv {
    // Owns the characters that pointers refers to, so it must keep its size once the pointers are
    // taken. The struct must not be copied either: the copy's pointers would still lead into the
    // first object's strings.
    std::vector<std::string> storage;
    std::vector<char*> pointers;

    explicit Argv(const Words& words) : storage{"kelvaron"}
    {
        storage.insert(storage.end(), words.begin(), words.end());
        // The addresses are taken only after every word is in storage, because a vector that grows
        // moves its strings, and a short string commonly keeps its characters inside the moved
        // object.
        for (std::string& word : storage) pointers.push_back(word.data());
        // The null that ends an argv; argc() leaves it out by counting storage, so one word gives
        // an argc of 2 and three pointers.
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(storage.size()); }
    // Reads pointers, not storage, so it shows what read_command_line left in the array. The count
    // must stop short of the closing null, since a string cannot be made from a null pointer.
    Words first(int count) const { return Words(pointers.begin(), pointers.begin() + count); }
};

// Puts a list into one string for comparing and for failure messages: {"--seed", "3"} gives
// "[--seed 3]" and an empty list gives "[]".
std::string joined(const Words& words)
{
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return "[" + text + "]";
}

// What a decision writes on its two streams, and its exit status.
struct Answer {
    int status;
    std::string out, err;
};

// The two streams are captured apart, so a line written to the wrong one shows up as a difference.
// Their text is read only after answer_command_line has returned.
Answer answer(const CommandLine& command)
{
    CapturedStream out, err;
    Answer got;
    got.status = answer_command_line(command, out.stream, err.stream);
    got.out = out.text();
    got.err = err.text();
    return got;
}

// -- arguments that play -------------------------------------------------

struct PlayCase {
    const char* name;
    Words words;
    bool seed_given;
    // Compared even when seed_given is false, so a command line without a seed must leave the
    // field at 0.
    uint32_t seed;
    Words for_glut;  // what glutInit must get after the program's name
};

void PrintTo(const PlayCase& c, std::ostream* out)
{
    *out << c.name;
}

// The rows fix the limits of what plays. 4294967295 is the largest value a uint32_t holds, and of
// several seeds the later one wins. The word after -display or -geometry is that option's value
// whatever it looks like, so {"-display", "--seed"} gives no seed and hands both words to GLUT.
const PlayCase PLAY_CASES[] = {
    {"nothing", {}, false, 0, {}},
    {"every_glut_option_in_order",
     {"-sync", "-display", ":3", "-geometry", "10x10+1+1", "-direct", "-iconic", "-gldebug"},
     false,
     0,
     {"-sync", "-display", ":3", "-geometry", "10x10+1+1", "-direct", "-iconic", "-gldebug"}},
    {"indirect", {"-indirect"}, false, 0, {"-indirect"}},
    {"both_contexts_left_for_glut_to_refuse",
     {"-direct", "-indirect"},
     false,
     0,
     {"-direct", "-indirect"}},
    {"seed_zero", {"--seed", "0"}, true, 0, {}},
    {"seed_largest", {"--seed", "4294967295"}, true, 4294967295u, {}},
    {"seed_with_equals", {"--seed=42"}, true, 42, {}},
    {"seed_with_leading_zeros", {"--seed", "007"}, true, 7, {}},
    {"seed_among_glut_options",
     {"-display", ":1", "--seed", "9", "-sync"},
     true,
     9,
     {"-display", ":1", "-sync"}},
    {"last_seed_counts", {"--seed", "1", "--seed=2"}, true, 2, {}},
    {"a_glut_value_is_taken_as_it_is", {"-display", "--seed"}, false, 0, {"-display", "--seed"}},
    {"a_glut_value_may_look_like_help", {"-geometry", "--help"}, false, 0, {"-geometry", "--help"}},
};

class PlayTest : public ::testing::TestWithParam<PlayCase> {};

TEST_P(PlayTest, GivesTheSeedAndLeavesGlutItsOptions)
{
    const PlayCase& c = GetParam();
    Argv argv(c.words);
    const CommandLine command = read_command_line(argv.argc(), argv.pointers.data());
    // Stops the test here on another action, because the checks below use glut_argc as a count and
    // as an index into pointers.
    ASSERT_EQ(command.action, ACTION_PLAY) << "for " << joined(c.words);
    EXPECT_EQ(command.seed_given, c.seed_given) << "seed given, for " << joined(c.words);
    EXPECT_EQ(command.seed, c.seed) << "seed, for " << joined(c.words);
    // glut_argc counts the program's name too, so the row without words expects 1, not 0.
    Words expected{"kelvaron"};
    expected.insert(expected.end(), c.for_glut.begin(), c.for_glut.end());
    EXPECT_EQ(joined(argv.first(command.glut_argc)), joined(expected))
        << "arguments for glutInit, from " << joined(c.words);
    // Dropping the seed moves the later words forward, and the end mark must move with them.
    // "-display :1 --seed 9 -sync" comes in with an argc of 6 and leaves with a glut_argc of 4, so
    // pointers[4], where "9" stood, must now be null.
    EXPECT_EQ(argv.pointers[command.glut_argc], nullptr)
        << "expected the arguments for glutInit to end with a null, from " << joined(c.words);
}

// The row's name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(CommandLine, PlayTest, ::testing::ValuesIn(PLAY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, WithoutOptionsOfOursArgvIsUntouched)
{
    Argv argv({"-display", ":7", "-iconic"});
    // Copied before the call, since the call may change the array in place. Comparing the vectors
    // compares addresses, not text, and takes in the closing null.
    const std::vector<char*> before = argv.pointers;
    const CommandLine command = read_command_line(argv.argc(), argv.pointers.data());
    EXPECT_EQ(command.glut_argc, argv.argc());
    EXPECT_EQ(argv.pointers, before) << "expected argv's pointers in their places";
}

TEST(CommandLine, AnEmptyArgvPlays)
{
    // A program can be started with no arguments at all, not even its name; argv[0] is then the
    // closing null, and the count for GLUT must stay 0.
    char* none[] = {nullptr};
    const CommandLine command = read_command_line(0, none);
    EXPECT_EQ(command.action, ACTION_PLAY);
    EXPECT_EQ(command.glut_argc, 0);
}

// -- arguments that end the program ----------------------------------------

struct EndCase {
    const char* name;
    Words words;
    // 0 for the help and the version, 2 for a usage error; EndTest also goes by it to decide which
    // stream must stay empty.
    int status;
    std::string err;  // the usage error's whole line; empty for --help and --version
};

void PrintTo(const EndCase& c, std::ostream* out)
{
    *out << c.name;
}

// For a --seed with no word after it. Must stay above END_CASES, which copies it: objects of one
// file that are built at run time are built in the order of their definitions.
const std::string SEED_MISSING =
    "kelvaron: --seed needs a whole number from 0 to 4294967295 (see kelvaron --help)\n";

// For a value that is there but is not accepted. An empty value belongs here, not with
// SEED_MISSING, and shows as not ''.
std::string bad_seed(const std::string& quoted)
{
    return "kelvaron: --seed takes a whole number from 0 to 4294967295, not '" + quoted +
           "' (see kelvaron --help)\n";
}

std::string refused(const std::string& what, const std::string& quoted)
{
    return "kelvaron: " + what + " '" + quoted + "' (see kelvaron --help)\n";
}

// Words are judged from left to right and the first that ends the program decides: "--help
// --bogus" exits 0, "--bogus --help" exits 2. A seed takes digits only, so a sign, a space or 0x
// is refused, and 4294967296 is one past the largest. In "--seed 5 5" the first 5 is the value and
// the second is the stray word.
const EndCase END_CASES[] = {
    {"help", {"--help"}, 0, ""},
    {"h", {"-h"}, 0, ""},
    {"help_after_a_seed", {"--seed", "3", "--help"}, 0, ""},
    {"help_before_a_fault", {"--help", "--bogus"}, 0, ""},
    {"version", {"--version"}, 0, ""},
    {"version_before_help", {"--version", "--help"}, 0, ""},
    {"seed_missing", {"--seed"}, 2, SEED_MISSING},
    {"seed_too_large", {"--seed", "4294967296"}, 2, bad_seed("4294967296")},
    {"seed_far_too_large",
     {"--seed", "99999999999999999999999"},
     2,
     bad_seed("99999999999999999999999")},
    {"seed_negative", {"--seed", "-1"}, 2, bad_seed("-1")},
    {"seed_signed", {"--seed", "+1"}, 2, bad_seed("+1")},
    {"seed_spaced", {"--seed", " 1"}, 2, bad_seed(" 1")},
    {"seed_empty", {"--seed", ""}, 2, bad_seed("")},
    {"seed_empty_after_equals", {"--seed="}, 2, bad_seed("")},
    {"seed_hexadecimal", {"--seed", "0x10"}, 2, bad_seed("0x10")},
    {"seed_fraction", {"--seed", "1.5"}, 2, bad_seed("1.5")},
    {"seed_word", {"--seed", "abc"}, 2, bad_seed("abc")},
    {"unknown_long_option", {"--bogus"}, 2, refused("unknown option", "--bogus")},
    {"unknown_short_option", {"-x"}, 2, refused("unknown option", "-x")},
    {"glut_option_spelt_long", {"--display", ":0"}, 2, refused("unknown option", "--display")},
    {"single_dash_help", {"-help"}, 2, refused("unknown option", "-help")},
    {"double_dash", {"--"}, 2, refused("unknown option", "--")},
    {"stray_word", {"maze"}, 2, refused("unexpected argument", "maze")},
    {"stray_word_after_a_seed", {"--seed", "5", "5"}, 2, refused("unexpected argument", "5")},
    {"fault_before_help", {"--bogus", "--help"}, 2, refused("unknown option", "--bogus")},
    {"seed_glued_to_its_number", {"--seed42"}, 2, refused("unknown option", "--seed42")},
    {"seed_glued_to_equals_and_number", {"--seed-=4"}, 2, refused("unknown option", "--seed-=4")},
    {"display_missing",
     {"-display"},
     2,
     "kelvaron: -display needs the name of an X display, such as :0 (see kelvaron --help)\n"},
    {"geometry_missing",
     {"-sync", "-geometry"},
     2,
     "kelvaron: -geometry needs a window geometry, such as 800x600+0+0 "
     "(see kelvaron --help)\n"},
};

class EndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndTest, WritesItsAnswerAndGivesItsStatus)
{
    const EndCase& c = GetParam();
    Argv argv(c.words);
    const CommandLine command = read_command_line(argv.argc(), argv.pointers.data());
    ASSERT_NE(command.action, ACTION_PLAY) << "for " << joined(c.words);
    const Answer got = answer(command);
    EXPECT_EQ(got.status, c.status) << "exit status, for " << joined(c.words);
    EXPECT_EQ(got.err, c.err) << "standard error, for " << joined(c.words);
    // A usage error must leave standard output empty, so that a script reading it gets no stray
    // text. For the other answers it is enough here that something was written; later tests look
    // at the text itself.
    if (c.status == 2) {
        EXPECT_EQ(got.out, "") << "standard output of a usage error";
    } else {
        EXPECT_NE(got.out, "") << "standard output, for " << joined(c.words);
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLine, EndTest, ::testing::ValuesIn(END_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// -- how a usage error quotes its argument -----------------------------------

struct QuotingCase {
    const char* name;
    // A hexadecimal escape in a literal takes in every hexadecimal digit that follows, so text
    // placed right after one must begin with another character, such as the z or [ in these rows.
    const char* argument;
    const char* shown;  // between the quotes
};

void PrintTo(const QuotingCase& c, std::ostream* out)
{
    *out << c.name;
}

// Well-formed UTF-8 text stays as it is; anything else is written byte by byte as \x and two
// lowercase digits. The bytes d1 80 are one letter and stay, though 80 alone would be refused,
// while c2 9b is well formed but encodes a control and is escaped. After a bad byte reading
// resumes at the next one, so in ff d1 80 only the ff is escaped.
const QuotingCase QUOTING_CASES[] = {
    {"plain", "maze", "maze"},
    {"c0_controls", "a\nb\x1b", "a\\x0ab\\x1b"},
    {"delete", "a\x7f", "a\\x7f"},
    {"cyrillic_er_kept", "\xd1\x80", "\xd1\x80"},
    {"accented_letters_kept", "caf\xc3\xa9 \xc3\xbc", "caf\xc3\xa9 \xc3\xbc"},
    {"four_byte_character_kept", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    {"nbsp_kept", "a\xc2\xa0z", "a\xc2\xa0z"},
    {"c1_control_as_utf8", "\xc2\x9b[31m", "\\xc2\\x9b[31m"},
    {"c1_first_and_last", "\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},
    {"lone_csi_byte", "\x9b[2J", "\\x9b[2J"},
    {"latin1_byte", "caf\xe9", "caf\\xe9"},
    {"cut_short", "ab\xe2\x82", "ab\\xe2\\x82"},
    {"overlong_slash", "\xc0\xaf", "\\xc0\\xaf"},
    {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"past_the_last_code_point", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"bad_byte_then_letter", "\xff\xd1\x80", "\\xff\xd1\x80"},
    // The bidirectional controls, which reorder the line in a terminal that
    // obeys them: the embeddings and overrides, the isolates, the marks.
    {"right_to_left_override", "a\xe2\x80\xaez", "a\\xe2\\x80\\xaez"},
    {"embeddings_and_pop", "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
     "\\xe2\\x80\\xaa\\xe2\\x80\\xab\\xe2\\x80\\xac\\xe2\\x80\\xad"},
    {"isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
     "\\xe2\\x81\\xa6\\xe2\\x81\\xa7\\xe2\\x81\\xa8\\xe2\\x81\\xa9"},
    {"marks", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\xe2\\x80\\x8e\\xe2\\x80\\x8f\\xd8\\x9c"},
    // Next to them, text: a narrow no-break space, per mille, superscript 0.
    {"beside_the_controls_kept", "\xe2\x80\xaf\xe2\x80\xb0\xe2\x81\xb0",
     "\xe2\x80\xaf\xe2\x80\xb0\xe2\x81\xb0"},
};

class QuotingTest : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(QuotingTest, EscapesWhatIsNotPrintableText)
{
    const QuotingCase& c = GetParam();
    Argv argv({c.argument});
    // No argument in the table begins with a dash, so each is refused as an unexpected argument
    // and not as an unknown option.
    const Answer got = answer(read_command_line(argv.argc(), argv.pointers.data()));
    EXPECT_EQ(got.err, refused("unexpected argument", c.shown));
}

INSTANTIATE_TEST_SUITE_P(CommandLine, QuotingTest, ::testing::ValuesIn(QUOTING_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The Argv ends with this call and only the decision comes back; a test that looks at argv
// afterwards must build its own, as PlayTest does.
CommandLine read_words(const Words& words)
{
    Argv argv(words);
    return read_command_line(argv.argc(), argv.pointers.data());
}

TEST(CommandLine, VersionIsOneLine)
{
    const Answer got = answer(read_words({"--version"}));
    // The number is written out here and not taken from KELVARON_VERSION, so raising the version
    // means changing this line too.
    EXPECT_EQ(got.out, "kelvaron 2.1\n");
}

TEST(CommandLine, UsageTellsWhatThePlayerNeeds)
{
    const Answer got = answer(read_words({"--help"}));
    // With a start position of 0, rfind can match only at the very beginning, so this asks whether
    // the text starts with the usage line.
    EXPECT_EQ(got.out.rfind("Usage: kelvaron [--seed N] [GLUT options]\n", 0), 0u)
        << "expected the usage line first, got:\n"
        << got.out;
    // The leading line break and two spaces tie a key's name to the start of its own row; the bare
    // word elsewhere in the text would not count.
    const char* const mentions[] = {"maze",
                                    "\n  Left ",
                                    "\n  Right ",
                                    "\n  Up ",
                                    "\n  Down ",
                                    "Esc, Q, q",
                                    "1.bmp",
                                    "2.bmp",
                                    "working directory",
                                    "--seed N",
                                    "-h, --help",
                                    "--version",
                                    "-display NAME",
                                    "-direct",
                                    "-indirect",
                                    "-gldebug",
                                    "-sync",
                                    "-iconic",
                                    "-geometry",
                                    "without one the place stays",
                                    "N + 2147483648"};
    for (const char* mention : mentions)
        EXPECT_NE(got.out.find(mention), std::string::npos)
            << "expected the usage to mention " << mention << ", got:\n"
            << got.out;
    // Widths are bytes between line breaks, the break itself left out, so a character of several
    // bytes counts more than once. A line of 79 passes and one of 80 fails.
    size_t widest = 0;
    for (size_t start = 0, end = 0; start < got.out.size(); start = end + 1) {
        end = got.out.find('\n', start);
        widest = std::max(widest, end - start);
    }
    EXPECT_LE(widest, 79u) << "expected the usage to fit an 80-column terminal";
}

TEST(CommandLine, AFailedWriteOfTheAnswerExitsOne)
{
    struct Failing {
        const char* word;
        const char* err;
    };
    const Failing cases[] = {
        {"--help", "kelvaron: could not write the usage: No space left on device\n"},
        {"--version", "kelvaron: could not write the version: No space left on device\n"},
    };
    for (const Failing& c : cases) {
        // On Linux every write to /dev/full fails with ENOSPC, whose message ends the expected
        // lines. A stdio stream may hold a short text in its buffer, so answer_command_line must
        // flush and check before it returns to notice the failure.
        std::FILE* full = std::fopen("/dev/full", "w");
        // FAIL returns from the whole test, so a null stream never reaches the call below.
        if (full == nullptr) FAIL() << "expected /dev/full to open for writing";
        CapturedStream err;
        const int status = answer_command_line(read_words({c.word}), full, err.stream);
        // Closed only after the status is taken, so an error met at closing cannot count as the
        // one reported.
        std::fclose(full);
        EXPECT_EQ(status, 1) << "exit status of " << c.word << " to /dev/full";
        EXPECT_EQ(err.text(), c.err) << "standard error of " << c.word;
    }
}

}  // namespace
