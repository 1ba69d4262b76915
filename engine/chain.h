// The chains of a trial step: why each candidate that the trials reject
// fails. Each rejected candidate is assumed on a copy of the Board, the
// ladder runs on it with every deduction recorded (placement, removal, with
// its proof) until the copy contradicts itself; where the ladder stalls,
// every candidate of one cell is followed the same way, a level deeper.
// The chain is then trimmed to the deductions the contradiction depends on:
// a deduction depends on the ones that took the candidates it reads (its
// cells' candidates, or its number in its unit's other cells). Made only
// where the steps' proofs are gathered; nothing else pays for it.
#pragma once

#include "engine/board.h"

struct ChainWork;

// The chains of the trial step about to place found at cell on the main
// Board b, into the outcome's chain links; the Solver's stepChainsFrom and
// stepChainsTo name them for the step.
void buildTrialChains(Board& b, int cell, int found);

// Longest chain recorded (raw deductions) for one rejected candidate,
// nested chains included, before it is cut.
const int kChainBudget = 6000;
