// Line-mask singles: placements found from the line masks and counts alone.
#include "engine/linemask.h"

namespace {

inline uint32_t mask(const Board& b, int kind, int line) { return static_cast<uint32_t>(b.lineMask[kind][line]); }

// Numbers still open in an empty cell by the line masks alone.
inline uint32_t openByLines(const Board& b, int i) {
    return fullMask & ~(mask(b, lkRow, cellRow[i]) | mask(b, lkCol, cellCol[i]) | mask(b, lkBox, cellBox[i]));
}

}  // namespace


int m1(Board& b) {
    static const char* const tags[3] = {"m1R", "m1C", "m1B"};
    if (b.nearFullUnits == 0) return 0;
    int placed = 0;
    for (int kind = lkRow; kind <= lkBox; ++kind) {
        for (int u = 0; u < sideSize; ++u) {
            if (b.lineCount[kind][u] != sideSize - 1) continue;
            for (int p = 0; p < sideSize; ++p) {
                const int i = unitCells[kind][u][p];
                Cell& cell = b.cells[i];
                if (cell.num != 0) continue;
                if (fixByMask(cellRow[i], cellCol[i], cell.cmask, b, mcEasy, tags[kind]) != 0) return -1;
                ++placed;
            }
        }
    }
    return placed;
}

int m2bOf(Board& b, uint32_t numbers) {
    // One pass over the boxes: the numbers with exactly one open cell in each.
    // Once a number is found, later boxes only look for lower ones.
    uint32_t single[kMaxSide];
    uint32_t any = 0;
    for (int x = 0; x < sideSize; ++x) {
        const uint32_t wanted = numbers & ~mask(b, lkBox, x);
        uint32_t once = 0, twice = 0;
        if (wanted != 0) {
            const int r0 = (x / boxSize) * boxSize;
            const int c0 = (x % boxSize) * boxSize;
            for (int r = r0; r < r0 + boxSize; ++r) {
                const uint32_t inRow = wanted & ~mask(b, lkRow, r);
                if (inRow == 0) continue;
                const Cell* row = &b.cells[r * sideSize];
                for (int c = c0; c < c0 + boxSize; ++c) {
                    if (row[c].num != 0) continue;
                    const uint32_t open = inRow & ~mask(b, lkCol, c);
                    twice |= once & open;
                    once |= open;
                }
            }
        }
        single[x] = once & ~twice;
        if (single[x] != 0) {
            any |= single[x];
            numbers = (any & -any) - 1;
        }
    }
    if (any == 0) return 0;
    // The lowest such number, in the first box that has it.
    const int k = lowestNumber(any);
    const uint32_t bit = numBit[k];
    int x = 0;
    while (!(single[x] & bit)) ++x;
    for (int p = 0;; ++p) {
        const int i = unitCells[lkBox][x][p];
        if (b.cells[i].num == 0 && (openByLines(b, i) & bit))
            return fix(cellRow[i], cellCol[i], k, b, mcEasy, "m2B") != 0 ? -1 : 1;
    }
}

int m1x(Board& b) {
    for (int r = 0; r < sideSize; ++r) {
        for (int c = 0; c < sideSize; ++c) {
            if (cellAt(b, r, c).num != 0) continue;
            uint32_t open = fullMask & ~(mask(b, lkRow, r) | mask(b, lkCol, c) | mask(b, lkBox, boxOf(r, c)));
            if (open != 0 && (open & (open - 1)) == 0)
                return fixByMask(r, c, open, b, mcMedium, "m1x") != 0 ? -1 : 1;
        }
    }
    return 0;
}

