// SPDX-License-Identifier: MIT
// finish_game never returns: the main loop is not resumed after it. After the
// report it names the maze's seed on standard error, so standard output holds
// the report alone. A report that did not reach standard output is told on
// standard error before the wait; it, or progress lines lost earlier, make
// the exit status 1.
#include "shell/end_of_game.h"

#include <GL/freeglut.h>
#include <unistd.h>
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "desktop/held_keys.h"
#include "maze/game_state.h"
#include "shell/console_key.h"
#include "shell/quit_keys.h"
#include "shell/report.h"
#include "shell/standard_streams.h"

namespace {

// freeglut only queues a destroyed window and closes it at the end of its
// next event pass, leaving the request unsent; a second pass sends it. The
// window's callbacks are gone by then and the idle one is cleared, so the
// passes call nothing of ours, and the window leaves the screen before the
// report.
void close_window_now()
{
    glutIdleFunc(nullptr);
    glutDestroyWindow(main_window);
    glutMainLoopEvent();
    glutMainLoopEvent();
}

// A held key's first repeat comes a repeat delay after its press, the next
// ones an interval apart, and the terminal passes them on a little later
// still; a terminal quiet for longer than both has had the key let go. A
// player may set a long delay: bounded, so that a tapped quit key, still
// down as the window closes, leaves the wait ready within a second or two.
constexpr int REPEAT_PASSED_ON_MS = 150;
constexpr int REPEAT_DELAY_LIMIT_MS = 2000;

int held_key_quiet_ms(const HeldKeys& held)
{
    if (!held.repeating_key_down) return 0;
    const int longest = std::max(held.repeat_delay_ms, held.repeat_interval_ms);
    return std::min(longest, REPEAT_DELAY_LIMIT_MS) + REPEAT_PASSED_ON_MS;
}

}  // namespace

void print_replay_line(std::FILE* err, uint32_t seed)
{
    std::fprintf(
        err, "kelvaron: seed %" PRIu32 "; play this maze again with kelvaron --seed %" PRIu32 "\n",
        seed, seed);
    std::fflush(err);
}

void end_game_display_lost(const char* display_name)
{
    std::fprintf(stderr, "kelvaron: the X display %s was lost; the game cannot go on\n",
                 display_name);
    print_replay_line(stderr, maze_seed);
    // Not exit: the GL library's teardown at exit would go on talking to the
    // dead connection, and Xlib would fill standard error with its own words.
    std::fflush(stdout);
    _exit(1);
}

void keyboard(unsigned char key, int, int)
{
    if (is_quit_key(key)) finish_game(false);
}

void finish_game(bool won)
{
    // Asked while the window and GLUT's connection are still there: the
    // connection goes before the wait.
    const HeldKeys held = read_held_keys();
    close_window_now();
    // GLUT closes its display now, while the X server is surely there, and
    // its renderer's threads end with it; left to the exit, a server gone
    // during the key wait would make that a fatal X error and status 1.
    glutExit();
    begin_standard_output();
    print_report(stdout, won, shortest_path, move_count);
    // Flushed first: the whole report is on the screen before the wait.
    tell_lost_standard_output("the report");
    print_replay_line(stderr, maze_seed);
    wait_for_console_key(held_key_quiet_ms(held));
    std::exit(standard_output_lost ? 1 : 0);
}
