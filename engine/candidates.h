// Candidate-mask methods: removal, single candidates, hidden singles with
// box/line reductions, and naked pairs. Each returns 1 for progress, 0 for
// nothing and -1 for a contradiction.
#pragma once

#include <cstdint>

#include "engine/board.h"

// Single-candidate placement.
int m4(Board& b);

// Hidden singles and box/line reductions.
enum { m3sRow = 0, m3sCol = 1, m3sBoxRow = 2, m3sBoxCol = 3 };
int m3(Board& b, int k);
int m3s(Board& b, int kind, int row, int col, int k);
// m3 of the lowest number that makes progress, trying each number in turn as
// the ladder does, but passing over numbers known to leave m3 without effect:
// Board::m3Clear, less the numbers whose candidates changed since.
int m3Step(Board& b);

// Pair eliminations.
enum { pairRow = 0, pairCol = 1, pairBox = 2 };
int m6(Board& b);
int m6pair(int kind, uint32_t mask, int row1, int col1, int row2, int col2, Board& b);
