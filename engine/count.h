// Exact completion counter: how many ways a grid of placed numbers can be
// completed, stopping at a limit, with a node budget. Independent of the
// solver's Board and of the size globals; no allocation.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "engine/random.h"

// Results of countCompletions.
const int ccNone = 0;      // no completion
const int ccOne = 1;       // exactly one completion
const int ccMany = 2;      // two or more (or at least `limit` when limit is 1)
const int ccUnknown = -1;  // the node budget ran out first

// Counts the completions of grid (boxEdge^4 numbers, row-major, 0 = empty,
// 1..boxEdge^2 = placed) up to limit (1 or 2): returns 0, 1, 2 or ccUnknown.
// With limit 1 the search stops at the first completion (result 1 then means
// "at least one"). budget bounds the search nodes; 0 means no bound. A grid
// whose placed numbers clash, or hold a number out of range, has no
// completion. When solution is not null, the first completion found is
// written there (boxEdge^4 numbers). When rng is not null, branches are
// tried in an order drawn from that generator state (it advances), so a
// search from an empty grid yields a random complete grid.
int countCompletions(const int* grid, int boxEdge, int limit, long budget, int* solution, uint64_t* rng = nullptr);

// Whether grid has a completion with a number other than number at cell
// (an empty cell of grid): 1 when one is found, 0 when none, ccUnknown when
// the budget ran out. When prefer is not null (a complete grid), every
// branch tries prefer's number first, which finds a completion near prefer
// sooner; the answer does not depend on it. When completion is not null,
// the completion found is written there.
int countOtherCompletions(const int* grid, int boxEdge, int cell, int number, long budget, const int* prefer,
                          int* completion = nullptr);

// The same for the placed numbers of a Board of the current size, within
// its candidate masks. With limit 2 and second not null, a second
// completion found is written there.
int countBoardCompletions(const Board& b, int limit, long budget, int* solution, int* second = nullptr);

