// SPDX-License-Identifier: MIT
// The options a player can give, and GLUT's, which freeglut reads itself in
// glutInit: we only check that each has its value and leave it in place.
// The program is always named "kelvaron" in what it prints, since players
// start it through the launcher of that name, whatever argv[0] says.
#include "shell/command_line.h"

#include <locale.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>

#include "play/arrow_keys.h"
#include "shell/quit_keys.h"

#ifndef KELVARON_VERSION
#error "the build defines KELVARON_VERSION, the project's version"
#endif
#ifndef KELVARON_DATA_MISSING_VARIABLE
#error "the build defines KELVARON_DATA_MISSING_VARIABLE, which the launcher sets"
#endif

namespace {

// The usage, around its lines of the controls, which are made from the lists
// of the arrows and of the quit keys.
const char USAGE_BEFORE_CONTROLS[] =
    "Usage: kelvaron [--seed N] [GLUT options]\n"
    "       kelvaron --help | --version\n"
    "\n"
    "Kelvaron 2: roll the red ball through a random 3D maze to the black goal.\n"
    "The maze is built on the console; then the game fills the screen. When it\n"
    "ends, the console shows a report and waits for one key.\n"
    "\n"
    "Controls:\n";
const char USAGE_AFTER_CONTROLS[] =
    "\n"
    "Textures: the wall and floor pictures 1.bmp and 2.bmp are read from the\n"
    "working directory (the installed kelvaron command runs the game in its\n"
    "data folder).\n"
    "\n"
    "Options:\n"
    "  --seed N       play the maze of seed N (0 to 4294967295) instead of the\n"
    "                 clock's; every game ends by naming its seed. Seeds N and\n"
    "                 N + 2147483648 play the same maze\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "  -display NAME  the X display to play on, instead of $DISPLAY\n"
    "  -direct, -indirect, -gldebug, -sync, -iconic, -geometry WxH+X+Y\n"
    "                 GLUT's other options, handed to it unchanged. -geometry:\n"
    "                 the window's first size and place; full screen follows\n"
    "                 under a window manager, and without one the place stays\n";

constexpr size_t CONTROL_NAMES_WIDTH = 23;  // the keys' column and its gap

std::string control_line(const std::string& keys, const std::string& what)
{
    const size_t gap =
        keys.size() + 2 < CONTROL_NAMES_WIDTH ? CONTROL_NAMES_WIDTH - keys.size() : 2;
    return "  " + keys + std::string(gap, ' ') + what + "\n";
}

std::string usage_text()
{
    std::string usage = USAGE_BEFORE_CONTROLS;
    for (const ArrowKey& arrow : ARROW_KEYS)
        usage += control_line(arrow.name, std::string("roll the ball one cell ") + arrow.way);
    return usage + control_line(quit_key_names(), "end the game") + USAGE_AFTER_CONTROLS;
}

const char VERSION_LINE[] = "kelvaron " KELVARON_VERSION "\n";

const char SEED_MISSING[] = "--seed needs a whole number from 0 to 4294967295";
const char SEED_BAD[] = "--seed takes a whole number from 0 to 4294967295, not";

struct GlutOption {
    const char* name;
    const char* missing_value;  // the problem when its value is missing; null if it takes none
};

const GlutOption GLUT_OPTIONS[] = {
    {"-display", "-display needs the name of an X display, such as :0"},
    {"-geometry", "-geometry needs a window geometry, such as 800x600+0+0"},
    {"-direct", nullptr},
    {"-indirect", nullptr},
    {"-iconic", nullptr},
    {"-gldebug", nullptr},
    {"-sync", nullptr},
};

const GlutOption* find_glut_option(const char* argument)
{
    for (const GlutOption& option : GLUT_OPTIONS)
        if (std::strcmp(argument, option.name) == 0) return &option;
    return nullptr;
}

// Plain decimal digits only: no sign, space or base prefix, which strtoul
// would take (and "-1" would wrap round to the largest seed).
bool parse_seed(const char* text, uint32_t& seed)
{
    if (*text == '\0') return false;
    uint64_t value = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at < '0' || *at > '9') return false;
        value = value * 10 + static_cast<uint64_t>(*at - '0');
        if (value > UINT32_MAX) return false;
    }
    seed = static_cast<uint32_t>(value);
    return true;
}

CommandLine decided(CommandAction action)
{
    CommandLine command{};
    command.action = action;
    return command;
}

CommandLine usage_error(const char* problem, const char* argument)
{
    CommandLine command = decided(ACTION_USAGE_ERROR);
    command.problem = problem;
    command.argument = argument;
    return command;
}

constexpr wchar_t LAST_CODE_POINT = 0x10ffff;

struct CodeRange {
    wchar_t first, last;
};

// What a terminal may obey rather than show: C0 and DEL; C1 (0x9b starts a
// control sequence in many terminals); and the bidirectional controls, with
// which a terminal that lays out right-to-left text would turn the rest of
// the line round: the Arabic letter mark, the left-to-right and
// right-to-left marks, the embeddings, overrides and their pop, the isolates.
constexpr CodeRange CONTROLS[] = {
    {0x00, 0x1f},     {0x7f, 0x9f},     {0x061c, 0x061c},
    {0x200e, 0x200f}, {0x202a, 0x202e}, {0x2066, 0x2069},
};

