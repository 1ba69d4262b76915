// Question file reader.
#pragma once

#include <cstdio>

// Reads the next question of the open file into question (room for 625
// values) and sets the size globals. Returns 0 for a question, -1 at the end
// of the file. Shape errors and a failing read end the run. Lines of any
// length are read whole in bounded room.
int readQuestion(FILE* file, int* question);

// Name of the open question file, for the message of a failing read.
extern const char* questionFileName;

// Reads a decimal number from the start of text: optional sign and digits;
// stops at the first other character; saturates at the int range.
int leadingNumber(const char* text);
