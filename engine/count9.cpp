// Completion counter for 9 x 9 grids. Each number's candidate cells are kept
// as three 27-bit words, one per band (bit 9 * row-in-band + column), so a
// placement is a dozen mask operations and a search node is 120 bytes.
// Propagation: naked singles from the bit-sliced count of candidates per
// cell, hidden singles per number, re-examined only for the numbers whose
// cells changed. Branching on a cell with the fewest candidates.
#include "engine/count9.h"

#include "engine/count.h"
#include "support/memory.h"

namespace {

const uint32_t kBandMask = (1u << 27) - 1;

struct Tables {
    bool built;
    uint32_t peers[81];  // the cell's row, box and column within its band
    uint32_t column[9];  // a column's three bits in a band word
    uint32_t box[3];     // a box's nine bits in a band word
};

Tables tables;

void buildTables() {
    for (int c = 0; c < 9; ++c) tables.column[c] = (1u << c) | (1u << (c + 9)) | (1u << (c + 18));
    for (int k = 0; k < 3; ++k) tables.box[k] = (7u << (3 * k)) * ((1u << 0) | (1u << 9) | (1u << 18));
    for (int x = 0; x < 81; ++x) {
        const int r = (x % 27) / 9, c = x % 9;
        tables.peers[x] = (0x1FFu << (9 * r)) | tables.box[c / 3] | tables.column[c];
    }
    tables.built = true;
}

struct Node {
    uint32_t cand[9][3];   // candidate cells of number d + 1, per band
    uint32_t open[3];      // empty cells, per band
    uint16_t rows[9];      // rows where number d + 1 is placed (bit per row)
    uint16_t cols[9];
    uint16_t boxes[9];
};

struct Search {
    int limit;
    long budget;
    long nodes;
    bool outOfBudget;
    int found;
    int* solution;
    uint32_t dirty;  // numbers whose candidate cells changed since their last hidden-single pass
};

Node* stack;  // 82 nodes, taken at the first count and kept
int placed[81];  // number placed in each cell; on a full grid, from the path that led there

// Places number d + 1 at cell x. False when x is no longer a candidate of d.
inline bool place(Search& s, Node& n, int d, int x) {
    const int band = x / 27;
    const uint32_t bit = 1u << (x % 27);
    if (!(n.cand[d][band] & bit)) return false;
    for (int k = 0; k < 9; ++k) {
        if (n.cand[k][band] & bit) {
            n.cand[k][band] &= ~bit;
            s.dirty |= 1u << k;
        }
    }
    const int r = x / 9, c = x % 9;
    const uint32_t col = tables.column[c];
    n.cand[d][band] &= ~tables.peers[x];
    n.cand[d][band == 0 ? 1 : 0] &= ~col;
    n.cand[d][band == 2 ? 1 : 2] &= ~col;
    n.open[band] &= ~bit;
    n.rows[d] |= static_cast<uint16_t>(1u << r);
    n.cols[d] |= static_cast<uint16_t>(1u << c);
    n.boxes[d] |= static_cast<uint16_t>(1u << ((r / 3) * 3 + c / 3));
    placed[x] = d + 1;
    return true;
}

// Naked singles over the whole grid. -1 on a contradiction, else whether
// something was placed.
inline int nakedSingles(Search& s, Node& n) {
    int progress = 0;
    for (int band = 0; band < 3; ++band) {
        uint32_t once = 0, twice = 0;
        for (int d = 0; d < 9; ++d) {
            twice |= once & n.cand[d][band];
            once |= n.cand[d][band];
        }
        const uint32_t open = n.open[band];
        if (open & ~once) return -1;  // an empty cell without candidates
        uint32_t singles = open & ~twice;
        while (singles) {
            const int pos = __builtin_ctz(singles);
            singles &= singles - 1;
            const uint32_t bit = 1u << pos;
            int d = 0;
            while (d < 9 && !(n.cand[d][band] & bit)) ++d;
            if (d == 9 || !place(s, n, d, band * 27 + pos)) return -1;
            progress = 1;
        }
    }
    return progress;
}

// Hidden singles of number d + 1: -1 on a contradiction (a unit without the
// number and without a place for it), 1 after one placement, 0 for none.
inline int hiddenSingle(Search& s, Node& n, int d) {
    const uint32_t* q = n.cand[d];
    for (int band = 0; band < 3; ++band) {
        const uint32_t w = q[band];
        for (int i = 0; i < 3; ++i) {
            const uint32_t row = (w >> (9 * i)) & 0x1FF;
            if (row == 0) {
                if (!(n.rows[d] & (1u << (3 * band + i)))) return -1;
            } else if (!(row & (row - 1))) {
                return place(s, n, d, band * 27 + 9 * i + __builtin_ctz(row)) ? 1 : -1;
            }
            const uint32_t box = w & tables.box[i];
            if (box == 0) {
                if (!(n.boxes[d] & (1u << (3 * band + i)))) return -1;
            } else if (!(box & (box - 1))) {
                return place(s, n, d, band * 27 + __builtin_ctz(box)) ? 1 : -1;
            }
        }
    }
    // Columns: per band the columns seen once or more and twice or more.
    uint32_t any = 0, two = 0;
    for (int band = 0; band < 3; ++band) {
        const uint32_t w = q[band];
        const uint32_t a = w & 0x1FF, b = (w >> 9) & 0x1FF, c = w >> 18;
        const uint32_t here = a | b | c;
        two |= (any & here) | (a & b) | (c & (a | b));
        any |= here;
    }
    if ((~any & 0x1FF) & ~static_cast<uint32_t>(n.cols[d])) return -1;
    const uint32_t one = any & ~two;
    if (one) {
        const int c = __builtin_ctz(one);
        for (int band = 0; band < 3; ++band) {
            const uint32_t m = q[band] & tables.column[c];
            if (m) return place(s, n, d, band * 27 + __builtin_ctz(m)) ? 1 : -1;
        }
    }
    return 0;
}

bool propagate(Search& s, Node& n) {
    for (;;) {
        const int rc = nakedSingles(s, n);
        if (rc < 0) return false;
        if (rc > 0) continue;
        if (s.dirty == 0) return true;
        bool progress = false;
        while (s.dirty) {
            const int d = __builtin_ctz(s.dirty);
            s.dirty &= s.dirty - 1;
            const int h = hiddenSingle(s, n, d);
            if (h < 0) return false;
            if (h > 0) {
                s.dirty |= 1u << d;  // look at this number again
                progress = true;
                break;
            }
        }
        if (!progress) return true;
    }
}

void search(Search& s, int depth) {
    Node& n = stack[depth];
    if (!propagate(s, n)) return;
    if ((n.open[0] | n.open[1] | n.open[2]) == 0) {
        if (++s.found == 1 && s.solution)
            for (int i = 0; i < 81; ++i) s.solution[i] = placed[i];
        return;
    }
    if (s.budget != 0 && ++s.nodes > s.budget) {
        s.outOfBudget = true;
        return;
    }
    // The first cell with two candidates, else with three, else any.
    int cell = -1;
    uint32_t threes[3];
    for (int band = 0; band < 3 && cell < 0; ++band) {
        uint32_t one = 0, two = 0, three = 0, four = 0;
        for (int d = 0; d < 9; ++d) {
            const uint32_t m = n.cand[d][band];
            four |= three & m;
            three |= two & m;
            two |= one & m;
            one |= m;
        }
        if (two & ~three) cell = band * 27 + __builtin_ctz(two & ~three);
        threes[band] = three & ~four;
    }
    for (int band = 0; band < 3 && cell < 0; ++band)
        if (threes[band]) cell = band * 27 + __builtin_ctz(threes[band]);
    for (int band = 0; band < 3 && cell < 0; ++band)
        if (n.open[band]) cell = band * 27 + __builtin_ctz(n.open[band]);
    const int band = cell / 27;
    const uint32_t bit = 1u << (cell % 27);
    Node& next = stack[depth + 1];
    for (int d = 0; d < 9; ++d) {
        if (!(n.cand[d][band] & bit)) continue;
        next = n;
        s.dirty = 0;
        if (place(s, next, d, cell)) search(s, depth + 1);
        if (s.found >= s.limit || s.outOfBudget) return;
    }
}

}  // namespace

