// The board of one question: placed numbers, candidates and line data, and
// the one placement operation that keeps them consistent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/geometry.h"
#include "engine/ladder.h"
#include "engine/level.h"

struct Solver;

// Board flag bits.
const uint32_t bfFullLadder = 0x0100;
const uint32_t bfPilot = 0x0200;
const uint32_t bfRedundancy = 0x0800;
const uint32_t bfConflict = 0x1000;
const uint32_t bfVague = 0x2000;
const uint32_t bfTimeout = 0x4000;
// Watched: its Solver gathers proofs or checks every deduction (one test of
// the flags keeps both out of the way of every other solve).
const uint32_t bfWatched = 0x0400;
// A trial copy whose deductions are recorded as a chain (engine/chain.h).
const uint32_t bfChain = 0x8000;
// The extended ladder (/X) runs on this Board.
const uint32_t bfExtended = 0x10000;


struct Cell {
    int32_t num;       // 1..side, 0 when empty
    int32_t level;     // method code that placed it; 0 for a given
    uint32_t cmask;    // candidates still open
    int32_t ccntr;     // number of bits in cmask
    int32_t pairUsed;  // set once the cell took part in a processed pair
};

// The Board's invariants. Two operations write a Board's cells: fix (a
// number placed) and dropc (a candidate removed); initBoard builds it, and
// the trial search copies it. Every field below the cells is derived from
// them and kept by those operations and the builders and notes declared
// here (the methods' finders only read the Board; the rung that ran one
// writes its note), so that on a Board that is not in a contradiction:
// - cells: a filled cell has cmask 0 and ccntr 0; an empty cell's ccntr is
//   the bit count of its cmask, which holds no number of its row's,
//   column's or box's lineMask;
// - lineMask and lineCount: the numbers placed in each unit and their
//   count; seq the filled cells; nearFull and nearFullUnits the units with
//   all but one number placed;
// - twoCells, once twoValid: exactly the empty cells with two candidates;
// - rowCand and colCand, once planesValid: exactly the cells' candidates;
// - lineOpen, kept always: the numbers a filled cell's lines leave open (0
//   for a filled cell); on 9 x 9 once opensValid, openCells holds every cell
//   with an open number and no filled one, and singleDirty every cell with
//   exactly one;
// - boxSingle, for the boxes not in boxStale once opensValid: the numbers
//   open in exactly one cell of the box;
// - the settled notes: noSingleCell set means no cell has one candidate;
//   pairsSettled set means m6 finds no pair; rcSettled set (opensValid)
//   means m2rc finds nothing; a number of m3Clear not in m3Touched is one
//   that m3 finds nothing for and changes nothing of.
// boardMismatches checks all of this from the cells.
struct Board {
    const Geometry* geo;  // the size of the question
    Solver* solver;       // the solve this Board belongs to (settings, trial search, step output)
    uint32_t flags;
    int32_t trialDepth;
    int32_t dropMethod;  // MethodId of the latest candidate removal since the last step; mdNone when none
    int32_t seq;
    int32_t givenCount;
    int32_t levelBits;
    uint32_t m3Clear;    // numbers m3 leaves unchanged, as last established
    uint32_t m3Touched;  // numbers whose candidates changed since then
    int32_t noSingleCell;  // noted after m4 found no cell with one candidate; cleared when one has
    int32_t pairsSettled;  // noted after m6 found no pair; cleared when a cell comes down to two candidates
    // The cells with two candidates as bits (bit i % 64 of word i / 64 for
    // cell i): built on m6's first use (twoValid), then kept with the
    // candidate counts.
    int32_t twoValid;
    uint64_t twoCells[(kMaxCells + 63) / 64];
    int32_t planesValid;   // rowCand and colCand follow the cells' candidates
    int32_t opensValid;    // lineOpen follows the line masks
    int32_t nearFullUnits;  // rows, columns and boxes with all but one number placed
    uint32_t nearFull[3];   // the same per line kind, as bits (bit u for unit u)
    int32_t guessDepth;     // the depth of the trial search behind the latest trial placement
    int32_t cycle;          // solveBoard's current cycle; when it has returned, the cycle it ended in
    // m2b's numbers with exactly one open cell per box, as last seen, and
    // the boxes whose open numbers changed since (bit x for box x).
    uint32_t boxStale;
    uint32_t boxSingle[kMaxSide];
    // 9 x 9: the cells whose open numbers (lineOpen) may have come down to
    // one since m1x last looked, as in Geometry::peerBits; no other cell has
    // exactly one.
    uint64_t singleDirty[2];
    // Set when m2rc found nothing among all numbers; cleared by a placement
    // (the only change to the open numbers).
    int32_t rcSettled;
    // 9 x 9: the cells with an open number, as in Geometry::peerBits (kept
    // from the time the open numbers are built; a cell once without one
    // stays so).
    uint64_t openCells[2];
    Cell cells[kMaxCells];
    int32_t lineMask[3][kMaxSide];
    int32_t lineCount[3][kMaxSide];
    // The candidates seen per number: rowCand[(k - 1) * side + r] has bit
    // c set when number k is open in cell (r, c); colCand the same with the
    // row as the bit. Built on first use (planesValid), then kept in step
    // with every candidate removal.
    uint32_t rowCand[kMaxSide * kMaxSide];
    uint32_t colCand[kMaxSide * kMaxSide];
    // The numbers open in each empty cell by the line masks alone (0 for a
    // filled cell). Built on first use (opensValid), then kept by fix.
    uint32_t lineOpen[kMaxCells];
};

