// Questions of one file solved by several threads (/Jn): the output is the
// same, byte for byte, as when they are solved one after the other.
#pragma once

#include <cstdio>

#include "question/reader.h"

struct JobCounts {
    int read;
    int failed;
};

// Solves the questions of file in `threads` worker threads on solvers of
// their own; each worker reads the next question, solves it, and writes the
// output of the questions done at the front, so each question's output is
// written whole, in the file's order: text to standard output, or with
// record output (/Oc, /Oj) the records to recordOut. settings are the run's
// (completed by solveFile): the flags of every solve, the record format,
// /K, the solvers' settings. At most 2 * threads questions are held at a time.
// An error that ends the run ends it when the output before it is written,
// with the status it has alone. Threads that cannot be started (no memory,
// a process limit) are said once on standard error and the run goes on
// with those that were; when not one was, nothing has been read and it
// returns false: the caller then solves the questions in turn. Otherwise
// it returns true with the counts.
struct RunSettings;
bool solveInParallel(FILE* file, ReaderState& reader, FILE* recordOut, const RunSettings& settings, int threads,
                     JobCounts& counts);
