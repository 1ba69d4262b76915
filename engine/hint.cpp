#include "engine/hint.h"

#include "count/count.h"

namespace {

// Search nodes of the count that looks for the question's completion
// before any solve.
const long kHintCountBudget = 200000;

void clearHint(VokHint& hint, int kind) {
    hint.kind = kind;
    hint.cell = -1;
    hint.number = 0;
    hint.wrong = 0;
    hint.step = OutcomeStep{};
}

// The question's one completion into answer: hkStep when there is one,
// else hkNoCompletion, hkMany or hkUnknown. The counter answers most
// questions at once (an empty grid too, which a solve would search for a
// long time); a question it cannot settle within its budget is solved.
int completionOf(VokSolve& v, const int* question, int boxEdge, int timeLimit, int* answer) {
    switch (countCompletions(question, boxEdge, 2, kHintCountBudget, answer)) {
    case ccNone: return hkNoCompletion;
    case ccOne: return hkStep;
    case ccMany: return hkMany;
    default: break;
    }
    VokOptions options;
    options.timeLimit = timeLimit;
    options.minimumGivens = 0;
    const int result = vokSolve(v, question, boxEdge, options);
    const int cells = geometryOf(boxEdge).cells;
    if (result == -1 || result == srConflict) return hkNoCompletion;
    if (result == srVague) return hkMany;
    if (result != srSolved || v.outcome.answerCheck == auUnknown) return hkUnknown;
    for (int i = 0; i < cells; ++i) answer[i] = v.outcome.board[i];
    return hkStep;
}

}  // namespace

int vokHint(VokSolve& v, const int* question, const int* position, int boxEdge, int timeLimit, VokHint& hint) {
    clearHint(hint, hkRefused);
    if (boxEdge < 3 || boxEdge > 5) return hint.kind;
    const int cells = geometryOf(boxEdge).cells;
    const int side = boxEdge * boxEdge;
    // The position as the person sees it: the givens with the own numbers.
    int seen[kMaxCells];
    for (int i = 0; i < cells; ++i) {
        if (question[i] < 0 || question[i] > side || position[i] < 0 || position[i] > side) return hint.kind;
        if (question[i] && position[i] && position[i] != question[i]) return hint.kind;
        seen[i] = question[i] ? question[i] : position[i];
    }
    // The solves print nothing and show nothing.
    v.solver.observer = nullptr;
    int answer[kMaxCells];
    const int found = completionOf(v, question, boxEdge, timeLimit, answer);
    if (found != hkStep) {
        clearHint(hint, found);
        return hint.kind;
    }
    int empty = 0;
    for (int i = 0; i < cells; ++i) {
        if (!seen[i]) {
            ++empty;
        } else if (seen[i] != answer[i]) {
            if (hint.wrong++ == 0) {
                hint.cell = i;
                hint.number = seen[i];
            }
        }
    }
    if (hint.wrong) {
        hint.kind = hkWrong;
        return hint.kind;
    }
    if (empty == 0) {
        clearHint(hint, hkComplete);
        return hint.kind;
    }
    // The own numbers are right: the position is solved from them as
    // givens, its steps and proofs gathered, and its first step taken.
    VokOptions options;
    options.flags = sfFullLadder;
    options.timeLimit = timeLimit;
    options.minimumGivens = 0;
    options.steps = true;
    options.trialChains = false;  // only the first step is taken
    vokSolve(v, seen, boxEdge, options);
    if (v.outcome.steps.count == 0) {
        clearHint(hint, hkUnknown);
        return hint.kind;
    }
    clearHint(hint, hkStep);
    hint.step = v.outcome.steps.items[0];
    return hint.kind;
}
