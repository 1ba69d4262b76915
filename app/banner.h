// The closing banner and the usage text.
#pragma once

extern const char kProgramName[];
extern const char kVersion[];

void showBanner();
void showUsage();
