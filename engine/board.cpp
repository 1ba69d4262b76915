#include "engine/board.h"

#include <cstdio>
#include <cstring>

#include "engine/deduction.h"
#include "engine/proof.h"
#include "engine/solver.h"
#include "engine/show.h"
#include "support/messages.h"
#include "support/msgjp.h"

int normaliseQuestion(const Geometry& g, int* question) {
    bool seen[kMaxSide + 1] = {};
    int order[kMaxSide + 1] = {};
    int map[kMaxSide + 1] = {};
    int distinct = 0;
    for (int i = 0; i < g.cells; ++i) {
        int v = question[i];
        if (v < 0 || v > g.side) return ibBadGiven;
        if (v != 0 && !seen[v]) {
            seen[v] = true;
            order[++distinct] = v;
        }
    }
    for (int i = 1; i <= distinct; ++i) map[order[i]] = i;
    for (int i = 0; i < g.cells; ++i)
        if (question[i] != 0) question[i] = map[question[i]];
    return ibReady;
}

namespace {

// Zeroes a Board's header, its cells in use and its line data. The
// candidate planes and open numbers count only once built, and cells beyond
// the size in use are never read.
void clearBoard(Board& b, int cells) {
    std::memset(static_cast<void*>(&b), 0, offsetof(Board, cells) + static_cast<size_t>(cells) * sizeof(Cell));
    std::memset(b.lineMask, 0, sizeof b.lineMask + sizeof b.lineCount);
}

// The givens of a question whose givens are in range, repeat no number in
// a row, column or box and leave every empty cell a candidate, placed at
// once: the Board that fix would leave after placing them one by one in
// cell order. False, with b untouched, for any other question (fix then
// places them and stops where it fails).
bool placeGivens(const Geometry& g, const int* question, Board& b) {
    uint32_t lines[3][kMaxSide] = {};
    int counts[3][kMaxSide] = {};
    uint32_t touched = 0, stale = 0;
    int givens = 0;
    for (int i = 0; i < g.cells; ++i) {
        const int v = question[i];
        if (v == 0) continue;
        if (v < 1 || v > g.side) return false;
        const uint32_t bit = numBit[v];
        const int r = g.cellRow[i], c = g.cellCol[i], x = g.cellBox[i];
        const uint32_t seen = lines[lkRow][r] | lines[lkCol][c] | lines[lkBox][x];
        if (seen & bit) return false;
        touched |= (g.full & ~seen) | bit;  // the cell's candidates when placed, and its number
        stale |= g.lineBoxes[i];
        lines[lkRow][r] |= bit;
        lines[lkCol][c] |= bit;
        lines[lkBox][x] |= bit;
        ++counts[lkRow][r];
        ++counts[lkCol][c];
        ++counts[lkBox][x];
        ++givens;
    }
    // The empty cells' candidates, kept aside until none is found empty.
    uint32_t open[kMaxCells];
    for (int i = 0; i < g.cells; ++i) {
        if (question[i] != 0) continue;
        open[i] = g.full & ~(lines[lkRow][g.cellRow[i]] | lines[lkCol][g.cellCol[i]] | lines[lkBox][g.cellBox[i]]);
        if (open[i] == 0) return false;
    }
    for (int i = 0; i < g.cells; ++i) {
        Cell& cell = b.cells[i];
        cell.num = question[i];
        if (cell.num != 0) continue;  // no candidates, level 0
        cell.cmask = open[i];
        cell.ccntr = countBits(open[i]);
    }
    for (int kind = lkRow; kind <= lkBox; ++kind)
        for (int u = 0; u < g.side; ++u) {
            b.lineMask[kind][u] = static_cast<int32_t>(lines[kind][u]);
            b.lineCount[kind][u] = counts[kind][u];
            if (counts[kind][u] == g.side - 1) {
                ++b.nearFullUnits;
                b.nearFull[kind] |= 1u << u;
            }
        }
    b.givenCount = givens;
    b.seq = givens;
    b.m3Touched = touched;
    b.boxStale = stale;
    return true;
}

}  // namespace

