// The outcome of the solve of one question: what the report, the records,
// the generator and any other program read of it. The solver fills it; the
// step log and the redundancy chains only when asked, in lists whose storage
// comes from the memory manager (running out is status 71) and is kept for
// the next question.
#pragma once

#include <cstdint>

#include "engine/geometry.h"
#include "engine/ladder.h"
#include "engine/level.h"

// The unit that forced a placement, where the method knows it.
// The method table's unit kinds, a cell being none for a step.
enum StepUnit : int8_t { suNone = ukNone, suRow = ukRow, suCol = ukCol, suBox = ukBox };

// The proof of a deduction: the units it rests on (UnitKind and 0-based
// index; a placement's own cell is no unit here), the numbers of its
// pattern as candidate bits, and its pattern cells (cell indexes). For a
// placement: a single's unit and the placed cells that keep the number out
// of the unit's other cells (or, for a cell's only number, those that hold
// its other numbers); for a removal: the pattern that allows it (a pair's
// two cells, the places of a number in the line or box of a reduction).
const int kMaxProofCells = 32;
struct Proof {
    int8_t unitKind[2];
    int8_t unitIndex[2];
    uint32_t numbers;
    int16_t cellCount;
    int16_t cells[kMaxProofCells];
    // A chain's nodes: the candidate each cell stands for (0 for a plain cell).
    int8_t cellNumbers[kMaxProofCells];
};

// One application of a removal method on the main Board: the method, its
// proof and the candidates it took (cell index and number each).
const int kMaxRemoved = 50;
struct OutcomeRemoval {
    int8_t method;  // MethodId
    Proof proof;
    int16_t count;
    int16_t cells[kMaxRemoved];
    int8_t numbers[kMaxRemoved];
};
struct RemovalLog {
    OutcomeRemoval* items;
    uint32_t count;
    uint32_t cap;
};
// The chains of a trial step: for each candidate that the step's trials
// reject, the deductions from the assumption to a contradiction, kept to
// those the contradiction depends on. The links of all chains of a run in
// one list, in order: a chain is its assumption (clAssume, at its level),
// its deductions, and its end: a cell without candidates, a unit without a
// place for a number, or, when the ladder stalls, clTrials (a cell whose
// every candidate fails), followed by one chain a level deeper for each of
// those candidates. clCut ends a chain that was not followed to its end.
enum ChainLinkKind : int8_t {
    clAssume = 1,   // cell = number, assumed
    clPlace,        // a placement by method (proof in removal.proof)
    clRemove,       // a removal (removal: method, proof, candidates taken)
    clNoCandidate,  // cell has no candidate left
    clNoPlace,      // number has no place left in unit
    clTrials,       // no method goes further: every candidate of cell (mask) fails
    clCut,          // not followed to its end (number: why, a ChainCut)
};
// Why a chain was cut: longer than the recorder takes; nested deeper than
// the trial search goes; no cell with few enough candidates to try.
enum ChainCut : int8_t { ccLong = 0, ccDeep = 1, ccWide = 2 };
struct ChainLink {
    int8_t kind;   // ChainLinkKind
    int8_t level;  // 0 for the chains of the step's own cell
    int8_t method;
    int8_t number;
    int16_t cell;
    int8_t unit;       // a placement's unit, or the unit of clNoPlace (UnitKind)
    int8_t unitIndex;  // 0-based
    uint32_t mask;     // clTrials: the cell's candidates
    OutcomeRemoval removal;
};
struct ChainLinkLog {
    ChainLink* items;
    uint32_t count;
    uint32_t cap;
};

// The candidates of the main Board before each step: one mask per cell,
// a step's masks starting at its candidatesAt.
struct CandidateLog {
    uint32_t* masks;
    uint32_t count;
    uint32_t cap;
};

