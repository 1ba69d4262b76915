#include "engine/proof.h"

#include "engine/outcome.h"

Proof makeProof(int kind0, int index0, int kind1, int index1, uint32_t numbers) {
    Proof p{};
    p.unitKind[0] = static_cast<int8_t>(kind0);
    p.unitIndex[0] = static_cast<int8_t>(index0);
    p.unitKind[1] = static_cast<int8_t>(kind1);
    p.unitIndex[1] = static_cast<int8_t>(index1);
    p.numbers = numbers;
    return p;
}

void addProofCell(Proof& proof, int cell) {
    for (int i = 0; i < proof.cellCount; ++i)
        if (proof.cells[i] == cell) return;
    if (proof.cellCount < kMaxProofCells) proof.cells[proof.cellCount++] = static_cast<int16_t>(cell);
}

void logRemoval(Board& b, MethodId method, const Proof& proof, int cell, int num, bool& opened) {
    RemovalLog& log = b.solver->outcome->removals;
    if (!opened || log.items[log.count - 1].count == kMaxRemoved) {
        OutcomeRemoval& fresh = addRemoval(log);
        fresh.method = method;
        fresh.proof = proof;
        opened = true;
    }
    OutcomeRemoval& r = log.items[log.count - 1];
    r.cells[r.count] = static_cast<int16_t>(cell);
    r.numbers[r.count] = static_cast<int8_t>(num);
    ++r.count;
}

namespace {

// The first peer of cell (its row, then its column, then its box) that
// holds num placed, or -1.
int placedPeer(const Board& b, int cell, int num) {
    const Geometry& g = *b.geo;
    for (int p = 0; p < g.peerCount; ++p) {
        const int q = g.peers[cell][p];
        if (b.cells[q].num == num) return q;
    }
    return -1;
}

int lineKindOf(UnitKind unit) { return unit == ukRow ? lkRow : unit == ukCol ? lkCol : unit == ukBox ? lkBox : -1; }

}  // namespace

Proof placementProof(const Board& b, int cell, int num, MethodId method) {
    const Geometry& g = *b.geo;
    const Method& m = methodOf(method);
    Proof p = makeProof(ukNone, 0, ukNone, 0, numBit[num]);
    if (method == mdTrialSearch) {
        p.numbers = b.cells[cell].cmask;  // the candidates the trials chose among
        return p;
    }
    const int kind = lineKindOf(m.unit);
    if (kind >= 0) {
        const int u = kind == lkRow ? g.cellRow[cell] : kind == lkCol ? g.cellCol[cell] : g.cellBox[cell];
        p.unitKind[0] = m.unit;
        p.unitIndex[0] = static_cast<int8_t>(u);
        if (m.rung == rgLastCell) return p;  // the unit's other cells are all filled
        // The unit's other empty cells, each kept from num by a placed num
        // among its peers (or, for a hidden single, by earlier removals:
        // the candidates before the step show them).
        for (int i = 0; i < g.side; ++i) {
            const int other = g.unitCells[kind][u][i];
            if (other == cell || b.cells[other].num != 0) continue;
            const int blocker = placedPeer(b, other, num);
            if (blocker >= 0) addProofCell(p, blocker);
        }
        return p;
    }
    // The cell's only number or only candidate: the placed peers that hold
    // its other numbers, one for each.
    uint32_t others = g.full & ~numBit[num];
    for (int i = 0; i < g.peerCount && others; ++i) {
        const int q = g.peers[cell][i];
        const uint32_t bit = numBit[b.cells[q].num];
        if (others & bit) {
            addProofCell(p, q);
            others &= ~bit;
        }
    }
    return p;
}

uint32_t logCandidates(const Board& b) {
    CandidateLog& log = b.solver->outcome->candidates;
    const int cells = b.geo->cells;
    const uint32_t at = addCandidates(log, static_cast<uint32_t>(cells));
    for (int i = 0; i < cells; ++i) log.masks[at + i] = b.cells[i].cmask;
    return at;
}
