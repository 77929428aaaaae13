// SPDX-License-Identifier: MIT
// The wall-placement rule. The density rule comes first, because it is five
// counts and refuses without a flood. The connectivity rule asks whether the
// open cells stay one region; flooding the whole region for every proposed
// wall is what made generation slow, so this file answers it from the eight
// cells around the proposed one wherever it can know the answer is the same.
//
// Why the ring suffices. Call every cell that is not an open interior cell a
// blocker: walls, the border whatever it holds, stray bytes. Open cells join
// through their four sides, blockers through all eight neighbours, and the
// border is one closed ring of blockers around everything. If the open cells
// are one region and the proposed cell c is open, walling c splits them
// exactly when it closes a loop of blockers: when two of the blocker stretches
// that separate c's open sides around its ring of eight already belong to one
// group of blockers. So the test keeps those groups between calls (a
// union-find over the grid) and compares at most four of them.
//
// That holds only while the open cells are one region, which generation keeps
// true after every accepted wall, after thinning and during filling. Nothing
// here takes it on trust: before each test `maze` is compared with the copy
// that the groups were built from. The last accepted wall written in is
// joined to its neighbours' groups; any other change rebuilds the groups and
// checks again that the open cells are one region. Where they are not (a test
// grid drawn by hand), or where c has no open side, the test floods as the
// rule is written.
#include "maze/wall_placement.h"

#include <cstring>

#include "maze/game_state.h"
#include "maze/random.h"

