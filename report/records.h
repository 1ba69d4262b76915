// Records of questions for other programs: one CSV record (RFC 4180, after
// a header line) or one JSON object per line (JSON Lines) per question.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/board.h"
#include "engine/hint.h"
#include "engine/outcome.h"
#include "engine/solver.h"

// The fields of one record. Unknown or empty fields: 0 for line and size,
// -1 for numbers, null for texts, "" for the one-line boards and message.
struct QuestionRecord {
    long index;            // 1-based question number in the file
    long line;             // line of its first row or digit string
    int size;              // 9, 16 or 25
    int givens;
    const char* result;    // "solved", "unfinished", "contradiction", "vague", "timeout", "error"
    const char* level;     // level word of a solved question
    int solutions;         // exact completion count: 0, 1, 2 = two or more
    long trials;           // of the ordinary solve
    char question[kMaxCells + 1];     // one-line forms: '.' empty, 1-9, a-p
    char solution[kMaxCells + 1];
    char alternative[kMaxCells + 1];
    int redundancyLevel;   // the redundancy check's closing figures
    int redundancyListed;
    long redundancyTrials;  // trials of the redundancy check's solves
    char message[4096];    // error or time-out text, without prefix
    double ms;             // wall time of the question
    bool withRedundancy;   // JSON: a "redundancy" member with the outcome's chains (gathered only then)
    bool withSteps;        // JSON: a "steps" member with the outcome's steps (gathered only then)
    bool withRedundancyTrials;  // a run with the redundancy check: the redundancy_trials field
    const Outcome* outcome;  // the solve's outcome (its chains and steps), or null
    bool withSeed;         // a generated question: a "seed" field after ms (a string in JSON)
    bool withTechnique;    // /X: a "technique" field after ms, before any seed
    const char* technique;  // the hardest method of the extended ladder used; null for none
    uint64_t seed;
};

// Empties every field (index, line and the flags included).
void clearRecord(QuestionRecord& r);

// Writes what comes before the first record: the CSV header line (nothing
// for JSON Lines). format is 'c' or 'j'; withTechnique names the column of
// the hardest extended method (/X), withRedundancyTrials the column of the
// redundancy check's trials (runs with the check).
void writeRecordHeader(FILE* out, char format, bool withSeed = false, bool withTechnique = false,
                       bool withRedundancyTrials = false);

// Writes one record, ended by its line break (CRLF in CSV, LF in JSON).
// False when the stream took less than the whole record (an error or a
// memory stream that could not grow: its error flag need not say so).
bool writeRecord(FILE* out, char format, const QuestionRecord& r);

// Fills the solve's fields of a record from the outcome of the solve of
// the question read into question: size, givens, result, level, solutions
// (the exact count of the givens' completions), trials, question, solution
// and alternative, and with withRedundancy the check's figures and trials; the
// time-out message when the question timed out. utf8 gives the message in
// UTF-8 (JSON). Index, line and ms are left to the caller.
void fillSolveRecord(QuestionRecord& r, const int* question, const Outcome& o, bool withRedundancy, bool utf8);

// Formats a message pair without prefix or leading newlines into the
// record's message, in the run's language; in UTF-8 when utf8 is set.
void recordMessage(QuestionRecord& r, bool utf8, const char* english, const char* japanese, ...);

// One-line form of the cellCount values of a grid of box edge n into out
// (room for cellCount + 1): '.' for 0, '1'-'9', 'a'-'p' for 10-25, '?' for
// a value outside 0-25.
void oneLineForm(const int* values, int n, char* out);

// One-line form of the numbers of a Board of the current size.
void boardOneLine(const Board& b, char* out);


// Writes a hint as one JSON object on a line of its own: "hint" (its kind:
// "step", "wrong", "complete", "none", "many", "unknown", "refused"),
// "size", "cell" [row, column] and "number" of a wrong own number (else
// null), "wrong" (how many are wrong), "step" (the step as in a record's
// steps, with its proof, removals and candidates; else null). o is the
// outcome of the hint's solve. index and line (when index > 0) lead the
// object as in a record. The reasons in Japanese when japanese is set.
// False when the stream took less than the whole object.
bool writeHintRecord(FILE* out, const VokHint& hint, const Outcome& o, int side, bool japanese, long index = 0,
                     long line = 0);
