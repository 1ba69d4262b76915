// Completion counter for 9 x 9 grids on bit boards. Same answers as the
// general counter; reached through countCompletions (count/count.h).
#pragma once

#include <cstdint>

// Counts the completions of an 81-number grid (row-major, 0 = empty) up to
// limit (1 or 2): ccNone, ccOne, ccMany or ccUnknown after budget search
// nodes (0 = no bound). masks, when not null, narrows the candidates of the
// empty cells (bit k-1 for number k). When solution is not null, the first
// completion found is written there, and the second one into second (when
// not null and limit is 2). Which completions those are follows the plain
// search (singles, first cell of fewest candidates, numbers ascending); the
// count comes from a faster search with box/line locking, and is left to the
// plain search, with the same budget, when that one runs out of budget.
int countCompletions9(const int* grid, const uint32_t* masks, int limit, long budget, int* solution,
                      int* second = nullptr);
