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
    int symmetry;               // symNone .. symDiagonals
    int removal;                // rmMinimal or rmBounded
    int question[kMaxCells];    // row-major, 0 = empty
    int solution[kMaxCells];    // the one completion
};

// How givens are removed. Minimal: every given that can go while exactly one
// completion remains goes, in one pass (the question is minimal). Bounded
// (removal bounded by the level): a given goes only when, besides, the
// ordinary solve still solves the question at or below the asked level;
// passes repeat until one removes nothing.
const int rmMinimal = 0;
const int rmBounded = 1;

// Symmetries of the givens (the fourth field of /G): a given is removed
// together with its whole orbit.
const int symNone = 0;
const int symRotate180 = 1;
const int symRotate90 = 2;
const int symMirrorLeftRight = 3;
const int symMirrorUpDown = 4;
const int symDiagonals = 5;
const int kSymmetries = 6;

// Name of symmetry 0..5, as the comment line of a question shows it.
const char* symmetryName(int symmetry);

// The cells of the orbit of cell under symmetry on boxes of boxEdge, cell
// first; returns their number (1 to 4).
int symmetryOrbit(int boxEdge, int symmetry, int cell, int* orbit);

// What one attempt is asked for.
struct GenerateRequest {
    int boxEdge;        // 3, 4 or 5
    int level;          // 0 any, 1 Easy .. 5 Hard++
    int symmetry;       // symNone .. symDiagonals
    int removal;        // rmMinimal or rmBounded
    int minimumGivens;  // least number of givens
};

// The removal a request gets unless one is forced: bounded on 25 x 25 and
// for levels 1 to 4, minimal for any level and Hard++ on 9 x 9 and 16 x 16.
int defaultRemoval(int boxEdge, int level);

// Attempts without a find after which a run of the request stops.
int attemptsWithoutFind(int boxEdge, int level);

// Called, when set, after every test of a removal: the givens left and the
// tests made in the attempt so far.
extern void (*removalProgress)(int givens, long tests);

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
// trial search's time limit set to timeLimit seconds (0: no clock at all). Returns the level
// 1..5 of a solved question, 0 otherwise. The solver's counters, clock
// settings and size are as before on return.
// When trials is not null it receives the grading solve's trial counter.
// answer, when given, is the question's one completion, already proved
// unique by the caller: the trial search then counts nothing itself.
int gradeQuestion(int boxEdge, const int* question, int timeLimit, long* trials = nullptr,
                  const int* answer = nullptr);

// Level 1..4 of a question that the method ladder alone solves (the level
// the ordinary solve gives it), 0 when the ladder stalls.
int ladderLevel(int boxEdge, const int* question);

// Level word (the one a solve's success line shows) of level 1..5.
const char* levelWord(int level);

// Bounded removal: from question (a complete grid on entry), removes orbits
// of givens in an order drawn from rng while exactly one completion remains
// and the ordinary solve (no clock) solves the question at a level of at
// most bound, never below minimumGivens givens; passes repeat until one
// removes nothing. Returns the givens left; *level receives the level of
// the question left and *trials its grading solve's trial counter.
int reduceBounded(int boxEdge, uint64_t& rng, int* question, int minimumGivens, long budget, int symmetry, int bound,
                  int* level, long* trials);

// Minimal removal by orbits (symmetry 0: reduceToMinimal).
int reduceSymmetric(int boxEdge, uint64_t& rng, int* question, int minimumGivens, long budget, int symmetry);

// One attempt from seed: grid, removal, grading. On a level 1..5 the
// question is in out; otherwise gaNotMinimal or gaUnsolved. A bounded
// removal yields only questions of the asked level (any level: 1..5).
int makeAttempt(uint64_t seed, const GenerateRequest& request, GeneratedQuestion& out);
// Any level, minimal removal, no symmetry (timeLimit is not used: the
// grading solve has no clock).
int makeAttempt(uint64_t seed, int boxEdge, int minimumGivens, int timeLimit, GeneratedQuestion& out);

// Seed of the attempt after the one with seed: a fixed chain, so that a
// question's own seed, given with /S and /G1, makes it again first.
uint64_t nextAttemptSeed(uint64_t seed);
