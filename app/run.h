// Run control: the loop over the questions of one file.
#pragma once

#include <cstdio>

// The question file while solveFile reads it, else null (a harness that
// catches the fatal ends closes it).
extern FILE* questionFile;

struct RunSettings;

// Reads, solves and reports every question of the file with the run's
// settings, which it first completes (the defaults of the time limit and
// the progress interval, the ladder's bits, the redundancy depth in the
// flags); returns the number of questions that were not solved.
int solveFile(const char* fileName, RunSettings& settings);

// The program: set-up, arguments, the run and the banner. Returns the exit
// status.
int vokMain(int argc, char** argv);
