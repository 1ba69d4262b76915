// Candidate-mask methods: removal, single candidates, hidden singles with
// box/line reductions, and naked pairs.
#include <cstdio>
#include <cstring>

#include "engine/candidates.h"
#include "engine/deduction.h"
#include "engine/proof.h"
#include "engine/solver.h"
#include "engine/show.h"

namespace {

// The first cell with one candidate, and its placement.
bool findSingleCell(const Board& b, Placement& found) {
    const int cells = b.geo->cells;
    int i = 0;
    while (i < cells && b.cells[i].ccntr != 1) ++i;
    if (i == cells) return false;
    found = Placement{mdSingle, mcHard, i, 0, b.cells[i].cmask};
    return true;
}

}  // namespace

int m4(Board& b) {
    if (b.noSingleCell) return 0;
    Placement p;
    if (findSingleCell(b, p)) return place(b, p);
    noteNoSingleCell(b);
    return 0;
}

namespace {

inline void take(Removal& r, int cell, uint32_t bit) {
    r.cells[r.count] = static_cast<int16_t>(cell);
    r.bits[r.count] = bit;
    ++r.count;
}

// The box/line reduction of number k of the given kind at (row, col), from
// the candidate planes: its proof (the places of the number in the line,
// all in one box, or in the box, all in one line) and the cells that lose
// k, in the order of the unit they lie in: a line's reduction clears its
// box except that line (the box's rows in turn), a box's reduction its line
// except that box.
void findReduction(const Board& b, int kind, int row, int col, int k, bool withProof, Removal& r) {
    static const MethodId methods[] = {mdClaimRow, mdClaimCol, mdPointRow, mdPointCol};
    const uint32_t bit = numBit[k];
    const int side = b.geo->side, edge = b.geo->edge;
    const uint32_t* rows = &b.rowCand[(k - 1) * side];
    const uint32_t* cols = &b.colCand[(k - 1) * side];
    const uint32_t group = (1u << edge) - 1;
    const int r0 = row - row % edge, c0 = col - col % edge;
    const int box = (row / edge) * edge + col / edge;
    r.method = methods[kind];
    r.code = mcHard;
    r.count = 0;
    if (withProof) {
        r.proof = kind == m3sRow      ? makeProof(ukRow, row, ukBox, box, bit)
                  : kind == m3sCol    ? makeProof(ukCol, col, ukBox, box, bit)
                  : kind == m3sBoxRow ? makeProof(ukBox, box, ukRow, row, bit)
                                      : makeProof(ukBox, box, ukCol, col, bit);
        if (kind == m3sRow || kind == m3sBoxRow) {
            const uint32_t at = kind == m3sRow ? rows[row] : rows[row] & (group << c0);
            for (uint32_t m = at; m; m &= m - 1) addProofCell(r.proof, row * side + __builtin_ctz(m));
        } else {
            const uint32_t at = kind == m3sCol ? cols[col] : cols[col] & (group << r0);
            for (uint32_t m = at; m; m &= m - 1) addProofCell(r.proof, __builtin_ctz(m) * side + col);
        }
    }
    if (kind == m3sRow || kind == m3sCol) {
        for (int rr = r0; rr < r0 + edge; ++rr) {
            if (kind == m3sRow && rr == row) continue;
            uint32_t at = rows[rr] & (group << c0);
            if (kind == m3sCol) at &= ~(1u << col);
            for (; at; at &= at - 1) take(r, rr * side + __builtin_ctz(at), bit);
        }
    } else if (kind == m3sBoxRow) {
        for (uint32_t at = rows[row] & ~(group << c0); at; at &= at - 1) take(r, row * side + __builtin_ctz(at), bit);
    } else {
        for (uint32_t at = cols[col] & ~(group << r0); at; at &= at - 1) take(r, __builtin_ctz(at) * side + col, bit);
    }
}

}  // namespace

int m3s(Board& b, int kind, int row, int col, int k) {
    if (!b.planesValid) buildPlanes(b);
    Removal r;
    findReduction(b, kind, row, col, k, makesProofs(b), r);
    if (r.count == 0) return 0;
    if (removeCandidates(b, r) == -1) return -1;
    return m4(b);
}

