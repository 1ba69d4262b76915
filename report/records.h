// Records of questions for other programs: one CSV record (RFC 4180, after
// a header line) or one JSON object per line (JSON Lines) per question.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/board.h"
#include "engine/solver.h"

// One placement of the main Board (with /P), 1-based row and column.
struct RecordStep {
    int row;
    int col;
    int num;
    const char* level;  // step level word
    char tag[16];
};

// One listed chain of the redundancy check (with /R): removed givens as
// 1-based row, column and the given.
struct RecordChain {
    int length;
    int entries[kMaxSide][3];
};

// The steps and chains of a record, in lists that grow through the memory
// manager. Their storage is kept for the run: the next record reuses it.
struct RecordSteps {
    RecordStep* items;
    uint32_t count;
    uint32_t cap;
};
// The chains are kept packed, a byte a value (rows, columns, givens and
// lengths are at most 25): per chain its length, then row, column and given
// of each entry. A question can list hundreds of thousands of chains.
struct RecordChains {
    uint8_t* items;
    uint32_t count;  // chains
    uint32_t used;   // bytes
    uint32_t cap;    // bytes
};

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
    long trials;
    char question[kMaxCells + 1];     // one-line forms: '.' empty, 1-9, a-p
    char solution[kMaxCells + 1];
    char alternative[kMaxCells + 1];
    int redundancyLevel;   // the redundancy check's closing figures
    int redundancyListed;
    char message[4096];    // error or time-out text, without prefix
    double ms;             // wall time of the question
    bool withRedundancy;   // JSON: a "redundancy" member with the chains (gathered only then)
    RecordChains redundancy;
    bool withSteps;        // JSON: a "steps" member with the placements (gathered only then)
    RecordSteps steps;
    bool withSeed;         // a generated question: a "seed" field after ms (a string in JSON)
    uint64_t seed;
};

// Empties every field (index, line and the flags included); the lists keep
// their storage.
void clearRecord(QuestionRecord& r);

// Appends to the lists of a record; storage runs out as for any block
// (status 71).
void addRecordStep(QuestionRecord& r, const RecordStep& step);
void addRecordChain(QuestionRecord& r, const RecordChain& chain);

// Writes what comes before the first record: the CSV header line (nothing
// for JSON Lines). format is 'c' or 'j'.
void writeRecordHeader(FILE* out, char format, bool withSeed = false);

// Writes one record, ended by its line break (CRLF in CSV, LF in JSON).
void writeRecord(FILE* out, char format, const QuestionRecord& r);

// Fills the solve's fields of a record for a question of the current size
// that was read into question and solved on the main Board b: size, givens,
// result, level, solutions (the exact count of the givens' completions),
// trials, question, solution, and with withRedundancy the check's figures;
// the time-out message when the question timed out. ordinary is the result
// of the ordinary solve, result that of solveQuestion (which differs when
// the redundancy check ran out of time). utf8 gives the message in UTF-8
// (JSON). Index, line and ms are left to the caller.
void fillSolveRecord(QuestionRecord& r, const int* question, const Board& b, int ordinary, int result,
                     bool withRedundancy, bool utf8);

// Formats a message pair without prefix or leading newlines into the
// record's message, in the run's language; in UTF-8 when utf8 is set.
void recordMessage(QuestionRecord& r, bool utf8, const char* english, const char* japanese, ...);

// One-line form of the cellCount values of a grid of box edge n into out
// (room for cellCount + 1): '.' for 0, '1'-'9', 'a'-'p' for 10-25, '?' for
// a value outside 0-25.
void oneLineForm(const int* values, int n, char* out);

// One-line form of the numbers of a Board of the current size.
void boardOneLine(const Board& b, char* out);

// The record being gathered during the solve of a question in the calling
// thread, or null. The solve adds its main-Board steps, the redundancy
// chains it lists and the two boards of an ambiguous question.
extern thread_local QuestionRecord* recordInCollection;
void recordStep(const Board& b, int row, int col, const char* level, const char* tag);
void recordChain(const Solver& s);  // the chain that s's redundancy list shows now
void recordVagueBoard(bool first, const Board& b);
