// SPDX-License-Identifier: MIT
// The floor under the game's start-up and frame figures: a GLUT program that
// opens its window exactly as the game does (same display mode, size, full
// screen, idle redraw) but draws nothing except a clear. What the game takes
// beyond this program is its own: generation, textures, the scene.
#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cstdlib>

namespace {

void display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

// The swap probe reads the frame's size from the viewport, as in the game.
void reshape(int width, int height)
{
    glViewport(0, 0, width, height);
}

void keyboard(unsigned char key, int, int)
{
    if (key == 'q') std::exit(0);
}

void idle()
{
    glutPostRedisplay();
}

}  // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(800, 600);
    glutCreateWindow("Kelvaron bare window");
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutIdleFunc(idle);
    glutFullScreen();
    glutMainLoop();
    return 0;
}
