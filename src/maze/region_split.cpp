// SPDX-License-Identifier: MIT
// Flooding the whole open region for every proposed wall is what made
// generation slow, so the wall test asks here first.
//
// Why the ring suffices. Call every cell that is not an open interior cell a
// blocker: walls, the border whatever it holds, stray bytes. Open cells join
// through their four sides, blockers through all eight neighbours, and the
// border is one closed ring of blockers around everything. If the open cells
// are one region and the proposed cell c is open, walling c splits them
// exactly when it closes a loop of blockers: when two of the blocker stretches
// that separate c's open sides around its ring of eight already belong to one
// group of blockers. So the groups are kept between calls (a union-find over
// the grid) and at most four of them are compared.
//
// That holds only while the open cells are one region, which generation keeps
// true after every accepted wall, after thinning and during filling. Nothing
// here takes it on trust: would_split_region compares `maze` with the copy the
// groups were built from before every answer, and does not know where the
// open cells are not one region (a test grid drawn by hand) or c has no open
// side, so the wall test floods as its rule is written.
#include "maze/region_split.h"

#include <cstring>

#include "maze/game_state.h"

namespace {

constexpr int32_t CELL_COUNT = MAZE_SIZE * MAZE_SIZE;
constexpr int32_t NO_CELL = -1;

// The ring of eight around a cell, clockwise from north, as offsets in the
// flat copy below: sides at even positions, corners at odd ones.
constexpr int32_t RING[8] = {-MAZE_SIZE, -MAZE_SIZE + 1, 1,  MAZE_SIZE + 1,
                             MAZE_SIZE,  MAZE_SIZE - 1,  -1, -MAZE_SIZE - 1};

// The maze the blocker groups were built from, row after row in one array
// of its own, so that a neighbour is one fixed offset away; and the groups
// themselves: every blocker's parent in its group's tree (a root is its own
// parent). Open cells' entries mean nothing.
char known_cells[CELL_COUNT];
int16_t blocker_parent[CELL_COUNT];
static_assert(CELL_COUNT - 1 <= INT16_MAX,
              "a parent, and a cell in the flood's queue, is any cell's index in int16_t");
bool groups_built = false;        // false until the first test builds them
bool known_one_region = false;    // the open interior cells of known_cells are one region
int32_t accepted_cell = NO_CELL;  // the last wall accepted, which the caller may since have written

static_assert(sizeof known_cells == sizeof maze, "the copy holds the whole maze");

bool inner(int32_t cell)
{
    const int32_t row = cell / MAZE_SIZE;
    const int32_t col = cell % MAZE_SIZE;
    return row >= FIRST_INNER && row <= LAST_INNER && col >= FIRST_INNER && col <= LAST_INNER;
}

bool open_in_known(int32_t cell)
{
    return known_cells[cell] == CELL_OPEN && inner(cell);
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
    std::memcpy(known_cells, maze, sizeof known_cells);
    for (int32_t cell = 0; cell < CELL_COUNT; ++cell)
        blocker_parent[cell] = static_cast<int16_t>(cell);
    for (int32_t cell = 0; cell < CELL_COUNT; ++cell)
        if (!open_in_known(cell)) join_neighbours(cell);
    known_one_region = known_open_cells_are_one_region();
    groups_built = true;
    ++split_group_rebuilds;
}

bool accepted_cell_is_written()
{
    if (accepted_cell == NO_CELL) return false;
    return maze[accepted_cell / MAZE_SIZE][accepted_cell % MAZE_SIZE] == CELL_WALL;
}

// Brings the groups up to date with `maze`: a wall accepted last time and
// written since is one more blocker; anything else is a new maze.
void follow_maze()
{
    if (groups_built && accepted_cell_is_written()) {
        known_cells[accepted_cell] = CELL_WALL;
        if (std::memcmp(known_cells, maze, sizeof known_cells) == 0) {
            blocker_parent[accepted_cell] = static_cast<int16_t>(accepted_cell);
            join_neighbours(accepted_cell);
            accepted_cell = NO_CELL;
            return;
        }
    }
    accepted_cell = NO_CELL;
    if (!groups_built || std::memcmp(known_cells, maze, sizeof known_cells) != 0) rebuild_groups();
}

// Whether `cell` is an open interior cell with at least one open side.
bool has_open_side(int32_t cell)
{
    if (!open_in_known(cell)) return false;
    for (int32_t side = 0; side < 8; side += 2)
        if (open_in_known(cell + RING[side])) return true;
    return false;
}

}  // namespace

uint32_t split_group_rebuilds = 0;

// Going clockwise, each open side that does not reach the next side through
// an open corner ends an arc of open ring cells, and the blocker right after
// it (the corner, or else the next side) stands for the stretch of blockers
// that follows. The wall splits the region when two stretches are one group
// already.
SplitAnswer would_split_region(CellPos cell)
{
    follow_maze();
    const int32_t index = cell.z * MAZE_SIZE + cell.x;
    if (!known_one_region || !has_open_side(index)) return SplitAnswer::unknown;
    bool open[8];
    for (int32_t i = 0; i < 8; ++i) open[i] = open_in_known(index + RING[i]);
    int32_t stretches[4];
    int32_t count = 0;
    for (int32_t side = 0; side < 8; side += 2) {
        const int32_t corner = side + 1;
        const int32_t next_side = (side + 2) % 8;
        if (!open[side] || (open[corner] && open[next_side])) continue;
        const int32_t blocker = open[corner] ? next_side : corner;
        stretches[count++] = group_of(index + RING[blocker]);
    }
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            if (stretches[i] == stretches[j]) return SplitAnswer::splits;
    accepted_cell = index;
    return SplitAnswer::keeps_one_region;
}
