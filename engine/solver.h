// The state of one solve: its settings, the trial search's clock and
// memory, the redundancy check's lists and the results of the question in
// hand. Every operation of the engine works on the Solver that its Board
// names, so two solvers can work at the same time (in two threads).
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/board.h"
#include "engine/outcome.h"

const int kMaxTrialDepth = 15;

struct SolveObserver;  // engine/show.h
struct ChainWork;      // engine/chain.cpp

// The completion count that a depth-0 trial search takes (the dead-branch
// filter and the proof of a unique answer read it).
struct CompletionCount {
    bool valid;
    int size;                   // side of the counted Board
    int result;                 // ccNone, ccOne, ccMany or ccUnknown
    int grid[kMaxCells];        // placed numbers of the counted Board
    int solution[kMaxCells];    // its completion when result is ccOne
    int second[kMaxCells];      // with ccMany, two different completions
};

// The main Board's guesses in the solve in hand: the guessed cells and
// numbers in order, and the count that the first depth-0 trial search took
// (ccUnknown when none was taken).
struct Guesses {
    int count;
    int cells[kMaxCells];
    int numbers[kMaxCells];
    bool counted;
    int result;
    int first[kMaxCells];
    int second[kMaxCells];
};

// The chain of the latest filtered depth-0 trial search (see trial.cpp).
struct TrialChain {
    bool valid;
    int depth;                      // D
    int next;                       // the level whose Board the main Board should equal
    int cells[kMaxTrialDepth + 1];  // per level: the cell tried on its Board
    int numbers[kMaxTrialDepth + 1];
    int seq[kMaxTrialDepth + 1];    // and that Board's placements and fingerprint
    int cycle[kMaxTrialDepth + 1];  // and the cycle of its solve at the stall
    uint64_t print[kMaxTrialDepth + 1];
};

const int kRedundancyLevels = 10;
struct RedundancyEntry {
    int row;    // 0-based
    int col;    // 0-based
    int given;  // the given that was left out
    int found;  // the number the reduced solve placed there
};

struct Solver {
    // Settings.
    const Geometry* geo;   // size of the question in hand
    bool trace;            // trace mode (/Yt), set from the solve flags by initBoard
    int minimumGivens;     // least number of givens of a question
    int timeLimit;         // seconds from the first trial; 0 = none
    int progressInterval;  // seconds between progress lines; 0 = none
    FILE* out;             // everything the solve prints (standard output); null: it prints nothing
    const SolveObserver* observer;  // what shows the solve (the text report); null: nothing is shown
    Outcome* outcome;      // filled by solveQuestion when not null
    bool explain;          // pilot steps as lines with their reasons, not boards (/E)
    // The question's one completion when the caller has proved it (the
    // generator, which tested the question's uniqueness just before); the
    // trial search then takes it in place of its own count. Null: unknown.
    const int* knownAnswer;
    bool extended;         // the extended ladder runs on the main Board (/X)

    // Called after every placement and removal on a Board of this solve,
    // trial Boards included, when set (the check of the Board's invariants).
    void (*onDeduction)(const Board& b, void* context);
    void* deductionContext;

    // Proofs of the main Board's steps and removals, gathered into the
    // outcome when its steps are asked for or explained (set by initBoard).
    bool proofs;
    uint32_t stepRemovals;  // the first removal entry of the step to come
    Proof stepProof;         // the proof of the step being placed
    uint32_t stepCandidates;  // and where its candidates start in the log
    // The chains of the trial step being placed (chain links
    // [stepChainsFrom, stepChainsTo)), and while they are made, their
    // recorder (engine/chain.cpp).
    uint32_t stepChainsFrom;
    uint32_t stepChainsTo;
    ChainWork* chainWork;

    // The trial search: counter and clock of the question (the redundancy
    // check's trials included: the clock covers both).
    int trialCount;
    int checkTrialsFrom;  // trialCount when the redundancy check began; -1 before
    long trialStart;
    long lastProgress;
    int timeoutSeconds;  // seconds shown by the latest time-out message
    // Its memory across the stalls of one solve.
    CompletionCount counted;
    bool filterOn;  // while a depth-0 trial search runs with a useful count
    bool chainPrints;  // its chain Boards are fingerprinted (the main Board shows its steps)
    Guesses guesses;
    TrialChain chain;

    // The redundancy check of the question.
    RedundancyEntry redundancyList[kRedundancyLevels];
    int deepestLevel;
    int listedCount;
    int redundancyDepth;

    // The extended ladder in the latest solve: whether its main Board has
    // one completion (0 not counted yet, 1 one, -1 not shown), and the
    // hardest of its methods used (mdNone for none).
    int extendedUnique;
    int hardestExtended;

    // How the latest solve's answer is known to be the only one.
    int answerCheck;

    // Cell of the given that the latest board set-up refused (out of range,
    // or clashing with one before it in row-major order); -1 for none.
    int badGiven;
};

// The trials of the question's ordinary solve, and those of its redundancy
// check (-1 when none began).
inline long solveTrials(const Solver& s) { return s.checkTrialsFrom >= 0 ? s.checkTrialsFrom : s.trialCount; }
inline long checkTrials(const Solver& s) { return s.checkTrialsFrom >= 0 ? s.trialCount - s.checkTrialsFrom : -1; }

// A solver with every field at its start value, for boxes of edge n.
void initSolver(Solver& s, int n);

// The command line's solver (the run's one default instance).
Solver& defaultSolver();

// The observer that solvers take when set up (initSolver), and the default
// solver at once: the command line sets the text report's before it runs.
void setDefaultObserver(const SolveObserver* observer);
