/*
 * Sets up Solvers: initSolver zeroes every field, then sets the non-zero start values and the
 * observer last given to setDefaultObserver. defaultSolver builds one edge-3 instance on its first
 * call.
 */
#include "engine/solver.h"

#include <cstring>

#include "count/count.h"

namespace {
const SolveObserver* initialObserver = nullptr;
}  // namespace

void setDefaultObserver(const SolveObserver* observer) {
    initialObserver = observer;
    // The default solver may already exist, so it takes the observer directly rather than through
    // initSolver.
    defaultSolver().observer = observer;
}

void initSolver(Solver& s, int n) {
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.geo = &geometryOf(n);
    s.out = stdout;
    s.observer = initialObserver;
    s.minimumGivens = 18;
    s.deepestLevel = -1;
    s.checkTrialsFrom = -1;
    s.guesses.result = ccUnknown;
    s.badGiven = -1;
}

Solver& defaultSolver() {
    static Solver* const solver = [] {
        static Solver s;
        initSolver(s, 3);
        return &s;
    }();
    return *solver;
}
