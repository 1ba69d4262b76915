#include "engine/board.h"

#include <cstdio>
#include <cstring>

#include "app/options.h"
#include "report/report.h"
#include "support/messages.h"
#include "support/msgjp.h"

int boxSize = 3;
int sideSize = 9;
int cellCount = 81;
int boxRowSkip = 6;
int lastIndex = 8;
uint32_t fullMask = 0x1FF;
bool traceMode = false;

const uint32_t numBit[kMaxSide + 1] = {
    0,         1u << 0,   1u << 1,   1u << 2,   1u << 3,   1u << 4,   1u << 5,   1u << 6,   1u << 7,
    1u << 8,   1u << 9,   1u << 10,  1u << 11,  1u << 12,  1u << 13,  1u << 14,  1u << 15,  1u << 16,
    1u << 17,  1u << 18,  1u << 19,  1u << 20,  1u << 21,  1u << 22,  1u << 23,  1u << 24,
};

int unitCells[3][kMaxSide][kMaxSide];
int cellRow[kMaxCells];
int cellCol[kMaxCells];
int cellBox[kMaxCells];
int (*peerCells)[kMaxPeers] = nullptr;

void setSize(int n) {
    boxSize = n;
    sideSize = n * n;
    cellCount = sideSize * sideSize;
    boxRowSkip = sideSize - boxSize;
    lastIndex = sideSize - 1;
    fullMask = (1u << sideSize) - 1;
    for (int r = 0; r < sideSize; ++r) {
        for (int c = 0; c < sideSize; ++c) {
            const int i = r * sideSize + c;
            const int x = boxOf(r, c);
            cellRow[i] = r;
            cellCol[i] = c;
            cellBox[i] = x;
            unitCells[lkRow][r][c] = i;
            unitCells[lkCol][c][r] = i;
            unitCells[lkBox][x][(r % boxSize) * boxSize + c % boxSize] = i;
        }
    }
    // The peers of each cell, once per size: its row, then its column, then
    // the rest of its box, the order in which fix visits them.
    static int peerTables[kMaxBoxSize - 2][kMaxCells][kMaxPeers];
    static bool peersBuilt[kMaxBoxSize - 2];
    peerCells = peerTables[n - 3];
    if (peersBuilt[n - 3]) return;
    for (int i = 0; i < cellCount; ++i) {
        int* peers = peerCells[i];
        int count = 0;
        for (int p = 0; p < sideSize; ++p) {
            const int j = unitCells[lkRow][cellRow[i]][p];
            if (j != i) peers[count++] = j;
        }
        for (int p = 0; p < sideSize; ++p) {
            const int j = unitCells[lkCol][cellCol[i]][p];
            if (j != i) peers[count++] = j;
        }
        for (int p = 0; p < sideSize; ++p) {
            const int j = unitCells[lkBox][cellBox[i]][p];
            if (cellRow[j] != cellRow[i] && cellCol[j] != cellCol[i]) peers[count++] = j;
        }
    }
    peersBuilt[n - 3] = true;
}

namespace {
// The size globals start as 9 x 9; the tables follow them from the start.
const bool tablesBuilt = (setSize(3), true);
}  // namespace

int normaliseQuestion(int* question) {
    bool seen[kMaxSide + 1] = {};
    int order[kMaxSide + 1] = {};
    int map[kMaxSide + 1] = {};
    int distinct = 0;
    for (int i = 0; i < cellCount; ++i) {
        int v = question[i];
        if (v < 0 || v > sideSize) return ibBadGiven;
        if (v != 0 && !seen[v]) {
            seen[v] = true;
            order[++distinct] = v;
        }
    }
    for (int i = 1; i <= distinct; ++i) map[order[i]] = i;
    for (int i = 0; i < cellCount; ++i)
        if (question[i] != 0) question[i] = map[question[i]];
    return ibReady;
}

namespace {

// Zeroes a Board up to its candidate planes, which count only once built.
void clearBoard(Board& b) { std::memset(static_cast<void*>(&b), 0, offsetof(Board, rowCand)); }

}  // namespace

int initBoard(int flags, int* question, Board& b) {
    traceMode = (flags & sfTrace) != 0;
    if ((flags & sfNormalise) && normaliseQuestion(question) != 0) {
        // Nothing was placed: the question shows as an empty board.
        clearBoard(b);
        return ibBadGiven;
    }
    clearBoard(b);
    if (flags & sfFullLadder) {
        b.flags |= bfFullLadder;
        if (!(flags & sfQuietSteps)) b.flags |= bfPilot;
    }
    if (flags & sfRedundancy) b.flags |= bfRedundancy;
    for (int i = 0; i < cellCount; ++i) {
        b.cells[i].cmask = fullMask;
        b.cells[i].ccntr = sideSize;
    }
    for (int i = 0; i < cellCount; ++i) {
        int v = question[i];
        if (v == 0) continue;
        if (v < 1 || v > sideSize) return ibBadGiven;  // out of range: not placed
        if (fix(i / sideSize, i % sideSize, v, b, 0, nullptr) != fxPlaced) return ibBadGiven;
    }
    return b.givenCount < minimumGivens ? ibTooFewGivens : ibReady;
}