namespace {

// What m3's scan of a number found: a hidden single, or a box/line
// reduction (its kind and the cell that names its row, column and box),
// and the unit it was found in (rows 0 .. N-1, then the columns, then the
// boxes).
struct HiddenFind {
    bool single;
    Placement placement;
    int reduction;
    int row, col;
    int unit;
};

// m3's finder in the lines of one kind (rows or columns) for boxes of BS x
// BS, from line `from` on: a single candidate cell takes the number; two
// or more inside one box clear it from the rest of that box, when it holds
// the number. Each line's candidate cells of the number come from the
// Board's candidate planes as a bit set by position (bit p for the line's
// p-th cell), from which the single cell and the one-box test follow.
template <int BS, int kind>
inline bool findHiddenInLines(const Board& b, int k, int from, HiddenFind& found) {
    constexpr int N = BS * BS;
    constexpr uint32_t group = (1u << BS) - 1;  // positions of one box along a line
    const int32_t bit = static_cast<int32_t>(numBit[k]);
    const uint32_t* rows = &b.rowCand[(k - 1) * N];
    const uint32_t* lines = kind == lkRow ? rows : &b.colCand[(k - 1) * N];
    for (int u = from > 0 ? from : 0; u < N; ++u) {
        if (b.lineMask[kind][u] & bit) continue;
        const uint32_t at = lines[u];
        if (at == 0) continue;
        const int last = 31 - __builtin_clz(at);
        const int row = kind == lkRow ? u : last, col = kind == lkRow ? last : u;
        if ((at & (at - 1)) == 0) {
            found.single = true;
            found.placement = Placement{kind == lkRow ? mdHiddenRow : mdHiddenCol, mcHard, row * N + col, k, 0};
            found.unit = kind * N + u;
            return true;
        }
        if ((at & ~(group << (last / BS * BS))) == 0) {
            const int r0 = row - row % BS, c0 = col - col % BS;
            const uint32_t keep = kind == lkRow ? 0 : 1u << col;
            uint32_t rest = 0;
            for (int r = r0; r < r0 + BS; ++r)
                if (kind != lkRow || r != row) rest |= rows[r] & (group << c0) & ~keep;
            if (rest != 0) {
                found.single = false;
                found.reduction = kind == lkRow ? m3sRow : m3sCol;
                found.row = row;
                found.col = col;
                found.unit = kind * N + u;
                return true;
            }
        }
    }
    return false;
}

// m3's finder for boxes of BS x BS: from unit `from` on (rows 0 .. N-1,
// then the columns, then the boxes), the first unit where number k has a
// single candidate cell (it takes the number) or its candidate cells lie
// in one box, or one line, whose rest still holds it (a reduction).
template <int BS>
bool findHidden(const Board& b, int k, int from, HiddenFind& found) {
    constexpr int N = BS * BS;
    constexpr uint32_t group = (1u << BS) - 1;  // positions of one row of a box
    uint32_t stride = 0;                         // positions of one column of a box
    for (int j = 0; j < BS; ++j) stride |= 1u << (j * BS);
    if (findHiddenInLines<BS, lkRow>(b, k, from, found)) return true;
    if (findHiddenInLines<BS, lkCol>(b, k, from - N, found)) return true;
    const int32_t bit = static_cast<int32_t>(numBit[k]);
    const uint32_t* rows = &b.rowCand[(k - 1) * N];
    const uint32_t* cols = &b.colCand[(k - 1) * N];

    // Boxes: a single candidate cell takes the number; two or more inside one
    // row or one column clear it from the rest of that line.
    for (int x = from > 2 * N ? from - 2 * N : 0; x < N; ++x) {
        if (b.lineMask[lkBox][x] & bit) continue;
        const int r0 = (x / BS) * BS, c0 = (x % BS) * BS;
        uint32_t at = 0;
        for (int i = 0; i < BS; ++i) at |= ((rows[r0 + i] >> c0) & group) << (i * BS);
        if (at == 0) continue;
        const int last = 31 - __builtin_clz(at);
        const int row = r0 + last / BS, col = c0 + last % BS;
        if ((at & (at - 1)) == 0) {
            found.single = true;
            found.placement = Placement{mdHiddenBox, mcHard, row * N + col, k, 0};
            found.unit = 2 * N + x;
            return true;
        }
        // The reduction clears the rest of the line, when it holds the number
        // (places of a box in one row and in one column at once are one cell,
        // taken above).
        int reduction = -1;
        if ((at & ~(group << (last / BS * BS))) == 0 && (rows[row] & ~(group << c0)) != 0) reduction = m3sBoxRow;
        else if ((at & ~(stride << (last % BS))) == 0 && (cols[col] & ~(group << r0)) != 0) reduction = m3sBoxCol;
        if (reduction >= 0) {
            found.single = false;
            found.reduction = reduction;
            found.row = row;
            found.col = col;
            found.unit = 2 * N + x;
            return true;
        }
    }
    return false;
}

// m3 for boxes of BS x BS: the scan goes on past each reduction that leaves
// no single candidate, on the candidates it left.
template <int BS>
int m3Of(Board& b, int k) {
    if (!b.planesValid) buildPlanes(b);
    HiddenFind found;
    for (int from = 0; findHidden<BS>(b, k, from, found); from = found.unit + 1) {
        if (found.single) return place(b, found.placement);
        const int rc = m3s(b, found.reduction, found.row, found.col, k);
        if (rc != 0) return rc;
    }
    return 0;
}

// 9 x 9: false when m3 of the number whose candidate planes are rows and
// cols can do nothing, that is when no row or column holds it in one box
// only, as its one cell or with more of that box's cells holding it, and no
// box holds it in one row or one column only, as its one cell or with more
// of that line's cells holding it. True may still find nothing (a unit
// whose number is placed holds no candidate of it).
//
// Each band of three rows is a word of 27 bits (row r at bit 9r, its cells
// by column), each stack of three columns the same by rows; two such words
// share a 64-bit word. In a word, a segment is one row's three cells in one
// box: per segment, whether it holds the number, whether twice or more,
// whether its row holds it in another segment and whether its box holds it
// in another segment. A row (a stack's column) or a box acts through one of
// its segments: the only one of its row that holds the number, with a
// single cell or another of its box; or the only one of its box, with a
// single cell or another of its row.
bool m3MayAct9(const uint32_t* rows, const uint32_t* cols) {
    auto band = [](const uint32_t* line) {
        return static_cast<uint64_t>(line[0]) | static_cast<uint64_t>(line[1]) << 9 | static_cast<uint64_t>(line[2]) << 18;
    };
    const uint64_t words[3] = {band(rows) | band(rows + 3) << 27, band(rows + 6) | band(cols) << 27,
                               band(cols + 3) | band(cols + 6) << 27};
    constexpr uint64_t segments = 0x1249249ull | 0x1249249ull << 27;  // a segment's first bit
    constexpr uint64_t rowStarts = 0x40201ull | 0x40201ull << 27;     // a row's first segment
    constexpr uint64_t topRow = 0x49ull | 0x49ull << 27;              // the top row's segments
    uint64_t acts = 0;
    for (const uint64_t w : words) {
        const uint64_t w1 = w >> 1, w2 = w >> 2;
        const uint64_t held = (w | w1 | w2) & segments;
        const uint64_t twice = ((w & w1) | (w & w2) | (w1 & w2)) & segments;
        const uint64_t h3 = held >> 3, h6 = held >> 6, h9 = held >> 9, h18 = held >> 18;
        // Rows with two or more segments holding the number, then boxes; each
        // spread over its segments.
        const uint64_t rowMore = (((held & h3) | (held & h6) | (h3 & h6)) & rowStarts) * 0x49;
        const uint64_t boxMore = (((held & h9) | (held & h18) | (h9 & h18)) & topRow) * 0x40201;
        acts |= held & ~(rowMore & boxMore) & (~twice | rowMore | boxMore);
    }
    return acts != 0;
}

}  // namespace