bool is_control(wchar_t code)
{
    return std::any_of(std::begin(CONTROLS), std::end(CONTROLS), [code](const CodeRange& range) {
        return code >= range.first && code <= range.last;
    });
}

// The length of the UTF-8 character at the start of text[0 .. length), or 0
// for bytes that are not one (glibc's decoder takes code points past
// U+10FFFF, which UTF-8 does not have). Needs a UTF-8 locale in use.
size_t utf8_character(const char* text, size_t length, wchar_t& code)
{
    std::mbstate_t state{};
    const size_t size = std::mbrtowc(&code, text, length, &state);
    if (size == 0 || size > length || code < 0 || code > LAST_CODE_POINT) return 0;
    return size;
}

// The argument as the player typed it, so letters of any script stay
// readable; bytes that are not UTF-8 and control characters are escaped,
// so the line stays one line and the terminal takes none of it as a
// command. Without a UTF-8 locale every byte past ASCII is escaped.
void print_quoted(std::FILE* err, const char* text)
{
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    const locale_t before = utf8 ? uselocale(utf8) : nullptr;
    std::fputc('\'', err);
    const size_t length = std::strlen(text);
    for (size_t at = 0; at < length;) {
        wchar_t code = static_cast<unsigned char>(text[at]);
        size_t size = code < 0x80 ? 1 : 0;
        if (size == 0 && utf8) size = utf8_character(text + at, length - at, code);
        if (size != 0 && !is_control(code)) {
            std::fwrite(text + at, 1, size, err);
        } else {
            size = size != 0 ? size : 1;
            for (size_t byte = 0; byte < size; ++byte)
                std::fprintf(err, "\\x%02x", static_cast<unsigned char>(text[at + byte]));
        }
        at += size;
    }
    std::fputc('\'', err);
    if (utf8) {
        uselocale(before);
        freelocale(utf8);
    }
}

void print_usage_error(std::FILE* err, const CommandLine& command)
{
    std::fprintf(err, "kelvaron: %s", command.problem);
    if (command.argument) {
        std::fputc(' ', err);
        print_quoted(err, command.argument);
    }
    std::fprintf(err, " (see kelvaron --help)\n");
    std::fflush(err);
}

int write_answer(const char* text, const char* what, std::FILE* out, std::FILE* err)
{
    errno = 0;
    if (std::fputs(text, out) >= 0 && std::fflush(out) == 0) return 0;
    const int reason = errno;
    std::fprintf(err, "kelvaron: could not write %s: %s\n", what,
                 reason != 0 ? std::strerror(reason) : "write error");
    return 1;
}

}  // namespace

CommandLine read_command_line(int argc, char** argv)
{
    CommandLine command = decided(ACTION_PLAY);
    int kept = argc > 0 ? 1 : 0;  // argv[0] stays where it is
    for (int at = 1; at < argc; ++at) {
        const char* argument = argv[at];
        const char* seed_text = nullptr;
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)
            return decided(ACTION_USAGE);
        if (std::strcmp(argument, "--version") == 0) return decided(ACTION_VERSION);
        if (std::strcmp(argument, "--seed") == 0) {
            if (at + 1 == argc) return usage_error(SEED_MISSING, nullptr);
            seed_text = argv[++at];
        } else if (std::strncmp(argument, "--seed=", 7) == 0) {
            seed_text = argument + 7;
        }
        if (seed_text) {
            if (!parse_seed(seed_text, command.seed)) return usage_error(SEED_BAD, seed_text);
            command.seed_given = true;
            continue;
        }
        const GlutOption* option = find_glut_option(argument);
        if (!option)
            return usage_error(argument[0] == '-' ? "unknown option" : "unexpected argument",
                               argument);
        argv[kept++] = argv[at];
        if (option->missing_value) {
            if (at + 1 == argc) return usage_error(option->missing_value, nullptr);
            argv[kept++] = argv[++at];
        }
    }
    if (kept < argc) argv[kept] = nullptr;  // ends the shortened list as main's own ends
    command.glut_argc = kept;
    return command;
}

int answer_command_line(const CommandLine& command, std::FILE* out, std::FILE* err)
{
    switch (command.action) {
    case ACTION_USAGE: return write_answer(usage_text().c_str(), "the usage", out, err);
    case ACTION_VERSION: return write_answer(VERSION_LINE, "the version", out, err);
    case ACTION_USAGE_ERROR: print_usage_error(err, command); return 2;
    case ACTION_PLAY: break;
    }
    return 0;
}

const char* missing_data_folder()
{
    const char* folder = std::getenv(KELVARON_DATA_MISSING_VARIABLE);
    return folder && *folder ? folder : nullptr;
}

int tell_missing_data_folder(const char* folder, std::FILE* err)
{
    std::fprintf(err, "kelvaron: the game data folder %s is missing\n", folder);
    std::fflush(err);
    return 1;
}
