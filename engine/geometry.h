// Grid geometry of one box size: the sizes, the cells of every row, column
// and box, the row, column and box of every cell, and its peers. One table
// per size, built once and never changed, so any number of solves (and
// threads) share them.
#pragma once

#include <cstdint>

const int kMaxBoxSize = 5;
const int kMaxSide = kMaxBoxSize * kMaxBoxSize;
const int kMaxCells = kMaxSide * kMaxSide;
// Peers of a cell: the other cells of its row, column and box.
const int kMaxPeers = 3 * kMaxSide - 2 * kMaxBoxSize - 1;

// Line kinds, the first index of unit tables and of a Board's line data.
enum { lkRow = 0, lkCol = 1, lkBox = 2 };

struct Geometry {
    int edge;        // box edge n: 3, 4 or 5
    int side;        // n * n: 9, 16 or 25
    int cells;       // side * side
    int boxRowSkip;  // side - edge
    int lastIndex;   // side - 1
    int peerCount;   // 3 * side - 2 * edge - 1
    uint32_t full;   // the candidate mask of every number 1..side
    // The cells of every row, column and box (a box row-major).
    int unitCells[3][kMaxSide][kMaxSide];
    int cellRow[kMaxCells];
    int cellCol[kMaxCells];
    int cellBox[kMaxCells];
    // The peers of every cell: its row, then its column, then the rest of
    // its box (the order in which a placement visits them).
    int peers[kMaxCells][kMaxPeers];
    // The same peers in ascending order (the order the exact counters use).
    int peersByIndex[kMaxCells][kMaxPeers];
    // The units as one list, 0 .. 3 * side - 1: rows, then columns, then
    // boxes; unit[u] points at its cells in unitCells.
    const int* unit[3 * kMaxSide];
    // The three units of every cell in that numbering: row, column, box.
    int cellUnits[kMaxCells][3];
    // The boxes that a cell's row and column cross, as bits (bit x for box x).
    uint32_t lineBoxes[kMaxCells];
    // 9 x 9 only (zero on the larger grids): the peers of every cell as bits
    // of two words, bit i % 64 of word i / 64 for cell i.
    uint64_t peerBits[kMaxCells][2];
    // 9 x 9 only (zero on the larger grids): every cell's own bit, the same way.
    uint64_t cellBits[kMaxCells][2];
};

// The table of box edge n (3, 4 or 5).
const Geometry& geometryOf(int n);

// numBit[k] is the candidate bit of number k; numBit[0] is the empty mask.
extern const uint32_t numBit[kMaxSide + 1];

// Number of the lowest bit of a non-empty mask (bit 0 is number 1).
inline int lowestNumber(uint32_t mask) { return __builtin_ctz(mask) + 1; }

// The number of bits of a mask, in pairs, fours and bytes (the build has
// no population-count instruction, and the library call is slower).
inline int countBits(uint32_t m) {
    m = m - ((m >> 1) & 0x55555555u);
    m = (m & 0x33333333u) + ((m >> 2) & 0x33333333u);
    return static_cast<int>((((m + (m >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// The number of givens (nonzero values) of a question of this size.
inline int countGivens(const Geometry& g, const int* question) {
    int n = 0;
    for (int i = 0; i < g.cells; ++i)
        if (question[i] != 0) ++n;
    return n;
}

// The box of a cell.
inline int boxOf(const Geometry& g, int row, int col) { return (row / g.edge) * g.edge + col / g.edge; }
