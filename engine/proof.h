// Proofs of the main Board's deductions, gathered while its steps are shown
// and asked for (records with steps, explained steps): the removal methods
// note the pattern their removals rest on, the removals themselves are
// logged as they are applied, and each step takes its own proof, the
// removals since the step before it and the candidates it was found on.
#pragma once

#include "engine/board.h"
#include "engine/solver.h"

// Whether Board b gathers proofs: the main Board of a solve that shows its
// steps, with proofs asked for.
inline bool gathersProofs(const Board& b) {
    return (b.flags & bfWatched) && b.solver->proofs && b.trialDepth == 0 && (b.flags & bfPilot);
}
// Whether the methods make proofs on Board b: where they are gathered, and
// on the trial copies whose deductions are recorded as chains.
inline bool makesProofs(const Board& b) {
    return (b.flags & bfWatched) && b.solver->proofs && (b.trialDepth == 0 ? (b.flags & bfPilot) != 0 : (b.flags & bfChain) != 0);
}
// Calls the Solver's check after a deduction, when it has one.
inline void watchDeduction(const Board& b) {
    if ((b.flags & bfWatched) && b.solver->onDeduction) b.solver->onDeduction(b, b.solver->deductionContext);
}

// A proof with its units and numbers, no cells yet.
Proof makeProof(int kind0, int index0, int kind1, int index1, uint32_t numbers);
void addProofCell(Proof& proof, int cell);
// Logs that a removal by method under proof took num from cell: its
// candidates go to one entry of the outcome's removals, opened with the
// first of them (opened says whether it is; a full entry is followed by
// another with the same proof).
void logRemoval(Board& b, MethodId method, const Proof& proof, int cell, int num, bool& opened);
// The proof of placing num at cell by method, from the Board before the
// placement.
Proof placementProof(const Board& b, int cell, int num, MethodId method);
// Logs the candidates of every cell; returns where they start.
uint32_t logCandidates(const Board& b);
