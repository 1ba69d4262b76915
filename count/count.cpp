// The one entry of the exact counters: the choice of search.
#include "count/count.h"

#include "count/bits9.h"
#include "count/clauses.h"
#include "count/general.h"

int countCompletions(const CountQuery& q) {
    const int n = q.boxEdge;
    if (n < 3 || n > 5) return ccNone;
    if (q.otherCell >= 0) {
        const bool clauses = q.method == cmClauses || (q.method == cmAutomatic && n >= 4);
        if (clauses)
            return otherByClauses(q.grid, n, q.otherCell, q.otherNumber, q.prefer, q.budget, q.solution);
        // The counters, limited to one completion, with the number left out
        // of the cell's candidates.
        uint32_t masks[kMaxCells];
        const int cells = n * n * n * n;
        for (int i = 0; i < cells; ++i) masks[i] = q.masks ? q.masks[i] : ~0u;
        if (q.otherNumber >= 1 && q.otherNumber <= n * n) masks[q.otherCell] &= ~numBit[q.otherNumber];
        if (n == 3) return countCompletions9(q.grid, masks, 1, q.budget, q.solution);
        return countGeneral(q.grid, masks, n, 1, q.budget, q.solution, nullptr, q.prefer, nullptr);
    }
    const int limit = q.limit < 1 ? 1 : q.limit;
    // The bit boards hold 9 x 9 grids in a fixed branch order.
    if (n == 3 && !q.rng) return countCompletions9(q.grid, q.masks, limit, q.budget, q.solution, q.second);
    return countGeneral(q.grid, q.masks, n, limit, q.budget, q.solution, q.rng, q.prefer, q.second);
}

int countBoardCompletions(const Board& b, int limit, long budget, int* solution, int* second) {
    int grid[kMaxCells];
    uint32_t masks[kMaxCells];
    for (int i = 0; i < b.geo->cells; ++i) {
        grid[i] = b.cells[i].num;
        masks[i] = b.cells[i].cmask;
    }
    CountQuery q;
    q.grid = grid;
    q.boxEdge = b.geo->edge;
    q.limit = limit;
    q.budget = budget;
    q.masks = masks;
    q.solution = solution;
    q.second = second;
    return countCompletions(q);
}

long clauseConflicts() { return otherConflicts; }
