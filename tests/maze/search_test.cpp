// SPDX-License-Identifier: MIT
// The breadth-first flood on hand-made scratch grids: what it marks, the
// order it discovers cells in, the far cell it picks, and its one draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "baseline_maze.h"
#include "maze/game_state.h"
#include "maze/random.h"
#include "maze/search.h"
#include "maze_helpers.h"

namespace {

struct Cell {
    int32_t row;
    int32_t col;
};

constexpr uint32_t SEEDS[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Scratch grid all walls, with the given cells open.
void open_only(const std::vector<Cell>& cells)
{
    std::memset(work_maze, CELL_WALL, sizeof work_maze);
    for (const Cell& c : cells) work_maze[c.row][c.col] = CELL_OPEN;
}

struct Flood {
    CellPos far_cell;
    int32_t far_distance;
};

Flood flood_from(uint32_t seed, Cell start)
{
    seed_random(seed);
    Flood flood{{-1, -1}, -1};
    bfs_far_cell(start.row, start.col, flood.far_cell, flood.far_distance);
    return flood;
}

// Position in the queue of the pick that the seed's first draw makes,
// for a region of `discovered` cells.
int32_t picked_position(uint32_t seed, int32_t discovered)
{
    return discovered - 1 - draw_after(seed, 0) % 5;
}

void expect_pick(const Flood& flood, Cell cell, int32_t distance, uint32_t seed)
{
    EXPECT_EQ(flood.far_cell.z, cell.row) << "row of the pick, seed " << seed;
    EXPECT_EQ(flood.far_cell.x, cell.col) << "column of the pick, seed " << seed;
    EXPECT_EQ(flood.far_distance, distance) << "distance of the pick, seed " << seed;
}

// An L-shaped corridor: east along row 5 from column 3, then south down
// column 30. Queue order is corridor order when the flood starts at its end.
std::vector<Cell> l_corridor()
{
    std::vector<Cell> cells;
    for (int32_t col = 3; col <= 30; ++col) cells.push_back({5, col});
    for (int32_t row = 6; row <= 25; ++row) cells.push_back({row, 30});
    return cells;
}

TEST(BfsFarCell, CorridorCellsGetDistancesInOrderAndThePickIsAtTheFarEnd)
{
    const std::vector<Cell> corridor = l_corridor();
    const int32_t length = static_cast<int32_t>(corridor.size());
    for (const uint32_t seed : SEEDS) {
        open_only(corridor);
        const Flood flood = flood_from(seed, corridor.front());
        const int32_t position = picked_position(seed, length);
        expect_pick(flood, corridor[position], position, seed);
        for (const Cell& c : corridor)
            ASSERT_EQ(work_maze[c.row][c.col], CELL_WALL)
                << "corridor cell (" << c.row << ", " << c.col << ") unmarked";
    }
}

TEST(BfsFarCell, StartInTheMiddleOfACorridorReachesBothEnds)
{
    // Row 12, columns 1 to 40, flood from column 11: the west end is 10
    // steps away, the east end 29, so the last five cells are the east's.
    std::vector<Cell> row_cells;
    for (int32_t col = 1; col <= 40; ++col) row_cells.push_back({12, col});
    for (const uint32_t seed : SEEDS) {
        open_only(row_cells);
        const Flood flood = flood_from(seed, {12, 11});
        const int32_t back = draw_after(seed, 0) % 5;
        expect_pick(flood, {12, 40 - back}, 29 - back, seed);
        EXPECT_EQ(count_interior(work_maze, CELL_OPEN), 0)
            << "a cell of the row stayed open, seed " << seed;
    }
}

// Arms of open cells around a start: the order the flood queues each level
// in shows in which of the last five entries the draw picks.
struct Pick {
    Cell cell;
    int32_t distance;
};

struct ArmsCase {
    const char* name;
    Cell start;
    std::vector<Cell> arms;
    Pick from_the_end[5];  // the last queue entry first
};

void PrintTo(const ArmsCase& c, std::ostream* out)
{
    *out << c.name;
}

// `length` cells from `start` in each of the directions (row, column steps).
std::vector<Cell> arms_of(Cell start, int32_t length, const std::vector<Cell>& steps)
{
    std::vector<Cell> cells;
    for (int32_t i = 1; i <= length; ++i)
        for (const Cell& step : steps)
            cells.push_back({start.row + i * step.row, start.col + i * step.col});
    return cells;
}

const ArmsCase ARMS_CASES[] = {
    // East along row 10 and south down column 10, five cells each: every
    // level holds the east cell first, so the queue ends S5 E5 S4 E4 S3.
    {"next_column_before_next_row",
     {10, 10},
     arms_of({10, 10}, 5, {{0, 1}, {1, 0}}),
     {{{15, 10}, 5}, {{10, 15}, 5}, {{14, 10}, 4}, {{10, 14}, 4}, {{13, 10}, 3}}},
    // Four arms of two cells: level 2 is queued east, west, south, north.
    {"previous_column_then_next_row_then_previous_row",
     {20, 20},
     arms_of({20, 20}, 2, {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}),
     {{{18, 20}, 2}, {{22, 20}, 2}, {{20, 18}, 2}, {{20, 22}, 2}, {{19, 20}, 1}}},
};

class NeighbourOrder : public ::testing::TestWithParam<ArmsCase> {};

TEST_P(NeighbourOrder, DecidesWhichEquallyFarCellsComeLast)
{
    const ArmsCase& c = GetParam();
    std::vector<Cell> cells{c.start};
    cells.insert(cells.end(), c.arms.begin(), c.arms.end());
    for (const uint32_t seed : SEEDS) {
        open_only(cells);
        const Flood flood = flood_from(seed, c.start);
        const Pick& expected = c.from_the_end[draw_after(seed, 0) % 5];
        expect_pick(flood, expected.cell, expected.distance, seed);
    }
}

INSTANTIATE_TEST_SUITE_P(Arms, NeighbourOrder, ::testing::ValuesIn(ARMS_CASES),
                         [](const ::testing::TestParamInfo<ArmsCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(BfsFarCell, BorderCellsAreNeverEnteredEvenWhenOpen)
{
    // The whole scratch grid open, border included. The flood must keep to
    // rows and columns 1 to 40; its distances are then city-block distances.
    for (const uint32_t seed : SEEDS) {
        std::memset(work_maze, CELL_OPEN, sizeof work_maze);
        const Flood flood = flood_from(seed, {1, 1});
        for (int32_t i = 0; i < MAZE_SIZE; ++i) {
            ASSERT_EQ(work_maze[0][i], CELL_OPEN) << "row 0, column " << i << " was entered";
            ASSERT_EQ(work_maze[41][i], CELL_OPEN) << "row 41, column " << i << " was entered";
            ASSERT_EQ(work_maze[i][0], CELL_OPEN) << "column 0, row " << i << " was entered";
            ASSERT_EQ(work_maze[i][41], CELL_OPEN) << "column 41, row " << i << " was entered";
        }
        EXPECT_EQ(count_interior(work_maze, CELL_WALL), 1600)
            << "interior cells marked, seed " << seed;
        ASSERT_GE(flood.far_cell.z, 1);
        ASSERT_LE(flood.far_cell.z, 40);
        ASSERT_GE(flood.far_cell.x, 1);
        ASSERT_LE(flood.far_cell.x, 40);
        EXPECT_EQ(flood.far_distance, flood.far_cell.z - 1 + flood.far_cell.x - 1)
            << "distance of (" << int{flood.far_cell.z} << ", " << int{flood.far_cell.x}
            << ") from (1, 1)";
        EXPECT_GE(flood.far_distance, 76) << "the pick is among the five farthest cells";
    }
}

TEST(BfsFarCell, OtherRegionsAndTheMazeAreUntouched)
{
    // Two rooms split by a wall column; a byte that is neither wall nor open
    // sits next to the flooded room and must keep its value.
    lay_open_maze();
    Grid maze_copy;
    std::memcpy(maze_copy, maze, sizeof maze_copy);

    std::memset(work_maze, CELL_OPEN, sizeof work_maze);
    for (int32_t row = 1; row <= 40; ++row) work_maze[row][20] = CELL_WALL;
    work_maze[5][19] = 'q';
    flood_from(1, {3, 3});

    for (int32_t row = 1; row <= 40; ++row)
        for (int32_t col = 1; col <= 40; ++col) {
            char expected = col < 19 || (col == 19 && row != 5) ? CELL_WALL : CELL_OPEN;
            if (col == 20) expected = CELL_WALL;
            if (row == 5 && col == 19) expected = 'q';
            ASSERT_EQ(work_maze[row][col], expected) << "work_maze[" << row << "][" << col << "]";
        }
    EXPECT_EQ(std::memcmp(maze_copy, maze, sizeof maze), 0) << "the flood wrote into maze";
}

TEST(BfsFarCell, DrawsExactlyOneNumberWhateverTheRegionSize)
{
    struct RegionCase {
        const char* name;
        std::vector<Cell> cells;
    };
    std::vector<Cell> whole;
    for (int32_t row = 1; row <= 40; ++row)
        for (int32_t col = 1; col <= 40; ++col) whole.push_back({row, col});
    const RegionCase cases[] = {
        {"one cell", {{7, 7}}},
        {"two cells", {{7, 7}, {7, 8}}},
        {"four cells", {{7, 7}, {7, 8}, {8, 7}, {8, 8}}},
        {"five cells", {{7, 7}, {7, 8}, {7, 9}, {7, 10}, {7, 11}}},
        {"a corridor", l_corridor()},
        {"the whole interior", whole},
    };
    for (const RegionCase& c : cases)
        for (const uint32_t seed : SEEDS) {
            open_only(c.cells);
            flood_from(seed, c.cells.front());
            const int32_t next_draw = draw_random();
            EXPECT_EQ(next_draw, draw_after(seed, 1))
                << c.name << ", seed " << seed << ": the next draw is off";
        }
}

TEST(BfsFarCell, ARegionOfFewerThanFiveCellsYieldsTheStart)
{
    const std::vector<Cell> regions[] = {
        {{7, 7}},
        {{7, 7}, {7, 8}},
        {{7, 7}, {8, 7}, {9, 7}},
        {{7, 7}, {7, 8}, {8, 7}, {8, 8}},
    };
    for (const auto& region : regions)
        for (const uint32_t seed : SEEDS) {
            open_only(region);
            const Flood flood = flood_from(seed, region.front());
            expect_pick(flood, region.front(), 0, seed);
        }
}

// A random scratch grid: walls in the given share, the rest open or, when
// `stray` is set, also the border's cells opened and bytes that are neither
// wall nor open.
void fill_random_grid(std::mt19937& random_grid, double wall_share, bool stray)
{
    static const char STRAY_BYTES[] = {CELL_WALL, CELL_OPEN, CELL_OPEN, '\0', 'q'};
    std::bernoulli_distribution wall(wall_share);
    for (auto& line : work_maze)
        for (char& cell : line) {
            cell = CELL_WALL;
            if (!wall(random_grid)) cell = stray ? STRAY_BYTES[random_grid() % 5] : CELL_OPEN;
        }
}

TEST(BfsFarCell, MatchesTheBaselineAndTrueDistancesOnRandomGrids)
{
    // Every trial is held to two references: the baseline must give the same
    // pick, distance, marks and draws, and a search of the tests' own says
    // that the flood marks exactly the start's region and picks one of its
    // five farthest cells at its true distance. Clean grids of 10 to 50 %
    // walls from an open start give large regions; grids with stray bytes
    // and open border cells, of every density, from any start, the odd ones.
    struct Trials {
        bool stray;
        int count;
    };
    std::mt19937 random_grid(20240601);
    for (const Trials kind : {Trials{false, 200}, Trials{true, 2000}}) {
        for (int trial = 0; trial < kind.count; ++trial) {
            const double wall_share = kind.stray ? (trial % 10) / 10.0 : 0.1 * (1 + trial % 5);
            fill_random_grid(random_grid, wall_share, kind.stray);
            const Cell start{static_cast<int32_t>(random_grid() % 40 + 1),
                             static_cast<int32_t>(random_grid() % 40 + 1)};
            if (!kind.stray) work_maze[start.row][start.col] = CELL_OPEN;
            Grid before;
            std::memcpy(before, work_maze, sizeof before);
            std::memcpy(baseline::work_maze, work_maze, sizeof work_maze);
            const DistanceMap distance = distances_from(before, start.row, start.col);
            const std::string where = std::string(kind.stray ? "stray bytes" : "clean") +
                                      ", walls " + std::to_string(wall_share) + ", trial " +
                                      std::to_string(trial);

            const auto seed = static_cast<uint32_t>(trial);
            seed_random(seed);
            baseline::CellPos expected_cell{-1, -1};
            int32_t expected_distance = -1;
            baseline::bfs_far_cell(start.row, start.col, expected_cell, expected_distance);
            const int32_t baseline_next_draw = draw_random();
            const Flood flood = flood_from(seed, start);
            const int32_t next_draw = draw_random();

            ASSERT_EQ(flood.far_cell.x, expected_cell.x)
                << "pick column against the baseline, " << where;
            ASSERT_EQ(flood.far_cell.z, expected_cell.z)
                << "pick row against the baseline, " << where;
            ASSERT_EQ(flood.far_distance, expected_distance)
                << "pick distance against the baseline, " << where;
            ASSERT_EQ(next_draw, baseline_next_draw) << "draws against the baseline, " << where;

            std::vector<int32_t> reached;
            for (int32_t row = 0; row < MAZE_SIZE; ++row)
                for (int32_t col = 0; col < MAZE_SIZE; ++col) {
                    ASSERT_EQ(work_maze[row][col], baseline::work_maze[row][col])
                        << "mark against the baseline at (" << row << ", " << col << "), " << where;
                    const bool in_region = distance[row][col] != UNREACHED;
                    if (in_region) reached.push_back(distance[row][col]);
                    const char expected = in_region ? CELL_WALL : before[row][col];
                    ASSERT_EQ(work_maze[row][col], expected)
                        << "mark at (" << row << ", " << col << "), " << where;
                }
            const int32_t got = distance[flood.far_cell.z][flood.far_cell.x];
            ASSERT_NE(got, UNREACHED) << "the pick lies outside the region, " << where;
            if (reached.size() < 5) {
                EXPECT_EQ(got, 0) << "a tiny region yields its start, " << where;
                continue;
            }
            std::sort(reached.begin(), reached.end());
            EXPECT_EQ(flood.far_distance, got)
                << "reported distance against the true one, " << where;
            EXPECT_GE(got, reached[reached.size() - 5])
                << "the pick is among the five farthest, " << where;
        }
    }
}

}  // namespace
