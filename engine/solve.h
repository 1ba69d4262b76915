// Solve driver, trial search and redundancy check.
#pragma once

#include "engine/board.h"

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
int solveOne(int flags, int* question, Board& b);
int solveBoard(Board& b);
int verifyBoard(const Board& b);

// Trial search and its clock.
extern int trialCount;
extern long trialStart;
extern long lastProgress;
extern int trialTimeLimit;
extern int trialProgressInterval;
extern int timeoutSeconds;  // seconds shown by the latest time-out message
const int kMaxTrialDepth = 15;

int pickTrialCell(Board& b, int& row, int& col);
int m9(Board& b);

// Redundancy check.
const int kRedundancyLevels = 10;
struct RedundancyEntry {
    int row;    // 0-based
    int col;    // 0-based
    int given;  // the given that was left out
    int found;  // the number the reduced solve placed there
};
extern RedundancyEntry redundancyList[kRedundancyLevels];
extern int deepestLevel;
extern int listedCount;
extern int redundancyDepth;  // option /R[d]; each solve stores its low four bits

int checkRedundancy(int flags, const int* question, int depth, int start);
void printRedundancyList();
