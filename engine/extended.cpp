#include "engine/extended.h"

#include <utility>

#include "count/count.h"
#include "engine/candidates.h"
#include "engine/proof.h"
#include "engine/solver.h"

namespace {

// A candidate of number bit open in cell i.
inline bool open(const Board& b, int i, uint32_t bit) { return b.cells[i].num == 0 && (b.cells[i].cmask & bit); }

// Two different cells that share a row, a column or a box.
inline bool sees(const Geometry& g, int a, int c) {
    return a != c && (g.cellRow[a] == g.cellRow[c] || g.cellCol[a] == g.cellCol[c] || g.cellBox[a] == g.cellBox[c]);
}

// The places of every number in every unit (0 .. 3 * side - 1: rows,
// columns, boxes) as bits by position in the unit, read once from the
// candidates for all the finders of one pass.
struct PlaceTable {
    const Board* board;  // the Board they were read from; null when none is held
    uint32_t at[3 * kMaxSide][kMaxSide + 1];  // [unit][number]
};
thread_local PlaceTable placeTable;

void readPlaces(const Board& b) {
    const Geometry& g = *b.geo;
    for (int u = 0; u < 3 * g.side; ++u) {
        uint32_t* at = placeTable.at[u];
        for (int k = 0; k <= g.side; ++k) at[k] = 0;
        for (int p = 0; p < g.side; ++p) {
            const Cell& c = b.cells[g.unit[u][p]];
            if (c.num != 0) continue;
            for (uint32_t m = c.cmask; m; m &= m - 1) at[__builtin_ctz(m) + 1] |= 1u << p;
        }
    }
    placeTable.board = &b;
}

inline uint32_t placesIn(const Board&, int u, uint32_t bit) { return placeTable.at[u][__builtin_ctz(bit) + 1]; }

// Runs a finder with the places of b read, unless a caller already holds them.
template <typename Find>
bool withPlaces(const Board& b, Find find) {
    if (placeTable.board == &b) return find();
    readPlaces(b);
    const bool found = find();
    placeTable.board = nullptr;
    return found;
}

void start(Removal& r, MethodId method, UnitKind kind0, int index0, UnitKind kind1, int index1, uint32_t numbers) {
    r.method = method;
    r.code = methodOf(method).code;
    r.count = 0;
    r.proof = makeProof(kind0, index0, kind1, index1, numbers);
}

void take(Removal& r, int cell, uint32_t bit) {
    for (int i = 0; i < r.count; ++i)
        if (r.cells[i] == cell && r.bits[i] == bit) return;
    if (r.count == kMaxTaken) return;  // the rest waits for the next pass
    r.cells[r.count] = static_cast<int16_t>(cell);
    r.bits[r.count] = bit;
    ++r.count;
}

// Takes bit from every cell that sees all of the cells given (and is none of them).
void takeSeenByAll(const Board& b, const int* cells, int count, uint32_t bit, Removal& r) {
    const Geometry& g = *b.geo;
    // Such a cell is a peer of the first; taken in the order of the cells.
    int found[kMaxPeers], n = 0;
    for (int p = 0; p < g.peerCount; ++p) {
        const int i = g.peers[cells[0]][p];
        if (!open(b, i, bit)) continue;
        bool all = true;
        for (int j = 1; j < count && all; ++j) all = sees(g, i, cells[j]);
        if (all) found[n++] = i;
    }
    for (int x = 1; x < n; ++x)
        for (int y = x; y > 0 && found[y - 1] > found[y]; --y) std::swap(found[y - 1], found[y]);
    for (int x = 0; x < n; ++x) take(r, found[x], bit);
}

// Fish of `size` lines of one kind (rows or columns) for one number: the
// lines whose places all lie in `size` lines of the other kind.
bool fishOf(const Board& b, int size, int baseKind, uint32_t bit, Removal& r) {
    const Geometry& g = *b.geo;
    const int side = g.side;
    const int coverKind = baseKind == lkRow ? lkCol : lkRow;
    uint32_t places[kMaxSide];
    int lines[kMaxSide], count = 0;
    for (int u = 0; u < side; ++u) {
        places[u] = placesIn(b, baseKind * side + u, bit);
        const int n = countBits(places[u]);
        if (n >= 2 && n <= size) lines[count++] = u;
    }
    if (count < size) return false;
    // Every choice of `size` lines among them, in ascending order.
    int pick[4];
    for (int i = 0; i < size; ++i) pick[i] = i;
    for (;;) {
        uint32_t cover = 0;
        for (int i = 0; i < size; ++i) cover |= places[lines[pick[i]]];
        if (countBits(cover) == size) {
            static const MethodId methods[3][2] = {{mdXWingRow, mdXWingCol},
                                                   {mdSwordfishRow, mdSwordfishCol},
                                                   {mdJellyfishRow, mdJellyfishCol}};
            const UnitKind baseUnit = baseKind == lkRow ? ukRow : ukCol;
            const UnitKind coverUnit = baseKind == lkRow ? ukCol : ukRow;
            start(r, methods[size - 2][baseKind], baseUnit, lines[pick[0]], coverUnit, __builtin_ctz(cover), bit);
            uint32_t chosen = 0;
            for (int i = 0; i < size; ++i) chosen |= 1u << lines[pick[i]];
            for (uint32_t m = cover; m; m &= m - 1) {
                const int v = __builtin_ctz(m);
                for (int u = 0; u < side; ++u) {
                    if (chosen & (1u << u)) continue;
                    const int cell = g.unit[coverKind * side + v][u];
                    if (open(b, cell, bit)) take(r, cell, bit);
                }
            }
            if (r.count > 0) {
                for (int i = 0; i < size; ++i) {
                    const int u = lines[pick[i]];
                    for (uint32_t m = places[u]; m; m &= m - 1)
                        addProofCell(r.proof, g.unit[baseKind * side + u][__builtin_ctz(m)]);
                }
                return true;
            }
        }
        int i = size - 1;
        while (i >= 0 && pick[i] == count - size + i) --i;
        if (i < 0) return false;
        ++pick[i];
        for (int j = i + 1; j < size; ++j) pick[j] = pick[j - 1] + 1;
    }
}

// The two cells of a unit that hold the only places of a number (a strong
// link), from its places.
void linkEnds(const Geometry& g, int u, uint32_t places, int& a, int& c) {
    a = g.unit[u][__builtin_ctz(places)];
    c = g.unit[u][31 - __builtin_clz(places)];
}

}  // namespace

