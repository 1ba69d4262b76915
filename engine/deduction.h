// A removal found by a method, as a value: the method, its proof and the
// candidates it takes. The removal methods find them without writing the
// Board; removeCandidates, one of the Board's two writing operations
// (with fix), applies them.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "engine/outcome.h"

const int kMaxTaken = 64;
struct Removal {
    MethodId method;
    int code;     // method code (level bits)
    Proof proof;  // the units, numbers and pattern cells it rests on
    int count;
    int16_t cells[kMaxTaken];   // in the order they are taken
    uint32_t bits[kMaxTaken];   // the candidate bit taken from each
};

// Takes the removal's candidates in order (each by dropc), under its proof;
// -1 as soon as a cell is left without candidates, else 1.
int removeCandidates(Board& b, const Removal& r);
