// The Board's derived fields recomputed from its cells (the check of the
// invariants written in board.h).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/board.h"
#include "engine/candidates.h"
#include "engine/linemask.h"
#include "engine/solver.h"

namespace {

// Every mismatch adds to count, but only the first is formatted into why, cut to whyCap bytes by
// vsnprintf; later notes only raise the count.
struct Mismatches {
    int count = 0;
    char* why;
    int whyCap;
    void note(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (count++ == 0 && why && whyCap > 0) {
            va_list args;
            va_start(args, format);
            std::vsnprintf(why, static_cast<size_t>(whyCap), format, args);
            va_end(args);
        }
    }
};

// A copy of b on a solver of its own that prints, gathers and checks
// nothing, for the methods to run on.
struct Scratch {
    Solver solver;
    Board board;
};

// The copy runs on a solver set up for the same box edge, with no output and the pilot flag
// cleared, so the methods run on it leave b and its solver untouched; the unique_ptr frees both
// when the check is done.
std::unique_ptr<Scratch> scratchOf(const Board& b) {
    std::unique_ptr<Scratch> s(new Scratch);
    initSolver(s->solver, b.geo->edge);
    s->solver.out = nullptr;
    copyBoard(s->board, b);
    // copyBoard copies the header, b's solver pointer included, so it is redirected only after the
    // copy.
    s->board.solver = &s->solver;
    s->board.flags &= ~bfPilot;
    return s;
}

// Only the placed numbers and the candidate masks of the cells in use are compared; ccntr and the
// derived fields are not.
bool sameCandidates(const Board& a, const Board& b) {
    for (int i = 0; i < a.geo->cells; ++i)
        if (a.cells[i].cmask != b.cells[i].cmask || a.cells[i].num != b.cells[i].num) return false;
    return true;
}

}  // namespace

