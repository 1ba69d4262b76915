/*
 * Wraps the solver for library callers: vokInit readies a VokSolve once, and each vokSolve points
 * its Solver at the geometry, the options and its own outcome, sets the question up on the board
 * to refuse a bad one early, then solves it.
 */
#include "engine/vok.h"

#include <cstring>

void vokInit(VokSolve& v) {
    initSolver(v.solver, 3);
    std::memset(static_cast<void*>(&v.outcome), 0, sizeof v.outcome);
    clearOutcome(v.outcome);
}

int vokSolve(VokSolve& v, const int* values, int boxEdge, const VokOptions& options) {
    Solver& s = v.solver;
    s.geo = &geometryOf(boxEdge);
    s.minimumGivens = options.minimumGivens;
    s.timeLimit = options.timeLimit;
    s.progressInterval = 0;
    s.out = options.out;
    s.knownAnswer = options.knownAnswer;
    if (options.observer) s.observer = options.observer;
    s.outcome = &v.outcome;
    v.outcome.wantSteps = options.steps;
    v.outcome.wantChains = options.chains;
    v.outcome.wantTrialChains = options.trialChains;
    int question[kMaxCells];
    std::memcpy(question, values, sizeof(int) * static_cast<size_t>(s.geo->cells));
    // A question that cannot be set up is no solve: it is refused here, so
    // that the solve never reaches its fatal messages.
    clearOutcome(v.outcome);
    const int flags = options.flags;
    // Only this set-up drops sfRedundancy; solveQuestion below gets the full flags.
    if (initBoard(s, flags & ~sfRedundancy, question, v.board) != ibReady) {
        v.outcome.result = -1;
        return -1;
    }
    // solveQuestion is handed a fresh copy of the values, not the one initBoard was given.
    std::memcpy(question, values, sizeof(int) * static_cast<size_t>(s.geo->cells));
    return solveQuestion(s, flags, question, v.board);
}
