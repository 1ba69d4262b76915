// Run control: the loop over the questions of one file.
#pragma once

#include <cstdio>

// The question file while solveFile reads it, else null (a harness that
// catches the fatal ends closes it).
extern FILE* questionFile;

// Reads, solves and reports every question of the file; returns the number
// of questions that were not solved.
int solveFile(const char* fileName);

// The program: set-up, arguments, the run and the banner. Returns the exit
// status.
int vokMain(int argc, char** argv);
