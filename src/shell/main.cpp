// Kelvaron 2: start-up. The maze is generated first, on the console, before
// GLUT is touched; then the window, the render state, the callbacks and the
// textures come to life in that order, so the first frame finds everything
// ready. The GLUT main loop never returns: the game ends in finish_game.
#include <GL/freeglut.h>

#include "maze/game_state.h"
#include "maze/generate.h"
#include "play/movement.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "shell/end_of_game.h"

int main(int argc, char** argv)
{
    generate_maze();
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(800, 600);
    main_window = glutCreateWindow("Kelvaron 2");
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
