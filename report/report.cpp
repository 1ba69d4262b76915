#include "report/report.h"

#include <cstdio>
#include <cstring>

#include "engine/redundancy.h"
#include "engine/solve.h"
#include "engine/solver.h"
#include "report/reasons.h"
#include "report/records.h"
#include "support/console.h"
#include "support/messages.h"
#include "support/msgjp.h"

namespace {

bool inRedundancyList(const Solver& s, int row, int col, int last) {
    for (int k = 0; k <= last && k < kRedundancyLevels; ++k)
        if (s.redundancyList[k].row == row && s.redundancyList[k].col == col) return true;
    return false;
}

// The numbers of a cell as written, right-aligned in two places.
constexpr char kCellNumbers[kMaxSide + 1][2] = {
    {' ', '0'}, {' ', '1'}, {' ', '2'}, {' ', '3'}, {' ', '4'}, {' ', '5'}, {' ', '6'}, {' ', '7'}, {' ', '8'},
    {' ', '9'}, {'1', '0'}, {'1', '1'}, {'1', '2'}, {'1', '3'}, {'1', '4'}, {'1', '5'}, {'1', '6'}, {'1', '7'},
    {'1', '8'}, {'1', '9'}, {'2', '0'}, {'2', '1'}, {'2', '2'}, {'2', '3'}, {'2', '4'}, {'2', '5'}};

// Writes one cell as four characters: two marks and the number right-aligned
// in two places ("   _" for an empty cell).
char* putCell(char* p, char mark, int num) {
    p[0] = ' ';
    p[1] = mark;
    std::memcpy(p + 2, kCellNumbers[num], 2);
    return p + 4;
}

char* printCell(char* p, int kind, int row, int col, int r, int c, const Board& b) {
    const Cell& cell = b.cells[r * b.geo->side + c];
    if (cell.num == 0) {
        std::memcpy(p, "   _", 4);
        return p + 4;
    }
    if (kind == repQuestion) {
        if (cell.level == 0) return putCell(p, ' ', cell.num);
        std::memcpy(p, "   _", 4);
        return p + 4;
    }
    if (b.flags & bfRedundancy) {
        if (cell.level == 0) return putCell(p, '*', cell.num);
        if (inRedundancyList(*b.solver, r, c, row)) return putCell(p, '=', cell.num);
        return putCell(p, ' ', cell.num);
    }
    if (kind == repStep && r == row && c == col) return putCell(p, '*', cell.num);
    if (kind == repAnswer && cell.level != 0) return putCell(p, '*', cell.num);
    return putCell(p, ' ', cell.num);
}

// The four characters of a cell by number: as a blank ("   _" whatever the
// number), with no mark, and marked '*'; number 0 is a blank in each.
struct CellTexts {
    char text[3][kMaxSide + 1][4];
    constexpr CellTexts() : text() {
        for (int kind = 0; kind < 3; ++kind)
            for (int num = 0; num <= kMaxSide; ++num) {
                char* t = text[kind][num];
                const bool blank = kind == 0 || num == 0;
                t[0] = ' ';
                t[1] = blank ? ' ' : kind == 2 ? '*' : ' ';
                t[2] = blank ? ' ' : kCellNumbers[num][0];
                t[3] = blank ? '_' : kCellNumbers[num][1];
            }
    }
};
constexpr CellTexts kCellTexts;

// The cells of one row of a grid with boxes of E x E, each box followed by
// two spaces, from the texts of a given and of a placed cell.
template <int E>
char* putLine(char* p, const Cell* line, const char (*given)[4], const char (*placed)[4]) {
    for (int c0 = 0; c0 < E * E; c0 += E) {
#pragma GCC unroll 5
        for (int c = c0; c < c0 + E; ++c, p += 4) std::memcpy(p, (line[c].level == 0 ? given : placed)[line[c].num], 4);
        *p++ = ' ';
        *p++ = ' ';
    }
    return p;
}

// The grid is built whole and written in one piece.
void printGrid(int kind, int row, int col, const Board& b) {
    char grid[kMaxSide * (3 + kMaxSide * 4 + kMaxBoxSize * 2 + 2)];
    const int side = b.geo->side, edge = b.geo->edge;
    const bool redundancy = (b.flags & bfRedundancy) != 0;
    // Outside the redundancy check, the texts of a given and of a placed
    // cell (printCell's choice); a step's cell is marked afterwards.
    const char(*const given)[4] = kCellTexts.text[1];
    const char(*const placed)[4] = kCellTexts.text[kind == repQuestion ? 0 : kind == repAnswer ? 2 : 1];
    char* p = grid;
    for (int r = 0; r < side; ++r) {
        std::memcpy(p, "   ", 3);
        p += 3;
        const Cell* line = b.cells + r * side;
        if (!redundancy && edge == 3) {
            p = putLine<3>(p, line, given, placed);
        } else if (!redundancy && edge == 4) {
            p = putLine<4>(p, line, given, placed);
        } else if (!redundancy) {
            p = putLine<5>(p, line, given, placed);
        } else {
            for (int c0 = 0; c0 < side; c0 += edge) {
                for (int c = c0; c < c0 + edge; ++c) p = printCell(p, kind, row, col, r, c, b);
                *p++ = ' ';
                *p++ = ' ';
            }
        }
        *p++ = '\n';
        if (r % edge == edge - 1) *p++ = '\n';
    }
    if (!redundancy && kind == repStep && row >= 0 && row < side && col >= 0 && col < side) {
        // A row of the grid: three spaces, four characters a cell, two spaces
        // a box, a line break; and one more line break a band.
        const int rowLength = 3 + side * 4 + (side / edge) * 2 + 1;
        char* at = grid + row * rowLength + row / edge + 3 + col * 4 + (col / edge) * 2;
        std::memcpy(at, kCellTexts.text[2][b.cells[row * side + col].num], 4);
    }
    std::fwrite(grid, 1, static_cast<size_t>(p - grid), b.solver->out);
}

}  // namespace

