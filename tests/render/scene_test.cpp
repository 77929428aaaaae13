// SPDX-License-Identifier: MIT
// What the scene sends to GL, checked call by call: which faces a wall block
// draws and how, the floor squares, the two spheres, the camera, the
// projection.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>

#include <GL/gl.h>

#include <cstring>

#include "gl_double.h"
#include "maze/game_state.h"
#include "render/scene.h"

namespace {

// One polygon rebuilt from the flat call list by recorded_faces. Arguments stay as raw doubles in
// the order sent, so the tests compare a face with plain equality, and a rotated or reversed
// vertex order counts as a difference.
struct Face {
    std::vector<double> normal;
    std::vector<std::vector<double>> vertices;   // in the order sent
    std::vector<std::vector<double>> texcoords;  // one per vertex, sent before it
};

// Splits the recording into polygons, checking each is one begin..end with
// the normal first and a texture coordinate before every vertex.
std::vector<Face> recorded_faces()
{
    std::vector<Face> faces;
    Face* face = nullptr;
    // Set by a texture coordinate and cleared by the vertex that uses it, so two vertices in a row
    // sharing one coordinate are reported.
    bool texcoord_pending = false;
    for (const GlCall& call : gl_calls) {
        if (call.name == "glBegin") {
            EXPECT_EQ(call.args[0], GL_POLYGON);
            faces.emplace_back();
            // Points into the vector and holds only until the next emplace_back may move the
            // faces, which is also where it is set anew.
            face = &faces.back();
            continue;
        }
        if (!face) {
            // rfind with position 0 is a prefix test, so every glVertex variant is caught here.
            // Calls that belong between polygons, such as glBindTexture, are passed over.
            if (call.name.rfind("glVertex", 0) == 0 || call.name == "glNormal3f" ||
                call.name == "glTexCoord2f" || call.name == "glEnd")
                ADD_FAILURE() << call.name << " outside a polygon";
            continue;
        }
        if (call.name == "glEnd") {
            // Each wall or floor face is expected as a quad. Clearing the pointer afterwards makes
            // a stray vertex before the next glBegin a failure.
            EXPECT_EQ(face->vertices.size(), 4u);
            face = nullptr;
        } else if (call.name == "glNormal3f") {
            EXPECT_TRUE(face->vertices.empty()) << "the normal comes before the first vertex";
            face->normal = call.args;
        } else if (call.name == "glTexCoord2f") {
            face->texcoords.push_back(call.args);
            texcoord_pending = true;
        } else if (call.name == "glVertex3f") {
            EXPECT_TRUE(texcoord_pending) << "every vertex follows its texture coordinate";
            texcoord_pending = false;
            // Only glVertex3f is collected, so a face sent through another variant ends short of
            // four vertices and fails at glEnd.
            face->vertices.push_back(call.args);
        }
    }
    return faces;
}

// Opens every cell, so a test adds just the walls it needs, and uses the whole array, so that
// MAZE_SIZE - 1 really is the last row and column.
void set_up_open_grid()
{
    // memset copies the low byte of CELL_OPEN into every byte of the grid, which gives CELL_OPEN
    // in each cell when cells are one byte wide or the value is 0.
    std::memset(maze, CELL_OPEN, sizeof maze);
    maze_cols = maze_rows = MAZE_SIZE;
    gl_calls.clear();
}

// In these axes x grows with the column, z with the row towards the camera, and y upwards. No case
// expects a back face (0, 0, -1).
const std::vector<double> FRONT{0, 0, 1}, LEFT{-1, 0, 0}, RIGHT{1, 0, 0}, UP{0, 1, 0};

struct BlockCase {
    const char* name;
    int row, col;
    std::vector<std::pair<int, int>> walls;  // neighbouring walls (row, col)
    // In drawing order, front, left, right, top, with the hidden ones left out.
    std::vector<std::vector<double>> normals;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BlockCase& c, std::ostream* out)
{
    *out << c.name;
}

class WallBlockTest : public ::testing::TestWithParam<BlockCase> {};

// Compares the whole list of normals at once, so a missing face, an extra one and a changed order
// all fail.
TEST_P(WallBlockTest, DrawsOnlyTheFacesTheCameraCanSee)
{
    const BlockCase& c = GetParam();
    set_up_open_grid();
    maze[c.row][c.col] = CELL_WALL;
    // The neighbours must be in the grid before the draw: draw_wall_block is given only its own
    // cell and has to look them up in the global maze.
    for (auto [r, k] : c.walls) maze[r][k] = CELL_WALL;
    draw_wall_block(c.row, c.col, 7);
    // Stops the test here on an empty recording, since front() of an empty vector is undefined.
    ASSERT_FALSE(gl_calls.empty());
    EXPECT_EQ(gl_calls.front().name, "glBindTexture")
        << "the texture is bound first, whatever follows";
    EXPECT_EQ(gl_calls.front().args[1], 7);
    std::vector<std::vector<double>> normals;
    for (const Face& f : recorded_faces()) normals.push_back(f.normal);
    EXPECT_EQ(normals, c.normals);
}

// The edge cases are those where a neighbour would lie outside the array. A missing next row
// leaves the front visible, while a missing left or right neighbour drops that side face.
const BlockCase BLOCKS[] = {
    {"free_standing", 10, 10, {}, {FRONT, LEFT, RIGHT, UP}},
    {"last_row_always_shows_its_front", MAZE_SIZE - 1, 10, {}, {FRONT, LEFT, RIGHT, UP}},
    {"column_zero_has_no_left_face", 10, 0, {}, {FRONT, RIGHT, UP}},
    {"last_column_has_no_right_face", 10, MAZE_SIZE - 1, {}, {FRONT, LEFT, UP}},
    {"wall_in_next_row_hides_the_front", 10, 10, {{11, 10}}, {LEFT, RIGHT, UP}},
    {"walls_side_by_side_hide_their_sides", 10, 10, {{10, 9}, {10, 11}}, {FRONT, UP}},
    {"wall_behind_changes_nothing", 10, 10, {{9, 10}}, {FRONT, LEFT, RIGHT, UP}},
};

INSTANTIATE_TEST_SUITE_P(Blocks, WallBlockTest, ::testing::ValuesIn(BLOCKS),
                         [](const auto& info) { return std::string(info.param.name); });

// The block at row 3, column 5 fills x 5 to 6, y 0 to 1 and z 3 to 4. Start-up enables back-face
// culling, so winding decides what is visible: the front's first edges (1,0,0) and (0,1,0) have
// the cross product (0,0,1), its outward normal.
TEST(WallBlock, FacesRunCounterClockwiseWithTheirTextureUpright)
{
    set_up_open_grid();
    maze[3][5] = CELL_WALL;
    draw_wall_block(3, 5, 1);
    const std::vector<Face> faces = recorded_faces();
    // The loop below indexes expected by face number, so the count has to match first.
    ASSERT_EQ(faces.size(), 4u);
    const std::vector<std::vector<double>> tex{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<std::vector<std::vector<double>>> expected{
        {{5, 0, 4}, {6, 0, 4}, {6, 1, 4}, {5, 1, 4}},  // front, z = row + 1
        {{5, 0, 3}, {5, 0, 4}, {5, 1, 4}, {5, 1, 3}},  // left, x = col
        {{6, 0, 4}, {6, 0, 3}, {6, 1, 3}, {6, 1, 4}},  // right, x = col + 1
        {{5, 1, 4}, {6, 1, 4}, {6, 1, 3}, {5, 1, 3}},  // top, y = 1
    };
    for (size_t i = 0; i < faces.size(); ++i) {
        EXPECT_EQ(faces[i].vertices, expected[i]) << "face " << i;
        EXPECT_EQ(faces[i].texcoords, tex) << "face " << i;
    }
}

// The tile spans x 2 to 3 and z 8 to 9. Its first edges, (1,0,0) and (0,0,-1), have the cross
// product (0,1,0), so the winding agrees with the upward normal.
TEST(FloorTile, IsOneSquareFacingUp)
{
    gl_calls.clear();
    draw_floor_tile(2, 3, 8, 9, 5);
    EXPECT_EQ(gl_calls.front().name, "glBindTexture");
    EXPECT_EQ(gl_calls.front().args[1], 5);
    const std::vector<Face> faces = recorded_faces();
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].normal, UP);
    const std::vector<std::vector<double>> expected{{2, 0, 9}, {3, 0, 9}, {3, 0, 8}, {2, 0, 8}};
    EXPECT_EQ(faces[0].vertices, expected);
}

