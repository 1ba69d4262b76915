// The run's option word and option values, and the command line parser.
#pragma once

#include <cstdint>

extern uint32_t runFlags;  // starts as 0x90
const uint32_t rfTrace = 0x0001;
const uint32_t rfFullLadder = 0x0002;
const uint32_t rfQuietSteps = 0x0004;
const uint32_t rfRedundancy = 0x0008;
const uint32_t rfReserved = 0x0010;  // /Yr, /Nr: read by nothing
const uint32_t rfEcho = 0x0080;
const uint32_t rfNormalise = 0x0400;
const uint32_t rfInitial = 0x90;
// The bits handed to the solve: rfTrace, rfFullLadder, rfQuietSteps,
// rfRedundancy, rfNormalise and the redundancy depth (sfDepthShift).
const uint32_t rfSolveMask = 0xF40F;

// Defaults for a time limit and progress interval left at 0 (seconds).
const int kDefaultTimeLimit = 15;
const int kDefaultProgressInterval = 3;

extern int redundancyDepth;  // option /R[d]
extern int timeLimit;
extern int progressInterval;
// Generation (/G[n][/l[/b]], /Sseed): generateCount 0 means a file is read.
extern int generateCount;
extern int generateLevel;    // 0 any, 1 Easy .. 5 Hard++
extern int generateBoxEdge;  // 3, 4 or 5
extern int generateSymmetry;  // 0 none .. 5 both diagonals
extern int generateRemoval;   // -1 by size and level, 0 minimal, 1 bounded by the level
extern bool seedGiven;
extern uint64_t randomSeed;

// Least number of givens a question must have (/Mn).
extern int minimumGivens;
// /K: a question that cannot be read, set up or checked fails alone and
// the run goes on.
extern bool keepGoing;
// /Jn: worker threads that solve the questions of the file (1: the
// questions are solved one after the other in the run's own thread).
extern int jobThreads;
#ifdef __EMSCRIPTEN__
// The WebAssembly build has no threads: /J is read, and the run takes one.
const int kMaxJobThreads = 1;
#else
const int kMaxJobThreads = 64;
#endif
// /E: each step as one line with its reason instead of a board (implies /P).
extern bool explainSteps;
// /X: the extended ladder (fish, wings, uniqueness patterns) runs before
// the trial search.
extern bool extendedLadder;
// Record format (/Oc, /Oj): 0 for the boards, 'c' for CSV, 'j' for JSON Lines.
extern char recordFormat;

// /Wgrid: the person's own numbers on the question, in the one-line form
// ('.', '_' or '0' for none; a given's cell may hold its given), for which
// the run prints the next step instead of the solve; null without /W.
// hintValues holds them as numbers, hintCells their count (81, 256, 625).
extern const char* hintPosition;
extern int hintValues[625];
extern int hintCells;

// Parses the arguments (argv[0] is skipped). Returns the question file name
// ("-" for standard input), or null when none was given. Help and bad
// arguments end the process.
const char* parseArguments(int argc, char** argv);
