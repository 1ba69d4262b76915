// Question file reader.
#pragma once

#include <cstdio>

#include <cstddef>

// Room of a line as kept. A line is read whole, however long, but only what
// the reading of a question can use is kept: the line's first bytes (enough
// for any message that quotes it, which cuts it at 4095 characters), and for
// a longer line a shortened copy that reads the same (below).
const size_t kReaderShownRoom = 8192;
const size_t kReaderTokenRoom = 1024;  // longest word kept as it is
const size_t kReaderPackedRoom = 1 + 25 * (kReaderTokenRoom + 2);

// One line of the file without its newline (and without a carriage return
// right before the newline). Content ends at a NUL byte.
//
// text is what the reader parses. For a line of up to kReaderShownRoom bytes it is
// the line itself. For a longer one it is a shortened copy that parses the
// same: a run of leading blanks becomes one space (one tab when the run holds
// a tab), any later run of blanks one space, only the first 25 words are
// kept, and a word longer than kReaderTokenRoom becomes kReaderTokenRoom + 1 characters
// with the same leading number (its first kReaderTokenRoom characters, or the value
// of a number that runs on past them).
// shown holds the first bytes of the line as read and hidden the number of
// its characters after them, for messages that quote the line.
struct ReaderLine {
    char shown[kReaderShownRoom + 1];
    char packed[kReaderPackedRoom + 1];
    const char* text;
    long long hidden;
};

// The state of reading one file: the settings it reads with, where it is,
// and what it holds back or passes over between questions. One per file
// read; startReading sets it up.
struct ReaderState {
    const char* fileName;  // for the message of a failing read
    bool echo;             // each line read is echoed ("===>")
    bool keepGoing;        // /K: a question that cannot be read fails alone
    // Number of the last line read; 0 before the first.
    long line;
    // Line of the first row or digit string of the question read last (or
    // of the one an error stopped), and its box edge; 0 while not known.
    long questionLine;
    int questionBoxSize;
    // Item lines still to pass over after a shape error that the run goes
    // on from (/K): the rest of the broken question, as many rows as its
    // first row announced. A blank line or a one-line question ends the
    // passing over sooner; comment lines neither count nor end it.
    int skipRows;
    // The line in text is read again by the next call: it ended the
    // question of item lines before it short (/K), being a one-line
    // question or a row that does not fit behind a blank line.
    bool lineHeld;
    // Item count of rows that, read right behind what came before (no blank
    // line between), may be rows left over from it (/K): the count of a
    // whole question of item lines or of a broken one whose rest was passed
    // over; -1 behind a line that could not begin a question; 0 behind a
    // blank line, a one-line question or the start of the file.
    int restCount;
    ReaderLine text;  // the line in hand (lines of any length are read whole)
};

// Starts reading a new file: line count 0, nothing to pass over, no line
// held back.
void startReading(ReaderState& r, const char* fileName, bool echo, bool keepGoing);

// Reads the next question of the open file into question (room for 625
// values; its box edge in r.questionBoxSize). Returns 0 for a question, -1 at the end
// of the file. Shape errors and a failing read end the run (with /K, the
// question alone). Lines of any length are read whole in bounded room.
int readQuestion(ReaderState& r, FILE* file, int* question);

// Value of one character of a one-line question of box edge n: '1'-'9',
// and for n of 4 and 5 the letters 'a'-'p' in either case as 10-25; any
// other character is an empty cell (0).
int oneLineValue(char c, int n);

// Reads a decimal number from the start of text: optional sign and digits;
// stops at the first other character; saturates at the int range.
int leadingNumber(const char* text);
