// Line-mask singles: placements found from the line masks and counts alone.
// m2b, m1x and m2rc read the open numbers of the empty cells that the Board
// keeps (lineOpen), with the loop bounds fixed per box size.
#include "engine/linemask.h"

#include "engine/deduction.h"

#include <cstring>

namespace {

// The Board's open numbers, built when not yet kept.
inline const uint32_t* opens(Board& b) {
    if (!b.opensValid) buildOpens(b);
    return b.lineOpen;
}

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

// The lowest of the numbers that has one open cell in a box, in the first
// box that has it (the box's notes brought up to date first).
template <int BS>
bool findBoxPlace(Board& b, uint32_t numbers, Placement& found) {
    constexpr int N = BS * BS;
    const uint32_t* open = opens(b);
    // The numbers with exactly one open cell in each box, seen again in the
    // boxes whose open numbers changed.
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
    uint32_t any = 0;
    for (int x = 0; x < N; ++x) any |= b.boxSingle[x];
    any &= numbers;
    if (any == 0) return false;
    // The lowest such number, in the first box that has it.
    const int k = lowestNumber(any);
    const uint32_t bit = numBit[k];
    int x = 0;
    while (!(b.boxSingle[x] & bit)) ++x;
    for (int p = 0;; ++p) {
        const int i = b.geo->unitCells[lkBox][x][p];
        if (open[i] & bit) {
            found = Placement{mdBoxPlace, mcEasy, i, k, 0};
            return true;
        }
    }
}

// The first cell, in cell order, that its lines leave one number.
template <int BS>
bool findOnlyNumber(Board& b, Placement& found) {
    constexpr int N = BS * BS;
    const uint32_t* open = opens(b);
    // Four cells at a time up to the first four that hold such a cell.
    typedef uint32_t Four __attribute__((vector_size(16)));
    int start = 0;
    for (; start + 4 <= N * N; start += 4) {
        Four o;
        std::memcpy(&o, open + start, sizeof o);
        const auto one = (o != 0) & ((o & (o - 1)) == 0);
        if ((one[0] | one[1] | one[2] | one[3]) != 0) break;
    }
    for (int i = start; i < N * N; ++i) {
        const uint32_t o = open[i];
        if (o != 0 && (o & (o - 1)) == 0) {
            found = Placement{mdOnlyNumber, mcMedium, i, 0, o};
            return true;
        }
    }
    return false;
}

// The same on 9 x 9: only the cells that a placement may have brought down
// to one open number are looked at, in cell order; those found with none or
// several leave the set.
bool findOnlyNumber9(Board& b, Placement& found) {
    const uint32_t* open = opens(b);
    uint64_t dirty[2] = {b.singleDirty[0], b.singleDirty[1]};
    for (int w = 0; w < 2; ++w)
        for (; dirty[w]; dirty[w] &= dirty[w] - 1) {
            const int i = w * 64 + __builtin_ctzll(dirty[w]);
            const uint32_t o = open[i];
            if (o != 0 && (o & (o - 1)) == 0) {
                b.singleDirty[0] = dirty[0];
                b.singleDirty[1] = dirty[1];
                found = Placement{mdOnlyNumber, mcMedium, i, 0, o};
                return true;
            }
        }
    b.singleDirty[0] = 0;
    b.singleDirty[1] = 0;
    return false;
}

// The lowest of the numbers that has one open cell in a row (rows first),
// or else in a column, in the first line that has it.
template <int BS>
bool findLinePlace(Board& b, uint32_t numbers, Placement& found) {
    constexpr int N = BS * BS;
    const uint32_t* open = opens(b);
    // Per row and per column, the numbers with exactly one open cell there
    // (the numbers asked for are applied at the end).
    // The columns go four at a time (the last ones, beyond a multiple of
    // four, one by one).
    typedef uint32_t Four __attribute__((vector_size(16)));
    constexpr int kFours = N / 4;
    Four colOnce4[kFours] = {}, colTwice4[kFours] = {};
    uint32_t rowOnce[N], rowTwice[N], colOnce[N] = {}, colTwice[N] = {};
    for (int r = 0; r < N; ++r) {
        const uint32_t* line = open + r * N;
        uint32_t once = 0, twice = 0;
        for (int c = 0; c < N; ++c) {
            twice |= once & line[c];
            once |= line[c];
        }
        rowOnce[r] = once;
        rowTwice[r] = twice;
        for (int j = 0; j < kFours; ++j) {
            Four o;
            std::memcpy(&o, line + 4 * j, sizeof o);
            colTwice4[j] |= colOnce4[j] & o;
            colOnce4[j] |= o;
        }
        for (int c = 4 * kFours; c < N; ++c) {
            colTwice[c] |= colOnce[c] & line[c];
            colOnce[c] |= line[c];
        }
    }
    for (int j = 0; j < kFours; ++j)
        for (int lane = 0; lane < 4; ++lane) {
            colOnce[4 * j + lane] = colOnce4[j][lane];
            colTwice[4 * j + lane] = colTwice4[j][lane];
        }
    uint32_t inRows = 0, inCols = 0;
    for (int u = 0; u < N; ++u) {
        inRows |= rowOnce[u] & ~rowTwice[u];
        inCols |= colOnce[u] & ~colTwice[u];
    }
    inRows &= numbers;
    inCols &= numbers;
    if ((inRows | inCols) == 0) return false;
    // The lowest such number: rows before columns, the first line that has it.
    const int k = lowestNumber(inRows | inCols);
    const uint32_t bit = numBit[k];
    const int kind = (inRows & bit) ? lkRow : lkCol;
    const uint32_t* once = kind == lkRow ? rowOnce : colOnce;
    const uint32_t* twice = kind == lkRow ? rowTwice : colTwice;
    int u = 0;
    while (!(once[u] & ~twice[u] & bit)) ++u;
    for (int p = 0;; ++p) {
        const int i = b.geo->unitCells[kind][u][p];
        if (open[i] & bit) {
            found = Placement{kind == lkRow ? mdRowPlace : mdColPlace, mcMedium, i, k, 0};
            return true;
        }
    }
}

}  // namespace