int initBoard(Solver& s, int flags, int* question, Board& b) {
    const Geometry& g = *s.geo;
    s.trace = (flags & sfTrace) != 0;
    const bool bad = (flags & sfNormalise) && normaliseQuestion(g, question) != 0;
    s.badGiven = -1;
    clearBoard(b, g.cells);
    b.geo = &g;
    b.solver = &s;
    s.proofs = s.outcome && (s.outcome->wantSteps || s.explain);
    if (s.proofs || s.onDeduction) b.flags |= bfWatched;
    s.stepRemovals = s.outcome ? s.outcome->removals.count : 0;
    // Nothing was placed: the question shows as an empty board.
    if (bad) return ibBadGiven;
    if (flags & sfFullLadder) {
        b.flags |= bfFullLadder;
        if (!(flags & sfQuietSteps)) b.flags |= bfPilot;
    }
    if (flags & sfRedundancy) b.flags |= bfRedundancy;
    if (s.extended) b.flags |= bfExtended;
    if (placeGivens(g, question, b)) return b.givenCount < s.minimumGivens ? ibTooFewGivens : ibReady;
    for (int i = 0; i < g.cells; ++i) {
        b.cells[i].cmask = g.full;
        b.cells[i].ccntr = g.side;
    }
    for (int i = 0; i < g.cells; ++i) {
        int v = question[i];
        if (v == 0) continue;
        if (v < 1 || v > g.side || fix(i / g.side, i % g.side, v, b, 0, mdNone) != fxPlaced) {
            s.badGiven = i;  // out of range (not placed), or a clash
            return ibBadGiven;
        }
    }
    return b.givenCount < s.minimumGivens ? ibTooFewGivens : ibReady;
}

int initBoard(int flags, int* question, Board& b) { return initBoard(defaultSolver(), flags, question, b); }

namespace {

// Removes bit from one visited cell; returns true when the cell lost its
// last candidate. Notes a cell whose mask and count disagree (and in trace
// mode checks the count against the mask). Planes: the candidate planes
// follow here (otherwise the caller sees to them).
template <bool Trace = true, bool Planes = true>
inline void dropOnPlace(Board& b, int i, uint32_t bit, int& result, bool& conflict) {
    Cell& c = b.cells[i];
    if (!(c.cmask & bit)) return;
    c.cmask &= ~bit;
    if (Planes && b.planesValid) {
        const Geometry& g = *b.geo;
        const int k = __builtin_ctz(bit), r = g.cellRow[i], col = g.cellCol[i];
        b.rowCand[k * g.side + r] &= ~(1u << col);
        b.colCand[k * g.side + col] &= ~(1u << r);
    }
    if (c.ccntr != 0) {
        if (--c.ccntr == 0) result = fxEmptied;
        noteCount(b, i, c.ccntr);
        if (Trace && b.solver->trace) checkCount(b, c.ccntr, c.cmask);
    } else {
        conflict = true;
    }
}

}  // namespace

namespace {

// The unit that forced a placement, from the method table (a cell's own
// method names none).
int stepUnitOf(MethodId method) {
    const UnitKind unit = methodOf(method).unit;
    return unit == ukCell ? static_cast<int>(suNone) : static_cast<int>(unit);
}

// A pilot step: where, what, its level, its method and tag, its unit and
// the latest removal since the previous placement.
OutcomeStep makeStep(Board& b, int row, int col, int code, MethodId method) {
    OutcomeStep step{};
    step.row = static_cast<int16_t>(row);
    step.col = static_cast<int16_t>(col);
    step.num = static_cast<int16_t>(b.cells[row * b.geo->side + col].num);
    step.level = stepLevel(b.levelBits, code);
    step.method = method;
    step.depth = static_cast<int8_t>(method == mdTrialSearch ? b.guessDepth : 0);
    if (method == mdTrialSearch) std::snprintf(step.tag, sizeof step.tag, "m9:%2d", b.guessDepth);
    else std::snprintf(step.tag, sizeof step.tag, "%s", methodOf(method).tag ? methodOf(method).tag : "");
    step.unit = static_cast<int8_t>(stepUnitOf(method));
    const int index = step.unit == suRow ? row : step.unit == suCol ? col : step.unit == suBox ? boxOf(*b.geo, row, col) : 0;
    step.unitIndex = static_cast<int8_t>(index);
    step.dropMethod = static_cast<int8_t>(b.dropMethod);
    if (gathersProofs(b)) {
        // The removals since the step before belong to this one.
        Solver& s = *b.solver;
        step.removalsFrom = s.stepRemovals;
        step.removalsTo = s.outcome->removals.count;
        s.stepRemovals = step.removalsTo;
        if (method == mdTrialSearch && s.outcome->wantTrialChains) {
            // Made by the trial search just before it placed this step.
            step.chainsFrom = s.stepChainsFrom;
            step.chainsTo = s.stepChainsTo;
        }
    }
    return step;
}

// A pilot step of the main Board into the outcome's step log, when asked.
void noteStep(const Board& b, const OutcomeStep& step) {
    Outcome* o = b.solver->outcome;
    if (!o || !o->wantSteps) return;
    addStep(o->steps, step);
}

}  // namespace

