// Exit statuses of the program, one name each.
#pragma once

const int kExitOk = 0;             // the run got through (whatever the questions' results)
const int kExitQuit = 1;           // 'q' or 'Q' at a page prompt
const int kExitShortOfQuestions = 2;  // /G made fewer questions than asked
const int kExitUsage = 4;          // no argument at all: the usage text was shown
const int kExitFatal = 8;          // a fatal message; /? and /H
const int kExitFatalTwice = 16;    // a failure during a fatal end or while a message was formatted
const int kExitHeapExhausted = 71; // storage ran out
const int kExitWriteError = 74;    // standard output did not take everything
