// Deductions found by the methods, as values. A placement: the method, the
// cell and the number; its proof is worked out from the Board when it is
// placed (engine/proof.h). A removal: the method, its proof and the
// candidates it takes. The methods' finders read the Board only; place and
// removeCandidates, the Board's two writing operations (fix and dropc
// underneath, engine/board.cpp), apply what they found, and the note
// operations of board.h what their scans established.
#pragma once

#include <cstdint>

#include "engine/board.h"
#include "engine/outcome.h"

struct Placement {
    MethodId method;
    int code;      // method code (level bits)
    int cell;
    int number;    // 1 .. side; 0: the highest number of mask
    uint32_t mask;
};

// Places it (fix, or fixByMask for a number given by its mask): 1 when
// placed, -1 when the placement found a contradiction.
inline int placeNow(Board& b, const Placement& p) {
    const int row = b.geo->cellRow[p.cell], col = b.geo->cellCol[p.cell];
    const int rc = p.number ? fix(row, col, p.number, b, p.code, p.method)
                            : fixByMask(row, col, p.mask, b, p.code, p.method);
    return rc != 0 ? -1 : 1;
}

// The same on a chain Board, which records it (engine/chain.cpp).
int placeInChain(Board& b, const Placement& p);
inline int place(Board& b, const Placement& p) {
    if (b.flags & bfChain) return placeInChain(b, p);
    return placeNow(b, p);
}

const int kMaxTaken = 64;
struct Removal {
    MethodId method;
    int code;     // method code (level bits)
    Proof proof;  // the units, numbers and pattern cells it rests on (made when the Board gathers proofs)
    int count;
    int16_t cells[kMaxTaken];   // in the order they are taken
    uint32_t bits[kMaxTaken];   // the candidate bit taken from each
};

// Takes the removal's candidates in order (each by dropc), under its proof;
// -1 as soon as a cell is left without candidates, else 1.
int removeCandidates(Board& b, const Removal& r);
// The same on a chain Board, which records it instead of logging it
// (engine/chain.cpp).
int removeInChain(Board& b, const Removal& r);
