// Trial search: guesses the number of one cell on Board copies, with its
// trial counter and clock (kept in the Board's Solver).
#pragma once

#include "engine/board.h"
#include "engine/solver.h"

// Results of m9: no trial cell or no single solution; a number placed on
// the main Board; on a trial Board, its one solution found; stopped by the
// time limit.
const int tsNone = 0;
const int tsPlaced = 1;
const int tsSolved = 4;
const int tsStopped = -1;

// pickTrialCell passes over cells with this many candidates or more.
const int kTrialCandidateCap = 10;
// The clock is read (progress line, time limit) every this many trials.
const int kTrialsPerClockRead = 10;

int pickTrialCell(Board& b, int& row, int& col);
int m9(Board& b);

// Whether the answer of a solve is its only completion. The trial search's
// placements on the main Board are guesses; beginGuesses forgets those of
// the solver's previous solve (call it before solving a main Board).
void beginGuesses(Solver& s);
// Keeps the two boards shown for an ambiguous question in s's outcome.
void noteVague(Solver& s, const Board& first, const Board& second);
// Answers for a solved main Board b: auDeduced when no guess was made (the
// deductions alone prove it), auUnique, auOther (another completion of the
// givens is written into other, one number a cell) or auUnknown when the
// searches ran out of their budgets.
const int auDeduced = 0;
const int auUnique = 1;
const int auOther = 2;
const int auUnknown = 3;
int answerUniqueness(const Board& b, int* other);
