// Message output: bilingual message pairs, informational and paged output,
// the alert, and the fatal end.
#pragma once

#include <csetjmp>
#include <cstdarg>
#include <cstdio>

#include "support/status.h"

// Language of the run; fixed by /Y9 or /N9, else by the first message.
extern bool languageDecided;
extern bool japaneseMode;

void uerrmsginit(const char* prefix, FILE* stream);
void uerrinit(const char* prefix, FILE* stream);
void uerrsetbeep(int on);

// Formats a message pair: leading newlines of the chosen format, the prefix,
// then the rest of the format expanded. Returns the shared message buffer.
const char* uerrfmt(const char* prefix, const char* english, const char* japanese, va_list args);

// The next formatted message quotes, as its last string argument, the kept
// start of a longer text: count characters of it were left out. They count
// towards the length that the "Too long errmsg" line shows.
void uerrhidden(long long count);

// A Japanese text in the bytes that the terminal reads: its UTF-8 twin when
// the locale's codeset is UTF-8, else Shift-JIS as it is.
const char* localJapanese(const char* cp932);

// Informational message: prefix "# ", the text and a newline.
const char* uerrmsg(const char* english, const char* japanese, ...);
// The same, written to out (the stream of the solve that prints it).
const char* uerrmsgto(FILE* out, const char* english, const char* japanese, ...);

// Decides the language now (before threads format messages).
void uerrdecidelanguage();

// Output of one question that a thread reads or solves while other
// questions are written (/J). While a capture is set for the thread, what
// the message and memory operations would write to standard output goes to
// out, what they would write to standard error goes to err, uerrcheckout
// only notes that it was asked, and uexit jumps to exit with the status
// instead of ending the process; the thread that writes the buffers in
// order checks the output and ends the process.
struct OutputCapture {
    FILE* out;
    FILE* err;
    jmp_buf exit;
    int status;     // of the uexit that jumped
    bool checkout;  // uerrcheckout was asked
};
// Sets the calling thread's capture; null ends it.
void ucapture(OutputCapture* c);
// Standard output as the calling thread sees it (its capture's out).
FILE* ustdout();

// One line of paged output to out, the key prompt going to promptStream.
const char* uerrpage(FILE* out, FILE* promptStream, const char* english, const char* japanese, ...);

int uerrscrheight();
void uerrbeep();

// Ends the process with status: every end of the run passes here, so that a
// harness can catch it (uexithook, when set, is called first and may jump
// away instead of returning).
[[noreturn]] void uexit(int status);
extern void (*uexithook)(int status);

// Puts the message state (language, paging, fatal-end state) back to its
// start, for a harness that runs the program many times in one process.
void uerrreset();


// Checks that standard output took everything written so far (flush and
// error flag). On a failure writes "vok: write error: <reason>" to standard
// error and ends the process with status 74.
void uerrcheckout();

// Fatal message with the fatal prefix; ends the process with status 8.
[[noreturn]] void uerrexit(const char* english, const char* japanese, ...);
// Recovery from the error of one question (/K). The run control sets one up
// around each question; uerrquestion then jumps back to it instead of
// ending the process.
struct QuestionRecovery {
    jmp_buf jump;
    bool silent;      // keep the message out of the output: a record carries it
    bool utf8;        // keep text in UTF-8, whatever the output's character set
    bool namesCell;   // the message goes into a record: it names the cell at fault where it can
    char text[4096];  // the message, without prefix and leading newlines
};
// The calling thread's recovery point.
extern thread_local QuestionRecovery* questionRecovery;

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