int m2rcOf(Board& b, uint32_t numbers) {
    // One pass over the cells: per row and per column, the numbers with
    // exactly one open cell there.
    uint32_t rowOnce[kMaxSide] = {}, rowTwice[kMaxSide] = {};
    uint32_t colOnce[kMaxSide] = {}, colTwice[kMaxSide] = {};
    for (int i = 0; i < cellCount; ++i) {
        if (b.cells[i].num != 0) continue;
        const uint32_t open = openByLines(b, i) & numbers;
        const int r = cellRow[i], c = cellCol[i];
        rowTwice[r] |= rowOnce[r] & open;
        rowOnce[r] |= open;
        colTwice[c] |= colOnce[c] & open;
        colOnce[c] |= open;
    }
    uint32_t inRows = 0, inCols = 0;
    for (int u = 0; u < sideSize; ++u) {
        inRows |= rowOnce[u] & ~rowTwice[u];
        inCols |= colOnce[u] & ~colTwice[u];
    }
    if ((inRows | inCols) == 0) return 0;
    // The lowest such number: rows before columns, the first line that has it.
    const int k = lowestNumber(inRows | inCols);
    const uint32_t bit = numBit[k];
    const int kind = (inRows & bit) ? lkRow : lkCol;
    const uint32_t* once = kind == lkRow ? rowOnce : colOnce;
    const uint32_t* twice = kind == lkRow ? rowTwice : colTwice;
    int u = 0;
    while (!(once[u] & ~twice[u] & bit)) ++u;
    for (int p = 0;; ++p) {
        const int i = unitCells[kind][u][p];
        if (b.cells[i].num == 0 && (openByLines(b, i) & bit))
            return fix(cellRow[i], cellCol[i], k, b, mcMedium, kind == lkRow ? "m2R" : "m2C") != 0 ? -1 : 1;
    }
}

namespace {

// lineMaskSingles for boxes of BS x BS: the three rules read the open
// numbers of the empty cells that the Board keeps (lineOpen).
template <int BS>
int lineMaskSinglesOf(Board& b) {
    constexpr int N = BS * BS;
    if (!b.opensValid) buildOpens(b);
    const uint32_t* open = b.lineOpen;

    // m2b: the lowest number with exactly one open cell in some box, in the
    // first box that has it.
    uint32_t single[N];
    uint32_t any = 0;
    for (int x = 0; x < N; ++x) {
        const int r0 = (x / BS) * BS, c0 = (x % BS) * BS;
        uint32_t once = 0, twice = 0;
        for (int r = r0; r < r0 + BS; ++r)
            for (int c = c0; c < c0 + BS; ++c) {
                twice |= once & open[r * N + c];
                once |= open[r * N + c];
            }
        single[x] = once & ~twice;
        any |= single[x];
    }
    if (any != 0) {
        const int k = lowestNumber(any);
        const uint32_t bit = numBit[k];
        int x = 0;
        while (!(single[x] & bit)) ++x;
        for (int p = 0;; ++p) {
            const int i = unitCells[lkBox][x][p];
            if (open[i] & bit) return fix(cellRow[i], cellCol[i], k, b, mcEasy, "m2B") != 0 ? -1 : 1;
        }
    }

    // m1x: the first empty cell with one open number.
    for (int i = 0; i < N * N; ++i) {
        const uint32_t o = open[i];
        if (o != 0 && (o & (o - 1)) == 0) return fixByMask(i / N, i % N, o, b, mcMedium, "m1x") != 0 ? -1 : 1;
    }

    // m2rc: the lowest number with exactly one open cell in some row or
    // column; rows before columns, the first line that has it.
    uint32_t rowOnce[N], rowTwice[N], colOnce[N] = {}, colTwice[N] = {};
    for (int r = 0; r < N; ++r) {
        uint32_t once = 0, twice = 0;
        for (int c = 0; c < N; ++c) {
            const uint32_t o = open[r * N + c];
            twice |= once & o;
            once |= o;
            colTwice[c] |= colOnce[c] & o;
            colOnce[c] |= o;
        }
        rowOnce[r] = once;
        rowTwice[r] = twice;
    }
    uint32_t inRows = 0, inCols = 0;
    for (int u = 0; u < N; ++u) {
        inRows |= rowOnce[u] & ~rowTwice[u];
        inCols |= colOnce[u] & ~colTwice[u];
    }
    if ((inRows | inCols) == 0) return 0;
    const int k = lowestNumber(inRows | inCols);
    const uint32_t bit = numBit[k];
    const int kind = (inRows & bit) ? lkRow : lkCol;
    const uint32_t* once = kind == lkRow ? rowOnce : colOnce;
    const uint32_t* twice = kind == lkRow ? rowTwice : colTwice;
    int u = 0;
    while (!(once[u] & ~twice[u] & bit)) ++u;
    for (int p = 0;; ++p) {
        const int i = unitCells[kind][u][p];
        if (open[i] & bit)
            return fix(cellRow[i], cellCol[i], k, b, mcMedium, kind == lkRow ? "m2R" : "m2C") != 0 ? -1 : 1;
    }
}

}  // namespace

int lineMaskSingles(Board& b) {
    switch (boxSize) {
    case 3: return lineMaskSinglesOf<3>(b);
    case 4: return lineMaskSinglesOf<4>(b);
    default: return lineMaskSinglesOf<5>(b);
    }
}
