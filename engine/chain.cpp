// The chains of a trial step (see chain.h).
#include "engine/chain.h"

#include <cstring>

#include "engine/candidates.h"
#include "engine/deduction.h"
#include "engine/proof.h"
#include "engine/solve.h"
#include "engine/solver.h"
#include "support/memory.h"

// One recorded deduction of a chain Board, before the trimming: the link as
// it is written, the links it depends on (deps[depFrom, depTo)), and
// whether the trimming keeps it.
struct RawLink {
    ChainLink link;
    int32_t depFrom;
    int32_t depTo;
    bool keep;
};

// The recorder of one rejected candidate's chain with its nested chains:
// the links in the order they were made, their dependencies, and for the
// chain Board in hand its level and, per cell and number, the link that
// took that candidate (-1: gone before the trial step).
struct ChainWork {
    RawLink* links;
    int count;
    int cap;
    int32_t* deps;
    int depCount;
    int depCap;
    int32_t* takenBy;  // of the chain Board in hand: cell * side + number - 1
    int level;
    int end;           // the end link of the chain Board in hand, once found; -1 before
    const Geometry* geo;
};

namespace {

// Room for one more item: the storage doubles.
template <typename T>
T* grown(T* items, int count, int& cap) {
    if (count < cap) return items;
    const int bigger = cap ? cap * 2 : 256;
    T* fresh = static_cast<T*>(umalloc(static_cast<uint32_t>(sizeof(T) * static_cast<size_t>(bigger))));
    if (items) {
        std::memcpy(fresh, items, sizeof(T) * static_cast<size_t>(count));
        ufree(items);
    }
    cap = bigger;
    return fresh;
}

// A new link of the chain Board in hand; its dependencies follow at once
// with addDep (a link's dependencies are one run of deps).
int addLink(ChainWork& w, ChainLinkKind kind) {
    w.links = grown(w.links, w.count, w.cap);
    RawLink& r = w.links[w.count];
    std::memset(&r, 0, sizeof r);
    r.link.kind = kind;
    r.link.level = static_cast<int8_t>(w.level);
    r.depFrom = w.depCount;
    r.depTo = w.depCount;
    return w.count++;
}

void addDep(ChainWork& w, int id, int dep) {
    if (dep < 0) return;
    RawLink& r = w.links[id];
    for (int i = r.depFrom; i < w.depCount; ++i)
        if (w.deps[i] == dep) return;
    w.deps = grown(w.deps, w.depCount, w.depCap);
    w.deps[w.depCount++] = dep;
    r.depTo = w.depCount;
}

// The link that took number k (1-based) from cell.
inline int32_t& takenBy(ChainWork& w, int cell, int k) { return w.takenBy[cell * w.geo->side + k - 1]; }

// A deduction reads number k in cell: it depends on whatever took it.
void readsCandidate(ChainWork& w, int id, int cell, int k) { addDep(w, id, takenBy(w, cell, k)); }

// Reads that cell holds its number: it depends on the link that placed it
// (the one that took that number, with the cell's other candidates).
void readsPlaced(ChainWork& w, int id, const Board& b, int cell) {
    if (b.cells[cell].num != 0) readsCandidate(w, id, cell, b.cells[cell].num);
}

// Reads every candidate of cell but the numbers in keep.
void readsCellBut(ChainWork& w, int id, int cell, uint32_t keep) {
    for (int k = 1; k <= w.geo->side; ++k)
        if (!(keep & numBit[k])) readsCandidate(w, id, cell, k);
}

// Reads the numbers of mask in the cells of unit (kind, index) but those
// also in the unit (otherKind, otherIndex) and the cell skip.
void readsUnit(ChainWork& w, int id, int kind, int index, uint32_t mask, int otherKind, int otherIndex, int skip) {
    const Geometry& g = *w.geo;
    const int lk = kind == ukRow ? lkRow : kind == ukCol ? lkCol : lkBox;
    for (int i = 0; i < g.side; ++i) {
        const int cell = g.unitCells[lk][index][i];
        if (cell == skip) continue;
        if (otherKind != ukNone) {
            const int other = otherKind == ukRow ? g.cellRow[cell] : otherKind == ukCol ? g.cellCol[cell] : g.cellBox[cell];
            if (other == otherIndex) continue;
        }
        for (uint32_t m = mask; m; m &= m - 1) readsCandidate(w, id, cell, lowestNumber(m));
    }
}

// Reads the whole board: a method whose reading is not known here depends
// on every deduction before it.
void readsAll(ChainWork& w, int id) {
    const int n = w.geo->cells * w.geo->side;
    for (int i = 0; i < n; ++i) addDep(w, id, w.takenBy[i]);
}

int unitOfCell(const Geometry& g, int kind, int cell) {
    return kind == ukRow ? g.cellRow[cell] : kind == ukCol ? g.cellCol[cell] : g.cellBox[cell];
}

// The candidates of every cell, before a deduction.
struct Masks {
    uint32_t m[kMaxCells];
};

void snapshot(const Board& b, Masks& before) {
    for (int i = 0; i < b.geo->cells; ++i) before.m[i] = b.cells[i].cmask;
}

// The candidates that went since before were taken by link id.
void noteTaken(ChainWork& w, const Board& b, const Masks& before, int id) {
    for (int i = 0; i < b.geo->cells; ++i)
        for (uint32_t gone = before.m[i] & ~b.cells[i].cmask; gone; gone &= gone - 1)
            takenBy(w, i, lowestNumber(gone)) = id;
}

// The first contradiction of b: an open cell without candidates, else a
// unit where a number is neither placed nor a candidate. Ends the chain
// Board's chain with it and returns true.
bool endAtContradiction(ChainWork& w, const Board& b) {
    const Geometry& g = *b.geo;
    for (int i = 0; i < g.cells; ++i)
        if (b.cells[i].num == 0 && b.cells[i].cmask == 0) {
            const int id = addLink(w, clNoCandidate);
            w.links[id].link.cell = static_cast<int16_t>(i);
            readsCellBut(w, id, i, 0);
            w.end = id;
            return true;
        }
    static const int kKinds[3] = {ukRow, ukCol, ukBox};
    for (int lk = lkRow; lk <= lkBox; ++lk)
        for (int u = 0; u < g.side; ++u) {
            uint32_t have = static_cast<uint32_t>(b.lineMask[lk][u]);
            for (int i = 0; i < g.side; ++i) have |= b.cells[g.unitCells[lk][u][i]].cmask;
            const uint32_t missing = g.full & ~have;
            if (!missing) continue;
            const int id = addLink(w, clNoPlace);
            ChainLink& l = w.links[id].link;
            l.number = static_cast<int8_t>(lowestNumber(missing));
            l.unit = static_cast<int8_t>(kKinds[lk - lkRow]);
            l.unitIndex = static_cast<int8_t>(u);
            readsUnit(w, id, l.unit, u, numBit[l.number], ukNone, 0, -1);
            w.end = id;
            return true;
        }
    return false;
}

}  // namespace

