// SPDX-License-Identifier: MIT
// Time of one whole generation and of one wall test, the game's routines
// side by side with the plain baseline. Medians over repetitions are what
// count: bench/measure runs the two generations in interleaved rounds on one
// core; by hand, pin it (taskset -c N) and pass --benchmark_repetitions.
#include <benchmark/benchmark.h>

#include <cstring>

#include "baseline_maze.h"
#include "maze/game_state.h"
#include "maze/generate.h"
#include "maze/random.h"
#include "maze/wall_placement.h"

namespace {

constexpr uint32_t SEEDS[] = {1, 2, 3, 42, 1000, 65535, 1700000000u, 4000000000u};
constexpr int SEED_COUNT = sizeof SEEDS / sizeof SEEDS[0];

void BM_generate_game(benchmark::State& state)
{
    int next = 0;
    while (state.KeepRunning()) {
        generate_silent_maze_from_seed(SEEDS[next]);
        next = (next + 1) % SEED_COUNT;
        benchmark::DoNotOptimize(shortest_path);
        benchmark::ClobberMemory();
    }
}

void BM_generate_baseline(benchmark::State& state)
{
    int next = 0;
    while (state.KeepRunning()) {
        baseline::generate_silent_maze_from_seed(SEEDS[next]);
        next = (next + 1) % SEED_COUNT;
        benchmark::DoNotOptimize(baseline::shortest_path);
        benchmark::ClobberMemory();
    }
}

// Half of the random walls standing, as the wall loop sees its grid midway.
// The returned cell is the first open cell in scan order that both rules
// accept, so the baseline pays the full copy, five counts, a flood and a
// scan for it, and the game the check of `maze` and would_split_region's answer.
CellPos prepare_mid_generation_maze()
{
    seed_random(7);
    baseline::lay_border_and_interior();
    baseline::place_random_walls(320);
    std::memcpy(maze, baseline::maze, sizeof maze);
    maze_cols = maze_rows = MAZE_SIZE;
    for (int8_t z = 1; z <= 40; ++z)
        for (int8_t x = 1; x <= 40; ++x)
            if (maze[z][x] == CELL_OPEN && baseline::can_place_wall(baseline::CellPos{x, z}))
                return CellPos{x, z};
    return CellPos{1, 1};
}

void BM_can_place_wall_game(benchmark::State& state)
{
    const CellPos cell = prepare_mid_generation_maze();
    while (state.KeepRunning()) {
        benchmark::DoNotOptimize(can_place_wall(cell));
        benchmark::ClobberMemory();
    }
}

void BM_can_place_wall_baseline(benchmark::State& state)
{
    const CellPos cell = prepare_mid_generation_maze();
    while (state.KeepRunning()) {
        benchmark::DoNotOptimize(baseline::can_place_wall(baseline::CellPos{cell.x, cell.z}));
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_generate_game)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_generate_baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_can_place_wall_game)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_can_place_wall_baseline)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
