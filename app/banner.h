// The closing banner and the usage text.
#pragma once

extern const char kProgramName[];
extern const char kVersion[];

void showBanner();
void showUsage();
// The options that the usage text does not show, one line each (--help
// prints them after the usage text).
void showMoreOptions();
