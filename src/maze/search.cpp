// SPDX-License-Identifier: MIT
// The flood behind the choice of the goal, and behind the wall test wherever
// would_split_region (the ring of eight around the proposed wall) cannot
// answer. The queue lives on the stack and the visited marks go straight into
// `work_maze`, so a flood allocates nothing.
#include "maze/search.h"

#include "maze/game_state.h"
#include "maze/random.h"

namespace {

// A cell code is row * 41 + column: the search queues only columns 1 to 40,
// so 41 codes a row apart never meet.
constexpr int32_t CODE_ROW = MAZE_SIZE - 1;
constexpr int32_t QUEUE_CAPACITY = CODE_ROW * CODE_ROW;
constexpr int32_t FAR_CANDIDATES = 5;

}  // namespace

uint32_t bfs_floods = 0;

// Whether a neighbour is open is the one thing in this loop that the
// processor cannot foresee. Even so, plain branches on it measured about
// twice as fast as branch-free forms that select and store for every
// neighbour, walls included; so each discovery stays a short taken branch:
// mark, append, move on.
void bfs_far_cell(int32_t row, int32_t col, CellPos& far_cell, int32_t& far_distance)
{
    int32_t codes[QUEUE_CAPACITY];
    int32_t distances[QUEUE_CAPACITY];
    ++bfs_floods;

    codes[0] = row * CODE_ROW + col;
    distances[0] = 0;
    work_maze[row][col] = CELL_WALL;
    int32_t* tail = codes + 1;

    // The queue is in order of distance, so an entry's distance is known
    // when it is taken: one more than the entry before it whenever the
    // entries queued by the previous distance have all been taken.
    const int32_t* distance_end = codes + 1;
    int32_t distance = 0;

    int32_t* head_distance = distances;
    for (int32_t* head = codes; head != tail; ++head, ++head_distance) {
        const bool farther = head == distance_end;
        distance += farther;
        distance_end = farther ? tail : distance_end;
        *head_distance = distance;

        const int32_t code = *head;
        const int32_t r = code / CODE_ROW;
        const int32_t k = code - r * CODE_ROW;
        // Next column, previous column, next row, previous row: this order
        // decides which of several equally far cells come last.
        if (k + 1 <= LAST_INNER && work_maze[r][k + 1] == CELL_OPEN) {
            work_maze[r][k + 1] = CELL_WALL;
            *tail++ = code + 1;
        }
        if (k - 1 >= FIRST_INNER && work_maze[r][k - 1] == CELL_OPEN) {
            work_maze[r][k - 1] = CELL_WALL;
            *tail++ = code - 1;
        }
        if (r + 1 <= LAST_INNER && work_maze[r + 1][k] == CELL_OPEN) {
            work_maze[r + 1][k] = CELL_WALL;
            *tail++ = code + CODE_ROW;
        }
        if (r - 1 >= FIRST_INNER && work_maze[r - 1][k] == CELL_OPEN) {
            work_maze[r - 1][k] = CELL_WALL;
            *tail++ = code - CODE_ROW;
        }
    }

    // The draw happens whatever the region's size, so that every flood
    // advances the random sequence by exactly one.
    const int32_t discovered = static_cast<int32_t>(tail - codes);
    const int32_t pick = discovered - 1 - draw_random() % FAR_CANDIDATES;
    const int32_t chosen =
        discovered >= FAR_CANDIDATES ? pick : 0;  // a tiny region: the start itself
    far_cell.x = static_cast<int8_t>(codes[chosen] % CODE_ROW);
    far_cell.z = static_cast<int8_t>(codes[chosen] / CODE_ROW);
    far_distance = distances[chosen];
}
