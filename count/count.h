// The exact completion counters behind one query: how many ways a grid of
// placed numbers can be completed (stopping at a limit), or whether it has a
// completion with another number in one cell, within a budget. The choice
// of search is made here, in countCompletions: the bit-board counter for
// 9 x 9 counts, the general counter for the larger grids and for counts in a
// drawn order, and the clause-learning search for "another completion" on
// 16 x 16 and 25 x 25. Independent of the solver; each thread has working
// storage of its own, taken at its first count and kept.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "engine/random.h"

// Results, for every kind of query.
const int ccNone = 0;      // no completion (for "another completion": none with another number)
const int ccOne = 1;       // exactly one completion (with limit 1 or "another completion": at least one)
const int ccMany = 2;      // two or more
const int ccUnknown = -1;  // the budget ran out first

// Which search answers; automatic is the rule above, the others are for
// tests and benchmarks that hold one search against another.
enum CountMethod { cmAutomatic = 0, cmCounter, cmClauses };

struct CountQuery {
    const int* grid = nullptr;        // boxEdge^4 numbers, row-major, 0 = empty
    int boxEdge = 3;                  // 3, 4 or 5
    int limit = 2;                    // count up to 1 or 2
    long budget = 0;                  // search nodes (contradictions for the clause search); 0 = none
    const uint32_t* masks = nullptr;  // narrows the empty cells' candidates (bit k-1 for number k)
    uint64_t* rng = nullptr;          // branches in an order drawn from this state (it advances)
    const int* prefer = nullptr;      // a complete grid whose numbers are tried first
    int otherCell = -1;               // when set: a completion with a number other than
    int otherNumber = 0;              //   otherNumber at otherCell (an empty cell of grid)?
    int* solution = nullptr;          // the first completion found (boxEdge^4 numbers)
    int* second = nullptr;            // with limit 2, the second one
    CountMethod method = cmAutomatic;
};

// Answers a query: ccNone, ccOne, ccMany or ccUnknown. A grid whose placed
// numbers clash, or hold a number out of range, has no completion.
int countCompletions(const CountQuery& q);

// Short forms of the usual queries.
// The completions of grid up to limit; solution and rng as in the query.
inline int countCompletions(const int* grid, int boxEdge, int limit, long budget, int* solution,
                            uint64_t* rng = nullptr) {
    CountQuery q;
    q.grid = grid;
    q.boxEdge = boxEdge;
    q.limit = limit;
    q.budget = budget;
    q.solution = solution;
    q.rng = rng;
    return countCompletions(q);
}

// Whether grid has a completion with a number other than number at cell,
// by the counters (any size): 1 when one is found, 0 when none.
inline int countOtherCompletions(const int* grid, int boxEdge, int cell, int number, long budget, const int* prefer,
                                 int* completion = nullptr) {
    CountQuery q;
    q.grid = grid;
    q.boxEdge = boxEdge;
    q.budget = budget;
    q.prefer = prefer;
    q.otherCell = cell;
    q.otherNumber = number;
    q.solution = completion;
    q.method = cmCounter;
    return countCompletions(q);
}

// The same by the clause-learning search (any size).
inline int otherCompletion(const int* grid, int boxEdge, int cell, int number, const int* phase, long budget,
                           int* completion = nullptr) {
    CountQuery q;
    q.grid = grid;
    q.boxEdge = boxEdge;
    q.budget = budget;
    q.prefer = phase;
    q.otherCell = cell;
    q.otherNumber = number;
    q.solution = completion;
    q.method = cmClauses;
    return countCompletions(q);
}

// The completions of the placed numbers of a Board, within its candidate
// masks; with limit 2 and second not null, a second completion as well.
int countBoardCompletions(const Board& b, int limit, long budget, int* solution, int* second = nullptr);

// Contradictions met by the thread's latest clause-learning search.
long clauseConflicts();
