// Line-mask singles: placements found from the line masks and counts alone.
// Each returns 1 for progress, 0 for nothing and -1 for a contradiction (m1
// returns its number of placements).
#pragma once

#include <cstdint>

#include "engine/board.h"

int m1(Board& b);
int m1x(Board& b);
// m2b and m2rc for every number of `numbers` in one pass: the placement made
// is the one of the lowest number that has one.
int m2bOf(Board& b, uint32_t numbers);
int m2rcOf(Board& b, uint32_t numbers);
inline int m2b(Board& b, int k) { return m2bOf(b, numBit[k]); }
inline int m2rc(Board& b, int k) { return m2rcOf(b, numBit[k]); }
// m2bOf, m1x and m2rcOf (every number) in that order, up to the first that
// makes progress.
int lineMaskSingles(Board& b);
