// SPDX-License-Identifier: MIT
// The step rules, driven the way GLUT drives them: special-key calls and idle
// calls, with doubles for the two calls that play makes into GLUT and the
// shell. A win unwinds out of idle as an exception, so the test sees it.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>

#include "maze/game_state.h"
#include "play/movement.h"

namespace {

int redisplays = 0;
struct GameFinished {
    bool won;
};

}  // namespace

extern "C" void glutPostRedisplay(void)
{
    ++redisplays;
}

void finish_game(bool won)
{
    throw GameFinished{won};
}

namespace {

constexpr int KEY_F1 = 1;
constexpr int KEY_PAGE_UP = 104;

// A small open room in the middle of a walled grid; the goal is far away.
void set_up_room()
{
    std::memset(maze, CELL_WALL, sizeof maze);
    for (int z = 10; z <= 14; ++z)
        for (int x = 10; x <= 14; ++x) maze[z][x] = CELL_OPEN;
    maze_cols = maze_rows = MAZE_SIZE;
    player_x = player_z = 12;
    goal_x = goal_z = 30;
    step_x = step_z = 0;
    moving = false;
    move_count = 0;
    redisplays = 0;
}

void expect_at_rest_invariant()
{
    if (!moving) {
        EXPECT_EQ(step_x, 0);
        EXPECT_EQ(step_z, 0);
    } else {
        EXPECT_NE(step_x == 0, step_z == 0)
            << "exactly one offset moves: " << step_x << ", " << step_z;
        const int offset = step_x != 0 ? step_x : step_z;
        EXPECT_GE(std::abs(offset), 1);
        EXPECT_LE(std::abs(offset), 7);
    }
}

void idle_times(int n)
{
    for (int i = 0; i < n; ++i) {
        idle();
        expect_at_rest_invariant();
    }
}

struct Direction {
    const char* name;
    int key;
    int dx, dz;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Direction& c, std::ostream* out)
{
    *out << c.name;
}

const Direction DIRECTIONS[] = {
    {"left", KEY_LEFT, -1, 0},
    {"up", KEY_UP, 0, -1},
    {"right", KEY_RIGHT, 1, 0},
    {"down", KEY_DOWN, 0, 1},
};

class StepTest : public ::testing::TestWithParam<Direction> {
protected:
    void SetUp() override { set_up_room(); }
};

TEST_P(StepTest, GlidesInEighthsAndMovesTheCellOnTheSeventhIdleCall)
{
    const Direction d = GetParam();
    special_key(d.key, 0, 0);
    EXPECT_TRUE(moving);
    EXPECT_EQ(move_count, 1);
    EXPECT_EQ(step_x, d.dx);
    EXPECT_EQ(step_z, d.dz);
    expect_at_rest_invariant();

    idle_times(6);
    EXPECT_EQ(step_x, 7 * d.dx);
    EXPECT_EQ(step_z, 7 * d.dz);
    EXPECT_EQ(player_x, 12) << "the cell changes only when the step completes";
    EXPECT_EQ(player_z, 12);

    idle_times(1);
    EXPECT_EQ(player_x, 12 + d.dx);
    EXPECT_EQ(player_z, 12 + d.dz);
    EXPECT_EQ(step_x, 0);
    EXPECT_EQ(step_z, 0);
    EXPECT_FALSE(moving);
    EXPECT_EQ(redisplays, 7) << "every idle call that does not end the game asks for a redraw";
}

TEST_P(StepTest, AWallBlocksTheStepAndChangesNothing)
{
    const Direction d = GetParam();
    maze[12 + d.dz][12 + d.dx] = CELL_WALL;
    special_key(d.key, 0, 0);
    EXPECT_FALSE(moving);
    EXPECT_EQ(move_count, 0);
    EXPECT_EQ(step_x, 0);
    EXPECT_EQ(step_z, 0);
}

TEST_P(StepTest, OnlyAWallBlocks)
{
    const Direction d = GetParam();
    maze[12 + d.dz][12 + d.dx] = '\0';  // neither wall nor open: passable
    special_key(d.key, 0, 0);
    EXPECT_TRUE(moving);
}

TEST_P(StepTest, TheGridEdgeBlocksWithoutReadingPastIt)
{
    // An open grid edge, so only the bound test can refuse the step.
    const Direction d = GetParam();
    std::memset(maze, CELL_OPEN, sizeof maze);
    player_x = d.dx < 0 ? 0 : d.dx > 0 ? MAZE_SIZE - 1 : 5;
    player_z = d.dz < 0 ? 0 : d.dz > 0 ? MAZE_SIZE - 1 : 5;
    special_key(d.key, 0, 0);
    EXPECT_FALSE(moving);
    EXPECT_EQ(move_count, 0);
}

TEST_P(StepTest, AKeyDuringAStepIsDroppedAndTheNextOneAfterItIsTaken)
{
    const Direction d = GetParam();
    special_key(d.key, 0, 0);
    idle_times(3);
    for (const Direction& other : DIRECTIONS) special_key(other.key, 0, 0);
    EXPECT_EQ(move_count, 1);
    idle_times(4);
    EXPECT_FALSE(moving);
    special_key(d.key, 0, 0);  // a held key: the repeat after the step is taken
    EXPECT_EQ(move_count, 2);
    idle_times(7);
    EXPECT_EQ(player_x, 12 + 2 * d.dx);
    EXPECT_EQ(player_z, 12 + 2 * d.dz);
}

INSTANTIATE_TEST_SUITE_P(EachArrow, StepTest, ::testing::ValuesIn(DIRECTIONS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Step, OtherSpecialKeysAreIgnored)
{
    set_up_room();
    for (int key : {KEY_F1, KEY_PAGE_UP, 0, 99, 104, -1}) {
        special_key(key, 0, 0);
        EXPECT_FALSE(moving) << "key " << key;
    }
    EXPECT_EQ(move_count, 0);
}

TEST(Step, ARestingBallStillAsksForARedrawEveryIdleCall)
{
    set_up_room();
    idle_times(5);
    EXPECT_EQ(redisplays, 5);
    EXPECT_EQ(player_x, 12);
}

TEST(Arrival, ABallThatStartsOnTheGoalWinsOnTheFirstIdleCall)
{
    set_up_room();
    goal_x = player_x;
    goal_z = player_z;
    try {
        idle();
        FAIL() << "the game should have ended";
    } catch (const GameFinished& end) {
        EXPECT_TRUE(end.won);
    }
    EXPECT_EQ(move_count, 0);
    EXPECT_EQ(redisplays, 0);
}

TEST(Arrival, TheGameEndsOnTheIdleCallAfterTheStepOntoTheGoal)
{
    set_up_room();
    goal_x = 13;
    goal_z = 12;
    special_key(KEY_RIGHT, 0, 0);
    idle_times(7);  // the completing call still redraws
    EXPECT_EQ(player_x, goal_x);
    // A key that slips in before the next idle call is counted, and the
    // game still ends with the ball on the goal.
    special_key(KEY_DOWN, 0, 0);
    EXPECT_EQ(move_count, 2);
    try {
        idle();
        FAIL() << "the game should have ended";
    } catch (const GameFinished& end) {
        EXPECT_TRUE(end.won);
    }
    EXPECT_EQ(player_x, goal_x);
    EXPECT_EQ(player_z, goal_z);
}

TEST(Arrival, TheBallCannotCrossTheGoalWithoutEndingTheGame)
{
    // A corridor through the goal: walking along it must stop on the goal.
    set_up_room();
    goal_x = 13;
    goal_z = 12;
    int idles = 0;
    try {
        for (; idles < 100; ++idles) {
            special_key(KEY_RIGHT, 0, 0);
            idle();
        }
        FAIL() << "walked past the goal";
    } catch (const GameFinished& end) {
        EXPECT_TRUE(end.won);
    }
    EXPECT_EQ(player_x, 13);
    EXPECT_EQ(move_count, 2) << "the held key's repeat right after landing is counted";
}

}  // namespace
