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
// Number of the last line read; set to 0 when a file is opened.
extern long readerLine;
// Line of the first row or digit string of the question read last (or of
// the one an error stopped), and its box edge; 0 while not known.
extern long questionLine;
extern int questionBoxSize;
// Item lines still to pass over after a shape error that the run goes on
// from (/K): the rest of the broken question, as many rows as its first row
// announced. A blank line or a one-line question ends the passing over
// sooner; comment lines neither count nor end it.
extern int skipRows;

// Starts reading a new file: line count 0, nothing to pass over, no line
// held back.
void resetReader();

// Value of one character of a one-line question of box edge n: '1'-'9',
// and for n of 4 and 5 the letters 'a'-'p' in either case as 10-25; any
// other character is an empty cell (0).
int oneLineValue(char c, int n);

// Reads a decimal number from the start of text: optional sign and digits;
// stops at the first other character; saturates at the int range.
int leadingNumber(const char* text);
