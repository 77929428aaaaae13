// SPDX-License-Identifier: MIT
// Needs: freeglut, GLX, GoogleTest (a global test environment).
// GoogleTest first: Xlib's macros (None, Bool) would otherwise rewrite its names.
#include <gtest/gtest.h>

#include "game_window.h"

#include <GL/freeglut.h>
#include <GL/glx.h>

#include "desktop/window_identity.h"

namespace {

Window made = None;

class GameWindow : public ::testing::Environment {
public:
    void SetUp() override
    {
        int argc = 1;
        char name[] = "desktop_x_tests";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowSize(64, 64);
        glutCreateWindow(GAME_WINDOW_TITLE);
        name_game_window();
        made = glXGetCurrentDrawable();
    }

    // The connection closes before the private server stops, or Xlib ends
    // the program on the lost connection.
    void TearDown() override
    {
        made = None;
        glutExit();
    }
};

// Registered before main, as gtest_main runs every test environment.
[[maybe_unused]] const ::testing::Environment* const game_window =
    ::testing::AddGlobalTestEnvironment(new GameWindow);

}  // namespace

Window test_game_window()
{
    return made;
}
