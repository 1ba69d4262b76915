// The board of one question: placed numbers, candidates and line data, and
// the one placement operation that keeps them consistent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Size globals of the question in hand, set by the question reader.
extern int boxSize;      // 3, 4 or 5
extern int sideSize;     // 9, 16 or 25
extern int cellCount;    // 81, 256 or 625
extern int boxRowSkip;   // sideSize - boxSize
extern int lastIndex;    // sideSize - 1
extern uint32_t fullMask;

const int kMaxBoxSize = 5;
const int kMaxSide = kMaxBoxSize * kMaxBoxSize;
const int kMaxCells = kMaxSide * kMaxSide;

// numBit[k] is the candidate bit of number k; numBit[0] is the empty mask.
extern const uint32_t numBit[kMaxSide + 1];

// Per-size tables, built by setSize: the cell indexes of every row, column
// and box (a box row-major), and the row, column and box of every cell.
extern int unitCells[3][kMaxSide][kMaxSide];
extern int cellRow[kMaxCells];
extern int cellCol[kMaxCells];
extern int cellBox[kMaxCells];
// The peers of every cell (cells sharing its row, column or box), row first,
// then column, then the rest of the box: 3 * sideSize - 2 * boxSize - 1 each.
const int kMaxPeers = 3 * kMaxSide - 2 * kMaxBoxSize - 1;
extern int (*peerCells)[kMaxPeers];

// Number of the lowest bit of a non-empty mask (bit 0 is number 1).
inline int lowestNumber(uint32_t mask) { return __builtin_ctz(mask) + 1; }

// Trace switch of the question in hand (option /Yt).
extern bool traceMode;

// Board flag bits.
const uint32_t bfFullLadder = 0x0100;
const uint32_t bfPilot = 0x0200;
const uint32_t bfRedundancy = 0x0800;
const uint32_t bfConflict = 0x1000;
const uint32_t bfVague = 0x2000;
const uint32_t bfTimeout = 0x4000;

// Method codes: the level bit in the low byte (step) and high byte (solve).
const int mcEasy = 0x101;
const int mcMedium = 0x202;
const int mcHard = 0x404;
const int mcHardPlus = 0x808;
const int mcHardPlusPlus = 0x1010;

// Line kinds, the first index of lineMask and lineCount.
enum { lkRow = 0, lkCol = 1, lkBox = 2 };

struct Cell {
    int32_t num;       // 1..sideSize, 0 when empty
    int32_t level;     // method code that placed it; 0 for a given
    uint32_t cmask;    // candidates still open
    int32_t ccntr;     // number of bits in cmask
    int32_t pairUsed;  // set once the cell took part in a processed pair
};

struct Board {
    uint32_t flags;
    int32_t trialDepth;
    const char* dropCase;  // tag of the latest candidate removal, or null
    int32_t seq;
    int32_t givenCount;
    int32_t levelBits;
    uint32_t m3Clear;    // numbers m3 leaves unchanged, as last established
    uint32_t m3Touched;  // numbers whose candidates changed since then
    int32_t noSingleCell;  // set by m4 when no cell has one candidate; cleared when one does
    int32_t planesValid;   // rowCand and colCand follow the cells' candidates
    int32_t opensValid;    // lineOpen follows the line masks
    int32_t nearFullUnits;  // rows, columns and boxes with all but one number placed
    Cell cells[kMaxCells];
    int32_t lineMask[3][kMaxSide];
    int32_t lineCount[3][kMaxSide];
    // The candidates seen per number: rowCand[(k - 1) * sideSize + r] has bit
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

// Copies a board of the current size: the header, the cells in use and the
// line data (cells beyond cellCount are never read).
inline void copyBoard(Board& dst, const Board& src) {
    std::memcpy(&dst, &src, offsetof(Board, cells) + static_cast<size_t>(cellCount) * sizeof(Cell));
    std::memcpy(dst.lineMask, src.lineMask, sizeof src.lineMask + sizeof src.lineCount);
    if (src.planesValid) {
        const size_t planeBytes = static_cast<size_t>(sideSize) * static_cast<size_t>(sideSize) * sizeof(uint32_t);
        std::memcpy(dst.rowCand, src.rowCand, planeBytes);
        std::memcpy(dst.colCand, src.colCand, planeBytes);
    }
    if (src.opensValid) std::memcpy(dst.lineOpen, src.lineOpen, static_cast<size_t>(cellCount) * sizeof(uint32_t));
}

// Builds lineOpen from the line masks.
void buildOpens(Board& b);

// Builds rowCand and colCand from the cells' candidates.
void buildPlanes(Board& b);

// Takes the candidate bits `bits` of cell i out of the planes.
inline void dropFromPlanes(Board& b, int i, uint32_t bits) {
    if (!b.planesValid) return;
    const int r = cellRow[i], c = cellCol[i];
    while (bits) {
        const int k = __builtin_ctz(bits);
        bits &= bits - 1;
        b.rowCand[k * sideSize + r] &= ~(1u << c);
        b.colCand[k * sideSize + c] &= ~(1u << r);
    }
}

inline Cell& cellAt(Board& b, int row, int col) { return b.cells[row * sideSize + col]; }
inline int boxOf(int row, int col) { return (row / boxSize) * boxSize + col / boxSize; }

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

// Sets the size globals for a box edge of n (3, 4 or 5).
void setSize(int n);

int initBoard(int flags, int* question, Board& b);
int normaliseQuestion(int* question);
int fix(int row, int col, int num, Board& b, int code, const char* tag);
int fixByMask(int row, int col, uint32_t mask, Board& b, int code, const char* tag);
void checkCount(Board& b, int count, uint32_t mask);