static_assert(offsetof(Board, lineCount) == offsetof(Board, lineMask) + sizeof(Board::lineMask),
              "line data is one run");

// Copies a board of its own size: the header, the cells in use and the
// line data (cells beyond the grid's are never read).
inline void copyBoard(Board& dst, const Board& src) {
    const size_t cells = static_cast<size_t>(src.geo->cells);
    std::memcpy(&dst, &src, offsetof(Board, cells) + cells * sizeof(Cell));
    std::memcpy(dst.lineMask, src.lineMask, sizeof src.lineMask + sizeof src.lineCount);
    if (src.planesValid) {
        const size_t planeBytes = cells * sizeof(uint32_t);
        std::memcpy(dst.rowCand, src.rowCand, planeBytes);
        std::memcpy(dst.colCand, src.colCand, planeBytes);
    }
    if (src.opensValid) std::memcpy(dst.lineOpen, src.lineOpen, cells * sizeof(uint32_t));
}

// Builds lineOpen from the line masks.
void buildOpens(Board& b);

// Builds rowCand and colCand from the cells' candidates.
void buildPlanes(Board& b);

// Takes the candidate bits `bits` of cell i out of the planes.
inline void dropFromPlanes(Board& b, int i, uint32_t bits) {
    if (!b.planesValid) return;
    const Geometry& g = *b.geo;
    const int r = g.cellRow[i], c = g.cellCol[i];
    while (bits) {
        const int k = __builtin_ctz(bits);
        bits &= bits - 1;
        b.rowCand[k * g.side + r] &= ~(1u << c);
        b.colCand[k * g.side + c] &= ~(1u << r);
    }
}

// Cell i's candidate count has come down to count: the notes of the cells
// with one and with two candidates follow.
inline void noteCount(Board& b, int i, int count) {
    if (count == 1) {
        b.noSingleCell = 0;
        b.twoCells[i >> 6] &= ~(1ull << (i & 63));
    } else if (count == 2) {
        b.pairsSettled = 0;
        b.twoCells[i >> 6] |= 1ull << (i & 63);
    }
}

inline Cell& cellAt(Board& b, int row, int col) { return b.cells[row * b.geo->side + col]; }

// The numbers open in exactly one cell of the 3 x 3 box whose first cell is
// at: its three rows side by side in the lanes of a vector (the fourth lane,
// a cell beyond the box, is left out), then the lanes folded together.
inline uint32_t boxSingle3(const uint32_t* at) {
    typedef uint32_t Four __attribute__((vector_size(16)));
    Four r0, r1, r2;
    std::memcpy(&r0, at, sizeof r0);
    std::memcpy(&r1, at + 9, sizeof r1);
    std::memcpy(&r2, at + 18, sizeof r2);
    // Per column of the box: open in a cell, open in two or more.
    const Four once = r0 | r1 | r2;
    const Four twice = (r0 & r1) | (r0 & r2) | (r1 & r2);
    // Then the three columns together.
    const uint32_t o0 = once[0], o1 = once[1], o2 = once[2];
    const uint32_t many = twice[0] | twice[1] | twice[2] | (o0 & o1) | (o0 & o2) | (o1 & o2);
    return (o0 | o1 | o2) & ~many;
}

