// The flood behind both the wall test and the choice of the goal. It runs for
// every proposed wall, a thousand times and more per maze, so the queue lives
// on the stack and the visited marks go straight into `work_maze`.
#include "search.h"

#include "game_state.h"
#include "random.h"

namespace {

constexpr int32_t CODE_ROW = 41;  // a cell code is row * 41 + column
constexpr int32_t QUEUE_CAPACITY = 41 * 41;
constexpr int32_t FIRST_INNER = 1;
constexpr int32_t LAST_INNER = 40;
constexpr int32_t FAR_CANDIDATES = 5;

// Queues the neighbour when it is open and marks it at once, so that no cell
// is queued twice. Written without a branch on the cell: whether a neighbour
// is open is the one thing the processor cannot predict in this loop. The
// entry at `tail` is written either way; a closed neighbour leaves it to be
// overwritten by the next discovery.
inline int32_t discover(char& cell, int32_t code, int32_t distance, int32_t* codes,
                        int32_t* distances, int32_t tail)
{
    const bool open = cell == CELL_OPEN;
    codes[tail] = code;
    distances[tail] = distance;
    cell = open ? CELL_WALL : cell;
    return open;
}

}  // namespace

void bfs_far_cell(int32_t row, int32_t col, CellPos& far_cell, int32_t& far_distance)
{
    int32_t codes[QUEUE_CAPACITY];
    int32_t distances[QUEUE_CAPACITY];

    codes[0] = row * CODE_ROW + col;
    distances[0] = 0;
    work_maze[row][col] = CELL_WALL;
    int32_t tail = 1;

    for (int32_t head = 0; head != tail; ++head) {
        const int32_t code = codes[head];
        const int32_t r = code / CODE_ROW;
        const int32_t k = code % CODE_ROW;
        const int32_t next = distances[head] + 1;
        // Next column, previous column, next row, previous row: this order
        // decides which of several equally far cells come last.
        if (k + 1 <= LAST_INNER)
            tail += discover(work_maze[r][k + 1], code + 1, next, codes, distances, tail);
        if (k - 1 >= FIRST_INNER)
            tail += discover(work_maze[r][k - 1], code - 1, next, codes, distances, tail);
        if (r + 1 <= LAST_INNER)
            tail += discover(work_maze[r + 1][k], code + CODE_ROW, next, codes, distances, tail);
        if (r - 1 >= FIRST_INNER)
            tail += discover(work_maze[r - 1][k], code - CODE_ROW, next, codes, distances, tail);
    }

    // The draw happens whatever the region's size, so that every flood
    // advances the random sequence by exactly one.
    const int32_t pick = tail - 1 - draw_random() % FAR_CANDIDATES;
    const int32_t chosen = tail >= FAR_CANDIDATES ? pick : 0;  // a tiny region: the start itself
    far_cell.x = static_cast<int8_t>(codes[chosen] % CODE_ROW);
    far_cell.z = static_cast<int8_t>(codes[chosen] / CODE_ROW);
    far_distance = distances[chosen];
}
