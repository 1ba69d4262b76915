// Solve driver: the method ladder, the final check, and the solve of one
// question. The trial search and the redundancy check have headers of their
// own; they come along here because the driver's callers use them together.
#pragma once

#include "engine/board.h"
#include "engine/redundancy.h"
#include "engine/solver.h"
#include "engine/trial.h"

// Result codes of a solve.
const int srSolved = 0;
const int srUnfinished = 4;
const int srConflict = 8;
const int srVague = 12;
const int srTimeout = 20;

// The solve of one question on solver s (its settings: size, least number
// of givens, time limit, progress interval), the redundancy check after it
// when the flags ask. The results go to s's outcome when it has one: the
// ordinary solve's result (before any redundancy check), how a solved
// answer was known to be the only one (auDeduced, auUnique, or auUnknown
// when the searches ran out of budget; auOther when another completion was
// found and the solve ended vague), the boards, and the trial counter split
// into the ordinary solve's trials and the redundancy check's.
int solveQuestion(Solver& s, int flags, int* question, Board& b);
// The same on the command line's default solver, with these clock settings.
int solveQuestion(int flags, int* question, Board& b, int interval, int limit);
int solveOne(Solver& s, int flags, int* question, Board& b);
int solveOne(int flags, int* question, Board& b);

// Gives s the count that its trial search would take of grid's Boards when
// the caller has proved that solution is grid's only completion: every
// Board of the solve holds grid's numbers, so it need not count again.
void presetCount(Solver& s, const int* grid, const int* solution);
int solveBoard(Board& b);
// One cycle of the method ladder on b, without the trial search: 1 when a
// rung made progress, 0 when none did, -1 on a contradiction.
int ladderCycle(Board& b);
int verifyBoard(const Board& b);
