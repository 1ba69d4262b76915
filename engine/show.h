// What the engine shows while it solves goes to the observer of its Solver
// (none: nothing is shown): the question and the verdicts, each pilot step
// as it is placed, the redundancy lists' boards, and in trace mode the
// candidates and the diagnostic dump. The text report is one observer
// (report/report.h); the engine knows only this interface.
#pragma once

#include "engine/board.h"
#include "engine/outcome.h"
#include "engine/solver.h"

enum ReportKind {
    repQuestion = 0,
    repStep = 1,
    repAnswer = 2,
    repConflict = -1,
    repFailure = -2,
    repAlternative = -3,
    repVague = -4,
};

struct SolveObserver {
    // Board b as the kind asks (a step with the placing code and tag).
    void (*board)(int kind, int row, int col, Board& b, int code, const char* tag);
    // A pilot step as one line with its reason (/E), instead of a board.
    void (*stepLine)(Board& b, const OutcomeStep& step);
    // The remaining candidates, and the diagnostic dump (trace mode, and
    // before an internal error).
    void (*candidates)(const Board& b);
    void (*dump)(const Board& b);
};

inline void showBoard(int kind, int row, int col, Board& b, int code, const char* tag) {
    if (const SolveObserver* o = b.solver->observer) o->board(kind, row, col, b, code, tag);
}
inline void showStepLine(Board& b, const OutcomeStep& step) {
    if (const SolveObserver* o = b.solver->observer) o->stepLine(b, step);
}
inline void showCandidates(const Board& b) {
    if (const SolveObserver* o = b.solver->observer) o->candidates(b);
}
inline void showDump(const Board& b) {
    if (const SolveObserver* o = b.solver->observer) o->dump(b);
}