int boardMismatches(const Board& b, char* why, int whyCap) {
    // Cleared before any early return, so an empty why always goes with a result of 0.
    if (why && whyCap > 0) why[0] = '\0';
    const Geometry& g = *b.geo;
    const int side = g.side;
    // The invariants are kept only off a contradiction, so a flagged Board or one with an empty
    // cell left without candidates is not checked.
    if (b.flags & bfConflict) return 0;
    for (int i = 0; i < g.cells; ++i)
        if (b.cells[i].num == 0 && b.cells[i].cmask == 0) return 0;
    Mismatches m{0, why, whyCap};

    // Line data from the numbers.
    uint32_t lines[3][kMaxSide] = {};
    int counts[3][kMaxSide] = {};
    int filled = 0;
    // The line data is rebuilt from the placed numbers alone, each filled cell counted once in its
    // row, column and box.
    for (int i = 0; i < g.cells; ++i) {
        const int v = b.cells[i].num;
        if (v == 0) continue;
        ++filled;
        const int u[3] = {g.cellRow[i], g.cellCol[i], g.cellBox[i]};
        for (int k = 0; k < 3; ++k) {
            lines[k][u[k]] |= numBit[v];
            ++counts[k][u[k]];
        }
    }
    int nearUnits = 0;
    for (int k = 0; k < 3; ++k) {
        uint32_t near = 0;
        for (int u = 0; u < side; ++u) {
            if (static_cast<uint32_t>(b.lineMask[k][u]) != lines[k][u]) m.note("lineMask[%d][%d]", k, u);
            if (b.lineCount[k][u] != counts[k][u]) m.note("lineCount[%d][%d]", k, u);
            // A unit with side - 1 numbers placed, such as a row of 9 x 9 holding 8, is near full.
            if (counts[k][u] == side - 1) {
                near |= 1u << u;
                ++nearUnits;
            }
        }
        if (b.nearFull[k] != near) m.note("nearFull[%d]", k);
    }
    if (b.nearFullUnits != nearUnits) m.note("nearFullUnits %d, not %d", b.nearFullUnits, nearUnits);
    if (b.seq != filled) m.note("seq %d, %d cells filled", b.seq, filled);

    // Cells, and what is kept per cell.
    for (int i = 0; i < g.cells; ++i) {
        const Cell& c = b.cells[i];
        const uint32_t seen = lines[lkRow][g.cellRow[i]] | lines[lkCol][g.cellCol[i]] | lines[lkBox][g.cellBox[i]];
        // The open numbers of an empty cell are those none of its three units holds; a filled cell
        // has none, as lineOpen requires.
        const uint32_t open = c.num ? 0 : g.full & ~seen;
        if (c.num) {
            if (c.cmask != 0 || c.ccntr != 0) m.note("filled cell %d keeps candidates", i);
        } else {
            if (c.ccntr != countBits(c.cmask)) m.note("cell %d: ccntr %d, cmask %x", i, c.ccntr, c.cmask);
            if (c.cmask & seen) m.note("cell %d holds a placed number", i);
        }
        if (b.opensValid && b.lineOpen[i] != open) m.note("lineOpen[%d] %x, not %x", i, b.lineOpen[i], open);
        const bool two = (b.twoCells[i >> 6] >> (i & 63)) & 1;
        if (b.twoValid && two != (c.num == 0 && c.ccntr == 2)) m.note("twoCells at %d", i);
        if (b.noSingleCell && c.num == 0 && c.ccntr == 1) m.note("noSingleCell, but cell %d has one", i);
        // On 9 x 9 only: a filled cell must be out of openCells and an empty cell with an open
        // number in it. singleDirty may hold more cells than needed, so only a missing cell with
        // exactly one open number (a power of two) is a mismatch.
        if (g.edge == 3 && b.opensValid) {
            const bool inOpen = (b.openCells[i >> 6] >> (i & 63)) & 1;
            const bool dirty = (b.singleDirty[i >> 6] >> (i & 63)) & 1;
            if (c.num ? inOpen : (open != 0 && !inOpen)) m.note("openCells at %d", i);
            if (open != 0 && (open & (open - 1)) == 0 && !dirty) m.note("singleDirty lacks cell %d", i);
        }
    }
    // Bit k of a mask stands for number k + 1; row u's cells are u * side + j, column u's are j *
    // side + u.
    if (b.planesValid)
        for (int k = 0; k < side; ++k)
            for (int u = 0; u < side; ++u) {
                uint32_t row = 0, col = 0;
                for (int j = 0; j < side; ++j) {
                    if (b.cells[u * side + j].cmask & (1u << k)) row |= 1u << j;
                    if (b.cells[j * side + u].cmask & (1u << k)) col |= 1u << j;
                }
                if (b.rowCand[k * side + u] != row) m.note("rowCand of %d in row %d", k + 1, u);
                if (b.colCand[k * side + u] != col) m.note("colCand of %d in column %d", k + 1, u);
            }
    // Stale boxes are skipped, since boxSingle is brought up to date only when m2b next runs. A
    // number open in two of a box's cells lands in twice and is left out.
    if (b.opensValid)
        for (int x = 0; x < side; ++x) {
            if (b.boxStale & (1u << x)) continue;
            uint32_t once = 0, twice = 0;
            for (int p = 0; p < side; ++p) {
                const uint32_t o = b.lineOpen[g.unitCells[lkBox][x][p]];
                twice |= once & o;
                once |= o;
            }
            if (b.boxSingle[x] != (once & ~twice)) m.note("boxSingle[%d]", x);
        }

    // The settled notes: their methods, run on a copy, find nothing.
    if (b.pairsSettled) {
        auto s = scratchOf(b);
        // m6 returns at once while pairsSettled is set, so the copy drops the note before m6 is
        // run; rcSettled is dropped for m2rc the same way.
        s->board.pairsSettled = 0;
        if (m6(s->board) != 0) m.note("pairsSettled, but m6 finds a pair");
    }
    if (b.rcSettled && b.opensValid) {
        auto s = scratchOf(b);
        s->board.rcSettled = 0;
        if (m2rcOf(s->board, g.full) != 0) m.note("rcSettled, but m2rc places");
    }
    for (uint32_t clear = b.m3Clear & ~b.m3Touched & g.full; clear; clear &= clear - 1) {
        const int k = lowestNumber(clear);
        auto s = scratchOf(b);
        // m3 may remove candidates and still return 0 when the m4 that follows places nothing, so
        // the copy's cells are compared with b's as well.
        if (m3(s->board, k) != 0 || !sameCandidates(s->board, b)) m.note("m3Clear holds %d, but m3 acts on it", k);
    }
    return m.count;
}
