// SPDX-License-Identifier: MIT
// Helpers shared by the maze tests; independent of the code under test
// except for the random generator, whose sequence they replay.
#include "maze_helpers.h"

#include <cstring>
#include <deque>

#include "maze/random.h"

// Builds grids for the tests and measures them with code of its own, so that a mistake in the
// generator is not repeated in the check. A test usually lays an open maze, draws a picture over
// it, runs the code under test, then counts cells or searches distances.
void lay_open_maze()
{
    maze_cols = maze_rows = MAZE_SIZE;
    for (int32_t row = 0; row < MAZE_SIZE; ++row)
        for (int32_t col = 0; col < MAZE_SIZE; ++col) {
            const bool border =
                row == 0 || col == 0 || row == MAZE_SIZE - 1 || col == MAZE_SIZE - 1;
            maze[row][col] = border ? CELL_WALL : CELL_OPEN;
        }
}

// Cells past the right or bottom edge are dropped, but top and left must not be negative. Rows may
// differ in length.
void draw_picture(Grid& grid, int32_t top, int32_t left, const std::vector<const char*>& rows)
{
    int32_t row = top;
    for (const char* line : rows) {
        const int32_t width = static_cast<int32_t>(std::strlen(line));
        for (int32_t i = 0; i < width && left + i < MAZE_SIZE && row < MAZE_SIZE; ++i)
            if (line[i] != ' ') grid[row][left + i] = line[i];
        ++row;
    }
}

// The queue hands out cells in order of distance, so the first visit gives the shortest one and
// also marks the cell as seen. The start gets 0 whatever its cell holds.
DistanceMap distances_from(const Grid& grid, int32_t row, int32_t col)
{
    DistanceMap distance;
    for (auto& line : distance) line.fill(UNREACHED);
    std::deque<std::array<int32_t, 2>> pending{{row, col}};
    distance[row][col] = 0;
    const int32_t steps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    while (!pending.empty()) {
        const auto [r, c] = pending.front();
        pending.pop_front();
        for (const auto& step : steps) {
            const int32_t nr = r + step[0];
            const int32_t nc = c + step[1];
            // Keeps the search off the border even where a border byte is open, and keeps the
            // indexes inside the grid.
            if (nr < 1 || nr > 40 || nc < 1 || nc > 40) continue;
            if (grid[nr][nc] != CELL_OPEN || distance[nr][nc] != UNREACHED) continue;
            distance[nr][nc] = distance[r][c] + 1;
            pending.push_back({nr, nc});
        }
    }
    return distance;
}

// Reseeds the shared generator, so a test must take its own next draw before calling this. With
// skipped = 1 it returns the second draw.
int32_t draw_after(uint32_t seed, int32_t skipped)
{
    seed_random(seed);
    for (int32_t i = 0; i < skipped; ++i) draw_random();
    return draw_random();
}

int32_t count_interior(const Grid& grid, char cell)
{
    int32_t count = 0;
    for (int32_t row = 1; row <= 40; ++row)
        for (int32_t col = 1; col <= 40; ++col) count += grid[row][col] == cell;
    return count;
}

std::string grid_text(const Grid& grid)
{
    std::string text;
    for (int32_t row = 0; row < MAZE_SIZE; ++row) {
        // A zero byte is shown as '0' to keep it visible in the message.
        for (int32_t col = 0; col < MAZE_SIZE; ++col) text += grid[row][col] ? grid[row][col] : '0';
        text += '\n';
    }
    return text;
}