int m1(Board& b) {
    static const MethodId methods[3] = {mdLastCellRow, mdLastCellCol, mdLastCellBox};
    if (b.nearFullUnits == 0) return 0;
    const Geometry& g = *b.geo;
    int placed = 0;
    for (int kind = lkRow; kind <= lkBox; ++kind) {
        // The units with all but one number placed, in turn; a placement may
        // fill one or leave one so further on.
        uint32_t left = b.nearFull[kind];
        while (left) {
            const int u = __builtin_ctz(left);
            for (int p = 0; p < g.side; ++p) {
                const int i = g.unitCells[kind][u][p];
                Cell& cell = b.cells[i];
                if (cell.num != 0) continue;
                if (place(b, Placement{methods[kind], mcEasy, i, 0, cell.cmask}) != 1) return -1;
                ++placed;
            }
            left = b.nearFull[kind] & ~((2u << u) - 1);
        }
    }
    return placed;
}

int m2bOf(Board& b, uint32_t numbers) {
    Placement p;
    bool found;
    switch (b.geo->edge) {
    case 3: found = findBoxPlace<3>(b, numbers, p); break;
    case 4: found = findBoxPlace<4>(b, numbers, p); break;
    default: found = findBoxPlace<5>(b, numbers, p); break;
    }
    return found ? place(b, p) : 0;
}

int m1x(Board& b) {
    Placement p;
    bool found;
    switch (b.geo->edge) {
    case 3: found = findOnlyNumber9(b, p); break;
    case 4: found = findOnlyNumber<4>(b, p); break;
    default: found = findOnlyNumber<5>(b, p); break;
    }
    return found ? place(b, p) : 0;
}

int m2rcOf(Board& b, uint32_t numbers) {
    // Nothing among all numbers, and no placement since: nothing again.
    if (b.rcSettled && b.opensValid) return 0;
    Placement p;
    bool found;
    switch (b.geo->edge) {
    case 3: found = findLinePlace<3>(b, numbers, p); break;
    case 4: found = findLinePlace<4>(b, numbers, p); break;
    default: found = findLinePlace<5>(b, numbers, p); break;
    }
    if (found) return place(b, p);
    if ((numbers & b.geo->full) == b.geo->full) b.rcSettled = 1;
    return 0;
}

int lineMaskSingles(Board& b) {
    int rc = m2bOf(b, b.geo->full);
    if (rc == 0) rc = m1x(b);
    if (rc == 0) rc = m2rcOf(b, b.geo->full);
    return rc;
}
