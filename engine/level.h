// Difficulty levels: the ordered scale, the method codes that carry them,
// and their words.
#pragma once

// Ordered from the easiest; None for a question that was not solved.
enum class Level { None = 0, Easy = 1, Medium = 2, Hard = 3, HardPlus = 4, HardPlusPlus = 5 };

// Method codes: the level bit in the low byte (step) and high byte (solve).
const int mcEasy = 0x101;
const int mcMedium = 0x202;
const int mcHard = 0x404;
const int mcHardPlus = 0x808;
const int mcHardPlusPlus = 0x1010;

// The method code of a level (Easy .. Hard++).
inline int levelCode(Level l) { return l == Level::None ? 0 : 0x101 << (static_cast<int>(l) - 1); }

// The level of a whole solve: the hardest level bit in the high byte of
// its levelBits.
inline Level solveLevel(int levelBits) {
    if (levelBits & 0x1000) return Level::HardPlusPlus;
    if (levelBits & 0x800) return Level::HardPlus;
    if (levelBits & 0x400) return Level::Hard;
    if (levelBits & 0x200) return Level::Medium;
    return Level::Easy;
}

// The level of a step: the hardest of the removals since the previous
// placement (low byte of levelBits), else the placing code's own.
inline Level stepLevel(int levelBits, int code) {
    if (levelBits & 0x10) return Level::HardPlusPlus;
    if (levelBits & 0x08) return Level::HardPlus;
    if (levelBits & 0x04) return Level::Hard;
    if (code & 0x02) return Level::Medium;
    return Level::Easy;
}

// The level of a trial placement on the main Board whose solution was
// completed at the given depth.
inline Level trialLevel(int depth) {
    return depth == 1 ? Level::Hard : depth <= 3 ? Level::HardPlus : Level::HardPlusPlus;
}

// The word the output shows ("Easy" .. "Hard++"; the Japanese messages
// show the same words); "" for None.
const char* levelWord(Level l);
