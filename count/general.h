// The general exact counter (any box size): propagation of singles and
// box/line locking, depth-first search on the cell with the fewest
// candidates. Reached through countCompletions (count/count.h).
#pragma once

#include <cstdint>

int countGeneral(const int* grid, const uint32_t* masks, int boxEdge, int limit, long budget, int* solution,
                 uint64_t* rng, const int* prefer, int* second);
