// SPDX-License-Identifier: MIT
// Kelvaron 2: start-up. Closed standard streams are filled before anything
// opens. The command line is read next, so --help, --version and a usage
// error end the program before anything else happens, with or without the
// data folder; a game without it ends right after. Then the maze is
// generated, on the console, before GLUT is touched; then the window, the
// render state, the callbacks and the textures come to life in that order,
// so the first frame finds everything ready. The GLUT main loop never
// returns: the game ends in finish_game.
#include <GL/freeglut.h>

#include <cstdio>

#include "desktop/window_identity.h"
#include "maze/game_state.h"
#include "maze/generate.h"
#include "play/movement.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "shell/command_line.h"
#include "shell/console_key.h"
#include "shell/end_of_game.h"
#include "shell/standard_streams.h"

// Play knows nothing of GLUT, so it names the arrow keys itself; here, where
// both are in view, the names must be GLUT's codes.
static_assert(KEY_LEFT == GLUT_KEY_LEFT && KEY_UP == GLUT_KEY_UP && KEY_RIGHT == GLUT_KEY_RIGHT &&
                  KEY_DOWN == GLUT_KEY_DOWN,
              "the arrow codes of play/movement.h must be GLUT's");

int main(int argc, char** argv)
{
    if (!fill_closed_standard_streams()) return 1;  // nowhere safe to open anything
    const CommandLine command = read_command_line(argc, argv);
    if (command.action != ACTION_PLAY) return answer_command_line(command, stdout, stderr);
    if (const char* folder = missing_data_folder()) return tell_missing_data_folder(folder, stderr);
    begin_standard_output();
    if (command.seed_given)
        generate_announced_maze_from_seed(command.seed);
    else
        generate_maze();
    // Told now, not with the report: GLUT may end the program without one.
    tell_lost_standard_output("the progress lines");
    end_game_when_display_lost(end_game_display_lost);
    int glut_argc = command.glut_argc;  // argv now starts with GLUT's own options
    glutInit(&glut_argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(GAME_WINDOW_WIDTH, GAME_WINDOW_HEIGHT);
    block_key_wait_signals();  // the renderer's threads start with the context
    main_window = glutCreateWindow(GAME_WINDOW_TITLE);
    unblock_key_wait_signals();
    name_game_window();
    show_message_boxes_on_window_display();
    init_render_state();
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(special_key);
    glutIdleFunc(idle);
    load_texture("1.bmp", wall_image, wall_texture);
    load_texture("2.bmp", floor_image, floor_texture);
    glutFullScreen();
    glutMainLoop();
    return 0;
}
