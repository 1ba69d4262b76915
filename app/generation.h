// Run control of the question generator (/G, /S).
#pragma once

#include "engine/generate.h"

// Makes generateCount questions of generateLevel on boxes of
// generateBoxEdge and writes them to standard output; progress goes to
// standard error when it is a terminal. Returns the number made.
int generateRun();

// Writes one generated question, number index of total, as a comment line
// and the question in the file format, or as a record with /Oc, /Oj (ms:
// the time spent on it since the previous question was found).
void writeGenerated(const GeneratedQuestion& q, int index, int total, double ms);
