// SPDX-License-Identifier: MIT
// The wall test's accelerator: whether walling a cell would split the open
// cells into two regions, the connectivity rule's question, answered from the
// eight cells around it instead of a flood of the open cells.
#pragma once

#include <cstdint>

#include "maze/search.h"

enum class SplitAnswer : std::uint8_t {
    keeps_one_region,  // the open cells stay one region with the cell walled
    splits,            // walling the cell would split them
    unknown,           // the cells around it cannot tell: flood
};

// It caches a copy of `maze` and the groups of blockers (every cell that is
// not an open interior cell, joined through its eight neighbours) built from
// that copy, and each call proves the cache still describes `maze` by
// comparing the copy with `maze` byte for byte: the wall it answered
// keeps_one_region for last is joined in when that is the only difference,
// anything else rebuilds the groups and floods once to learn whether the open
// cells are one region. The answer is unknown where they are not, or where
// `cell` is not an open interior cell with an open side. Draws nothing.
SplitAnswer would_split_region(CellPos cell);

// How often the groups were rebuilt since the process began: twice a maze
// (the first wall test, and the first after thinning opened walls). What a
// rebuild costs is what the accelerator saves, so the maze tests bound
// generation's cost by this count instead of timing it.
extern uint32_t split_group_rebuilds;
