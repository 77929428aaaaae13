// SPDX-License-Identifier: MIT
// Render state set once at start-up. The light's position is given while
// the modelview matrix is still the identity, so it stays fixed relative to
// the eye; the camera only moves and never turns, so it is also one fixed
// direction in the maze.
#include "render/render_state.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "maze/game_state.h"
#include "render/bmp.h"
#include "render/rgb_image.h"
#include "render/texture_upload.h"

void init_render_state()
{
    static const GLfloat light_ambient[] = {0.03f, 0.03f, 0.03f, 1.0f};
    static const GLfloat light_diffuse[] = {0.95f, 0.95f, 0.95f, 1.0f};
    // w = 0: a direction, not a place, so it does not move with the maze's
    // size; chosen with the 42-cell maze in view (its middle column, its far
    // row), it lights the same faces at any size.
    static const GLfloat light_position[] = {20.0f, 7.0f, 41.0f, 0.0f};

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glShadeModel(GL_SMOOTH);
    glLightfv(GL_LIGHT0, GL_AMBIENT, light_ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light_diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    step_x = 0;
    step_z = 0;
    moving = false;
    glEnable(GL_COLOR_MATERIAL);
}

void load_texture(const char* file_name, RgbImage*& image, uint32_t& texture)
{
    static const unsigned char white_texel[3] = {255, 255, 255};

    image = load_bmp(file_name);
    GLuint name = 0;
    glGenTextures(1, &name);
    texture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // the record's rows are tightly packed
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (image) {
        build_texture_levels(*image);
    } else {
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, white_texel);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}