// Brings m2b's per-box notes (boxSingle: the numbers with exactly one open
// cell in each box) up to date for the boxes in boxStale, on boxes of BS x
// BS; the open numbers are built.
template <int BS>
inline void refreshBoxSingles(Board& b) {
    constexpr int N = BS * BS;
    const uint32_t* open = b.lineOpen;
    for (uint32_t stale = b.boxStale & ((1u << N) - 1); stale; stale &= stale - 1) {
        const int x = __builtin_ctz(stale);
        const uint32_t* at = open + b.geo->unitCells[lkBox][x][0];
        if (BS == 3) {
            b.boxSingle[x] = boxSingle3(at);
            continue;
        }
        uint32_t once = 0, twice = 0;
#pragma GCC unroll 5
        for (int r = 0; r < BS; ++r) {
            // The row's cells in the box, then the row with the rows above.
            uint32_t rowOnce = 0, rowTwice = 0;
#pragma GCC unroll 5
            for (int c = 0; c < BS; ++c) {
                const uint32_t o = at[r * N + c];
                rowTwice |= rowOnce & o;
                rowOnce |= o;
            }
            twice |= rowTwice | (once & rowOnce);
            once |= rowOnce;
        }
        b.boxSingle[x] = once & ~twice;
    }
    b.boxStale = 0;
}
// Builds twoCells from the candidate counts.
void buildTwoCells(Board& b);

// The methods' notes. Their finders read the Board only and say what
// their scan established; the rung that ran the finder writes it here.
// m4 found no cell with one candidate.
inline void noteNoSingleCell(Board& b) { b.noSingleCell = 1; }
// m6 found no pair.
inline void notePairsSettled(Board& b) { b.pairsSettled = 1; }
// m2rc found nothing among all numbers.
inline void noteLinePlacesSettled(Board& b) { b.rcSettled = 1; }
// m3 leaves the numbers of clear unchanged, as now established; the
// changes to the candidates are counted afresh from here.
inline void noteHiddenClear(Board& b, uint32_t clear) {
    b.m3Clear = clear;
    b.m3Touched = 0;
}
// m1x on 9 x 9: the cells still to look at (those it looked at and found
// with no open number or several leave the set).
inline void noteSinglesLeft(Board& b, const uint64_t left[2]) {
    b.singleDirty[0] = left[0];
    b.singleDirty[1] = left[1];
}
// The two cells of a pair found by m6: neither is the first cell of a pair
// again.
inline void notePairUsed(Board& b, int first, int second) {
    b.cells[first].pairUsed = 1;
    b.cells[second].pairUsed = 1;
}

// Solve flag bits (the run's option word masked for the solve).
const int sfTrace = 0x0001;
const int sfFullLadder = 0x0002;
const int sfQuietSteps = 0x0004;
const int sfRedundancy = 0x0008;
const int sfQuietQuestion = 0x0020;
const int sfQuietResult = 0x0040;
const int sfNormalise = 0x0400;
// The redundancy depth rides in bits 12..15 of the solve flags.
const int sfDepthShift = 12;
const int sfDepthBits = 0xF;

// Results of fix: placed; placed, but a peer lost its last candidate; the
// number is already in the row, column or box.
const int fxPlaced = 0;
const int fxEmptied = 4;
const int fxDuplicate = -1;

// Results of initBoard (and normaliseQuestion): ready; a given out of range
// or in contradiction; too few givens.
const int ibReady = 0;
const int ibBadGiven = 4;
const int ibTooFewGivens = 16;

// Builds Board b of solver s from a question of s's size (its settings:
// geometry, trace, least number of givens).
int initBoard(Solver& s, int flags, int* question, Board& b);
// The same on the command line's default solver.
int initBoard(int flags, int* question, Board& b);
int normaliseQuestion(const Geometry& g, int* question);
// Places num at (row, col) by method (mdNone for a given) with the method
// code code.
int fix(int row, int col, int num, Board& b, int code, MethodId method);
int fixByMask(int row, int col, uint32_t mask, Board& b, int code, MethodId method);
// Takes candidate bit from the cell at (row, col) by method: -1 when the
// cell is left without candidates, else 1.
int dropc(Board& b, int row, int col, uint32_t bit, MethodId method, int code);
void checkCount(Board& b, int count, uint32_t mask);

// The derived fields of b recomputed from its cells and compared with what
// b holds, the settled notes by running their methods on a copy: the number
// of mismatches, the first described in why (when not null). A Board in a
// contradiction (flagged, or an empty cell without candidates) has none.
int boardMismatches(const Board& b, char* why, int whyCap);
