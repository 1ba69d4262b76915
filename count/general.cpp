// Exact completion counter: constraint propagation (naked and hidden
// singles, box/line locking) and depth-first search on the cell with the
// fewest candidates. The search's stack is taken at its first use and kept
// for the run; nothing else is allocated.
#include "count/count.h"

#include <cstring>

#include "count/bits9.h"
#include "support/memory.h"

namespace {

const int kMaxUnits = 3 * kMaxSide;

// One node of the search: candidates per cell (0 once placed), the numbers
// placed per unit, and the open cells left.
struct State {
    uint32_t cand[kMaxCells];
    uint32_t done[kMaxUnits];
    int open;
};

// Search of one count.
struct Search {
    const Geometry* g;
    int limit;
    long budget;
    long nodes;
    bool outOfBudget;
    int found;
    int* solution;
    int* second;  // the second completion found, when not null
    uint64_t* rng;
    const int* prefer;  // a complete grid whose number each branch tries first, or null
    int queue[2 * kMaxCells];  // a cell may stand twice: once queued by a
                               // placement, once by the set-up scan
    int queued;
    uint32_t dirty[3];  // units whose cells changed since their last hidden-single scan (bit per unit)
};

// The working storage is the thread's own (counts run in several threads
// at once under /J); it holds nothing from one count to the next.
thread_local State* stack;  // kMaxCells + 2 nodes, taken at the thread's first count and kept

// The number placed in each cell, as a bit. Written at every placement; when
// a search reaches a full grid, each cell's latest write is from the path
// that led there, since a placed cell is never placed again below.
thread_local uint32_t placedBit[kMaxCells];

inline int lowestNumber(uint32_t bit) { return __builtin_ctz(bit) + 1; }

// Marks the three units of cell as changed.
inline void touch(Search& s, int cell) {
    const int* units = s.g->cellUnits[cell];
    for (int k = 0; k < 3; ++k) s.dirty[units[k] >> 5] |= 1u << (units[k] & 31);
}

inline void copyState(State& dst, const State& src, const Geometry& g) {
    std::memcpy(dst.cand, src.cand, sizeof(uint32_t) * static_cast<size_t>(g.cells));
    std::memcpy(dst.done, src.done, sizeof(uint32_t) * static_cast<size_t>((3 * g.side)));
    dst.open = src.open;
}

// Places bit at cell and removes it from the peers; cells left with one
// candidate are queued. False on a contradiction.
bool assign(Search& s, State& st, int cell, uint32_t bit) {
    const Geometry& g = *s.g;
    for (int k = 0; k < 3; ++k) {
        uint32_t& d = st.done[g.cellUnits[cell][k]];
        if (d & bit) return false;
        d |= bit;
    }
    st.cand[cell] = 0;
    placedBit[cell] = bit;
    --st.open;
    touch(s, cell);
    const int* peers = g.peersByIndex[cell];
    for (int k = 0; k < g.peerCount; ++k) {
        const int p = peers[k];
        uint32_t c = st.cand[p];
        if (!(c & bit)) continue;
        c &= ~bit;
        st.cand[p] = c;
        touch(s, p);
        if (c == 0) return false;
        if ((c & (c - 1)) == 0) s.queue[s.queued++] = p;
    }
    return true;
}

bool drainQueue(Search& s, State& st) {
    while (s.queued > 0) {
        const int p = s.queue[--s.queued];
        const uint32_t c = st.cand[p];
        if (c == 0) continue;  // placed meanwhile
        if (!assign(s, st, p, c)) return false;
    }
    return true;
}

// Hidden singles in the units whose cells changed, until none is left.
// Sets progress when something was placed. The size is a template
// parameter so that the unit loops have fixed bounds.
template <int Side>
bool hiddenSingles(Search& s, State& st, bool& progress) {
    const Geometry& g = *s.g;
    const uint32_t full = (1u << Side) - 1;
    for (;;) {
        int w = 0;
        while (w < 3 && !s.dirty[w]) ++w;
        if (w == 3) return true;
        const int u = 32 * w + __builtin_ctz(s.dirty[w]);
        s.dirty[w] &= s.dirty[w] - 1;
        if (st.done[u] == full) continue;
        const int* cells = g.unit[u];
        uint32_t once = 0, twice = 0;
        for (int k = 0; k < Side; ++k) {
            const uint32_t c = st.cand[cells[k]];
            twice |= once & c;
            once |= c;
        }
        if ((once | st.done[u]) != full) return false;
        uint32_t singles = once & ~twice;
        while (singles) {
            const uint32_t bit = singles & (0u - singles);
            singles &= singles - 1;
            if (st.done[u] & bit) continue;  // placed meanwhile by a naked single
            int cell = -1;
            for (int k = 0; k < Side; ++k) {
                const uint32_t c = st.cand[cells[k]];
                if (c & bit) {
                    cell = cells[k];
                    break;
                }
            }
            if (cell < 0) return false;  // its only cell took another number
            if (!assign(s, st, cell, bit) || !drainQueue(s, st)) return false;
            progress = true;
        }
    }
}

// Removes mask from the open cells of one unit that lie outside one box/line
// intersection; sets progress on a change.
bool removeOutside(Search& s, State& st, const int* cells, int skipFirst, int skipStride, int skipCount,
                   uint32_t mask, bool& progress) {
    const Geometry& g = *s.g;
    for (int k = 0; k < g.side; ++k) {
        const int pos = k - skipFirst;
        if (pos >= 0 && pos % skipStride == 0 && pos / skipStride < skipCount) continue;
        uint32_t c = st.cand[cells[k]];
        if (!(c & mask)) continue;
        c &= ~mask;
        st.cand[cells[k]] = c;
        touch(s, cells[k]);
        if (c == 0) return false;
        if ((c & (c - 1)) == 0) s.queue[s.queued++] = cells[k];
        progress = true;
    }
    return true;
}

// Box/line locking: a number confined to one line within a box leaves the
// rest of that line, and one confined to one box within a line leaves the
// rest of that box. Works on the intersections of lines and boxes; a unit is
// scanned only when there is something to remove from it.
bool locking(Search& s, State& st, bool& progress) {
    const Geometry& g = *s.g;
    const int n = g.edge;
    uint32_t seg[kMaxSide][5];  // [line][box position along the line]
    for (int kind = 0; kind < 2; ++kind) {  // 0 rows, 1 columns
        for (int line = 0; line < g.side; ++line) {
            const int* cells = g.unit[kind * g.side + line];
            for (int b = 0; b < n; ++b) {
                uint32_t m = 0;
                for (int j = 0; j < n; ++j) {
                    m |= st.cand[cells[b * n + j]];
                }
                seg[line][b] = m;
            }
        }
        // The numbers in two or more segments of a line, and of a box.
        uint32_t lineTwice[kMaxSide], boxTwice[5][5];  // [line], [band][box position along the line]
        for (int line = 0; line < g.side; ++line) {
            uint32_t once = 0, twice = 0;
            for (int b = 0; b < n; ++b) {
                twice |= once & seg[line][b];
                once |= seg[line][b];
            }
            lineTwice[line] = twice;
        }
        for (int band = 0; band < n; ++band) {
            for (int b = 0; b < n; ++b) {
                uint32_t once = 0, twice = 0;
                for (int o = 0; o < n; ++o) {
                    twice |= once & seg[band * n + o][b];
                    once |= seg[band * n + o][b];
                }
                boxTwice[band][b] = twice;
            }
        }
        for (int line = 0; line < g.side; ++line) {
            const int band = line / n;
            const int off = line % n;
            for (int b = 0; b < n; ++b) {
                const uint32_t here = seg[line][b];
                if (!here) continue;
                // here & lineTwice: the numbers of here also elsewhere on the
                // line; here & boxTwice: also elsewhere in the box.
                const uint32_t toBox = here & ~lineTwice[line] & boxTwice[band][b];
                if (toBox) {
                    const int box = kind == 0 ? band * n + b : b * n + band;
                    const int* boxCells = g.unit[2 * g.side + box];
                    bool ok = kind == 0 ? removeOutside(s, st, boxCells, off * n, 1, n, toBox, progress)
                                        : removeOutside(s, st, boxCells, off, n, n, toBox, progress);
                    if (!ok) return false;
                }
                const uint32_t toLine = here & ~boxTwice[band][b] & lineTwice[line];
                if (toLine) {
                    const int* lineCells = g.unit[kind * g.side + line];
                    if (!removeOutside(s, st, lineCells, b * n, 1, n, toLine, progress)) return false;
                }
            }
        }
        if (!drainQueue(s, st)) return false;
    }
    return true;
}

bool propagate(Search& s, State& st) {
    if (!drainQueue(s, st)) return false;
    for (;;) {
        if (st.open == 0) return true;
        bool progress = false;
        const bool ok = s.g->side == 9    ? hiddenSingles<9>(s, st, progress)
                        : s.g->side == 16 ? hiddenSingles<16>(s, st, progress)
                                          : hiddenSingles<25>(s, st, progress);
        if (!ok) return false;
        if (progress) continue;
        // On 9 x 9 grids locking saves fewer nodes than it costs.
        if (s.g->side == 9) return true;
        if (!locking(s, st, progress)) return false;
        if (!progress) return true;
    }
}

void record(Search& s) {
    int* out = ++s.found == 1 ? s.solution : s.found == 2 ? s.second : nullptr;
    if (out)
        for (int i = 0; i < s.g->cells; ++i) out[i] = lowestNumber(placedBit[i]);
}

void search(Search& s, int depth) {
    State& st = stack[depth];
    if (!propagate(s, st)) return;
    if (st.open == 0) {
        record(s);
        return;
    }
    if (s.budget != 0 && ++s.nodes > s.budget) {
        s.outOfBudget = true;
        return;
    }
    const Geometry& g = *s.g;
    int best = -1;
    int bestCount = 99;
    for (int i = 0; i < g.cells; ++i) {
        const uint32_t c = st.cand[i];
        if (c == 0) continue;
        const int count = countBits(c);
        if (count < bestCount) {
            best = i;
            bestCount = count;
            if (count == 2) break;
        }
    }
    uint32_t bits[kMaxSide];
    int count = 0;
    for (uint32_t m = st.cand[best]; m; m &= m - 1) bits[count++] = m & (0u - m);
    if (s.prefer) {
        const uint32_t first = numBit[s.prefer[best]];
        for (int k = 1; k < count; ++k)
            if (bits[k] == first) {
                bits[k] = bits[0];
                bits[0] = first;
            }
    }
    if (s.rng) shuffle(bits, count, *s.rng);
    State& next = stack[depth + 1];
    for (int k = 0; k < count; ++k) {
        copyState(next, st, g);
        s.queued = 0;
        s.dirty[0] = s.dirty[1] = s.dirty[2] = 0;
        if (assign(s, next, best, bits[k])) search(s, depth + 1);
        if (s.found >= s.limit || s.outOfBudget) return;
    }
}

}  // namespace