void reportBoard(int kind, int row, int col, Board& b, int code, const char* tag) {
    FILE* const out = b.solver->out;
    const char* dropText = b.dropMethod != mdNone ? methodOf(b.dropMethod).tag : "";
    if (!out) return;

    switch (kind) {
    case repQuestion:
        uerrmsgto(out, "------ Question ---- %d space --", jpQuestionHeader, b.givenCount);
        break;
    case repStep:
        std::fprintf(out, "Seq=+%2d (%2d) (%s)", b.seq - b.givenCount, b.seq, stepLevelWord(b.levelBits, code));
        if (b.solver->trace && tag) std::fprintf(out, " %s %s---\n", tag, dropText);
        else std::fputs("\n", out);
        break;
    case repAlternative:
    case repVague:
        uerrmsgto(out, "------ Answer ------\n", jpAnswerHeader);
        break;
    case repAnswer:
        uerrmsgto(out, "------ Answer ------\n", jpAnswerHeader);
        break;
    case repConflict:
        uerrmsgto(out, "---- Question data conflict! ----", jpConflict);
        uerrmsgto(out, "------ Aborted -----", jpAborted);
        uerrbeep();
        break;
    case repFailure:
        uerrmsgto(out, "------ Aborted -----", jpAborted);
        uerrbeep();
        break;
    }

    printGrid(kind, row, col, b);

    switch (kind) {
    case repAnswer: {
        // With the extended ladder, the hardest of its methods used follows
        // the level word in parentheses.
        char level[160];
        const char* word = (b.flags & bfFullLadder) ? solveLevelWord(b.levelBits) : "";
        const Method& m = methodOf(b.solver->hardestExtended);
        if ((b.flags & bfExtended) && m.tag && *word)
            std::snprintf(level, sizeof level, "%s (%s)", word,
                          japaneseMode ? (uisutf8() ? jpUtf8(m.nameJp) : m.nameJp) : m.name);
        else
            std::snprintf(level, sizeof level, "%s", word);
        uerrmsgto(out, "====== Success ======  %s%s !!", jpSuccess, "", level);
        break;
    }
    case repAlternative:
        uerrmsgto(out, " OR\n", jpOr);
        break;
    case repVague:
        uerrmsgto(out, "?????? Question data is vague ??????", jpVague);
        uerrbeep();
        break;
    case repFailure:
        if (b.solver->trace) dumpBoard(b);
        printCandidates(b);
        uerrmsgto(out, "?????? Failure (%d space remained) ??????", jpFailure, b.geo->cells - b.seq);
        uerrbeep();
        break;
    default:
        break;
    }
}

