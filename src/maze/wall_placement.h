// SPDX-License-Identifier: MIT
// The rule that keeps every maze playable: a wall may go in only where it
// walls nothing in and leaves the open cells in one region.
#pragma once

#include "maze/search.h"

// True when an open interior cell of `maze` may become a wall. Reads `maze`,
// scribbles on `work_maze`; draws one random number whenever it floods.
bool can_place_wall(CellPos cell);
