// Reasons of the steps in plain words: for every method tag a short name
// and a one-sentence template in English and Japanese, filled from a step
// of the step log.
#pragma once

#include <cstddef>

#include "engine/ladder.h"
#include "engine/outcome.h"

// The reasons come from the method table (engine/ladder.h); templates name
// their fields in braces: {n} the number, {unit} the unit that forced the
// placement ("row 4", "box 6"), {depth} the depth of a trial search.
// Japanese texts are CP932 (support/msgjp.h).
using MethodText = Method;

// The entry of a printed tag ("m9: 2" finds "m9:"; "m3R" the row's entry),
// or null.
const MethodText* methodText(const char* tag);

// The reason of a step, "Name: sentence", with the latest removal named
// when the step follows removals. Japanese when japanese is set, as UTF-8
// bytes when utf8 is set too (CP932 otherwise). Cut to fit cap.
void stepReason(const OutcomeStep& step, bool japanese, bool utf8, char* out, size_t cap);

// The line of a removal with its proof, without its line break, e.g.
// "naked pair {3,7} in r5c2 and r5c8 removed 3 from r5c4" (cells from 1;
// side is the grid's). Japanese as for stepReason.
void removalLine(const OutcomeRemoval& r, int side, bool japanese, bool utf8, char* out, size_t cap);

// The /E line of a step, without its line break:
// "r4c7 = 5 (Easy) Name: sentence" (rows and columns from 1).
void stepLine(const OutcomeStep& step, bool japanese, bool utf8, char* out, size_t cap);

// The line of one link of a trial step's chains (engine/outcome.h), without
// its indent and line break; assumed is the assumption of the chain it
// belongs to (the link itself for clAssume). "if r2c6 = 2:", "r5c5 = 7
// (Hidden single in the box: ...)", a removal's line, "r5c5 has no
// candidate left, so r2c6 is not 2", "7 has no place left in row 3, so r2c6
// is not 2", "no method goes further; each candidate of r4c4 ({2,6})
// fails:", "(not followed: ...)" for a cut. Japanese as for
// stepReason.
void chainLinkLine(const ChainLink& link, const ChainLink& assumed, int side, bool japanese, bool utf8, char* out,
                   size_t cap);
// The line that closes the nested chains of a clTrials link: "so r2c6 is
// not 2".
void chainCloseLine(const ChainLink& assumed, int side, bool japanese, bool utf8, char* out, size_t cap);
