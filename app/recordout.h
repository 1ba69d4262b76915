// The record stream of a run with /Oc or /Oj, and writing records whole.
#pragma once

#include <cstdio>

// Record output (/Oc, /Oj): keeps the current standard output for records
// alone, sends everything else that the run prints nowhere (/dev/null),
// writes the header of format ('c' or 'j'; CSV's with a seed field for
// generated questions, a technique field with /X, the redundancy check's
// trials for a run with the check), and returns the record stream.
FILE* openRecordOutput(char format, bool withSeed = false, bool withTechnique = false,
                       bool withRedundancyTrials = false);
// Closes the record stream, if one is open (for a harness that runs the
// program many times in one process).
void closeRecordOutput();
// Flushes the record stream; a failed write ends the run with status 74.
void flushRecords(FILE* out);

struct QuestionRecord;
// Writes one record of format ('c' or 'j') and flushes it, with the
// signals that end the process held back until its line break is out: a
// record is written whole or not at all.
void writeWholeRecord(FILE* out, char format, const QuestionRecord& r);