int placeInChain(Board& b, const Placement& p) {
    ChainWork& w = *b.solver->chainWork;
    if (w.end >= 0) return -1;
    const Geometry& g = *b.geo;
    const int num = p.number ? p.number : 32 - __builtin_clz(p.mask);
    const Method& m = methodOf(p.method);
    const int id = addLink(w, clPlace);
    ChainLink& l = w.links[id].link;
    l.method = p.method;
    l.number = static_cast<int8_t>(num);
    l.cell = static_cast<int16_t>(p.cell);
    l.removal.method = p.method;
    l.removal.proof = placementProof(b, p.cell, num, p.method);
    if (m.unit == ukRow || m.unit == ukCol || m.unit == ukBox) {
        l.unit = m.unit;
        l.unitIndex = static_cast<int8_t>(unitOfCell(g, m.unit, p.cell));
    }
    if (m.rung == rgLastCell || m.rung == rgLineMask) {
        // The last cell and the line-mask singles read placed numbers: the
        // unit's other filled cells, and the placed cells that keep the
        // number out of its other open cells (the proof's cells), or that
        // hold the cell's other numbers.
        if (l.unit != ukNone) {
            const int lk = l.unit == ukRow ? lkRow : l.unit == ukCol ? lkCol : lkBox;
            for (int i = 0; i < g.side; ++i) {
                const int other = g.unitCells[lk][l.unitIndex][i];
                if (other != p.cell && b.cells[other].num != 0) readsPlaced(w, id, b, other);
            }
        }
        const Proof& proof = l.removal.proof;
        for (int i = 0; i < proof.cellCount; ++i) readsPlaced(w, id, b, proof.cells[i]);
    } else if (l.unit != ukNone) {
        // A single in a unit reads the number in the unit's other cells.
        readsUnit(w, id, l.unit, l.unitIndex, numBit[num], ukNone, 0, p.cell);
    } else {
        // The cell's only candidate reads its other candidates.
        readsCellBut(w, id, p.cell, numBit[num]);
    }
    Masks* before = static_cast<Masks*>(umalloc(sizeof(Masks)));
    snapshot(b, *before);
    const int rc = placeNow(b, p);
    noteTaken(w, b, *before, id);
    ufree(before);
    if (endAtContradiction(w, b)) return -1;
    return rc;
}

