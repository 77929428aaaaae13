// SPDX-License-Identifier: MIT
// Our own work in one frame: display() on a generated maze with every GL,
// GLU and GLUT call stubbed out, so what is timed is the walk over the grid
// and the choice of faces, which run outside the driver on every frame. The
// measuring script sets it against the real frame time under Mesa.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "gl_double.h"
#include "maze/game_state.h"
#include "maze/generate.h"
#include "render/scene.h"

namespace {

constexpr uint32_t SEEDS[] = {1, 42, 1700000000u};

// The state a frame finds in the game: a generated maze, both textures
// named, and the ball either at rest or halfway through a step.
void prepare_frame(uint32_t seed, int32_t offset)
{
    generate_silent_maze_from_seed(seed);
    wall_texture = 1;
    floor_texture = 2;
    step_x = offset;
    step_z = 0;
    moving = offset != 0;
}

void BM_display_without_driver(benchmark::State& state)
{
    const int seed_count = sizeof SEEDS / sizeof SEEDS[0];
    prepare_frame(SEEDS[state.range(0) % seed_count], static_cast<int32_t>(state.range(1)));
    gl_recording = false;  // a count per call, as cheap as a driver's entry could be
    gl_call_count = 0;
    while (state.KeepRunning()) {
        display();
        benchmark::ClobberMemory();
    }
    state.counters["gl_calls_per_frame"] = benchmark::Counter(
        static_cast<double>(gl_call_count) / static_cast<double>(state.iterations()));
}

}  // namespace

// Arguments: the seed's index, then step_x (0 at rest, 4 mid-step).
BENCHMARK(BM_display_without_driver)
    ->ArgNames({"seed", "step_x"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 4})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
