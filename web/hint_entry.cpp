// The page's Hint: the engine as a library, called from the worker through
// the exported C function vokHintJson. One VokSolve serves every call; the
// answer is the hint as one JSON object (report/records.h's hint record).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/hint.h"
#include "report/records.h"

namespace {

// Seconds of trial search for each of the hint's two solves.
const int kHintTimeLimit = 20;

VokSolve* hintSolve = nullptr;
char* answer = nullptr;  // the latest answer, kept until the next call

}  // namespace

// question and position: boxEdge^4 values each, row-major, 0 for an empty
// cell (position: the givens and the person's own numbers). japanese: the
// reasons in Japanese. Returns the hint as UTF-8 JSON, valid until the next
// call.
extern "C" const char* vokHintJson(const uint8_t* question, const uint8_t* position, int boxEdge, int japanese) {
    if (!hintSolve) {
        hintSolve = new VokSolve;
        vokInit(*hintSolve);
    }
    int givens[kMaxCells] = {0};
    int seen[kMaxCells] = {0};
    const int edge = boxEdge >= 3 && boxEdge <= 5 ? boxEdge : 3;
    const int cells = edge * edge * edge * edge;
    for (int i = 0; i < cells; ++i) {
        givens[i] = question[i];
        seen[i] = position[i];
    }
    VokHint hint;
    if (edge != boxEdge) {
        hint = VokHint{};
        hint.kind = hkRefused;
        hint.cell = -1;
    } else {
        vokHint(*hintSolve, givens, seen, edge, kHintTimeLimit, hint);
    }
    std::free(answer);
    answer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&answer, &size);
    if (!out) return "{\"hint\":\"unknown\"}";
    const bool whole = writeHintRecord(out, hint, hintSolve->outcome, edge * edge, japanese != 0);
    std::fclose(out);
    // A memory stream that could not grow leaves a cut object: none is given.
    return whole ? answer : "{\"hint\":\"unknown\"}";
}