int removeInChain(Board& b, const Removal& r) {
    ChainWork& w = *b.solver->chainWork;
    if (w.end >= 0) return -1;
    const Geometry& g = *b.geo;
    // The candidates it takes (those still there), in links of at most
    // kMaxRemoved, each with the removal's reading.
    int rc = 1;
    int id = -1;
    for (int i = 0; i < r.count && rc == 1; ++i) {
        const int cell = r.cells[i];
        if (!(b.cells[cell].cmask & r.bits[i])) continue;
        if (id < 0 || w.links[id].link.removal.count == kMaxRemoved) {
            id = addLink(w, clRemove);
            ChainLink& l = w.links[id].link;
            l.method = r.method;
            l.removal.method = r.method;
            l.removal.proof = r.proof;
            const Proof& p = r.proof;
            switch (r.method) {
            case mdClaimRow:
            case mdClaimCol:
            case mdPointRow:
            case mdPointCol:
                // The number's places in the first unit lie in the second.
                readsUnit(w, id, p.unitKind[0], p.unitIndex[0], p.numbers, p.unitKind[1], p.unitIndex[1], -1);
                break;
            case mdPairRow:
            case mdPairCol:
            case mdPairBox:
                // The pair's cells hold no other candidate.
                for (int c = 0; c < p.cellCount; ++c) readsCellBut(w, id, p.cells[c], p.numbers);
                break;
            default:
                readsAll(w, id);
                break;
            }
        }
        OutcomeRemoval& taken = w.links[id].link.removal;
        taken.cells[taken.count] = static_cast<int16_t>(cell);
        taken.numbers[taken.count] = static_cast<int8_t>(lowestNumber(r.bits[i]));
        ++taken.count;
        takenBy(w, cell, lowestNumber(r.bits[i])) = id;
        rc = dropc(b, g.cellRow[cell], g.cellCol[cell], r.bits[i], r.method, r.code);
    }
    if (endAtContradiction(w, b)) return -1;
    return rc;
}