// Sets every global these display tests depend on, so nothing left by an earlier test can shift
// the camera. The two texture names differ so that wall and floor binds can be told apart.
void set_up_bordered_maze()
{
    set_up_open_grid();
    for (int i = 0; i < MAZE_SIZE; ++i)
        maze[0][i] = maze[MAZE_SIZE - 1][i] = maze[i][0] = maze[i][MAZE_SIZE - 1] = CELL_WALL;
    maze[5][7] = CELL_WALL;
    wall_texture = 11;
    floor_texture = 22;
    player_x = 4;
    player_z = 6;
    goal_x = 30;
    goal_z = 20;
    step_x = step_z = 0;
}

const GlCall& first_call(const char* name, int nth = 0)
{
    // The count in nth drops only on a matching name, because && skips the decrement otherwise.
    for (const GlCall& call : gl_calls)
        if (call.name == name && nth-- == 0) return call;
    // Static, so the returned reference stays valid after the failure is recorded.
    static const GlCall none{"none", {}};
    ADD_FAILURE() << "no call " << name;
    return none;
}

TEST(Display, DrawsABlockForEveryWallAndASquareForEveryOtherCell)
{
    set_up_bordered_maze();
    display();
    int wall_binds = 0, floor_binds = 0;
    for (const GlCall& call : gl_calls)
        if (call.name == "glBindTexture") (call.args[1] == 11 ? wall_binds : floor_binds)++;
    // The four border sides share their corners, which leaves 4 * (MAZE_SIZE - 1) cells; the 1
    // added is the inner wall at row 5, column 7.
    const int walls = 4 * (MAZE_SIZE - 1) + 1;
    EXPECT_EQ(wall_binds, walls);
    EXPECT_EQ(floor_binds, MAZE_SIZE * MAZE_SIZE - walls);
    EXPECT_EQ(gl_calls.back().name, "glutSwapBuffers");
}

