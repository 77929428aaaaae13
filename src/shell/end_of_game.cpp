// SPDX-License-Identifier: MIT
// finish_game never returns: the main loop is not resumed after it. After the
// report it names the maze's seed on standard error, so standard output holds
// the report alone. A report or progress line that did not reach standard
// output makes the exit status 1, told on standard error before the wait.
#include "shell/end_of_game.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>

#include "maze/game_state.h"
#include "maze/generate.h"
#include "shell/command_line.h"
#include "shell/console_key.h"
#include "shell/report.h"
#include "shell/standard_streams.h"

namespace {

constexpr unsigned char KEY_ESCAPE = 27;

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

}  // namespace

void keyboard(unsigned char key, int, int)
{
    if (key == KEY_ESCAPE || key == 'Q' || key == 'q') finish_game(false);
}

void finish_game(bool won)
{
    close_window_now();
    begin_standard_output();
    print_report(stdout, won, shortest_path, move_count);
    // Flushed: the whole report is on the screen before the wait.
    const int report_error = standard_output_error();
    const std::string unwritten = unwritten_output_line(progress_lines_error, report_error);
    print_replay_line(stderr, maze_seed);
    std::fputs(unwritten.c_str(), stderr);
    wait_for_console_key();
    std::exit(unwritten.empty() ? 0 : 1);
}
