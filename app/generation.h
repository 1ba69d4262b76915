// Run control of the question generator (/G, /S).
#pragma once

#include "engine/generate.h"

struct RunSettings;

// Makes the settings' generateCount questions of generateLevel on boxes of
// generateBoxEdge and writes them to standard output; progress goes to
// standard error when it is a terminal. Returns the number made.
int generateRun(const RunSettings& settings);

// Writes one generated question, number index of total, as a comment line
// and the question in the file format, or as a record with /Oc, /Oj (ms:
// the time spent on it since the previous question was found).
void writeGenerated(const GeneratedQuestion& q, int index, int total, double ms);

struct QuestionRecord;

// A seed from the clock (nanoseconds, mixed), as /G without /S takes it.
uint64_t clockSeed();

// The attempts of a run of the generator: the request, the seeds in their
// chain, and the attempts since the last find.
struct GenerateLoop {
    GenerateRequest request;
    int level;     // asked for: 0 any, 1 Easy .. 5 Hard++
    int giveUp;    // attempts in a row without a find that end the run
    uint64_t seed;  // of the next attempt
    int attempts;
    int missed;
};
// Starts a run from firstSeed (removal -1: the one of the size and level).
void beginGenerate(GenerateLoop& loop, int boxEdge, int level, int symmetry, int removal, int minimumGivens,
                   uint64_t firstSeed);
// Makes one attempt: 1 when it found a question of the asked level (in out),
// 0 when not, -1 when not and the run is to give up.
int generateAttempt(GenerateLoop& loop, GeneratedQuestion& out);
// The record of generated question number index (ms: the time spent on it).
void fillGeneratedRecord(QuestionRecord& r, const GeneratedQuestion& q, int index, double ms);