int fix(int row, int col, int num, Board& b, int code, MethodId method) {
    const Geometry& g = *b.geo;
    const uint32_t bit = numBit[num];
    const int box = boxOf(g, row, col);
    Cell& cell = cellAt(b, row, col);
    int result = fxPlaced;

    // A shown step's proof and candidates, as the Board stands before it.
    const bool proving = code != 0 && gathersProofs(b);
    if (proving) {
        b.solver->stepProof = placementProof(b, row * g.side + col, num, method);
        b.solver->stepCandidates = logCandidates(b);
    }

    b.levelBits |= code;
    cell.num = num;
    if (code == 0) ++b.givenCount;
    ++b.seq;

    if ((b.lineMask[lkRow][row] | b.lineMask[lkCol][col] | b.lineMask[lkBox][box]) & bit) {
        if (b.trialDepth != 0 || (b.flags & bfRedundancy)) return fxDuplicate;
        if (code != 0) {
            showBoard(repStep, row, col, b, code, nullptr);
            b.dropMethod = mdNone;
            uerrexit("\nNumber %d at (%d,%d) is duplicated !!\n", jpDuplicated, num, row, col);
        }
        if (b.solver->trace && b.solver->out && !(b.flags & bfChain))
            std::fprintf(b.solver->out, "fix failed dup data row=%d,col=%d,num=%d\n", row, col, num);
        result = fxDuplicate;
    }

    b.lineMask[lkRow][row] |= static_cast<int32_t>(bit);
    b.lineMask[lkCol][col] |= static_cast<int32_t>(bit);
    b.lineMask[lkBox][box] |= static_cast<int32_t>(bit);
    for (int kind = lkRow; kind <= lkBox; ++kind) {
        const int u = kind == lkRow ? row : kind == lkCol ? col : box;
        const int count = ++b.lineCount[kind][u];
        if (count == g.side - 1) {
            ++b.nearFullUnits;
            b.nearFull[kind] |= 1u << u;
        } else if (count == g.side) {
            --b.nearFullUnits;
            b.nearFull[kind] &= ~(1u << u);
        }
    }

    b.m3Touched |= cell.cmask | bit;
    const int at = row * g.side + col;
    dropFromPlanes(b, at, cell.cmask);
    cell.cmask = 0;
    cell.ccntr = 0;
    b.twoCells[at >> 6] &= ~(1ull << (at & 63));
    cell.level = code;

    // The peers: the row, then the column, then the box.
    bool conflict = false;
    const int* peers = g.peers[at];
    const int peerCount = g.peerCount;
    // lineOpen is kept whether built or not: buildOpens writes it whole.
    b.lineOpen[at] = 0;
    b.rcSettled = 0;
    b.boxStale |= g.lineBoxes[at];  // the boxes of the row and of the column
    b.openCells[0] &= ~g.cellBits[at][0];
    b.openCells[1] &= ~g.cellBits[at][1];
    b.singleDirty[0] |= g.peerBits[at][0] & b.openCells[0];
    b.singleDirty[1] |= g.peerBits[at][1] & b.openCells[1];
    if (peerCount == 20 && !b.solver->trace) {  // 9 x 9 outside trace mode: the loops unrolled
#pragma GCC unroll 20
        for (int p = 0; p < 20; ++p) b.lineOpen[peers[p]] &= ~bit;
        if (b.planesValid) {
            // Only the peers that hold the number, read from the planes
            // before any is changed (the cell's own candidates are gone):
            // in its row, in its column, in the other two rows of its box
            // outside its column. The order does not matter outside trace
            // mode.
            // The planes follow here, a line's holders at once.
            static const int kBoxStart[9] = {0, 0, 0, 3, 3, 3, 6, 6, 6};
            uint32_t* rows = &b.rowCand[(num - 1) * 9];
            uint32_t* cols = &b.colCand[(num - 1) * 9];
            const int r0 = kBoxStart[row], c0 = kBoxStart[col];
            const int r1 = r0 + (row == r0 ? 1 : 0), r2 = r0 + (row == r0 + 2 ? 1 : 2);
            const uint32_t boxCols = (7u << c0) & ~(1u << col);
            const uint32_t inRow = rows[row] & ~(1u << col), inCol = cols[col] & ~(1u << row);
            const uint32_t inBox1 = rows[r1] & boxCols, inBox2 = rows[r2] & boxCols;
            rows[row] &= ~inRow;
            cols[col] &= ~inCol;
            rows[r1] &= ~inBox1;
            rows[r2] &= ~inBox2;
            auto dropInRow = [&](int r, uint32_t inLine) {  // inLine: columns of row r
                for (; inLine; inLine &= inLine - 1) {
                    const int c = __builtin_ctz(inLine);
                    cols[c] &= ~(1u << r);
                    dropOnPlace<false, false>(b, r * 9 + c, bit, result, conflict);
                }
            };
            dropInRow(row, inRow);
            for (uint32_t rowsLeft = inCol; rowsLeft; rowsLeft &= rowsLeft - 1) {
                const int r = __builtin_ctz(rowsLeft);
                rows[r] &= ~(1u << col);
                dropOnPlace<false, false>(b, r * 9 + col, bit, result, conflict);
            }
            dropInRow(r1, inBox1);
            dropInRow(r2, inBox2);
        } else {
#pragma GCC unroll 20
            for (int p = 0; p < 20; ++p) dropOnPlace<false>(b, peers[p], bit, result, conflict);
        }
    } else {
        for (int p = 0; p < peerCount; ++p) {
            b.lineOpen[peers[p]] &= ~bit;
            dropOnPlace(b, peers[p], bit, result, conflict);
        }
    }

    if ((b.flags & bfPilot) && code != 0) {
        OutcomeStep step = makeStep(b, row, col, code, method);
        if (proving) {
            step.hasProof = true;
            step.proof = b.solver->stepProof;
            step.candidatesAt = b.solver->stepCandidates;
        }
        if (b.trialDepth == 0) noteStep(b, step);
        if (b.solver->explain) showStepLine(b, step);
        else showBoard(repStep, row, col, b, code, step.tag);
        b.dropMethod = mdNone;  // a step names the removals before it, once
    }
    b.levelBits &= ~0xFF;
    if (conflict) {
        showDump(b);
        uerrexit("Internal Logic Err;cmsk and ccnt conflict", nullptr);
    }
    if (result != fxPlaced) b.flags |= bfConflict;
    watchDeduction(b);
    return result;
}