static bool findFishIn(const Board& b, int size, Removal& r) {
    for (int k = 1; k <= b.geo->side; ++k)
        for (int kind = lkRow; kind <= lkCol; ++kind)
            if (fishOf(b, size, kind, numBit[k], r)) return true;
    return false;
}

static bool findSkyscraperIn(const Board& b, Removal& r) {
    const Geometry& g = *b.geo;
    const int side = g.side;
    for (int k = 1; k <= side; ++k) {
        const uint32_t bit = numBit[k];
        for (int kind = lkRow; kind <= lkCol; ++kind) {
            uint32_t places[kMaxSide];
            for (int u = 0; u < side; ++u) places[u] = placesIn(b, kind * side + u, bit);
            for (int u1 = 0; u1 < side; ++u1) {
                if (countBits(places[u1]) != 2) continue;
                for (int u2 = u1 + 1; u2 < side; ++u2) {
                    if (countBits(places[u2]) != 2) continue;
                    const uint32_t shared = places[u1] & places[u2];
                    if (countBits(shared) != 1) continue;
                    // The ends off the shared line: one of them holds the number.
                    const int ends[2] = {g.unit[kind * side + u1][__builtin_ctz(places[u1] & ~shared)],
                                         g.unit[kind * side + u2][__builtin_ctz(places[u2] & ~shared)]};
                    const UnitKind unit = kind == lkRow ? ukRow : ukCol;
                    start(r, mdSkyscraper, unit, u1, unit, u2, bit);
                    takeSeenByAll(b, ends, 2, bit, r);
                    if (r.count == 0) continue;
                    // As a chain: end, base, base, end.
                    const int base = __builtin_ctz(shared);
                    addProofCell(r.proof, ends[0]);
                    addProofCell(r.proof, g.unit[kind * side + u1][base]);
                    addProofCell(r.proof, g.unit[kind * side + u2][base]);
                    addProofCell(r.proof, ends[1]);
                    return true;
                }
            }
        }
    }
    return false;
}

