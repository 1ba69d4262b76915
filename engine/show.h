// What the engine shows while it solves, when its Solver prints (out not
// null): the question and the verdicts, each pilot step as it is placed,
// the redundancy lists' boards, and in trace mode the candidates and the
// diagnostic dump. These are the report's operations (report/report.cpp);
// the engine calls nothing else of the report, and records nothing in it.
#pragma once

#include "engine/board.h"
#include "engine/outcome.h"

enum ReportKind {
    repQuestion = 0,
    repStep = 1,
    repAnswer = 2,
    repConflict = -1,
    repFailure = -2,
    repAlternative = -3,
    repVague = -4,
};

// Prints Board b as the kind asks, to its Solver's stream (nothing when
// that is null; the pending removal tag is taken all the same).
void reportBoard(int kind, int row, int col, Board& b, int code, const char* tag);
// A pilot step as one line with its reason (/E) instead of a step board.
void reportStepLine(Board& b, const OutcomeStep& step);
void printCandidates(const Board& b);
void dumpBoard(const Board& b);