struct CameraCase {
    const char* name;
    int step_x, step_z;
    double dx, dz;  // shift from the resting position, in cells
};

void PrintTo(const CameraCase& c, std::ostream* out)
{
    *out << c.name;
}

class CameraTest : public ::testing::TestWithParam<CameraCase> {};

// With step_x 4 the ball is half a cell on: x is 4 + 0.5 + 0.5 = 5 and z is 6.5, so the eye is at
// (5, 4, 9.5) and looks at (5, 0.5, 6.5).
TEST_P(CameraTest, FollowsTheBallFromBehindAndAbove)
{
    const CameraCase& c = GetParam();
    set_up_bordered_maze();
    step_x = c.step_x;
    step_z = c.step_z;
    display();
    const double x = 4 + 0.5 + c.dx, z = 6 + 0.5 + c.dz;
    const std::vector<double> look{x, 4, z + 3, x, 0.5, z, 0, 1, 0};
    EXPECT_EQ(first_call("gluLookAt").args, look);
    const std::vector<double> ball{x, 0.5, z};
    // The ball's translation has to be the first one recorded, ahead of the goal's.
    EXPECT_EQ(first_call("glTranslated").args, ball);
}

const CameraCase CAMERAS[] = {
    {"at_rest", 0, 0, 0, 0},
    {"half_a_cell_right", 4, 0, 0.5, 0},
    {"half_a_cell_away", 0, -4, 0, -0.5},
};

INSTANTIATE_TEST_SUITE_P(Offsets, CameraTest, ::testing::ValuesIn(CAMERAS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Display, LeavesTheColourWhiteAfterTheSpheres)
{
    // Colour material is on, so the next frame's walls and floor take the
    // colour last set: the spheres' red or black must not carry over to them.
    set_up_bordered_maze();
    display();
    ptrdiff_t last_sphere = -1, last_colour = -1;
    for (size_t i = 0; i < gl_calls.size(); ++i) {
        if (gl_calls[i].name == "glutSolidSphere") last_sphere = static_cast<ptrdiff_t>(i);
        // The prefix finds a colour set through any glColor variant, so a later one in another
        // form is not overlooked; the name check below then insists on glColor3d.
        if (gl_calls[i].name.rfind("glColor", 0) == 0) last_colour = static_cast<ptrdiff_t>(i);
    }
    ASSERT_GE(last_sphere, 0) << "expected the spheres drawn";
    ASSERT_GT(last_colour, last_sphere) << "expected a colour set after the last sphere";
    const GlCall& colour = gl_calls[static_cast<size_t>(last_colour)];
    EXPECT_EQ(colour.name, "glColor3d");
    EXPECT_EQ(colour.args, (std::vector<double>{1, 1, 1})) << "expected white, opaque";
}

TEST(Reshape, FitsViewportAndPerspectiveToTheWindow)
{
    gl_calls.clear();
    reshape(800, 600);
    EXPECT_EQ(first_call("glViewport").args, (std::vector<double>{0, 0, 800, 600}));
    EXPECT_EQ(first_call("gluPerspective").args, (std::vector<double>{60, 800.0 / 600.0, 1, 60}));
    EXPECT_EQ(gl_calls.back().name, "glLoadIdentity");
}

// An aspect of 640 means the height of 0 was taken as 1.
TEST(Reshape, AWindowOfNoHeightDoesNotDivideByZero)
{
    gl_calls.clear();
    reshape(640, 0);
    EXPECT_EQ(first_call("gluPerspective").args[1], 640.0);
}

}  // namespace
