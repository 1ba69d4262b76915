// The deduction methods of the ladder. Each returns 1 for progress, 0 for
// nothing and -1 for a contradiction (m1 returns its number of placements).
#pragma once

#include <cstdint>

#include "engine/board.h"

// Line-mask singles.
int m1(Board& b);
int m1x(Board& b);
// m2b and m2rc for every number of `numbers` in one pass: the placement made
// is the one of the lowest number that has one.
int m2bOf(Board& b, uint32_t numbers);
int m2rcOf(Board& b, uint32_t numbers);
inline int m2b(Board& b, int k) { return m2bOf(b, numBit[k]); }
inline int m2rc(Board& b, int k) { return m2rcOf(b, numBit[k]); }

// Candidate removal and single-candidate placement.
int dropc(Board& b, int row, int col, uint32_t bit, const char* tag, int code);
int m4(Board& b);

// Hidden singles and box/line reductions.
enum { m3sRow = 0, m3sCol = 1, m3sBoxRow = 2, m3sBoxCol = 3 };
int m3(Board& b, int k);
// The numbers for which m3 can place or remove anything (a superset): m3 of
// any other number returns 0 and changes nothing. Each number's answer
// depends on its own candidate bits only.
uint32_t m3Numbers(const Board& b);
int m3s(Board& b, int kind, int row, int col, int k);

// Pair eliminations.
enum { pairRow = 0, pairCol = 1, pairBox = 2 };
int m6(Board& b);
int m6pair(int kind, uint32_t mask, int row1, int col1, int row2, int col2, Board& b);