static bool findKiteIn(const Board& b, Removal& r) {
    const Geometry& g = *b.geo;
    const int side = g.side;
    for (int k = 1; k <= side; ++k) {
        const uint32_t bit = numBit[k];
        for (int row = 0; row < side; ++row) {
            const uint32_t rowPlaces = placesIn(b, row, bit);
            if (countBits(rowPlaces) != 2) continue;
            int rowEnds[2];
            linkEnds(g, row, rowPlaces, rowEnds[0], rowEnds[1]);
            for (int col = 0; col < side; ++col) {
                const uint32_t colPlaces = placesIn(b, side + col, bit);
                if (countBits(colPlaces) != 2) continue;
                int colEnds[2];
                linkEnds(g, side + col, colPlaces, colEnds[0], colEnds[1]);
                for (int i = 0; i < 2; ++i)
                    for (int j = 0; j < 2; ++j) {
                        // The row's end i and the column's end j share a box
                        // (four different cells): one of the other ends holds the number.
                        const int inBox[2] = {rowEnds[i], colEnds[j]};
                        const int far[2] = {rowEnds[1 - i], colEnds[1 - j]};
                        if (inBox[0] == inBox[1] || inBox[0] == far[1] || inBox[1] == far[0] || far[0] == far[1])
                            continue;
                        if (g.cellBox[inBox[0]] != g.cellBox[inBox[1]]) continue;
                        start(r, mdKite, ukRow, row, ukCol, col, bit);
                        takeSeenByAll(b, far, 2, bit, r);
                        if (r.count == 0) continue;
                        addProofCell(r.proof, far[0]);
                        addProofCell(r.proof, inBox[0]);
                        addProofCell(r.proof, inBox[1]);
                        addProofCell(r.proof, far[1]);
                        return true;
                    }
            }
        }
    }
    return false;
}

static bool findEmptyRectangleIn(const Board& b, Removal& r) {
    const Geometry& g = *b.geo;
    const int side = g.side, edge = g.edge;
    for (int k = 1; k <= side; ++k) {
        const uint32_t bit = numBit[k];
        for (int box = 0; box < side; ++box) {
            const uint32_t boxPlaces = placesIn(b, 2 * side + box, bit);
            if (countBits(boxPlaces) < 2) continue;
            const int r0 = (box / edge) * edge, c0 = (box % edge) * edge;
            for (int row = r0; row < r0 + edge; ++row)
                for (int col = c0; col < c0 + edge; ++col) {
                    // The box's places all in row and column, some in each off their crossing.
                    bool inCross = true, rowOnly = false, colOnly = false;
                    for (uint32_t m = boxPlaces; m; m &= m - 1) {
                        const int cell = g.unit[2 * side + box][__builtin_ctz(m)];
                        const int cr = g.cellRow[cell], cc = g.cellCol[cell];
                        if (cr != row && cc != col) inCross = false;
                        if (cr == row && cc != col) rowOnly = true;
                        if (cc == col && cr != row) colOnly = true;
                    }
                    if (!inCross || !rowOnly || !colOnly) continue;
                    // A column outside the box with its two places in `row` and
                    // in a row outside the box: the latter's row loses the number in `col`;
                    // the same with the roles of rows and columns exchanged.
                    for (int kind = lkRow; kind <= lkCol; ++kind)
                        for (int line = 0; line < side; ++line) {
                            if (kind == lkCol && line >= c0 && line < c0 + edge) continue;
                            if (kind == lkRow && line >= r0 && line < r0 + edge) continue;
                            const uint32_t places = placesIn(b, kind * side + line, bit);
                            if (countBits(places) != 2) continue;
                            int ends[2];
                            linkEnds(g, kind * side + line, places, ends[0], ends[1]);
                            for (int e = 0; e < 2; ++e) {
                                const int near = ends[e], far = ends[1 - e];
                                int target;
                                if (kind == lkCol) {
                                    // near in the box's row, far in a row outside the box.
                                    if (g.cellRow[near] != row) continue;
                                    const int fr = g.cellRow[far];
                                    if (fr >= r0 && fr < r0 + edge) continue;
                                    target = fr * side + col;
                                } else {
                                    if (g.cellCol[near] != col) continue;
                                    const int fc = g.cellCol[far];
                                    if (fc >= c0 && fc < c0 + edge) continue;
                                    target = row * side + fc;
                                }
                                if (!open(b, target, bit)) continue;
                                start(r, mdEmptyRectangle, ukBox, box, kind == lkCol ? ukCol : ukRow, line, bit);
                                take(r, target, bit);
                                for (uint32_t m = boxPlaces; m; m &= m - 1)
                                    addProofCell(r.proof, g.unit[2 * side + box][__builtin_ctz(m)]);
                                addProofCell(r.proof, near);
                                addProofCell(r.proof, far);
                                return true;
                            }
                        }
                }
        }
    }
    return false;
}