int m3(Board& b, int k) {
    switch (b.geo->edge) {
    case 3:
        if (!b.planesValid) buildPlanes(b);
        if (!m3MayAct9(&b.rowCand[(k - 1) * 9], &b.colCand[(k - 1) * 9])) return 0;
        return m3Of<3>(b, k);
    case 4: return m3Of<4>(b, k);
    default: return m3Of<5>(b, k);
    }
}

int m3Step(Board& b) {
    // Numbers known to leave m3 without effect: established earlier and not
    // touched since (each number's answer depends on its own candidates).
    uint32_t clear = b.m3Clear & ~b.m3Touched;
    uint32_t todo = b.geo->full & ~clear;
    while (todo != 0) {
        const int k = lowestNumber(todo);
        todo &= todo - 1;
        noteHiddenClear(b, clear);
        const int rc = m3(b, k);
        if (rc != 0) return rc;
        // No progress: k is settled unless m3 removed some of its candidates.
        if (b.m3Touched == 0) clear |= numBit[k];
        else clear &= ~b.m3Touched;
    }
    noteHiddenClear(b, clear);
    return 0;
}

namespace {

// The removals of a naked pair in one unit: both numbers (the higher first)
// from each cell of the unit that holds either, the pair's cells left out.
void findPairRemoval(const Board& b, MethodId method, int unitKind, int unitIndex, uint32_t hiBit, uint32_t loBit,
                     int first, int second, bool withProof, Removal& r) {
    const Geometry& g = *b.geo;
    const uint32_t both = hiBit | loBit;
    r.method = method;
    r.code = mcHardPlus;
    r.count = 0;
    if (withProof) {
        r.proof = makeProof(unitKind, unitIndex, ukNone, 0, both);
        addProofCell(r.proof, first);
        addProofCell(r.proof, second);
    }
    const int kind = unitKind == ukRow ? lkRow : unitKind == ukCol ? lkCol : lkBox;
    for (int p = 0; p < g.side; ++p) {
        const int i = g.unitCells[kind][unitIndex][p];
        if (i == first || i == second || !(b.cells[i].cmask & both)) continue;
        take(r, i, hiBit);
        take(r, i, loBit);
    }
}

}  // namespace

