// Removal test of the question generator on large grids: whether a grid of
// placed numbers has a completion with another number in one cell. A
// search over the cell/number choices that learns a clause from every
// contradiction, so that it does not meet the same contradiction again in
// other branches. Exact: "none" is a proof, "found" a completion.
#pragma once

#include <cstdint>

// Results of otherCompletion.
const int ocNone = 0;      // every completion has number at cell
const int ocFound = 1;     // a completion has another number there
const int ocUnknown = -1;  // the contradiction budget ran out, or the learnt clauses filled their room

// Whether grid (boxEdge^4 numbers, row-major, 0 = empty, placed numbers
// without clashes) has a completion whose number at cell is not number
// (cell empty in grid). phase, when not null, is a complete grid whose
// numbers are tried first. budget bounds the contradictions met (0 = none).
// When completion is not null, the completion found is written there.
int otherCompletion(const int* grid, int boxEdge, int cell, int number, const int* phase, long budget,
                    int* completion = nullptr);

// Contradictions met by the latest otherCompletion.
extern thread_local long otherConflicts;
