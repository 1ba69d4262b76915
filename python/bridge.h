// The engine for the Python module: questions read by the question reader,
// solved into the JSON records that /Oj writes, and generated. Nothing here
// ends the process: an error comes back as its message and exit status.
// Plain C++; the binding (module.cpp) turns these into Python objects.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The process-wide set-up, once, before any other call: messages to no
// terminal, no echo of the lines read, no alert, the language decided.
void bridgeInit();

// One question as read, or a question that could not be read (error set).
struct BridgeQuestion {
    std::vector<int> values;  // edge^4 values, row-major, 0 = empty; empty for an error
    int edge = 0;             // box edge 3, 4 or 5; 0 when not known
    long index = 1;           // its number in its input, from 1
    long line = 0;            // line of its first row or one-line form; 0 when none
    std::string error;        // the message of a question that could not be read
};

// An error that ends what the command line was doing: its message without
// the fatal prefix, and the exit status the command line ends with.
struct BridgeError {
    bool set = false;
    std::string message;
    int status = 0;
};

// A place in a file where reading can start again as if it had read
// everything before: the byte offset and line number after a question that
// was read whole (nothing is held back or passed over there), and the number
// of items before it.
struct BridgeMark {
    long items = 0;
    long offset = 0;
    long line = 0;
};

// Reads the questions of an open file, as `vok FILE` reads them (with /K
// when keepGoing: a question that cannot be read becomes an item with its
// error and reading goes on). Items are numbered from 1 in file order; those
// numbered first .. first + count - 1 are appended to out (count < 0: all
// from first). Without keepGoing reading stops at the first bad question,
// which is the last item. A failing read sets fatal. name is the file's
// name in messages. With from, reading starts at that mark (the file must
// be seekable); with marks, a mark is noted after the first good question
// at or past every markEvery items. Returns the number of items read (the
// mark's included). Serialised: one read at a time in the process.
long bridgeRead(const char* name, std::FILE* file, bool keepGoing, long first, long count,
                std::vector<BridgeQuestion>& out, BridgeError& fatal, const BridgeMark* from = nullptr,
                long markEvery = 0, std::vector<BridgeMark>* marks = nullptr);
// The same on a text, or on the file of that name when isPath.
long bridgeReadSource(const std::string& source, bool isPath, bool keepGoing, long first, long count,
                      std::vector<BridgeQuestion>& out, BridgeError& fatal, const BridgeMark* from = nullptr,
                      long markEvery = 0, std::vector<BridgeMark>* marks = nullptr);

// What the command line's options make of a solve.
struct BridgeOptions {
    bool steps = false;      // /P: the record has "steps"
    int redundancy = 0;      // /R[d]: 0 none, 1..15 the depth
    int minimumGivens = 18;  // /Mn
    int timeLimit = 0;       // /Tl: seconds, 0 for the command line's default (15)
    bool keepGoing = false;  // /K: a bad question gives its error record
};

// Solves one question into its JSON record (one line, without the line
// break), as `vok FILE /Oj` writes it with the options given, the record's
// index and line those of the question. A question that cannot be read or
// set up sets error instead (or gives its error record with keepGoing); an
// error that ends the run sets error whatever keepGoing says (fatal).
// Returns true when json holds the record. Each thread solves on a solver
// of its own.
bool bridgeSolve(const BridgeQuestion& q, const BridgeOptions& options, std::string& json, BridgeError& error);

// Solves questions[i] into json[i] on `threads` threads of a pool kept for
// the process (at most one per online processor); errors[i] as bridgeSolve
// sets them. Without keepGoing the questions after the first that failed
// are left alone (their json empty). done, when given (room for one flag a
// question, all false), has done[i] set once json[i] and errors[i] are
// final. The calling thread waits and asks keepOn(context) every 50 ms
// whether to go on (it may take the records done meanwhile): when it
// returns false, questions not yet begun are left alone. Returns the
// number of the first failed question (from 0), or -1.
long bridgeSolveMany(const std::vector<BridgeQuestion>& questions, const BridgeOptions& options, int threads,
                     std::vector<std::string>& json, std::vector<BridgeError>& errors, bool (*keepOn)(void* context),
                     void* context, std::atomic<bool>* done = nullptr);

// Threads that /J0 takes: one per online processor, at most 64.
int bridgeProcessors();

// A generation run as `vok /Gcount/level/box/symmetry /Sseed /Oj` makes it:
// the records of the questions made (without their line breaks). Returns
// the number made; when fewer than count, stopped holds the message the
// command line prints then (status 2). keepOn, when set, is asked between
// attempts and ends the run early when it returns false. Serialised: one
// run at a time in the process.
int bridgeGenerate(int count, int level, int box, int symmetry, uint64_t seed, std::vector<std::string>& records,
                   BridgeError& stopped, bool (*keepOn)(void* context), void* context);
// A seed from the clock, as /G without /S takes it.
uint64_t bridgeClockSeed();
