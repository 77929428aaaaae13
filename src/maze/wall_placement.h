// SPDX-License-Identifier: MIT
// The rule that keeps every maze playable: a wall may go in only where it
// walls nothing in and leaves the open cells in one region.
#pragma once

#include "maze/search.h"

// True when an open interior cell of `maze` may become a wall. Reads `maze`
// and never changes it; may scribble on `work_maze`. Draws one random number
// whenever the density rule lets the cell through to the connectivity rule
// and some other open cell remains, exactly as a flood of the open cells
// would. Between calls it keeps what it learnt of `maze`, and checks that
// against `maze` itself every time, so any grid gets the rule's exact answer.
bool can_place_wall(CellPos cell);
