// The run's option word and option values, and the command line parser.
#pragma once

#include <cstdint>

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

#ifdef __EMSCRIPTEN__
// The WebAssembly build has no threads: /J is read, and the run takes one.
const int kMaxJobThreads = 1;
#else
const int kMaxJobThreads = 64;
#endif

// The run's settings as the command line gives them: filled by
// parseArguments, completed by solveFile, and passed down to what reads them.
struct RunSettings {
    // The question file ("-" for standard input); null when none was given.
    const char* fileName = nullptr;
    uint32_t flags = rfInitial;  // the option word (rf* bits)
    int redundancyDepth = 0;     // option /R[d]
    int timeLimit = 0;
    int progressInterval = 0;
    // Generation (/G[n][/l[/b]], /Sseed): generateCount 0 means a file is read.
    int generateCount = 0;
    int generateLevel = 0;     // 0 any, 1 Easy .. 5 Hard++
    int generateBoxEdge = 3;   // 3, 4 or 5
    int generateSymmetry = 0;  // 0 none .. 5 both diagonals
    int generateRemoval = -1;  // -1 by size and level, 0 minimal, 1 bounded by the level
    bool seedGiven = false;
    uint64_t randomSeed = 0;
    // Least number of givens a question must have (/Mn).
    int minimumGivens = 18;
    // /K: a question that cannot be read, set up or checked fails alone and
    // the run goes on.
    bool keepGoing = false;
    // /Jn: worker threads that solve the questions of the file (1: the
    // questions are solved one after the other in the run's own thread).
    int jobThreads = 1;
    // /E: each step as one line with its reason instead of a board (implies /P).
    bool explainSteps = false;
    // /X: the extended ladder (fish, wings, uniqueness patterns, chains) runs
    // before the trial search.
    bool extendedLadder = false;
    // Record format (/Oc, /Oj): 0 for the boards, 'c' for CSV, 'j' for JSON Lines.
    char recordFormat = 0;
    // /Wgrid: the person's own numbers on the question, in the one-line form
    // ('.', '_' or '0' for none; a given's cell may hold its given), for
    // which the run prints the next step instead of the solve; null without
    // /W. hintValues holds them as numbers, hintCells their count (81, 256,
    // 625).
    const char* hintPosition = nullptr;
    int hintValues[625] = {};
    int hintCells = 0;
};

// Parses the arguments (argv[0] is skipped) into the run's settings. Help
// and bad arguments end the process.
RunSettings parseArguments(int argc, char** argv);
