// The extended ladder (/X): the standard named techniques that come after
// the pairs and reductions and before the trial search. Fish (X-Wing,
// Swordfish, Jellyfish), single-number patterns (Skyscraper, 2-String Kite,
// Empty Rectangle), wings (XY-Wing, XYZ-Wing, W-Wing), the uniqueness
// patterns (Unique Rectangle types 1, 2, 4, BUG+1; only once the board is
// known to have one completion) and chains (X-Chain, XY-Chain, alternating
// inference chain). Every finder works on any size and returns a Removal
// with its proof: the pattern's cells and numbers.
#pragma once

#include "engine/board.h"
#include "engine/deduction.h"

// The longest chain looked for, in nodes, and the work one search of a
// chain kind may do (node visits) before it gives up for this pass.
const int kMaxChainNodes = 16;
const long kChainWork = 4000000;

// One finder: true when it found a removal (r filled, at least one
// candidate taken). Only the candidates of b are read.
bool findFish(const Board& b, int size, Removal& r);
bool findSkyscraper(const Board& b, Removal& r);
bool findKite(const Board& b, Removal& r);
bool findEmptyRectangle(const Board& b, Removal& r);
bool findXYWing(const Board& b, Removal& r);
bool findXYZWing(const Board& b, Removal& r);
bool findWWing(const Board& b, Removal& r);
bool findRectangle(const Board& b, int type, Removal& r);
bool findBugPlusOne(const Board& b, Removal& r);
// Chains, each a node (a cell and one of its candidates) for each proof
// cell: an X-Chain on one number, an XY-Chain through cells of two
// candidates, an alternating inference chain of any links.
bool findXChain(const Board& b, Removal& r);
bool findXYChain(const Board& b, Removal& r);
bool findAic(const Board& b, Removal& r);

// The first removal of the extended ladder on b, in the order above; the
// uniqueness patterns only when unique is set. False when none.
bool findExtended(const Board& b, bool unique, Removal& r);

// The extended rung of the ladder on the main Board (and on a trial Board
// while the trial search follows the counted completion): applies the first
// removal found; 1 progress, 0 nothing, -1 a contradiction.
int extendedStep(Board& b);