int m6pair(int kind, uint32_t mask, int row1, int col1, int row2, int col2, Board& b) {
    const int side = b.geo->side, edge = b.geo->edge;
    if (b.cells[row1 * side + col1].pairUsed) return 0;
    notePairUsed(b, row1 * side + col1, row2 * side + col2);

    const uint32_t inUse = mask & b.geo->full;
    const int hi = inUse ? 32 - __builtin_clz(inUse) : 0;
    const uint32_t rest = inUse - numBit[hi];
    const int lo = rest ? 32 - __builtin_clz(rest) : 0;
    const int cell1 = row1 * side + col1, cell2 = row2 * side + col2;
    const bool withProof = makesProofs(b);
    Removal r;
    if (kind == pairRow || kind == pairCol) {
        if (kind == pairRow) findPairRemoval(b, mdPairRow, ukRow, row1, numBit[hi], numBit[lo], cell1, cell2, withProof, r);
        else findPairRemoval(b, mdPairCol, ukCol, col1, numBit[hi], numBit[lo], cell1, cell2, withProof, r);
        if (removeCandidates(b, r) == -1) return -1;
    }
    // The two cells in one box: the rest of the box, after the line's.
    if (row1 / edge == row2 / edge && col1 / edge == col2 / edge) {
        findPairRemoval(b, mdPairBox, ukBox, (row1 / edge) * edge + col1 / edge, numBit[hi], numBit[lo], cell1, cell2,
                        withProof, r);
        if (removeCandidates(b, r) == -1) return -1;
    }
    return 1;
}