namespace {

// Dependencies collected for a link whose own are not yet written.
struct DepList {
    int32_t* items;
    int count;
    int cap;
};

void collect(DepList& list, int dep) {
    for (int i = 0; i < list.count; ++i)
        if (list.items[i] == dep) return;
    list.items = grown(list.items, list.count, list.cap);
    list.items[list.count++] = dep;
}

// Keeps the links of the chain that starts at start and ends at end (at
// one level, in between) that the end depends on; the dependencies that lie
// before start (on outer chains' links) go to outer.
void trim(ChainWork& w, int start, int end, DepList* outer) {
    w.links[end].keep = true;
    w.links[start].keep = true;
    for (int id = end; id >= start; --id) {
        RawLink& r = w.links[id];
        if (!r.keep || r.link.level != w.links[start].link.level) continue;
        for (int i = r.depFrom; i < r.depTo; ++i) {
            const int dep = w.deps[i];
            if (dep >= start) w.links[dep].keep = true;
            else if (outer) collect(*outer, dep);
        }
    }
}

// The cell the trial search would try on b: the first with the fewest
// candidates, fewer than 10; -1 when none.
int trialCell(const Board& b) {
    int best = 10, cell = -1;
    for (int i = 0; i < b.geo->cells; ++i) {
        const int n = b.cells[i].ccntr;
        if (n != 0 && n < best) {
            best = n;
            cell = i;
        }
    }
    return cell;
}

// Records the chain of number v assumed at cell of from (whose candidates
// were taken by fromTaken) at the given level, with its nested chains, and
// trims it. Its dependencies on links before it go to the link outer
// (when not -1). Returns whether it ends in a contradiction all the way
// down (not cut).
bool followCandidate(ChainWork& w, const Board& from, const int32_t* fromTaken, int cell, int v, int level,
                     DepList* outer) {
    const Geometry& g = *from.geo;
    const size_t tableBytes = sizeof(int32_t) * static_cast<size_t>(g.cells * g.side);
    Board* board = static_cast<Board*>(umalloc(sizeof(Board)));
    int32_t* taken = static_cast<int32_t*>(umalloc(static_cast<uint32_t>(tableBytes)));
    copyBoard(*board, from);
    board->trialDepth = from.trialDepth + 1;
    board->flags = (from.flags & ~bfPilot) | bfChain;
    std::memcpy(taken, fromTaken, tableBytes);
    int32_t* const outerTaken = w.takenBy;
    const int outerLevel = w.level;
    const int outerEnd = w.end;
    w.takenBy = taken;
    w.level = level;
    w.end = -1;

    const int start = addLink(w, clAssume);
    w.links[start].link.cell = static_cast<int16_t>(cell);
    w.links[start].link.number = static_cast<int8_t>(v);
    Masks* before = static_cast<Masks*>(umalloc(sizeof(Masks)));
    snapshot(*board, *before);
    fix(g.cellRow[cell], g.cellCol[cell], v, *board, mcHard, mdTrial);
    noteTaken(w, *board, *before, start);
    ufree(before);
    bool complete = true;
    int why = ccLong;
    if (!endAtContradiction(w, *board)) {
        for (int cycle = 0; cycle < g.cells && w.end < 0; ++cycle) {
            if (w.count > kChainBudget) break;
            const int rc = ladderCycle(*board);
            if (w.end >= 0 || rc == -1) break;
            if (rc == 1) continue;
            // The ladder stalls: every candidate of the trial cell fails.
            const int next = trialCell(*board);
            if (next < 0 || board->trialDepth >= kMaxTrialDepth) {
                why = next < 0 ? ccWide : ccDeep;
                break;
            }
            const int trials = addLink(w, clTrials);
            ChainLink& t = w.links[trials].link;
            t.cell = static_cast<int16_t>(next);
            t.mask = board->cells[next].cmask;
            w.end = trials;
            const uint32_t tried = t.mask;
            DepList nested{};
            for (uint32_t m = tried; m; m &= m - 1)
                if (!followCandidate(w, *board, taken, next, lowestNumber(m), level + 1, &nested)) complete = false;
            // It reads the cell's other candidates and what the chains below
            // read of this one and of the chains above.
            w.links[trials].depFrom = w.depCount;
            w.links[trials].depTo = w.depCount;
            readsCellBut(w, trials, next, tried);
            for (int i = 0; i < nested.count; ++i) addDep(w, trials, nested.items[i]);
            if (nested.items) ufree(nested.items);
            break;
        }
    }
    if (w.end < 0) {
        w.end = addLink(w, clCut);
        w.links[w.end].link.number = static_cast<int8_t>(why);
        complete = false;
    }
    trim(w, start, w.end, outer);

    w.takenBy = outerTaken;
    w.level = outerLevel;
    w.end = outerEnd;
    ufree(taken);
    ufree(board);
    return complete;
}

}  // namespace

void buildTrialChains(Board& b, int cell, int found) {
    Solver& s = *b.solver;
    Outcome& o = *s.outcome;
    const Geometry& g = *b.geo;
    s.stepChainsFrom = o.chainLinks.count;
    ChainWork w{};
    w.geo = &g;
    w.end = -1;
    const size_t tableBytes = sizeof(int32_t) * static_cast<size_t>(g.cells * g.side);
    int32_t* before = static_cast<int32_t*>(umalloc(static_cast<uint32_t>(tableBytes)));
    std::memset(before, 0xFF, tableBytes);  // -1: gone before the step
    s.chainWork = &w;
    const uint32_t mask = b.cells[cell].cmask;
    for (uint32_t m = mask; m; m &= m - 1) {
        const int v = lowestNumber(m);
        if (v == found) continue;
        w.count = 0;
        w.depCount = 0;
        followCandidate(w, b, before, cell, v, 0, nullptr);
        for (int id = 0; id < w.count; ++id)
            if (w.links[id].keep) addChainLink(o.chainLinks) = w.links[id].link;
    }
    s.chainWork = nullptr;
    if (w.links) ufree(w.links);
    if (w.deps) ufree(w.deps);
    ufree(before);
    s.stepChainsTo = o.chainLinks.count;
}
