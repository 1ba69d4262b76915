// Question generator: random complete grids, removal of givens down to a
// minimal question with exactly one completion, and a silent grading solve.
// Everything random is drawn from a seed with nextRandom, so a seed and the
// options give the same questions on every run and build.
#pragma once

#include <cstdint>

#include "engine/board.h"

// One generated question, with what its record and comment line need.
struct GeneratedQuestion {
    int boxEdge;                // 3, 4 or 5
    int givens;                 // number of givens left
    int level;                  // 1 Easy .. 5 Hard++
    uint64_t seed;              // seed of the attempt that made it
    long trials;                // trial counter of the grading solve
    int question[kMaxCells];    // row-major, 0 = empty
    int solution[kMaxCells];    // the one completion
};

// Results of makeAttempt besides a level 1..5.
const int gaNotMinimal = -1;  // below the least number of givens, or a count ran out of budget
const int gaUnsolved = 0;     // the grading solve did not solve it (unfinished or timed out)

// Fills grid (boxEdge^4 cells) with a random complete grid drawn from rng.
void fillRandomGrid(int boxEdge, uint64_t& rng, int* grid);

// Removes the givens of question (a complete grid on entry) one by one in an
// order drawn from rng, keeping each removal that leaves exactly one
// completion, until none can go. Returns the number of givens left, or -1
// when it would fall below minimumGivens or a count ran out of its budget.
int reduceToMinimal(int boxEdge, uint64_t& rng, int* question, int minimumGivens, long budget);

// Solves question the way an ordinary run does, printing nothing, with the
// trial search's time limit set to timeLimit seconds. Returns the level
// 1..5 of a solved question, 0 otherwise. The solver's counters, clock
// settings and the size globals are as before on return.
// When trials is not null it receives the grading solve's trial counter.
int gradeQuestion(int boxEdge, const int* question, int timeLimit, long* trials = nullptr);

// Level word (the one a solve's success line shows) of level 1..5.
const char* levelWord(int level);

// One attempt from seed: grid, removal, grading. On a level 1..5 the
// question is in out; otherwise gaNotMinimal or gaUnsolved.
int makeAttempt(uint64_t seed, int boxEdge, int minimumGivens, int timeLimit, GeneratedQuestion& out);

// Seed of the attempt after the one with seed: a fixed chain, so that a
// question's own seed, given with /S and /G1, makes it again first.
uint64_t nextAttemptSeed(uint64_t seed);
