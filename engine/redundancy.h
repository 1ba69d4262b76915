// Redundancy check: which givens can be left out, alone or together.
#pragma once

const int kRedundancyLevels = 10;
struct RedundancyEntry {
    int row;    // 0-based
    int col;    // 0-based
    int given;  // the given that was left out
    int found;  // the number the reduced solve placed there
};
extern RedundancyEntry redundancyList[kRedundancyLevels];
extern int deepestLevel;
extern int listedCount;
extern int redundancyDepth;  // option /R[d]; each solve stores its low four bits

int checkRedundancy(int flags, const int* question, int depth, int start);
void printRedundancyList();
