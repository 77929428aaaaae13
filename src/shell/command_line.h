// SPDX-License-Identifier: MIT
// The game's command line, read before the maze is generated or GLUT is
// touched: its own options (--help, --version, --seed N), GLUT's X options
// handed on to glutInit as they came, and a usage error for anything else;
// and the launcher's word that the game's data folder is missing, which
// counts only once the command line says to play.
// Reading is pure: arguments in, a decision out. Answering a decision that
// ends the program writes to the streams it is given, so tests can hand it a
// buffer or /dev/full.
#pragma once

#include <cstdint>
#include <cstdio>

enum CommandAction : uint8_t {
    ACTION_PLAY,         // generate the maze and play
    ACTION_USAGE,        // --help or -h: the usage on standard output
    ACTION_VERSION,      // --version
    ACTION_USAGE_ERROR,  // a line on standard error, status 2
};

struct CommandLine {
    CommandAction action;
    bool seed_given;       // --seed N was given (the last one counts)
    uint32_t seed;         // its N
    int glut_argc;         // argv[0 .. glut_argc): the program's name and GLUT's options
    const char* problem;   // for a usage error: what is wrong, naming the option
    const char* argument;  // and the argument at fault, if there is one to quote
};

// Reads argv[1 .. argc). Arguments are taken in order, and the first --help,
// --version or fault decides. For ACTION_PLAY, GLUT's options and their
// values are moved to the front of argv, after its name, in the order they
// came, and argv[glut_argc] is null; with no option of ours, argv is left
// exactly as it was.
CommandLine read_command_line(int argc, char** argv);

// Carries out a decision other than ACTION_PLAY and gives the exit status:
// 0 once the usage or version is written, 1 if that write failed (said on
// `err`), 2 after a usage error's line on `err`.
int answer_command_line(const CommandLine& command, std::FILE* out, std::FILE* err);

// The game's data folder as the launcher looked for it, when it found none
// there (from the environment); null when it found it, or when the program
// was started without the launcher.
const char* missing_data_folder();

// Tells on `err` that the data folder is missing, naming it, and gives the
// exit status, 1.
int tell_missing_data_folder(const char* folder, std::FILE* err);