namespace {

// Removes bit from one visited cell; returns true when the cell lost its
// last candidate. Notes a cell whose mask and count disagree.
inline void dropOnPlace(Board& b, int i, uint32_t bit, int& result, bool& conflict) {
    Cell& c = b.cells[i];
    if (!(c.cmask & bit)) return;
    c.cmask &= ~bit;
    dropFromPlanes(b, i, bit);
    if (c.ccntr != 0) {
        if (--c.ccntr == 0) result = fxEmptied;
        if (c.ccntr == 1) b.noSingleCell = 0;
        if (traceMode) checkCount(b, c.ccntr, c.cmask);
    } else {
        conflict = true;
    }
}

}  // namespace

int fix(int row, int col, int num, Board& b, int code, const char* tag) {
    const uint32_t bit = numBit[num];
    const int box = boxOf(row, col);
    Cell& cell = cellAt(b, row, col);
    int result = fxPlaced;

    b.levelBits |= code;
    cell.num = num;
    if (code == 0) ++b.givenCount;
    ++b.seq;

    if ((b.lineMask[lkRow][row] | b.lineMask[lkCol][col] | b.lineMask[lkBox][box]) & bit) {
        if (b.trialDepth != 0 || (b.flags & bfRedundancy)) return fxDuplicate;
        if (code != 0) {
            reportBoard(repStep, row, col, b, code, nullptr);
            uerrexit("\nNumber %d at (%d,%d) is duplicated !!\n", jpDuplicated, num, row, col);
        }
        if (traceMode) std::printf("fix failed dup data row=%d,col=%d,num=%d\n", row, col, num);
        result = fxDuplicate;
    }

    b.lineMask[lkRow][row] |= static_cast<int32_t>(bit);
    b.lineMask[lkCol][col] |= static_cast<int32_t>(bit);
    b.lineMask[lkBox][box] |= static_cast<int32_t>(bit);
    for (int kind = lkRow; kind <= lkBox; ++kind) {
        const int count = ++b.lineCount[kind][kind == lkRow ? row : kind == lkCol ? col : box];
        if (count == sideSize - 1) ++b.nearFullUnits;
        else if (count == sideSize) --b.nearFullUnits;
    }

    b.m3Touched |= cell.cmask | bit;
    dropFromPlanes(b, row * sideSize + col, cell.cmask);
    cell.cmask = 0;
    cell.ccntr = 0;
    cell.level = code;

    // The peers: the row, then the column, then the box.
    bool conflict = false;
    const int* peers = peerCells[row * sideSize + col];
    const int peerCount = 3 * sideSize - 2 * boxSize - 1;
    // lineOpen is kept whether built or not: buildOpens writes it whole.
    b.lineOpen[row * sideSize + col] = 0;
    for (int p = 0; p < peerCount; ++p) {
        b.lineOpen[peers[p]] &= ~bit;
        dropOnPlace(b, peers[p], bit, result, conflict);
    }

    if ((b.flags & bfPilot) && code != 0) reportBoard(repStep, row, col, b, code, tag);
    b.levelBits &= ~0xFF;
    if (conflict) {
        dumpBoard(b);
        uerrexit("Internal Logic Err;cmsk and ccnt conflict", nullptr);
    }
    if (result != fxPlaced) b.flags |= bfConflict;
    return result;
}

void buildPlanes(Board& b) {
    const int n = sideSize;
    std::memset(b.rowCand, 0, sizeof(uint32_t) * static_cast<size_t>(n * n));
    std::memset(b.colCand, 0, sizeof(uint32_t) * static_cast<size_t>(n * n));
    for (int i = 0; i < cellCount; ++i) {
        const int r = i / n, c = i % n;
        for (uint32_t m = b.cells[i].cmask & fullMask; m; m &= m - 1) {
            const int k = __builtin_ctz(m);
            b.rowCand[k * n + r] |= 1u << c;
            b.colCand[k * n + c] |= 1u << r;
        }
    }
    b.planesValid = 1;
}

void buildOpens(Board& b) {
    for (int i = 0; i < cellCount; ++i)
        b.lineOpen[i] = b.cells[i].num != 0
                            ? 0
                            : fullMask & ~static_cast<uint32_t>(b.lineMask[lkRow][cellRow[i]] |
                                                                b.lineMask[lkCol][cellCol[i]] |
                                                                b.lineMask[lkBox][cellBox[i]]);
    b.opensValid = 1;
}

int fixByMask(int row, int col, uint32_t mask, Board& b, int code, const char* tag) {
    int i = 1;
    while (i <= sideSize) {
        mask >>= 1;
        if (mask == 0) break;
        ++i;
    }
    return fix(row, col, i, b, code, tag);
}

void checkCount(Board& b, int count, uint32_t mask) {
    int n = 0;
    for (int k = 1; k <= sideSize; ++k)
        if (mask & numBit[k]) ++n;
    if (n != count) {
        dumpBoard(b);
        uerrexit("Internal Logic Err;count(%d) and mask(%04x) conflict", nullptr, count, mask);
    }
}