namespace {

constexpr int32_t CELL_COUNT = MAZE_SIZE * MAZE_SIZE;
constexpr int32_t NO_CELL = -1;

// The ring of eight around a cell, clockwise from north, as offsets in the
// grid's bytes: sides at even positions, corners at odd ones.
constexpr int32_t RING[8] = {-MAZE_SIZE, -MAZE_SIZE + 1, 1,  MAZE_SIZE + 1,
                             MAZE_SIZE,  MAZE_SIZE - 1,  -1, -MAZE_SIZE - 1};

// The maze the blocker groups were built from, and the groups themselves:
// every blocker's parent in its group's tree (a root is its own parent).
// Open cells' entries mean nothing. Rebuilt whenever `maze` changes other
// than by the last accepted wall.
char known_maze[MAZE_SIZE][MAZE_SIZE];
int16_t blocker_parent[CELL_COUNT];
bool groups_built = false;        // false until the first test builds them
bool known_one_region = false;    // the open interior cells of known_maze are one region
int32_t accepted_cell = NO_CELL;  // the last wall accepted, which the caller may since have written

char (&known_bytes)[CELL_COUNT] = reinterpret_cast<char (&)[CELL_COUNT]>(known_maze);
char (&maze_bytes)[CELL_COUNT] = reinterpret_cast<char (&)[CELL_COUNT]>(maze);

bool walls_something_in(int32_t z, int32_t x)
{
    return count_walls_around(z, x) > 3 || count_walls_around(z + 1, x) > 3 ||
           count_walls_around(z - 1, x) > 3 || count_walls_around(z, x + 1) > 3 ||
           count_walls_around(z, x - 1) > 3;
}

// ----------------------------------------------------- the flood, as written

// Column of the first open cell of `row` at or after `col`, or 0 for none.
int32_t next_open_in_row(int32_t row, int32_t col)
{
    const char* start = &work_maze[row][col];
    const void* hit = std::memchr(start, CELL_OPEN, static_cast<size_t>(LAST_INNER + 1 - col));
    return hit ? col + static_cast<int32_t>(static_cast<const char*>(hit) - start) : 0;
}

bool open_cells_form_one_region()
{
    bool flooded = false;
    for (int32_t row = FIRST_INNER; row <= LAST_INNER; ++row) {
        for (int32_t col = next_open_in_row(row, FIRST_INNER); col != 0;
             col = col < LAST_INNER ? next_open_in_row(row, col + 1) : 0) {
            if (flooded) return false;  // an open cell the first flood did not reach
            CellPos far_cell;
            int32_t far_distance;
            bfs_far_cell(row, col, far_cell, far_distance);
            flooded = true;
        }
    }
    return true;
}

bool can_place_wall_by_flood(CellPos cell)
{
    copy_maze_to_work();
    work_maze[cell.z][cell.x] = CELL_WALL;  // tentative: `maze` keeps the cell open
    if (walls_something_in(cell.z, cell.x)) return false;
    return open_cells_form_one_region();
}

// ------------------------------------------------------------ blocker groups

bool inner(int32_t cell)
{
    const int32_t row = cell / MAZE_SIZE;
    const int32_t col = cell % MAZE_SIZE;
    return row >= FIRST_INNER && row <= LAST_INNER && col >= FIRST_INNER && col <= LAST_INNER;
}

bool open_in_known(int32_t cell)
{
    return known_bytes[cell] == CELL_OPEN && inner(cell);
}

int32_t group_of(int32_t cell)
{
    while (blocker_parent[cell] != cell) {
        blocker_parent[cell] = blocker_parent[blocker_parent[cell]];  // halve the path
        cell = blocker_parent[cell];
    }
    return cell;
}

void join_groups(int32_t a, int32_t b)
{
    blocker_parent[group_of(a)] = static_cast<int16_t>(group_of(b));
}

// A blocker joins every blocker among its eight neighbours.
void join_neighbours(int32_t cell)
{
    const int32_t row = cell / MAZE_SIZE;
    const int32_t col = cell % MAZE_SIZE;
    for (int32_t dr = -1; dr <= 1; ++dr)
        for (int32_t dc = -1; dc <= 1; ++dc) {
            const int32_t r = row + dr;
            const int32_t c = col + dc;
            if ((dr == 0 && dc == 0) || r < 0 || r >= MAZE_SIZE || c < 0 || c >= MAZE_SIZE)
                continue;
            const int32_t neighbour = r * MAZE_SIZE + c;
            if (!open_in_known(neighbour)) join_groups(cell, neighbour);
        }
}

// One flood over the known maze, with a queue of its own (the search's
// would draw a number): true when every open interior cell is reached from
// the first, and there is a first.
bool known_open_cells_are_one_region()
{
    int16_t queue[CELL_COUNT];
    bool reached[CELL_COUNT] = {};
    int32_t open = 0;
    int32_t tail = 0;
    for (int32_t cell = 0; cell < CELL_COUNT; ++cell) {
        if (!open_in_known(cell)) continue;
        if (open++ == 0) {
            queue[tail++] = static_cast<int16_t>(cell);
            reached[cell] = true;
        }
    }
    for (int32_t head = 0; head < tail; ++head)
        for (int32_t side = 0; side < 8; side += 2) {
            const int32_t next = queue[head] + RING[side];
            if (reached[next] || !open_in_known(next)) continue;
            reached[next] = true;
            queue[tail++] = static_cast<int16_t>(next);
        }
    return open > 0 && tail == open;
}

void rebuild_groups()
{
    std::memcpy(known_maze, maze, sizeof known_maze);
    for (int32_t cell = 0; cell < CELL_COUNT; ++cell)
        blocker_parent[cell] = static_cast<int16_t>(cell);
    for (int32_t cell = 0; cell < CELL_COUNT; ++cell)
        if (!open_in_known(cell)) join_neighbours(cell);
    known_one_region = known_open_cells_are_one_region();
    groups_built = true;
}

// Brings the groups up to date with `maze`: a wall accepted last time and
// written since is one more blocker; anything else is a new maze.
void follow_maze()
{
    if (groups_built && accepted_cell != NO_CELL && maze_bytes[accepted_cell] == CELL_WALL) {
        known_bytes[accepted_cell] = CELL_WALL;
        if (std::memcmp(known_maze, maze, sizeof known_maze) == 0) {
            blocker_parent[accepted_cell] = static_cast<int16_t>(accepted_cell);
            join_neighbours(accepted_cell);
            accepted_cell = NO_CELL;
            return;
        }
    }
    accepted_cell = NO_CELL;
    if (!groups_built || std::memcmp(known_maze, maze, sizeof known_maze) != 0) rebuild_groups();
}

// ------------------------------------------------------- the ring's answer

// Whether `cell` is an open interior cell with at least one open side.
bool has_open_side(int32_t cell)
{
    if (!open_in_known(cell)) return false;
    for (int32_t side = 0; side < 8; side += 2)
        if (open_in_known(cell + RING[side])) return true;
    return false;
}

// With the open cells one region: whether they stay one once `cell` is a
// wall. Going clockwise, each open side that does not reach the next side
// through an open corner ends an arc of open ring cells, and the blocker
// right after it (the corner, or else the next side) stands for the stretch
// of blockers that follows. The wall splits the region when two stretches
// are one group already.
bool wall_keeps_one_region(int32_t cell)
{
    bool open[8];
    for (int32_t i = 0; i < 8; ++i) open[i] = open_in_known(cell + RING[i]);
    int32_t stretches[4];
    int32_t count = 0;
    for (int32_t side = 0; side < 8; side += 2) {
        const int32_t corner = side + 1;
        const int32_t next_side = (side + 2) % 8;
        if (!open[side] || (open[corner] && open[next_side])) continue;
        const int32_t blocker = open[corner] ? next_side : corner;
        stretches[count++] = group_of(cell + RING[blocker]);
    }
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            if (stretches[i] == stretches[j]) return false;
    return true;
}

}  // namespace

bool can_place_wall(CellPos cell)
{
    follow_maze();
    const int32_t index = cell.z * MAZE_SIZE + cell.x;
    if (!known_one_region || !has_open_side(index)) return can_place_wall_by_flood(cell);
    if (walls_something_in(cell.z, cell.x)) return false;
    const bool accepted = wall_keeps_one_region(index);
    draw_random();  // the one number that the rule's flood draws, accepted or not
    if (accepted) accepted_cell = index;
    return accepted;
}