int countCompletions9(const int* grid, const uint32_t* masks, int limit, long budget, int* solution) {
    if (!tables.built) buildTables();
    if (!stack) stack = static_cast<Node*>(umallockept(82 * sizeof(Node)));
    Search s;
    s.limit = limit < 1 ? 1 : limit;
    s.budget = budget;
    s.nodes = 0;
    s.outOfBudget = false;
    s.found = 0;
    s.solution = solution;
    s.dirty = 0x1FF;

    Node& n = stack[0];
    for (int d = 0; d < 9; ++d) {
        n.rows[d] = n.cols[d] = n.boxes[d] = 0;
        for (int band = 0; band < 3; ++band) n.cand[d][band] = 0;
    }
    for (int x = 0; x < 81; ++x) {
        const int v = grid[x];
        if (v < 0 || v > 9) return ccNone;
        const uint32_t bit = 1u << (x % 27);
        for (int d = 0; d < 9; ++d) {
            const bool open = v == 0 ? (!masks || (masks[x] & (1u << d))) : v == d + 1;
            if (open) n.cand[d][x / 27] |= bit;
        }
    }
    for (int band = 0; band < 3; ++band) n.open[band] = kBandMask;
    for (int x = 0; x < 81; ++x)
        if (grid[x] != 0 && !place(s, n, grid[x] - 1, x)) return ccNone;
    s.dirty = 0x1FF;
    search(s, 0);
    if (s.found >= s.limit) return s.found >= 2 ? ccMany : ccOne;
    if (s.outOfBudget) return ccUnknown;
    return s.found;
}