bool findXYWing(const Board& b, Removal& r) {
    const Geometry& g = *b.geo;
    for (int pivot = 0; pivot < g.cells; ++pivot) {
        const Cell& p = b.cells[pivot];
        if (p.num != 0 || p.ccntr != 2) continue;
        const uint32_t x = p.cmask & (0u - p.cmask), y = p.cmask & ~x;
        for (int i = 0; i < g.peerCount; ++i) {
            const int a = g.peers[pivot][i];
            const Cell& ca = b.cells[a];
            if (ca.num != 0 || ca.ccntr != 2 || (ca.cmask & p.cmask) != x) continue;
            const uint32_t z = ca.cmask & ~x;
            for (int j = 0; j < g.peerCount; ++j) {
                const int c = g.peers[pivot][j];
                const Cell& cc = b.cells[c];
                if (c == a || cc.num != 0 || cc.cmask != (y | z)) continue;
                const int pincers[2] = {a, c};
                start(r, mdXYWing, ukNone, 0, ukNone, 0, p.cmask | z);
                takeSeenByAll(b, pincers, 2, z, r);
                if (r.count == 0) continue;
                addProofCell(r.proof, pivot);
                addProofCell(r.proof, a);
                addProofCell(r.proof, c);
                return true;
            }
        }
    }
    return false;
}

bool findXYZWing(const Board& b, Removal& r) {
    const Geometry& g = *b.geo;
    for (int pivot = 0; pivot < g.cells; ++pivot) {
        const Cell& p = b.cells[pivot];
        if (p.num != 0 || p.ccntr != 3) continue;
        for (int i = 0; i < g.peerCount; ++i) {
            const int a = g.peers[pivot][i];
            const Cell& ca = b.cells[a];
            if (ca.num != 0 || ca.ccntr != 2 || (ca.cmask & ~p.cmask)) continue;
            for (int j = i + 1; j < g.peerCount; ++j) {
                const int c = g.peers[pivot][j];
                const Cell& cc = b.cells[c];
                if (cc.num != 0 || cc.ccntr != 2 || (cc.cmask & ~p.cmask) || (ca.cmask | cc.cmask) != p.cmask) continue;
                const uint32_t z = ca.cmask & cc.cmask;
                const int wing[3] = {pivot, a, c};
                start(r, mdXYZWing, ukNone, 0, ukNone, 0, p.cmask);
                takeSeenByAll(b, wing, 3, z, r);
                if (r.count == 0) continue;
                for (int cell : wing) addProofCell(r.proof, cell);
                return true;
            }
        }
    }
    return false;
}

static bool findWWingIn(const Board& b, Removal& r) {
    const Geometry& g = *b.geo;
    const int units = 3 * g.side;
    for (int a = 0; a < g.cells; ++a) {
        const Cell& ca = b.cells[a];
        if (ca.num != 0 || ca.ccntr != 2) continue;
        for (int c = a + 1; c < g.cells; ++c) {
            if (b.cells[c].num != 0 || b.cells[c].cmask != ca.cmask || sees(g, a, c)) continue;
            for (uint32_t m = ca.cmask; m; m &= m - 1) {
                const uint32_t x = m & (0u - m), y = ca.cmask & ~x;
                // A unit whose two places of x see a and c, one each: one of
                // a and c is not x, so holds y.
                for (int u = 0; u < units; ++u) {
                    const uint32_t places = placesIn(b, u, x);
                    if (countBits(places) != 2) continue;
                    int e1, e2;
                    linkEnds(g, u, places, e1, e2);
                    if (e1 == a || e1 == c || e2 == a || e2 == c) continue;
                    if (!(sees(g, e1, a) && sees(g, e2, c))) std::swap(e1, e2);
                    if (!(sees(g, e1, a) && sees(g, e2, c))) continue;
                    const int pair[2] = {a, c};
                    const UnitKind kind = u < g.side ? ukRow : u < 2 * g.side ? ukCol : ukBox;
                    start(r, mdWWing, kind, u % g.side, ukNone, 0, ca.cmask);
                    takeSeenByAll(b, pair, 2, y, r);
                    if (r.count == 0) continue;
                    addProofCell(r.proof, a);
                    addProofCell(r.proof, e1);
                    addProofCell(r.proof, e2);
                    addProofCell(r.proof, c);
                    return true;
                }
            }
        }
    }
    return false;
}

