// Solve driver: the method ladder, the final check, and the solve of one
// question. The trial search and the redundancy check have headers of their
// own; they come along here because the driver's callers use them together.
#pragma once

#include "engine/board.h"
#include "engine/redundancy.h"
#include "engine/trial.h"

// Result codes of a solve.
const int srSolved = 0;
const int srUnfinished = 4;
const int srConflict = 8;
const int srVague = 12;
const int srTimeout = 20;

int solveQuestion(int flags, int* question, Board& b, int interval, int limit);
// Result of the ordinary solve of the question in hand, before any
// redundancy check.
extern int questionSolveResult;
// How the latest solve that ended solved knew its answer to be the only
// one (auDeduced, auUnique, or auUnknown when the searches ran out of
// budget); auOther when it found another completion and ended vague.
extern int answerCheck;
// The same for the ordinary solve of the question in hand.
extern int questionAnswerCheck;
int solveOne(int flags, int* question, Board& b);
int solveBoard(Board& b);
int verifyBoard(const Board& b);