// One placement of the main Board: 0-based row and column, the number, the
// step's level, the placing method (MethodId) and its tag as printed; the
// unit that forced it (its 0-based row, column or box), the depth of a
// trial search's placement, and the method of the latest candidate removal
// made since the previous placement (mdNone when none).
struct OutcomeStep {
    int16_t row;
    int16_t col;
    int16_t num;
    Level level;
    char tag[8];
    int8_t unit;       // StepUnit
    int8_t unitIndex;  // 0-based
    int8_t method;
    int8_t dropMethod;
    int8_t depth;
    // With proofs gathered (the steps asked for): the step's proof, the
    // removals since the previous step (removals[removalsFrom, removalsTo)),
    // and where its candidates before the step start in the candidate log.
    bool hasProof;
    Proof proof;
    uint32_t removalsFrom;
    uint32_t removalsTo;
    uint32_t candidatesAt;
    // A trial step's chains: chainLinks[chainsFrom, chainsTo).
    uint32_t chainsFrom;
    uint32_t chainsTo;
};
struct StepLog {
    OutcomeStep* items;
    uint32_t count;
    uint32_t cap;
};

// One listed chain of the redundancy check: the removed givens as cell
// indexes with their numbers, in the order of removal.
const int kMaxChain = 10;
struct OutcomeChain {
    int16_t cells[kMaxChain];
    int8_t givens[kMaxChain];
    int8_t length;
};
// The chains packed, for a question can list hundreds of thousands of them:
// per chain its length, then per removed given its cell (two bytes, low
// first) and its number.
struct ChainLog {
    uint8_t* bytes;
    uint32_t count;  // chains
    uint32_t used;   // bytes
    uint32_t cap;    // bytes
};

struct Outcome {
    // Asked for before the solve.
    bool wantSteps;   // gather the main Board's steps (pilot solves)
    bool wantChains;  // gather the chains that the redundancy check lists
    bool wantTrialChains;  // with the steps' proofs: the chains of the trial steps
    StepLog steps;
    ChainLog chains;
    RemovalLog removals;      // with the steps or explained steps: the removals before each step
    CandidateLog candidates;  // and the candidates before each step
    ChainLinkLog chainLinks;  // and the chains of the trial steps

    // Filled by the solve.
    int edge;          // box edge of the question
    int result;        // of the question: srSolved .. srTimeout (a redundancy check's time-out included)
    int ordinary;      // of the ordinary solve, before any redundancy check
    Level level;       // of a solved question (Level::None otherwise, or without the full ladder)
    int technique;     // with /X: the hardest method of the extended ladder used (MethodId; mdNone for none)
    long trials;       // trials of the ordinary solve's trial search
    long redundancyTrials;  // and of the redundancy check's solves; -1 when no check ran
    int answerCheck;   // how a solved answer is known to be the only one (auDeduced .. auUnknown)
    uint8_t board[kMaxCells];   // the answer; the board as far as it got; the first board of a vague question
    uint8_t second[kMaxCells];  // the second board of a vague question
    bool hasBoard;
    bool hasSecond;
    int deepestLevel;  // the redundancy check's closing figures (deepestLevel -1: none listed)
    int listed;
    int timeoutSeconds;  // seconds of a time-out
};

// Empties the results (the lists keep their storage); wantSteps and
// wantChains stay.
void clearOutcome(Outcome& o);

// Appends to the lists; storage runs out as for any block (status 71).
void addStep(StepLog& log, const OutcomeStep& step);
// A new removal entry at the end of the log, empty, for the caller to fill.
OutcomeRemoval& addRemoval(RemovalLog& log);
ChainLink& addChainLink(ChainLinkLog& log);
// Room for count more masks at the end of the log; returns where they start.
uint32_t addCandidates(CandidateLog& log, uint32_t count);
void addChain(ChainLog& log, const OutcomeChain& chain);
// Reads the chain that starts at byte offset at of the log into chain;
// returns the offset of the next one.
uint32_t readChain(const ChainLog& log, uint32_t at, OutcomeChain& chain);