static bool findRectangleIn(const Board& b, int type, Removal& r) {
    const Geometry& g = *b.geo;
    const int side = g.side;
    const MethodId method = type == 1 ? mdRectangle1 : type == 2 ? mdRectangle2 : mdRectangle4;
    for (int r1 = 0; r1 < side; ++r1)
        for (int r2 = r1 + 1; r2 < side; ++r2)
            for (int c1 = 0; c1 < side; ++c1) {
                if (countBits(b.cells[r1 * side + c1].cmask & b.cells[r2 * side + c1].cmask) < 2) continue;
                for (int c2 = c1 + 1; c2 < side; ++c2) {
                    // Four open cells in two rows, two columns and two boxes.
                    const int corner[4] = {r1 * side + c1, r1 * side + c2, r2 * side + c1, r2 * side + c2};
                    const bool rowsShareBoxes = g.cellBox[corner[0]] == g.cellBox[corner[2]];
                    const bool colsShareBoxes = g.cellBox[corner[0]] == g.cellBox[corner[1]];
                    if (rowsShareBoxes == colsShareBoxes) continue;
                    uint32_t common = g.full;
                    for (int cell : corner) common &= b.cells[cell].num == 0 ? b.cells[cell].cmask : 0;
                    if (countBits(common) < 2) continue;
                    // The pair is the whole of two corners (the floors) at least.
                    for (int f = 0; f < 3; ++f) {
                        const uint32_t pair = b.cells[corner[f]].cmask;
                        if (countBits(pair) != 2 || (pair & ~common)) continue;
                        bool tried = false;
                        for (int e = 0; e < f; ++e) tried = tried || b.cells[corner[e]].cmask == pair;
                        if (tried) continue;
                        const uint32_t x = pair & (0u - pair), y = pair & ~x;
                        {
                            int floors = 0, roof[4], roofs = 0;
                            for (int cell : corner) {
                                if (b.cells[cell].cmask == pair) ++floors;
                                else roof[roofs++] = cell;
                            }
                            start(r, method, ukNone, 0, ukNone, 0, pair);
                            if (type == 1 && floors == 3) {
                                // The fourth corner cannot be x or y: it would complete a
                                // rectangle whose x and y could swap.
                                take(r, roof[0], x);
                                take(r, roof[0], y);
                            } else if (type != 1 && floors == 2) {
                                const bool sameRow = g.cellRow[roof[0]] == g.cellRow[roof[1]];
                                const bool sameCol = g.cellCol[roof[0]] == g.cellCol[roof[1]];
                                if (!sameRow && !sameCol) continue;
                                const uint32_t extra0 = b.cells[roof[0]].cmask & ~pair;
                                const uint32_t extra1 = b.cells[roof[1]].cmask & ~pair;
                                if (type == 2) {
                                    // One extra number, the same in both roofs: one of them holds it.
                                    if (extra0 != extra1 || countBits(extra0) != 1) continue;
                                    takeSeenByAll(b, roof, 2, extra0, r);
                                } else {
                                    // A unit of both roofs where x goes only there: one
                                    // roof is x, so neither can be y (and the other way round).
                                    const int line = sameRow ? g.cellRow[roof[0]] : side + g.cellCol[roof[0]];
                                    const int units[2] = {line, g.cellBox[roof[0]] == g.cellBox[roof[1]]
                                                                    ? 2 * side + g.cellBox[roof[0]]
                                                                    : -1};
                                    for (int pass = 0; pass < 2 && r.count == 0; ++pass) {
                                        const uint32_t held = pass == 0 ? x : y, other = pair & ~held;
                                        for (int u : units) {
                                            if (u < 0 || countBits(placesIn(b, u, held)) != 2) continue;
                                            take(r, roof[0], other);
                                            take(r, roof[1], other);
                                            r.proof.unitKind[0] = u < side ? ukRow : u < 2 * side ? ukCol : ukBox;
                                            r.proof.unitIndex[0] = static_cast<int8_t>(u % side);
                                            break;
                                        }
                                    }
                                }
                            } else {
                                continue;
                            }
                            if (r.count == 0) continue;
                            for (int cell : corner) addProofCell(r.proof, cell);
                            return true;
                        }
                    }
                }
            }
    return false;
}

