// SPDX-License-Identifier: MIT
// finish_game never returns: the main loop is not resumed after it. After the
// report it names the maze's seed on standard error, so standard output holds
// the report alone. A report that did not reach standard output is told on
// standard error before the wait; it, or progress lines lost earlier, make
// the exit status 1.
#include "shell/end_of_game.h"

#include <GL/freeglut.h>
#include <unistd.h>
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

KeyWatch ask_held_keys()
{
    switch (held_keys_now()) {
    case HeldKeysNow::DOWN: return KeyWatch::STILL_DOWN;
    case HeldKeysNow::UP: return KeyWatch::ALL_UP;
    case HeldKeysNow::UNKNOWN: break;
    }
    return KeyWatch::CANNOT_WATCH;
}

// A key held at the close is watched on a connection of the wait's own:
// GLUT's is gone by then, and the server may go too during the wait, which
// only leaves silence to tell the key's release.
void wait_for_key_after(const HeldKeys& held)
{
    const bool watched = held.repeating_key_down && watch_held_keys(held);
    wait_for_console_key({held.repeating_key_down, watched ? ask_held_keys : nullptr,
                          fallback_quiet_ms(held.repeat_delay_ms, held.repeat_interval_ms)});
    stop_watching_held_keys();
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
    wait_for_key_after(held);
    std::exit(standard_output_lost ? 1 : 0);
}
