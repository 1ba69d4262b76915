// Line-mask singles: placements found from the line masks and counts alone.
// m2b, m1x and m2rc read the open numbers of the empty cells that the Board
// keeps (lineOpen), with the loop bounds fixed per box size.
#include "engine/linemask.h"

#include "engine/deduction.h"

#include <cstring>

namespace {

// The lowest of the numbers that has one open cell in a box, in the first
// box that has it (the boxes' notes up to date).
template <int BS>
bool findBoxPlace(const Board& b, uint32_t numbers, Placement& found) {
    constexpr int N = BS * BS;
    const uint32_t* open = b.lineOpen;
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
bool findOnlyNumber(const Board& b, Placement& found) {
    constexpr int N = BS * BS;
    const uint32_t* open = b.lineOpen;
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
// to one open number are looked at, in cell order; left is the set without
// those found with none or several (the cell found stays in it).
bool findOnlyNumber9(const Board& b, Placement& found, uint64_t left[2]) {
    const uint32_t* open = b.lineOpen;
    left[0] = b.singleDirty[0];
    left[1] = b.singleDirty[1];
    for (int w = 0; w < 2; ++w)
        for (; left[w]; left[w] &= left[w] - 1) {
            const int i = w * 64 + __builtin_ctzll(left[w]);
            const uint32_t o = open[i];
            if (o != 0 && (o & (o - 1)) == 0) {
                found = Placement{mdOnlyNumber, mcMedium, i, 0, o};
                return true;
            }
        }
    return false;
}

// The lowest of the numbers that has one open cell in a row (rows first),
// or else in a column, in the first line that has it.
template <int BS>
bool findLinePlace(const Board& b, uint32_t numbers, Placement& found) {
    constexpr int N = BS * BS;
    const uint32_t* open = b.lineOpen;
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

// Where the last-cell scan stands: the line kind, the unit in hand (-1
// before the kind's first) and the next place in it.
struct LastCellScan {
    int kind;
    int unit;
    int next;
};

// The next empty cell of a unit with all but one number placed, from where
// the scan stands: the kinds in turn, in each the units in order (the unit
// in hand to its end, then the next of those near full now), and the scan
// moved past it.
bool findLastCell(const Board& b, LastCellScan& scan, Placement& found) {
    static const MethodId methods[3] = {mdLastCellRow, mdLastCellCol, mdLastCellBox};
    const Geometry& g = *b.geo;
    for (; scan.kind <= lkBox; ++scan.kind, scan.unit = -1) {
        for (;;) {
            if (scan.unit >= 0) {
                for (; scan.next < g.side; ++scan.next) {
                    const int i = g.unitCells[scan.kind][scan.unit][scan.next];
                    if (b.cells[i].num != 0) continue;
                    found = Placement{methods[scan.kind], mcEasy, i, 0, b.cells[i].cmask};
                    ++scan.next;
                    return true;
                }
            }
            // A placement may fill a unit or leave one near full further on.
            uint32_t later = b.nearFull[scan.kind];
            if (scan.unit >= 0) later &= ~((2u << scan.unit) - 1);
            if (later == 0) break;
            scan.unit = __builtin_ctz(later);
            scan.next = 0;
        }
    }
    return false;
}

}  // namespace

int m1(Board& b) {
    if (b.nearFullUnits == 0) return 0;
    LastCellScan scan = {lkRow, -1, 0};
    Placement p;
    int placed = 0;
    while (findLastCell(b, scan, p)) {
        if (place(b, p) != 1) return -1;
        ++placed;
    }
    return placed;
}

int m2bOf(Board& b, uint32_t numbers) {
    if (!b.opensValid) buildOpens(b);
    Placement p;
    bool found;
    switch (b.geo->edge) {
    case 3:
        refreshBoxSingles<3>(b);
        found = findBoxPlace<3>(b, numbers, p);
        break;
    case 4:
        refreshBoxSingles<4>(b);
        found = findBoxPlace<4>(b, numbers, p);
        break;
    default:
        refreshBoxSingles<5>(b);
        found = findBoxPlace<5>(b, numbers, p);
        break;
    }
    return found ? place(b, p) : 0;
}

int m1x(Board& b) {
    if (!b.opensValid) buildOpens(b);
    Placement p;
    bool found;
    switch (b.geo->edge) {
    case 3: {
        uint64_t left[2];
        found = findOnlyNumber9(b, p, left);
        noteSinglesLeft(b, left);
        break;
    }
    case 4: found = findOnlyNumber<4>(b, p); break;
    default: found = findOnlyNumber<5>(b, p); break;
    }
    return found ? place(b, p) : 0;
}

int m2rcOf(Board& b, uint32_t numbers) {
    // Nothing among all numbers, and no placement since: nothing again.
    if (b.rcSettled && b.opensValid) return 0;
    if (!b.opensValid) buildOpens(b);
    Placement p;
    bool found;
    switch (b.geo->edge) {
    case 3: found = findLinePlace<3>(b, numbers, p); break;
    case 4: found = findLinePlace<4>(b, numbers, p); break;
    default: found = findLinePlace<5>(b, numbers, p); break;
    }
    if (found) return place(b, p);
    if ((numbers & b.geo->full) == b.geo->full) noteLinePlacesSettled(b);
    return 0;
}

int lineMaskSingles(Board& b) {
    int rc = m2bOf(b, b.geo->full);
    if (rc == 0) rc = m1x(b);
    if (rc == 0) rc = m2rcOf(b, b.geo->full);
    return rc;
}