namespace {

// A naked pair found by m6: the unit kind it was found in, its two
// candidates and its two cells.
struct PairFind {
    int kind;
    uint32_t mask;
    int row1, col1, row2, col2;
};

// m6's finder for boxes of BS x BS: the first pair of cells with the same
// two candidates whose first cell has not yet taken part in a pair, rows
// first, then columns, then boxes. Only a cell with two candidates that has
// not yet taken part in a pair can be the first cell, and only a cell with
// two candidates the second, so the scans go over bit sets of those cells,
// in the orders the unit scans would meet them.
template <int BS>
bool findPair(const Board& b, PairFind& found) {
    constexpr int N = BS * BS;
    constexpr uint32_t line = (1u << BS) - 1;
    // Per row (bit by column), per column (bit by row) and per box (bit by
    // row-major place in the box): the cells with two candidates, and of
    // those the ones that may be first.
    constexpr int kWords = (N * N + 63) / 64;
    uint32_t rowTwo[N] = {}, colTwo[N] = {}, boxTwo[N] = {};
    uint32_t rowFirst[N] = {}, colFirst[N] = {}, boxFirst[N] = {};
    for (int w = 0; w < kWords; ++w)
        for (uint64_t two = b.twoCells[w]; two; two &= two - 1) {
            const int i = w * 64 + __builtin_ctzll(two);
            const int r = i / N, c = i % N;
            const int x = (r / BS) * BS + c / BS, p = (r % BS) * BS + c % BS;
            rowTwo[r] |= 1u << c;
            colTwo[c] |= 1u << r;
            boxTwo[x] |= 1u << p;
            if (b.cells[i].pairUsed) continue;
            rowFirst[r] |= 1u << c;
            colFirst[c] |= 1u << r;
            boxFirst[x] |= 1u << p;
        }

    // Rows: row by row, left to right, each against the later cells of its row.
    for (int r = 0; r < N; ++r)
        for (uint32_t firsts = rowFirst[r]; firsts; firsts &= firsts - 1) {
            const int c = __builtin_ctz(firsts);
            const uint32_t mask = b.cells[r * N + c].cmask;
            for (uint32_t later = rowTwo[r] & ~((2u << c) - 1); later; later &= later - 1) {
                const int c2 = __builtin_ctz(later);
                if (b.cells[r * N + c2].cmask != mask) continue;
                found = PairFind{pairRow, mask, r, c, r, c2};
                return true;
            }
        }
    // Columns: column by column, top to bottom, against the later cells of
    // the column.
    for (int c = 0; c < N; ++c)
        for (uint32_t firsts = colFirst[c]; firsts; firsts &= firsts - 1) {
            const int r = __builtin_ctz(firsts);
            const uint32_t mask = b.cells[r * N + c].cmask;
            for (uint32_t later = colTwo[c] & ~((2u << r) - 1); later; later &= later - 1) {
                const int r2 = __builtin_ctz(later);
                if (b.cells[r2 * N + c].cmask != mask) continue;
                found = PairFind{pairCol, mask, r, c, r2, c};
                return true;
            }
        }
    // Boxes: box by box; the second cell is looked for only to the right of
    // the first, in its row and the rows below.
    for (int x = 0; x < N; ++x) {
        const int r0 = (x / BS) * BS, c0 = (x % BS) * BS;
        for (uint32_t firsts = boxFirst[x]; firsts; firsts &= firsts - 1) {
            const int p = __builtin_ctz(firsts);
            const int r = r0 + p / BS, c = c0 + p % BS;
            const uint32_t mask = b.cells[r * N + c].cmask;
            const uint32_t right = line & ~((2u << (p % BS)) - 1);
            uint32_t seconds = 0;
            for (int rr = p / BS; rr < BS; ++rr) seconds |= right << (rr * BS);
            for (uint32_t later = boxTwo[x] & seconds; later; later &= later - 1) {
                const int q = __builtin_ctz(later);
                const int r2 = r0 + q / BS, c2 = c0 + q % BS;
                if (b.cells[r2 * N + c2].cmask != mask) continue;
                found = PairFind{pairBox, mask, r, c, r2, c2};
                return true;
            }
        }
    }
    return false;
}

}  // namespace

int m6(Board& b) {
    // A pair needs two cells of two candidates with the same two, the first
    // not yet used in a pair. Candidates are only ever taken away, and
    // pairUsed is set only when a pair is applied, so once m6 has found no
    // pair, a new one needs a cell that has since come down to two
    // candidates.
    if (b.pairsSettled) return 0;
    if (!b.twoValid) buildTwoCells(b);
    PairFind pair;
    bool found;
    switch (b.geo->edge) {
    case 3: found = findPair<3>(b, pair); break;
    case 4: found = findPair<4>(b, pair); break;
    default: found = findPair<5>(b, pair); break;
    }
    // The pair applied: its cells marked, its removals made (1 then, or -1).
    if (found) return m6pair(pair.kind, pair.mask, pair.row1, pair.col1, pair.row2, pair.col2, b);
    notePairsSettled(b);
    return 0;
}
