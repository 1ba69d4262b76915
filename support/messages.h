// Message output: bilingual message pairs, informational and paged output,
// the alert, and the fatal end.
#pragma once

#include <csetjmp>
#include <cstdarg>
#include <cstdio>

// Language of the run; fixed by /Y9 or /N9, else by the first message.
extern bool languageDecided;
extern bool japaneseMode;

void uerrmsginit(const char* prefix, FILE* stream);
void uerrinit(const char* prefix, FILE* stream);
void uerrsetbeep(int on);

// Formats a message pair: leading newlines of the chosen format, the prefix,
// then the rest of the format expanded. Returns the shared message buffer.
const char* uerrfmt(const char* prefix, const char* english, const char* japanese, va_list args);

// Informational message: prefix "# ", the text and a newline.
const char* uerrmsg(const char* english, const char* japanese, ...);

// One line of paged output to out, the key prompt going to promptStream.
const char* uerrpage(FILE* out, FILE* promptStream, const char* english, const char* japanese, ...);

int uerrscrheight();
void uerrbeep();

// Fatal message with the fatal prefix; ends the process with status 8.
[[noreturn]] void uerrexit(const char* english, const char* japanese, ...);
// Recovery from the error of one question (/K). The run control sets one up
// around each question; uerrquestion then jumps back to it instead of
// ending the process.
struct QuestionRecovery {
    jmp_buf jump;
    bool silent;      // keep the message out of the output: a record carries it
    bool utf8;        // keep text in UTF-8, whatever the output's character set
    char text[4096];  // the message, without prefix and leading newlines
};
extern QuestionRecovery* questionRecovery;

// Fatal message of an error that concerns only the question in hand: with a
// recovery point it is printed (unless silent), kept, and the run goes back
// to that point; without one it ends the process as uerrexit does.
[[noreturn]] void uerrquestion(const char* english, const char* japanese, ...);

// The stream that fatal messages go to.
FILE* uerrstream();

// Silences the alert for the rest of the run (record output).
void uerrmutealert();

// Fatal message for a failed system call.
[[noreturn]] void uerrfailed(const char* operation, const char* object, int rc);