namespace {

// Bit j of a five-bit value moved to bit 9j: one nine-bit lane per number,
// for numbers 1 to 5 of a candidate mask and then for 6 to 9.
struct LaneTable {
    uint64_t lanes[32];
    constexpr LaneTable() : lanes() {
        for (unsigned m = 0; m < 32; ++m)
            for (int j = 0; j < 5; ++j)
                if (m >> j & 1) lanes[m] |= 1ull << (9 * j);
    }
};
constexpr LaneTable kLanes9;

// buildPlanes on 9 x 9: each row's cells, and each column's, gathered into
// one lane per number (bit c of lane k for number k + 1 open in column c of
// the row), then the lanes written out.
void buildPlanes9(Board& b) {
    uint64_t colLow[9] = {}, colHigh[9] = {};
    auto unpack = [](uint32_t* plane, int line, uint64_t low, uint64_t high) {
        for (int k = 0; k < 5; ++k) plane[k * 9 + line] = static_cast<uint32_t>(low >> (9 * k)) & 0x1FF;
        for (int k = 5; k < 9; ++k) plane[k * 9 + line] = static_cast<uint32_t>(high >> (9 * (k - 5))) & 0x1FF;
    };
    for (int r = 0; r < 9; ++r) {
        uint64_t rowLow = 0, rowHigh = 0;
        for (int c = 0; c < 9; ++c) {
            const uint32_t m = b.cells[r * 9 + c].cmask & 0x1FF;
            const uint64_t low = kLanes9.lanes[m & 31], high = kLanes9.lanes[m >> 5];
            rowLow |= low << c;
            rowHigh |= high << c;
            colLow[c] |= low << r;
            colHigh[c] |= high << r;
        }
        unpack(b.rowCand, r, rowLow, rowHigh);
    }
    for (int c = 0; c < 9; ++c) unpack(b.colCand, c, colLow[c], colHigh[c]);
    b.planesValid = 1;
}

}  // namespace