bool findBugPlusOne(const Board& b, Removal& r) {
    const Geometry& g = *b.geo;
    int three = -1;
    for (int i = 0; i < g.cells; ++i) {
        const Cell& c = b.cells[i];
        if (c.num != 0 || c.ccntr == 2) continue;
        if (c.ccntr != 3 || three >= 0) return false;
        three = i;
    }
    if (three < 0) return false;
    // The one number of the three-candidate cell without which every unit
    // holds each of its open numbers in exactly two places: without it the
    // board would have no completion or more than one.
    const uint32_t mask = b.cells[three].cmask;
    for (uint32_t m = mask; m; m &= m - 1) {
        const uint32_t keep = m & (0u - m);
        bool bug = true;
        for (int u = 0; u < 3 * g.side && bug; ++u)
            for (int k = 1; k <= g.side && bug; ++k) {
                int places = 0;
                for (int p = 0; p < g.side; ++p) {
                    const int cell = g.unit[u][p];
                    if (open(b, cell, numBit[k]) && !(cell == three && numBit[k] == keep)) ++places;
                }
                if (places != 0 && places != 2) bug = false;
            }
        if (!bug) continue;
        start(r, mdBugPlusOne, ukNone, 0, ukNone, 0, keep);
        for (uint32_t o = mask & ~keep; o; o &= o - 1) take(r, three, o & (0u - o));
        addProofCell(r.proof, three);
        return true;
    }
    return false;
}