// The general search. masks, when given, narrows the candidates of the
// empty cells (bit k-1 for number k), as deductions already made on a Board
// do; sound deductions leave the set of completions as it is.
int countGeneral(const int* grid, const uint32_t* masks, int boxEdge, int limit, long budget, int* solution,
                 uint64_t* rng, const int* prefer, int* second) {
    const Geometry& g = geometryOf(boxEdge);
    if (!stack) stack = static_cast<State*>(umallockept(sizeof(State) * (kMaxCells + 2)));
    Search s;
    s.g = &g;
    s.limit = limit < 1 ? 1 : limit;
    s.budget = budget;
    s.nodes = 0;
    s.outOfBudget = false;
    s.found = 0;
    s.solution = solution;
    s.second = second;
    s.rng = rng;
    s.prefer = prefer;
    s.queued = 0;

    State& st = stack[0];
    for (int i = 0; i < g.cells; ++i) {
        st.cand[i] = g.full;
        if (masks && grid[i] == 0) {
            st.cand[i] &= masks[i];
            if (st.cand[i] == 0) return ccNone;
        }
    }
    std::memset(st.done, 0, sizeof(uint32_t) * static_cast<size_t>((3 * g.side)));
    st.open = g.cells;
    for (int i = 0; i < g.cells; ++i) {
        const int v = grid[i];
        if (v == 0) continue;
        if (v < 0 || v > g.side) return ccNone;
        const uint32_t bit = 1u << (v - 1);
        if (!(st.cand[i] & bit)) return ccNone;
        if (!assign(s, st, i, bit)) return ccNone;
    }
    if (masks) {
        for (int i = 0; i < g.cells; ++i) {
            const uint32_t c = st.cand[i];
            if (c != 0 && (c & (c - 1)) == 0) s.queue[s.queued++] = i;
        }
    }
    for (int w = 0; w < 3; ++w) {  // every unit at first
        const int units = 3 * g.side - 32 * w;
        s.dirty[w] = units >= 32 ? ~0u : units > 0 ? (1u << units) - 1 : 0;
    }
    search(s, 0);
    if (s.found >= s.limit) return s.found >= 2 ? ccMany : ccOne;
    if (s.outOfBudget) return ccUnknown;
    return s.found;
}