namespace {

// A trial step's chains under its line: each chain's assumption indented by
// two blanks more than the chain above it, its links by two more again; a
// chain that ended in trials is closed by its own line after those.
void printChains(FILE* out, const ChainLinkLog& log, const OutcomeStep& step, int side, bool utf8) {
    const ChainLink* assumed[kMaxTrialDepth + 2] = {};
    int open = -1;  // the deepest level whose chain ended in trials, still open
    char line[1536];
    auto put = [&](int indent, const char* text) {
        for (int i = 0; i < indent; ++i) std::fputc(' ', out);
        std::fputs(text, out);
        std::fputc('\n', out);
    };
    auto closeTo = [&](int level) {
        for (; open >= level; --open) {
            chainCloseLine(*assumed[open], side, japaneseMode, utf8, line, sizeof line);
            put(4 + 4 * open, line);
        }
    };
    for (uint32_t i = step.chainsFrom; i < step.chainsTo; ++i) {
        const ChainLink& link = log.items[i];
        const int level = link.level;
        if (link.kind == clAssume) {
            closeTo(level);
            assumed[level] = &link;
        }
        chainLinkLine(link, *assumed[level], side, japaneseMode, utf8, line, sizeof line);
        put(link.kind == clAssume ? 2 + 4 * level : 4 + 4 * level, line);
        if (link.kind == clTrials) open = level;
    }
    closeTo(0);
}

}  // namespace

void reportStepLine(Board& b, const OutcomeStep& step) {
    FILE* const out = b.solver->out;
    if (!out) return;
    const bool utf8 = japaneseMode && uisutf8();
    char line[1536];
    // The removals since the step before, each on a line of its own.
    if (const Outcome* o = b.solver->outcome)
        for (uint32_t i = step.removalsFrom; i < step.removalsTo; ++i) {
            removalLine(o->removals.items[i], b.geo->side, japaneseMode, utf8, line, sizeof line);
            std::fputs("  ", out);
            std::fputs(line, out);
            std::fputc('\n', out);
        }
    stepLine(step, japaneseMode, utf8, line, sizeof line);
    std::fputs(line, out);
    std::fputc('\n', out);
    if (const Outcome* o = b.solver->outcome) printChains(out, o->chainLinks, step, b.geo->side, utf8);
}

void printCandidates(const Board& b) {
    FILE* const out = b.solver->out;
    if (!out) return;
    uerrmsgto(out, "------ Remaining Candidate List ------\n", jpCandidateHeader);
    const int side = b.geo->side, edge = b.geo->edge;
    for (int r = 0; r < side; ++r) {
        std::fputs("      ", out);
        for (int c = 0; c < side; ++c) {
            const Cell& cell = b.cells[r * side + c];
            if (cell.num != 0) {
                std::fprintf(out, "(%d)        ", cell.num);
            } else {
                char text[2 * kMaxSide + 1];
                int n = 0;
                for (int k = 1; k <= side; ++k) {
                    if (!(cell.cmask & numBit[k])) continue;
                    if (n > 0) text[n++] = ',';
                    text[n++] = static_cast<char>(48 + k);
                }
                if (n == 0) text[n++] = '_';
                text[n] = '\0';
                std::fprintf(out, "%-10s ", text);
            }
            if (c % edge == edge - 1) std::fputs("  ", out);
        }
        std::fputs("\n", out);
        if (r % edge == edge - 1) std::fputs("\n", out);
    }
}

void dumpBoard(const Board& b) {
    FILE* const out = b.solver->out;
    if (!out) return;
    const int side = b.geo->side;
    std::fprintf(out, "------ seq=%d ----\n", b.seq);
    std::fprintf(out, "\n num     \n");
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) std::fprintf(out, "%3d", b.cells[r * side + c].num);
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n cmask   \n");
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) std::fprintf(out, "  %04x ", b.cells[r * side + c].cmask);
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n ccntr   \n");
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) std::fprintf(out, "%3d", b.cells[r * side + c].ccntr);
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n level   \n");
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) std::fprintf(out, " %02x ", b.cells[r * side + c].level);
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n line mask\n");
    for (int kind = lkRow; kind <= lkBox; ++kind) {
        for (int i = 0; i < side; ++i) std::fprintf(out, "  %04x ", b.lineMask[kind][i]);
        std::fprintf(out, "\n");
    }
}

const SolveObserver& textReport() {
    static const SolveObserver kText = {reportBoard, reportStepLine, printCandidates, dumpBoard};
    return kText;
}
