// Completion counter for 9 x 9 grids. Each number's cells are kept as three
// 27-bit words, one per band (bit 9 * row-in-band + column), so a placement
// is a dozen mask operations, and a node is the 27 band words and the empty
// cells (each padded to four words, 160 bytes, copied per branch). A placed
// number stays in its own cells, so a unit without any cell of a number is a
// contradiction and no record of placed numbers is kept.
//
// Propagation: naked singles of the three bands at once (candidates per
// cell counted bit-sliced, a single's number read from the bits of d), and
// hidden singles of a number at once (its rows and boxes on the three bands
// together, its columns from the folded bands), re-examined only for the
// numbers whose cells changed. The count comes from the fast search, which
// adds box/line locking and branches on the two-candidate cell that removes
// the most (of the first ten); the plain search (singles only, first cell
// of fewest candidates) answers when the completions written must be the
// ones it meets first.
#include "count/bits9.h"

#include <cstdint>
#include <cstring>

#include "count/count.h"
#include "support/memory.h"

namespace {

const uint32_t kBandMask = (1u << 27) - 1;

struct Tables {
    bool built;
    uint32_t peers[81];  // the cell's row, box and column within its band
    uint32_t column[9];  // a column's three bits in a band word
    uint32_t columnAt[27];  // the same for the column of a band position
    uint8_t colOf[27];      // the column of a band position
    uint8_t ones9[512];     // the number of bits of nine
    uint32_t box[3];     // a box's nine bits in a band word
    // Box/line locking of one number within a band. A segment is the three
    // cells of a row within a box, numbered 3 * row + box: segments[w] gives
    // the three segments of a row's nine bits that hold candidates; keep9
    // gives, for the segments that hold candidates, those that stay when a
    // row with candidates in one box only clears the box's other rows and a
    // box with candidates in one row only clears the row's other boxes,
    // repeated while something changes; keep27 is the same as cells.
    uint8_t segments[512];
    uint16_t keep9[512];
    uint32_t keep27[512];
};

Tables tables;

void buildTables() {
    for (int c = 0; c < 9; ++c) tables.column[c] = (1u << c) | (1u << (c + 9)) | (1u << (c + 18));
    for (int k = 0; k < 3; ++k) tables.box[k] = (7u << (3 * k)) * ((1u << 0) | (1u << 9) | (1u << 18));
    for (int w = 0; w < 512; ++w) tables.ones9[w] = static_cast<uint8_t>(__builtin_popcount(static_cast<unsigned>(w)));
    for (int pos = 0; pos < 27; ++pos) {
        tables.colOf[pos] = static_cast<uint8_t>(pos % 9);
        tables.columnAt[pos] = tables.column[pos % 9];
    }
    for (int x = 0; x < 81; ++x) {
        const int r = (x % 27) / 9, c = x % 9;
        tables.peers[x] = (0x1FFu << (9 * r)) | tables.box[c / 3] | tables.column[c];
    }
    for (int w = 0; w < 512; ++w)
        tables.segments[w] = static_cast<uint8_t>((w & 7 ? 1 : 0) | (w & 070 ? 2 : 0) | (w & 0700 ? 4 : 0));
    for (int occ = 0; occ < 512; ++occ) {
        int a = occ;
        for (bool changed = true; changed;) {
            changed = false;
            for (int k = 0; k < 3; ++k) {
                const int row = (a >> (3 * k)) & 7;  // row k's boxes
                if (row && !(row & (row - 1))) {
                    const int i = __builtin_ctz(static_cast<unsigned>(row));
                    const int clear = (0111 << i) & ~(1 << (3 * k + i));
                    if (a & clear) a &= ~clear, changed = true;
                }
                const int box = a & (0111 << k);  // box k's rows
                if (box && !(box & (box - 1))) {
                    const int r = __builtin_ctz(static_cast<unsigned>(box)) / 3;
                    const int clear = (7 << (3 * r)) & ~box;
                    if (a & clear) a &= ~clear, changed = true;
                }
            }
        }
        tables.keep9[occ] = static_cast<uint16_t>(a);
        uint32_t cells = 0;
        for (int k = 0; k < 9; ++k)
            if (a & (1 << k)) cells |= 7u << (9 * (k / 3) + 3 * (k % 3));
        tables.keep27[occ] = cells;
    }
    tables.built = true;
}

struct Search {
    int limit;
    long budget;
    long nodes;
    bool outOfBudget;
    int found;
    int* solution;
    int* second;     // the second completion found, when not null
    uint32_t dirty;  // numbers whose candidate cells changed since their last hidden-single pass
    uint32_t lockDirty;  // the same since their last box/line locking pass
};

// The number of cells of a band word (27 bits), a row's nine at a time.
inline int bitCount(uint32_t m) {
    return tables.ones9[m & 0x1FF] + tables.ones9[(m >> 9) & 0x1FF] + tables.ones9[m >> 18];
}

// The three band words of a column set given as nine bits.
inline uint32_t columnsToCells(uint32_t cols) { return cols * 0x40201u; }

// Box/line locking of number d + 1, rows and boxes within each band, then
// columns and boxes within each stack (the same table, a band standing for
// a row and a column for a box). True when a candidate went.
inline bool lockNumber(uint32_t* q) {
    bool changed = false;
    for (int band = 0; band < 3; ++band) {
        const uint32_t w = q[band];
        const int occ = tables.segments[w & 0x1FF] | tables.segments[(w >> 9) & 0x1FF] << 3 |
                        tables.segments[w >> 18] << 6;
        const uint32_t kept = w & tables.keep27[occ];
        if (kept != w) q[band] = kept, changed = true;
    }
    const uint32_t fold[3] = {(q[0] | q[0] >> 9 | q[0] >> 18) & 0x1FF, (q[1] | q[1] >> 9 | q[1] >> 18) & 0x1FF,
                              (q[2] | q[2] >> 9 | q[2] >> 18) & 0x1FF};
    for (int stack = 0; stack < 3; ++stack) {
        const int occ = static_cast<int>(((fold[0] >> (3 * stack)) & 7) | ((fold[1] >> (3 * stack)) & 7) << 3 |
                                         ((fold[2] >> (3 * stack)) & 7) << 6);
        const int kept = tables.keep9[occ];
        if (kept == occ) continue;
        const int lost = occ & ~kept;
        for (int band = 0; band < 3; ++band) {
            const uint32_t cols = static_cast<uint32_t>((lost >> (3 * band)) & 7);
            if (cols) q[band] &= ~columnsToCells(cols << (3 * stack));
        }
        changed = true;
    }
    return changed;
}

// A search node. A placed number stays a candidate of its own cell (and of
// no other number).
struct alignas(16) Node {
    uint32_t cand[9][4];  // cells of number d + 1, candidate or placed, per band (the fourth is 0)
    uint32_t open[4];     // empty cells, per band (the fourth is 0)
};

// The three band words and a zero, taken as one.
typedef uint32_t Bands __attribute__((vector_size(16)));

inline Bands bandsOf(const uint32_t* p) {
    Bands v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint32_t anyOf(Bands v) { return v[0] | v[1] | v[2]; }

// Whether any of the four words is not 0 (for band words whose fourth is 0).
inline bool nonZero(Bands v) {
    uint64_t half[2];
    std::memcpy(half, &v, sizeof half);
    return (half[0] | half[1]) != 0;
}

thread_local Node* stack;  // 82 nodes, taken at the thread's first count and kept

// Places number d + 1 at the empty cell pos of band, whose numbers (as
// bits, d among them) are given: the cell leaves the other numbers and its
// peers leave d.
inline void place(Search& s, Node& n, int d, int band, int pos, uint32_t numbers) {
    const uint32_t bit = 1u << pos;
#pragma GCC unroll 9
    for (int k = 0; k < 9; ++k) n.cand[k][band] &= ~bit;
    s.dirty |= numbers;
    s.lockDirty |= numbers;
    const uint32_t col = tables.columnAt[pos];
    const int o1 = band == 0 ? 1 : 0, o2 = band == 2 ? 1 : 2;
    n.cand[d][band] = (n.cand[d][band] & ~tables.peers[pos]) | bit;
    n.cand[d][o1] &= ~col;
    n.cand[d][o2] &= ~col;
    n.open[band] &= ~bit;
}

// The numbers of the cell at pos of band, as bits.
inline uint32_t numbersAt(const Node& n, int band, int pos) {
    uint32_t numbers = 0;
#pragma GCC unroll 9
    for (int d = 0; d < 9; ++d) numbers |= ((n.cand[d][band] >> pos) & 1u) << d;
    return numbers;
}

// Naked singles of every band, all of a band's at once: a number's single
// cells clear their peers together (a contradiction when one clears
// another). -1 on a contradiction, else whether something was placed.
__attribute__((always_inline)) inline int nakedSingles(Search& s, Node& n) {
    Bands once = {0, 0, 0, 0}, twice = {0, 0, 0, 0};
#pragma GCC unroll 9
    for (int d = 0; d < 9; ++d) {
        const Bands c = bandsOf(n.cand[d]);
        twice |= once & c;
        once |= c;
    }
    const Bands open = bandsOf(n.open);
    if (nonZero(open & ~once)) return -1;  // an empty cell without candidates
    const Bands singles = open & ~twice;
    if (!nonZero(singles)) return 0;
    // A single cell's number, bit by bit of d.
    const Bands b0 = bandsOf(n.cand[1]) | bandsOf(n.cand[3]) | bandsOf(n.cand[5]) | bandsOf(n.cand[7]);
    const Bands b1 = bandsOf(n.cand[2]) | bandsOf(n.cand[3]) | bandsOf(n.cand[6]) | bandsOf(n.cand[7]);
    const Bands b2 = bandsOf(n.cand[4]) | bandsOf(n.cand[5]) | bandsOf(n.cand[6]) | bandsOf(n.cand[7]);
    const Bands b3 = bandsOf(n.cand[8]);
    uint32_t placed = 0;
    for (int band = 0; band < 3; ++band) {
        for (uint32_t m = singles[band]; m; m &= m - 1) {
            const int pos = __builtin_ctz(m);
            const int d = static_cast<int>((b0[band] >> pos & 1u) | (b1[band] >> pos & 1u) << 1 |
                                           (b2[band] >> pos & 1u) << 2 | (b3[band] >> pos & 1u) << 3);
            const uint32_t bit = 1u << pos;
            if (!(n.cand[d][band] & bit)) return -1;  // lost to a single of the same number
            n.cand[d][band] = (n.cand[d][band] & ~tables.peers[pos]) | bit;
            const uint32_t col = tables.columnAt[pos];
            n.cand[d][band == 0 ? 1 : 0] &= ~col;
            n.cand[d][band == 2 ? 1 : 2] &= ~col;
            placed |= 1u << d;
        }
        n.open[band] &= ~singles[band];
    }
    s.dirty |= placed;
    s.lockDirty |= placed;
    return 1;
}

// Hidden singles of number d + 1, all at once: the empty cells that are its
// only cell in a row, box or column. -1 on a contradiction (a unit without
// the number), else whether something was placed.
__attribute__((always_inline)) inline int hiddenSingles(Search& s, Node& n, int d) {
    uint32_t* q = n.cand[d];
    // Rows and boxes, the three bands together: a unit's cells when they
    // are one, and whether a unit has none.
    const Bands w = bandsOf(q);
    Bands hidden = {0, 0, 0, 0}, none = {0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const Bands row = w & (0x1FFu << (9 * i)), box = w & tables.box[i];
        hidden |= row & ((row & (row - 1)) == 0);
        hidden |= box & ((box & (box - 1)) == 0);
        none |= (row == 0) | (box == 0);
    }
    // Columns: each band's rows folded (the columns it has the number in,
    // and those it has twice), then the bands together.
    const Bands a = w & 0x1FFu, b = (w >> 9) & 0x1FFu, c = w >> 18;
    const Bands here = a | b | c, twice = (a & b) | (c & (a | b));
    const uint32_t any = anyOf(here);
    const uint32_t two = anyOf(twice) | (here[0] & here[1]) | (here[2] & (here[0] | here[1]));
    const Bands bandsOnly = {~0u, ~0u, ~0u, 0};  // none's fourth word tells nothing
    if (nonZero(none & bandsOnly) || (~any & 0x1FF)) return -1;
    const uint32_t cols = columnsToCells(any & ~two);
    // The cells to place, per band. A placement in one band takes the
    // number out of its columns in the others, which holds no column with
    // one cell, so these stay the same.
    const Bands toPlace = (hidden | (w & cols)) & bandsOf(n.open);  // lane 3 is 0
    if (!nonZero(toPlace)) return 0;
    int progress = 0;
    for (int band = 0; band < 3; ++band) {
        const uint32_t h = toPlace[band];
        if (!h) continue;
        uint32_t cells = q[band];
        for (uint32_t m = h; m; m &= m - 1) {
            const int pos = __builtin_ctz(m);
            if (!(cells & (1u << pos))) return -1;  // two in one unit
            cells &= ~tables.peers[pos];
        }
        // The cells leave every number, then come back to d with its peers gone.
        uint32_t lost = 0;
#pragma GCC unroll 9
        for (int k = 0; k < 9; ++k) {
            lost |= static_cast<uint32_t>((n.cand[k][band] & h) != 0) << k;
            n.cand[k][band] &= ~h;
        }
        q[band] = cells | h;
        const uint32_t gone = columnsToCells((h | h >> 9 | h >> 18) & 0x1FF);
        const int o1 = band == 0 ? 1 : 0, o2 = band == 2 ? 1 : 2;
        q[o1] &= ~gone;
        q[o2] &= ~gone;
        s.dirty |= lost;
        s.lockDirty |= lost;
        n.open[band] &= ~h;
        progress = 1;
    }
    return progress;
}

// Singles, and box/line locking when Locking, until nothing more follows.
template <bool Locking>
bool propagate(Search& s, Node& n) {
    for (;;) {
        const int rc = nakedSingles(s, n);
        if (rc < 0) return false;
        if (rc > 0) continue;
        bool progress = false;
        uint32_t todo = s.dirty;
        s.dirty = 0;
        while (todo) {
            const int d = __builtin_ctz(todo);
            todo &= todo - 1;
            const int h = hiddenSingles(s, n, d);
            if (h < 0) return false;
            if (h > 0) progress = true;
        }
        if (progress) continue;
        if (!Locking) return true;
        todo = s.lockDirty;
        s.lockDirty = 0;
        while (todo) {
            const int d = __builtin_ctz(todo);
            todo &= todo - 1;
            if (lockNumber(n.cand[d])) {
                s.dirty |= 1u << d;
                s.lockDirty |= 1u << d;
                progress = true;
            }
        }
        if (!progress) return true;
    }
}

// A node without empty cells is a completion: counted, and the first two
// written. True when the search ends at this node: a completion, or the
// node budget spent on it.
[[gnu::always_inline]] inline bool endsHere(Search& s, const Node& n) {
    if ((n.open[0] | n.open[1] | n.open[2]) == 0) {
        int* out = ++s.found == 1 ? s.solution : s.found == 2 ? s.second : nullptr;
        if (out)
            for (int d = 0; d < 9; ++d)
                for (int band = 0; band < 3; ++band)
                    for (uint32_t m = n.cand[d][band]; m; m &= m - 1) out[band * 27 + __builtin_ctz(m)] = d + 1;
        return true;
    }
    ++s.nodes;
    if (s.budget != 0 && s.nodes > s.budget) {
        s.outOfBudget = true;
        return true;
    }
    return false;
}

// The cells with exactly two and exactly three candidates.
[[gnu::always_inline]] inline void twosAndThrees(const Node& n, Bands& twos, Bands& threes) {
    Bands one = {0, 0, 0, 0}, two = one, three = one, four = one;  // cells with at least 1, 2, 3, 4
#pragma GCC unroll 9
    for (int d = 0; d < 9; ++d) {
        const Bands m = bandsOf(n.cand[d]);
        four |= three & m;
        three |= two & m;
        two |= one & m;
        one |= m;
    }
    twos = two & ~three;
    threes = three & ~four;
}

// At most this many two-candidate cells are scored (the first ones, band
// by band): more find a better cell too seldom to pay for the scoring.
const int kScored = 10;

void searchFast(Search& s, int depth) {
    Node& n = stack[depth];
  again:
    if (!propagate<true>(s, n)) return;
    if (endsHere(s, n)) return;
    int cell = -1;
    Bands twos, threes;
    twosAndThrees(n, twos, threes);
    // The numbers of the two-candidate cells, bit by bit: the lower one
    // (lo) and the higher one (hi). A cell met before (seen) takes d as its
    // higher number, else as its lower.
    const Bands zero = {0, 0, 0, 0};
    Bands lo[4] = {zero, zero, zero, zero}, hi[4] = {zero, zero, zero, zero}, seen = zero;
#pragma GCC unroll 9
    for (int d = 0; d < 9; ++d) {
        const Bands m = bandsOf(n.cand[d]) & twos;
        const Bands first = m & ~seen, second = m & seen;
        seen |= m;
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            if (d >> k & 1) {
                lo[k] |= first;
                hi[k] |= second;
            }
    }
    // Of the cells with two candidates, the one whose numbers have the most
    // other places among its peers: either choice then removes the most.
    // The peers in the other bands weigh half as much again as those in the
    // cell's own band (a column's places there count once per row, which
    // undercounts them); the weights are measured, fewer nodes than 1:1.
    int bestScore = -1, left = kScored;
    for (int b = 0; b < 3; ++b) {
        for (uint32_t t = twos[b]; t && left; t &= t - 1, --left) {
            const int pos = __builtin_ctz(t);
            const int d1 = static_cast<int>((lo[0][b] >> pos & 1u) | (lo[1][b] >> pos & 1u) << 1 |
                                            (lo[2][b] >> pos & 1u) << 2 | (lo[3][b] >> pos & 1u) << 3);
            const int d2 = static_cast<int>((hi[0][b] >> pos & 1u) | (hi[1][b] >> pos & 1u) << 1 |
                                            (hi[2][b] >> pos & 1u) << 2 | (hi[3][b] >> pos & 1u) << 3);
            const uint32_t peers = tables.peers[pos];
            const int o1 = b == 0 ? 1 : 0, o2 = b == 2 ? 1 : 2, c = tables.colOf[pos];
            // The other bands' column bits (c, c + 9, c + 18) summed at bit 18.
            const uint32_t far1 = ((n.cand[d1][o1] | n.cand[d1][o2]) >> c) & 0x40201u;
            const uint32_t far2 = ((n.cand[d2][o1] | n.cand[d2][o2]) >> c) & 0x40201u;
            const int score = 2 * (bitCount(n.cand[d1][b] & peers) + bitCount(n.cand[d2][b] & peers)) +
                              3 * static_cast<int>(((far1 * 0x40201u) >> 18 & 3) + ((far2 * 0x40201u) >> 18 & 3));
            if (score > bestScore) bestScore = score, cell = b * 27 + pos;
        }
    }
    for (int band = 0; band < 3 && cell < 0; ++band)
        if (threes[band]) cell = band * 27 + __builtin_ctz(threes[band]);
    for (int band = 0; band < 3 && cell < 0; ++band)
        if (n.open[band]) cell = band * 27 + __builtin_ctz(n.open[band]);
    const int band = cell / 27;
    const int pos = cell % 27;
    const uint32_t all = numbersAt(n, band, pos);
    Node& next = stack[depth + 1];
    uint32_t numbers = all;
    for (; numbers & (numbers - 1); numbers &= numbers - 1) {
        next = n;
        s.dirty = 0;
        s.lockDirty = 0;
        place(s, next, __builtin_ctz(numbers), band, pos, all);
        searchFast(s, depth + 1);
        if (s.found >= s.limit || s.outOfBudget) return;
    }
    // The last number goes on this node itself: nothing reads it after.
    if (!numbers) return;
    s.dirty = 0;
    s.lockDirty = 0;
    place(s, n, __builtin_ctz(numbers), band, pos, all);
    goto again;
}

// The plain search on the same nodes: singles only, branching on the first
// cell of two candidates, else of three, else any, numbers ascending.
void searchPlain(Search& s, int depth) {
    Node& n = stack[depth];
    if (!propagate<false>(s, n)) return;
    if (endsHere(s, n)) return;
    Bands twos, threes;
    twosAndThrees(n, twos, threes);
    int cell = -1;
    for (int band = 0; band < 3 && cell < 0; ++band)
        if (twos[band]) cell = band * 27 + __builtin_ctz(twos[band]);
    for (int band = 0; band < 3 && cell < 0; ++band)
        if (threes[band]) cell = band * 27 + __builtin_ctz(threes[band]);
    for (int band = 0; band < 3 && cell < 0; ++band)
        if (n.open[band]) cell = band * 27 + __builtin_ctz(n.open[band]);
    const int band = cell / 27;
    const int pos = cell % 27;
    const uint32_t all = numbersAt(n, band, pos);
    Node& next = stack[depth + 1];
    for (uint32_t numbers = all; numbers; numbers &= numbers - 1) {
        next = n;
        s.dirty = 0;
        s.lockDirty = 0;
        place(s, next, __builtin_ctz(numbers), band, pos, all);
        searchPlain(s, depth + 1);
        if (s.found >= s.limit || s.outOfBudget) return;
    }
}

// Puts the grid into the first node. False when its numbers clash.
bool setUp(const int* grid, const uint32_t* masks) {
    Node& n = stack[0];
    std::memset(&n, 0, sizeof n);
    for (int band = 0; band < 3; ++band)
        for (int pos = 0; pos < 27; ++pos) {
            const int x = band * 27 + pos;
            const int v = grid[x];
            if (v < 0 || v > 9) return false;
            const uint32_t numbers = (v != 0 ? 1u << (v - 1) : masks ? masks[x] : 0x1FFu) & 0x1FFu;
            const uint32_t bit = 1u << pos;
            for (uint32_t m = numbers; m; m &= m - 1) n.cand[__builtin_ctz(m)][band] |= bit;
        }
    for (int band = 0; band < 3; ++band) n.open[band] = kBandMask;
    n.open[3] = 0;
    for (int band = 0; band < 3; ++band)
        for (int pos = 0; pos < 27; ++pos) {
            const int v = grid[band * 27 + pos];
            if (v == 0) continue;
            // The cell holds only v: its peers leave v, unless one cleared it already.
            const uint32_t bit = 1u << pos;
            uint32_t* q = n.cand[v - 1];
            if (!(q[band] & bit)) return false;
            const uint32_t col = tables.columnAt[pos];
            q[band] = (q[band] & ~tables.peers[pos]) | bit;
            q[band == 0 ? 1 : 0] &= ~col;
            q[band == 2 ? 1 : 2] &= ~col;
            n.open[band] &= ~bit;
        }
    return true;
}

int countWith(void (*run)(Search&, int), const int* grid, const uint32_t* masks, int limit, long budget,
              int* solution, int* second) {
    Search s;
    s.limit = limit < 1 ? 1 : limit;
    s.budget = budget;
    s.nodes = 0;
    s.outOfBudget = false;
    s.found = 0;
    s.solution = solution;
    s.second = second;
    s.dirty = 0x1FF;
    s.lockDirty = 0x1FF;
    if (!setUp(grid, masks)) return ccNone;
    s.dirty = 0x1FF;
    s.lockDirty = 0x1FF;
    run(s, 0);
    if (s.found >= s.limit) return s.found >= 2 ? ccMany : ccOne;
    if (s.outOfBudget) return ccUnknown;
    return s.found;
}

}  // namespace

// The count comes from the search with box/line locking, which visits far
// fewer nodes. Which completions a search meets first depends on its
// branching, so when the completions written are not the only one (two or
// more found, or the first of possibly several with limit 1), and when the
// budget ran out, the answer is that of the plain search (singles only,
// first cell of two candidates), whose completions and budget callers have
// relied on.
int countCompletions9(const int* grid, const uint32_t* masks, int limit, long budget, int* solution, int* second) {
    static const bool built = (buildTables(), true);  // once, also with threads
    (void)built;
    if (!stack) {
        // Aligned for the band words' 16-byte loads and copies.
        const uintptr_t at = reinterpret_cast<uintptr_t>(umallockept(82 * sizeof(Node) + 15));
        stack = reinterpret_cast<Node*>((at + 15) & ~static_cast<uintptr_t>(15));
    }
    const int fast = countWith(searchFast, grid, masks, limit, budget, solution, second);
    const bool several = fast == ccMany || (limit < 2 && fast == ccOne);
    if (fast != ccUnknown && !(several && (solution || second))) return fast;
    return countWith(searchPlain, grid, masks, limit, budget, solution, second);
}
