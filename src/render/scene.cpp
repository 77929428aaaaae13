// SPDX-License-Identifier: MIT
// The scene is sent anew every frame in immediate mode. A block draws only
// the faces the camera can see: the camera never turns and always looks down
// toward -Z, so back (-Z) and bottom faces always face away from it, and a
// side that touches another wall is covered by that wall.
#include "render/scene.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include "maze/game_state.h"

namespace {

constexpr double EIGHTH = 0.125;
constexpr double BALL_RADIUS = 0.5;  // touches the floor, reaches the wall tops
constexpr int SPHERE_DETAIL = 100;   // slices and stacks
constexpr double EYE_HEIGHT = 4.0;
constexpr double EYE_BEHIND = 3.0;  // along +Z, toward the viewer
constexpr double FIELD_OF_VIEW = 60.0;
constexpr double NEAR_PLANE = 1.0;
constexpr double FAR_PLANE = 60.0;

bool is_wall(int row, int col)
{
    return maze[row][col] == CELL_WALL;
}

// One textured quad; texture coordinates (0,0) (1,0) (1,1) (0,1) in turn.
void draw_face(float nx, float ny, float nz, const float (&corners)[4][3])
{
    static const float tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_POLYGON);
    glNormal3f(nx, ny, nz);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(tex[i][0], tex[i][1]);
        glVertex3f(corners[i][0], corners[i][1], corners[i][2]);
    }
    glEnd();
}

// Walls and floor are drawn in white, so the colour goes back to white after.
void draw_sphere_in_current_colour()
{
    glutSolidSphere(BALL_RADIUS, SPHERE_DETAIL, SPHERE_DETAIL);
    glColor3d(1.0, 1.0, 1.0);
}

void draw_ball(double x, double z)
{
    glPushMatrix();
    glTranslated(x, 0.5, z);
    glColor3d(1.0, 0.0, 0.0);
    draw_sphere_in_current_colour();
    glPopMatrix();
}

// Blending stays off, so the goal's alpha does not show: an opaque black ball.
void draw_goal(double x, double z)
{
    glPushMatrix();
    glTranslated(x, 0.5, z);
    glColor4d(0.0, 0.0, 0.0, 0.4);
    draw_sphere_in_current_colour();
    glPopMatrix();
}

}  // namespace

void draw_wall_block(int row, int col, unsigned int texture)
{
    const float x0 = static_cast<float>(col), x1 = x0 + 1;
    const float z0 = static_cast<float>(row), z1 = z0 + 1;
    glBindTexture(GL_TEXTURE_2D, texture);
    if (row + 1 == maze_rows || !is_wall(row + 1, col))
        draw_face(0, 0, 1, {{x0, 0, z1}, {x1, 0, z1}, {x1, 1, z1}, {x0, 1, z1}});
    if (col > 0 && !is_wall(row, col - 1))
        draw_face(-1, 0, 0, {{x0, 0, z0}, {x0, 0, z1}, {x0, 1, z1}, {x0, 1, z0}});
    if (col < maze_cols - 1 && !is_wall(row, col + 1))
        draw_face(1, 0, 0, {{x1, 0, z1}, {x1, 0, z0}, {x1, 1, z0}, {x1, 1, z1}});
    draw_face(0, 1, 0, {{x0, 1, z1}, {x1, 1, z1}, {x1, 1, z0}, {x0, 1, z0}});
}

void draw_floor_tile(float x0, float x1, float z0, float z1, unsigned int texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    draw_face(0, 1, 0, {{x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, {x0, 0, z0}});
}

void display()
{
    const double ball_x = player_x + EIGHTH * step_x + 0.5;
    const double ball_z = player_z + EIGHTH * step_z + 0.5;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(ball_x, EYE_HEIGHT, ball_z + EYE_BEHIND, ball_x, 0.5, ball_z, 0.0, 1.0, 0.0);

    for (int x = 0; x < maze_cols; ++x)
        for (int z = 0; z < maze_rows; ++z) {
            if (is_wall(z, x))
                draw_wall_block(z, x, wall_texture);
            else
                draw_floor_tile(static_cast<float>(x), static_cast<float>(x + 1),
                                static_cast<float>(z), static_cast<float>(z + 1), floor_texture);
        }

    draw_ball(ball_x, ball_z);
    draw_goal(goal_x + 0.5, goal_z + 0.5);
    glutSwapBuffers();
}

void reshape(int width, int height)
{
    const int rows = height > 0 ? height : 1;  // a window folded to no height has no aspect
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FIELD_OF_VIEW, static_cast<double>(width) / rows, NEAR_PLANE, FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