namespace {

enum ChainKind { chainX, chainXY, chainAlternating };

// Chains of candidates (nodes: a cell and a number), links alternating: a
// strong link (one of the two nodes holds: the only two places of a number
// in a unit, or a cell's only two candidates) and a weak link (not both:
// one number in two cells that see each other, or two numbers of one cell).
// Read from the first node assumed not to hold, every strong link makes its
// next node hold and every weak link its next node not hold; so the first
// node or the last (after a strong link) holds.
struct ChainSearch {
    const Board* b;
    const Geometry* g;
    ChainKind kind;
    int side;
    long work;  // node visits left
    // The other place of number k (index k - 1) in unit u, when there are
    // two: conjugate[u * side + k - 1]; -1 otherwise.
    int conjugate[3 * kMaxSide * kMaxSide];
    // Breadth-first search state per node and truth (node * 2 + holds).
    int parent[kMaxCells * kMaxSide * 2];
    int depth[kMaxCells * kMaxSide * 2];
    int queue[kMaxCells * kMaxSide * 2];
    int touched[kMaxCells * kMaxSide * 2];  // the states one search set, cleared after it
};

inline int nodeOf(int side, int cell, int k) { return cell * side + k - 1; }

// The strong links of node (cell, k) for the chain's kind, into out; their count.
int strongLinks(const ChainSearch& s, int cell, int k, int* out) {
    int n = 0;
    const Cell& c = s.b->cells[cell];
    if (s.kind != chainXY) {
        for (int j = 0; j < 3; ++j) {
            const int u = s.g->cellUnits[cell][j];
            const int a = s.conjugate[u * s.side + k - 1];
            if (a < 0) continue;
            const int other = s.g->unit[u][a & 0xFF] == cell ? s.g->unit[u][a >> 8] : s.g->unit[u][a & 0xFF];
            bool dup = false;
            for (int i = 0; i < n; ++i) dup = dup || out[i] == nodeOf(s.side, other, k);
            if (!dup) out[n++] = nodeOf(s.side, other, k);
        }
    }
    if (s.kind != chainX && c.ccntr == 2) out[n++] = nodeOf(s.side, cell, lowestNumber(c.cmask & ~numBit[k]));
    return n;
}

// Whether node (cell, k) has a strong link of the chain's kind (a weak link
// leads only to nodes that go on by one).
inline bool hasStrongLink(const ChainSearch& s, int cell, int k) {
    if (s.kind != chainX && s.b->cells[cell].ccntr == 2) return true;
    if (s.kind == chainXY) return false;
    for (int j = 0; j < 3; ++j)
        if (s.conjugate[s.g->cellUnits[cell][j] * s.side + k - 1] >= 0) return true;
    return false;
}

// Reads the chain that ends at state `at` back to its start, into nodes
// (first node first); its length, or 0 when a node comes twice.
int chainNodes(const ChainSearch& s, int at, int* nodes) {
    int n = 0;
    for (int st = at; st >= 0; st = s.parent[st]) nodes[n++] = st >> 1;
    for (int i = 0; i < n / 2; ++i) std::swap(nodes[i], nodes[n - 1 - i]);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (nodes[i] == nodes[j]) return 0;
    return n;
}

// What the chain from node first (assumed not to hold) to node last (then
// holding) takes: one of the two holds.
void chainTakes(const ChainSearch& s, int first, int last, const int* nodes, int count, Removal& r) {
    const Board& b = *s.b;
    const int c0 = first / s.side, k0 = first % s.side + 1;
    const int c1 = last / s.side, k1 = last % s.side + 1;
    if (k0 == k1 && c0 != c1) {
        const int ends[2] = {c0, c1};
        takeSeenByAll(b, ends, 2, numBit[k0], r);
        // A cell of the chain keeps its own node.
        for (int i = 0; i < r.count; ++i)
            for (int j = 0; j < count; ++j)
                if (nodes[j] == nodeOf(s.side, r.cells[i], lowestNumber(r.bits[i]))) {
                    r.cells[i] = r.cells[--r.count];
                    r.bits[i] = r.bits[r.count];
                    --i;
                    break;
                }
    } else if (s.kind == chainAlternating && k0 != k1 && c0 == c1) {
        for (uint32_t m = b.cells[c0].cmask & ~(numBit[k0] | numBit[k1]); m; m &= m - 1) take(r, c0, m & (0u - m));
    } else if (s.kind == chainAlternating && k0 != k1 && sees(*s.g, c0, c1)) {
        if (open(b, c0, numBit[k1])) take(r, c0, numBit[k1]);
        if (open(b, c1, numBit[k0])) take(r, c1, numBit[k0]);
    }
}

bool searchChains(ChainSearch& s, MethodId method, Removal& r) {
    const Board& b = *s.b;
    const Geometry& g = *s.g;
    const int side = s.side, nodes = g.cells * side;
    for (int u = 0; u < 3 * side; ++u)
        for (int k = 1; k <= side; ++k) {
            const uint32_t at = placesIn(b, u, numBit[k]);
            s.conjugate[u * side + k - 1] =
                countBits(at) == 2 ? (__builtin_ctz(at) | (31 - __builtin_clz(at)) << 8) : -1;
        }
    for (int i = 0; i < 2 * nodes; ++i) s.depth[i] = -1;
    int* const touched = s.touched;
    for (int origin = 0; origin < nodes; ++origin) {
        const int startCell = origin / side, startK = origin % side + 1;
        if (!open(b, startCell, numBit[startK])) continue;
        if (s.kind == chainXY && b.cells[startCell].ccntr != 2) continue;
        int head = 0, tail = 0, touchedCount = 0;
        const int first = origin * 2;  // the first node, not holding
        s.depth[first] = 1;
        s.parent[first] = -1;
        s.queue[tail++] = first;
        touched[touchedCount++] = first;
        bool found = false;
        while (head < tail && !found) {
            const int st = s.queue[head++];
            if (--s.work < 0) break;
            const int node = st >> 1, holds = st & 1;
            const int cell = node / side, k = node % side + 1;
            if (s.depth[st] >= kMaxChainNodes) continue;
            int next[3 * kMaxPeers + kMaxSide], count = 0;
            if (!holds) {
                count = strongLinks(s, cell, k, next);
            } else {
                // Weak links: the number in the cell's peers, the cell's other numbers.
                for (int j = 0; j < 3; ++j) {
                    const int u = g.cellUnits[cell][j];
                    for (uint32_t m = placeTable.at[u][k]; m; m &= m - 1) {
                        const int peer = g.unit[u][__builtin_ctz(m)];
                        if (peer != cell && hasStrongLink(s, peer, k)) next[count++] = nodeOf(side, peer, k);
                    }
                }
                if (s.kind == chainAlternating)
                    for (uint32_t m = b.cells[cell].cmask & ~numBit[k]; m; m &= m - 1)
                        if (hasStrongLink(s, cell, lowestNumber(m))) next[count++] = nodeOf(side, cell, lowestNumber(m));
            }
            for (int i = 0; i < count; ++i) {
                const int to = next[i] * 2 + (holds ? 0 : 1);
                if (s.depth[to] >= 0) continue;
                s.depth[to] = s.depth[st] + 1;
                s.parent[to] = st;
                s.queue[tail++] = to;
                touched[touchedCount++] = to;
                // A holding end four nodes or more from the start.
                if (!(to & 1) || s.depth[to] < 4) continue;
                // What the ends take comes first (most ends take nothing),
                // then the chain itself, whose own nodes are kept.
                r.count = 0;
                chainTakes(s, origin, next[i], nullptr, 0, r);
                if (r.count == 0) continue;
                int chain[kMaxChainNodes];
                const int length = chainNodes(s, to, chain);
                if (length == 0) continue;
                r.count = 0;
                chainTakes(s, origin, next[i], chain, length, r);
                if (r.count == 0) continue;
                r.method = method;
                r.code = methodOf(method).code;
                r.proof = makeProof(ukNone, 0, ukNone, 0, 0);
                for (int j = 0; j < length; ++j) {
                    r.proof.cells[j] = static_cast<int16_t>(chain[j] / side);
                    r.proof.cellNumbers[j] = static_cast<int8_t>(chain[j] % side + 1);
                    r.proof.numbers |= numBit[chain[j] % side + 1];
                }
                r.proof.cellCount = static_cast<int16_t>(length);
                found = true;
                break;
            }
        }
        for (int i = 0; i < touchedCount; ++i) s.depth[touched[i]] = -1;
        if (found) return true;
        if (s.work < 0) return false;
    }
    return false;
}

static bool findChainIn(const Board& b, ChainKind kind, MethodId method, Removal& r) {
    static thread_local ChainSearch search;
    search.b = &b;
    search.g = b.geo;
    search.kind = kind;
    search.side = b.geo->side;
    search.work = kChainWork;
    return searchChains(search, method, r);
}

}  // namespace