void buildPlanes(Board& b) {
    const Geometry& g = *b.geo;
    const int n = g.side;
    if (n == 9) {
        buildPlanes9(b);
        return;
    }
    std::memset(b.rowCand, 0, sizeof(uint32_t) * static_cast<size_t>(n * n));
    std::memset(b.colCand, 0, sizeof(uint32_t) * static_cast<size_t>(n * n));
    for (int i = 0; i < g.cells; ++i) {
        const int r = i / n, c = i % n;
        for (uint32_t m = b.cells[i].cmask & g.full; m; m &= m - 1) {
            const int k = __builtin_ctz(m);
            b.rowCand[k * n + r] |= 1u << c;
            b.colCand[k * n + c] |= 1u << r;
        }
    }
    b.planesValid = 1;
}

void buildOpens(Board& b) {
    const Geometry& g = *b.geo;
    for (int i = 0; i < g.cells; ++i)
        b.lineOpen[i] = b.cells[i].num != 0
                            ? 0
                            : g.full & ~static_cast<uint32_t>(b.lineMask[lkRow][g.cellRow[i]] |
                                                              b.lineMask[lkCol][g.cellCol[i]] |
                                                              b.lineMask[lkBox][g.cellBox[i]]);
    b.opensValid = 1;
    b.rcSettled = 0;
    b.boxStale = ~0u;
    // 9 x 9: the cells with an open number, all for m1x to look at.
    uint64_t open[2] = {0, 0};
    if (g.edge == 3) {
        for (int i = 0; i < 64; ++i) open[0] |= static_cast<uint64_t>(b.lineOpen[i] != 0) << i;
        for (int i = 64; i < 81; ++i) open[1] |= static_cast<uint64_t>(b.lineOpen[i] != 0) << (i - 64);
    }
    b.openCells[0] = open[0];
    b.openCells[1] = open[1];
    b.singleDirty[0] = open[0];
    b.singleDirty[1] = open[1];
}

int dropc(Board& b, int row, int col, uint32_t bit, MethodId method, int code) {
    Cell& cell = cellAt(b, row, col);
    if (!(cell.cmask & bit)) return 1;
    if (b.solver->trace && b.solver->out && !(b.flags & bfChain)) {
        showCandidates(b);
        std::fprintf(b.solver->out, "dropc row=%d,col=%d,mask=%04x,case=%s\n", row, col, bit, methodOf(method).tag);
    }
    cell.cmask &= b.geo->full - bit;
    b.m3Touched |= bit;
    dropFromPlanes(b, row * b.geo->side + col, bit);
    --cell.ccntr;
    noteCount(b, row * b.geo->side + col, cell.ccntr);
    if (cell.ccntr != 0) {
        b.levelBits |= code;
        b.dropMethod = method;
    }
    watchDeduction(b);
    return cell.ccntr == 0 ? -1 : 1;
}

int removeCandidates(Board& b, const Removal& r) {
    if (b.flags & bfChain) return removeInChain(b, r);
    const Geometry& g = *b.geo;
    const bool logging = gathersProofs(b);
    bool opened = false;  // the log's entry of this removal
    for (int i = 0; i < r.count; ++i) {
        const int cell = r.cells[i];
        if (logging && (b.cells[cell].cmask & r.bits[i]))
            logRemoval(b, r.method, r.proof, cell, lowestNumber(r.bits[i]), opened);
        if (dropc(b, g.cellRow[cell], g.cellCol[cell], r.bits[i], r.method, r.code) == -1) return -1;
    }
    return 1;
}

void buildTwoCells(Board& b) {
    std::memset(b.twoCells, 0, sizeof b.twoCells);
    for (int i = 0; i < b.geo->cells; ++i)
        if (b.cells[i].ccntr == 2) b.twoCells[i >> 6] |= 1ull << (i & 63);
    b.twoValid = 1;
}

int fixByMask(int row, int col, uint32_t mask, Board& b, int code, MethodId method) {
    // The highest number in the mask (1 for none, at most side + 1).
    int i = mask == 0 ? 1 : 32 - __builtin_clz(mask);
    if (i > b.geo->side + 1) i = b.geo->side + 1;
    return fix(row, col, i, b, code, method);
}

void checkCount(Board& b, int count, uint32_t mask) {
    int n = 0;
    for (int k = 1; k <= b.geo->side; ++k)
        if (mask & numBit[k]) ++n;
    if (n != count) {
        showDump(b);
        uerrexit("Internal Logic Err;count(%d) and mask(%04x) conflict", nullptr, count, mask);
    }
}
