// The next deduction from a person's position: the question's givens and
// the person's own numbers, as values. A hint looks at the question's one
// completion first: an own number that differs from it is pointed out
// before anything else; otherwise the position (own numbers counting as
// placed) is solved with its steps gathered and the first step is the hint,
// with the removals that come before it and its proof, exactly as the step
// log of a solve from that position gives it.
#pragma once

#include "engine/vok.h"

enum HintKind {
    hkStep = 0,      // the next step: hint.step, its removals in the outcome
    hkWrong,         // an own number differs from the completion: hint.cell, hint.number
    hkComplete,      // every cell is filled, and rightly
    hkNoCompletion,  // the givens have no completion (a clash, or no way to finish)
    hkMany,          // the givens have two or more completions: no own number can be judged
    hkUnknown,       // the completion was not found within the time limit
    hkRefused,       // the position does not fit the question (a value out of range,
                     // an own number on a given that differs from it)
};

struct VokHint {
    int kind;     // HintKind
    int cell;     // hkWrong: the first wrong cell in row-major order; -1 otherwise
    int number;   // hkWrong: the own number there
    int wrong;    // hkWrong: how many own numbers are wrong in all
    // hkStep: the first step of the position's solve; its removals are
    // v.outcome.removals.items[step.removalsFrom, step.removalsTo), its
    // candidates before it v.outcome.candidates.masks + step.candidatesAt.
    OutcomeStep step;
};

// The hint for a question of box edge boxEdge (3, 4, 5): question holds the
// givens, position the givens and the person's own numbers (boxEdge^4
// values each, row-major, 0 = empty; a given's cell in position is 0 or
// the given). timeLimit: seconds of trial search for each of the two solves
// (0 = none). There is no least number of givens. The outcome of v is the
// position's solve afterwards (for hkStep). Returns hint.kind.
int vokHint(VokSolve& v, const int* question, const int* position, int boxEdge, int timeLimit, VokHint& hint);