bool findFish(const Board& b, int size, Removal& r) {
    return withPlaces(b, [&] { return findFishIn(b, size, r); });
}
bool findSkyscraper(const Board& b, Removal& r) {
    return withPlaces(b, [&] { return findSkyscraperIn(b, r); });
}
bool findKite(const Board& b, Removal& r) {
    return withPlaces(b, [&] { return findKiteIn(b, r); });
}
bool findEmptyRectangle(const Board& b, Removal& r) {
    return withPlaces(b, [&] { return findEmptyRectangleIn(b, r); });
}
bool findWWing(const Board& b, Removal& r) {
    return withPlaces(b, [&] { return findWWingIn(b, r); });
}
bool findRectangle(const Board& b, int type, Removal& r) {
    return withPlaces(b, [&] { return findRectangleIn(b, type, r); });
}
bool findXChain(const Board& b, Removal& r) {
    return withPlaces(b, [&] { return findChainIn(b, chainX, mdXChain, r); });
}
bool findXYChain(const Board& b, Removal& r) {
    return withPlaces(b, [&] { return findChainIn(b, chainXY, mdXYChain, r); });
}
bool findAic(const Board& b, Removal& r) {
    return withPlaces(b, [&] { return findChainIn(b, chainAlternating, mdAic, r); });
}

namespace {

bool provedUnique(const Board& b);

// The first removal in the ladder's order, the places of b held; the
// uniqueness patterns when unique is 1, or when it is -1 and the Board is
// counted to one completion.
bool firstRemoval(const Board& b, int unique, Removal& r) {
    if (findFishIn(b, 2, r) || findFishIn(b, 3, r) || findFishIn(b, 4, r) || findSkyscraperIn(b, r) ||
        findKiteIn(b, r) || findEmptyRectangleIn(b, r) || findXYWing(b, r) || findXYZWing(b, r) ||
        findWWingIn(b, r))
        return true;
    if ((unique == 1 || (unique == -1 && provedUnique(b))) &&
        (findRectangleIn(b, 1, r) || findRectangleIn(b, 2, r) || findRectangleIn(b, 4, r) || findBugPlusOne(b, r)))
        return true;
    return findChainIn(b, chainX, mdXChain, r) || findChainIn(b, chainXY, mdXYChain, r) ||
           findChainIn(b, chainAlternating, mdAic, r);
}

}  // namespace

bool findExtended(const Board& b, bool unique, Removal& r) {
    return withPlaces(b, [&] { return firstRemoval(b, unique ? 1 : 0, r); });
}
namespace {

const long kUniqueBudget = 2000000;  // search nodes; a count that runs out proves nothing

// Whether the main Board has exactly one completion, counted once per
// solve and kept: deductions keep the completions, so it holds from then on.
bool provedUnique(const Board& b) {
    Solver& s = *b.solver;
    if (s.extendedUnique == 0) {
        const int result = countBoardCompletions(b, 2, kUniqueBudget, nullptr);
        s.extendedUnique = result == ccOne ? 1 : -1;
    }
    return s.extendedUnique == 1;
}

}  // namespace

int extendedStep(Board& b) {
    // The main Board, and a trial Board only while the trial search follows
    // the counted completion (its one branch per level then goes as far as
    // the main Board's ladder would); the uniqueness patterns on the main
    // Board alone.
    const bool mainBoard = b.trialDepth == 0;
    if (!mainBoard && !b.solver->filterOn) return 0;
    Removal r;
    if (!withPlaces(b, [&] { return firstRemoval(b, mainBoard ? -1 : 0, r); })) return 0;
    if (mainBoard && r.method > b.solver->hardestExtended) b.solver->hardestExtended = r.method;
    return removeCandidates(b, r) == -1 ? -1 : 1;
}
