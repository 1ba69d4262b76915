// The solver as a library: solve a question given as values and read its
// outcome, without the command line. One VokSolve holds everything a solve
// works on (solver state, board, outcome); any number of them can solve at
// the same time in different threads. It is large: keep it on the heap.
#pragma once

#include <cstdio>

#include "engine/outcome.h"
#include "engine/solve.h"
#include "engine/solver.h"

struct VokOptions {
    // Solve flags: the full ladder without printed steps, as a run without
    // /P; add sfRedundancy (with the depth in bits 12..15) for the
    // redundancy check, clear sfQuietSteps for a step log.
    int flags = sfFullLadder | sfQuietSteps;
    int timeLimit = 0;        // seconds of trial search; 0 = none
    int minimumGivens = 18;   // fewer givens: the question is refused (result -1)
    bool steps = false;       // gather the step log (with the steps not quiet)
    bool chains = false;      // gather the redundancy check's chains
    bool trialChains = true;  // with the steps: the chains of the trial steps
    // The question's one completion, when the caller has proved that it has
    // exactly this one: the trial search takes it in place of its own count.
    const int* knownAnswer = nullptr;
    FILE* out = nullptr;      // where the text report goes; null: nothing is printed
    // What shows the solve on out (the text report: report/report.h's
    // textReport()); null: the observer the solver was set up with.
    const SolveObserver* observer = nullptr;
};

struct VokSolve {
    Solver solver;
    Board board;
    Outcome outcome;
};

// A VokSolve ready for use (its lists empty).
void vokInit(VokSolve& v);

// Solves the question of box edge boxEdge (3, 4, 5) given as boxEdge^4
// values (0 = empty, row-major) and fills v.outcome. Returns the result
// (srSolved, srUnfinished, srConflict, srVague, srTimeout), or -1 when the
// question cannot be set up (a value out of range, a clash among the
// givens, too few givens): then v.outcome.result is -1 and nothing else is
// filled. The values are copied; they are not changed.
int vokSolve(VokSolve& v, const int* values, int boxEdge, const VokOptions& options);
