#include "report/records.h"

#include <cinttypes>
#include <cstdarg>
#include <cstring>

#include "count/count.h"
#include "engine/solve.h"
#include "report/report.h"
#include "support/charset.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/msgjp.h"

thread_local QuestionRecord* recordInCollection = nullptr;

namespace {

const char* const kFieldNames[] = {"index",    "line",        "size",     "givens",           "result",
                                   "level",    "solutions",   "trials",   "question",         "solution",
                                   "alternative", "redundancy_level", "redundancy_listed", "message", "ms"};

// CSV field: quoted when it holds a comma, a quote or a line break.
void csvText(FILE* out, const char* text) {
    if (!text) return;
    if (!std::strpbrk(text, ",\"\r\n")) {
        std::fputs(text, out);
        return;
    }
    std::fputc('"', out);
    for (const char* p = text; *p; ++p) {
        if (*p == '"') std::fputc('"', out);
        std::fputc(*p, out);
    }
    std::fputc('"', out);
}

void csvNumber(FILE* out, long value) {
    if (value >= 0) std::fprintf(out, "%ld", value);
}

// JSON string: quotes, backslashes and control bytes escaped; a byte that
// does not belong to a well-formed UTF-8 sequence as \u00XX of its value.
void jsonText(FILE* out, const char* text) {
    if (!text) {
        std::fputs("null", out);
        return;
    }
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    size_t n = std::strlen(text);
    std::fputc('"', out);
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        if (c == '"' || c == '\\') {
            std::fputc('\\', out);
            std::fputc(c, out);
            ++i;
        } else if (c == '\n') {
            std::fputs("\\n", out);
            ++i;
        } else if (c == '\r') {
            std::fputs("\\r", out);
            ++i;
        } else if (c == '\t') {
            std::fputs("\\t", out);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            std::fprintf(out, "\\u%04x", c);
            ++i;
        } else {
            int len = utf8SequenceLength(s + i, n - i);
            if (len == 0) {
                std::fprintf(out, "\\u%04x", c);
                ++i;
            } else {
                std::fwrite(s + i, 1, static_cast<size_t>(len), out);
                i += static_cast<size_t>(len);
            }
        }
    }
    std::fputc('"', out);
}

void jsonNumber(FILE* out, long value) {
    if (value >= 0) std::fprintf(out, "%ld", value);
    else std::fputs("null", out);
}

// An empty text field is null in JSON and empty in CSV.
const char* orNull(const char* text) { return (text && *text) ? text : nullptr; }

// Milliseconds with three decimals, written without printf's %f so that a
// locale's decimal comma never reaches a record.
void milliseconds(FILE* out, double ms) {
    long long micro = ms > 0 ? static_cast<long long>(ms * 1000.0 + 0.5) : 0;
    std::fprintf(out, "%lld.%03lld", micro / 1000, micro % 1000);
}

char oneLineChar(int v) {
    if (v == 0) return '.';
    if (v >= 1 && v <= 9) return static_cast<char>('0' + v);
    if (v >= 10 && v <= 25) return static_cast<char>('a' + v - 10);
    return '?';
}

}  // namespace

void clearRecord(QuestionRecord& r) {
    r.index = 0;
    r.line = 0;
    r.size = 0;
    r.givens = -1;
    r.result = nullptr;
    r.level = nullptr;
    r.solutions = -1;
    r.trials = -1;
    r.question[0] = '\0';
    r.solution[0] = '\0';
    r.alternative[0] = '\0';
    r.redundancyLevel = -1;
    r.redundancyListed = -1;
    r.message[0] = '\0';
    r.ms = 0;
    r.withRedundancy = false;
    r.redundancy.count = 0;
    r.redundancy.used = 0;
    r.withSteps = false;
    r.steps.count = 0;
    r.withSeed = false;
    r.seed = 0;
}

void writeRecordHeader(FILE* out, char format, bool withSeed) {
    if (format != 'c') return;
    for (size_t i = 0; i < sizeof kFieldNames / sizeof kFieldNames[0]; ++i) {
        if (i) std::fputc(',', out);
        std::fputs(kFieldNames[i], out);
    }
    if (withSeed) std::fputs(",seed", out);
    std::fputs("\r\n", out);
}

void writeRecord(FILE* out, char format, const QuestionRecord& r) {
    if (format == 'c') {
        csvNumber(out, r.index);
        std::fputc(',', out);
        csvNumber(out, r.line > 0 ? r.line : -1);
        std::fputc(',', out);
        csvNumber(out, r.size > 0 ? r.size : -1);
        std::fputc(',', out);
        csvNumber(out, r.givens);
        std::fputc(',', out);
        csvText(out, r.result);
        std::fputc(',', out);
        csvText(out, r.level);
        std::fputc(',', out);
        csvNumber(out, r.solutions);
        std::fputc(',', out);
        csvNumber(out, r.trials);
        std::fputc(',', out);
        csvText(out, r.question);
        std::fputc(',', out);
        csvText(out, r.solution);
        std::fputc(',', out);
        csvText(out, r.alternative);
        std::fputc(',', out);
        csvNumber(out, r.redundancyLevel);
        std::fputc(',', out);
        csvNumber(out, r.redundancyListed);
        std::fputc(',', out);
        csvText(out, r.message);
        std::fputc(',', out);
        milliseconds(out, r.ms);
        if (r.withSeed) std::fprintf(out, ",%" PRIu64, r.seed);
        std::fputs("\r\n", out);
        return;
    }
    std::fputs("{\"index\":", out);
    jsonNumber(out, r.index);
    std::fputs(",\"line\":", out);
    jsonNumber(out, r.line > 0 ? r.line : -1);
    std::fputs(",\"size\":", out);
    jsonNumber(out, r.size > 0 ? r.size : -1);
    std::fputs(",\"givens\":", out);
    jsonNumber(out, r.givens);
    std::fputs(",\"result\":", out);
    jsonText(out, orNull(r.result));
    std::fputs(",\"level\":", out);
    jsonText(out, orNull(r.level));
    std::fputs(",\"solutions\":", out);
    jsonNumber(out, r.solutions);
    std::fputs(",\"trials\":", out);
    jsonNumber(out, r.trials);
    std::fputs(",\"question\":", out);
    jsonText(out, orNull(r.question));
    std::fputs(",\"solution\":", out);
    jsonText(out, orNull(r.solution));
    std::fputs(",\"alternative\":", out);
    jsonText(out, orNull(r.alternative));
    std::fputs(",\"redundancy_level\":", out);
    jsonNumber(out, r.redundancyLevel);
    std::fputs(",\"redundancy_listed\":", out);
    jsonNumber(out, r.redundancyListed);
    std::fputs(",\"message\":", out);
    jsonText(out, orNull(r.message));
    std::fputs(",\"ms\":", out);
    milliseconds(out, r.ms);
    // A string: readers that take every JSON number as a double would round
    // a 64-bit seed.
    if (r.withSeed) std::fprintf(out, ",\"seed\":\"%" PRIu64 "\"", r.seed);
    if (r.withRedundancy) {
        std::fputs(",\"redundancy\":[", out);
        const uint8_t* p = r.redundancy.items;
        for (uint32_t k = 0; k < r.redundancy.count; ++k) {
            const int length = *p++;
            std::fputs(k ? ",[" : "[", out);
            for (int i = 0; i < length; ++i, p += 3) std::fprintf(out, "%s[%d,%d,%d]", i ? "," : "", p[0], p[1], p[2]);
            std::fputc(']', out);
        }
        std::fputc(']', out);
    }
    if (r.withSteps) {
        std::fputs(",\"steps\":[", out);
        for (uint32_t k = 0; k < r.steps.count; ++k) {
            const RecordStep& step = r.steps.items[k];
            std::fprintf(out, "%s[%d,%d,%d,", k ? "," : "", step.row, step.col, step.num);
            jsonText(out, step.level);
            std::fputc(',', out);
            jsonText(out, step.tag);
            std::fputc(']', out);
        }
        std::fputc(']', out);
    }
    std::fputs("}\n", out);
}

void oneLineForm(const int* values, int n, char* out) {
    const int cells = n * n * n * n;
    for (int i = 0; i < cells; ++i) out[i] = oneLineChar(values[i]);
    out[cells] = '\0';
}

void boardOneLine(const Board& b, char* out) {
    const int cells = b.geo->cells;
    for (int i = 0; i < cells; ++i) out[i] = oneLineChar(b.cells[i].num);
    out[cells] = '\0';
}

namespace {

// Room for need more items of itemSize bytes in a list of count items in
// room for cap; the storage doubles and is kept for the run.
void* roomFor(void* items, uint32_t count, uint32_t need, uint32_t& cap, size_t itemSize) {
    if (cap - count >= need) return items;
    uint32_t grownCap = cap ? cap * 2 : 64;
    while (grownCap - count < need) grownCap *= 2;
    void* grown = umallockept(static_cast<uint32_t>(grownCap * itemSize));
    if (items) {
        std::memcpy(grown, items, count * itemSize);
        ufree(items);
    }
    cap = grownCap;
    return grown;
}

}  // namespace

void addRecordStep(QuestionRecord& r, const RecordStep& step) {
    r.steps.items = static_cast<RecordStep*>(roomFor(r.steps.items, r.steps.count, 1, r.steps.cap, sizeof step));
    r.steps.items[r.steps.count++] = step;
}

void addRecordChain(QuestionRecord& r, const RecordChain& chain) {
    RecordChains& list = r.redundancy;
    const uint32_t need = 1 + 3 * static_cast<uint32_t>(chain.length);
    list.items = static_cast<uint8_t*>(roomFor(list.items, list.used, need, list.cap, 1));
    uint8_t* p = list.items + list.used;
    *p++ = static_cast<uint8_t>(chain.length);
    for (int i = 0; i < chain.length; ++i)
        for (int j = 0; j < 3; ++j) *p++ = static_cast<uint8_t>(chain.entries[i][j]);
    list.used += need;
    ++list.count;
}

void recordStep(const Board& b, int row, int col, const char* level, const char* tag) {
    if (!recordInCollection->withSteps) return;  // a format that does not print them
    RecordStep step;
    step.row = row + 1;
    step.col = col + 1;
    step.num = b.cells[row * b.geo->side + col].num;
    step.level = level;
    std::snprintf(step.tag, sizeof step.tag, "%s", tag ? tag : "");
    addRecordStep(*recordInCollection, step);
}

void recordChain(const Solver& s) {
    if (!recordInCollection->withRedundancy) return;  // a format that does not print them
    RecordChain chain;
    chain.length = 0;
    for (int k = 0; k < s.deepestLevel && k < kRedundancyLevels; ++k) {
        const RedundancyEntry& e = s.redundancyList[k];
        chain.entries[chain.length][0] = e.row + 1;
        chain.entries[chain.length][1] = e.col + 1;
        chain.entries[chain.length][2] = e.given;
        ++chain.length;
    }
    addRecordChain(*recordInCollection, chain);
}

void recordVagueBoard(bool first, const Board& b) {
    boardOneLine(b, first ? recordInCollection->solution : recordInCollection->alternative);
}

void recordMessage(QuestionRecord& r, bool utf8, const char* english, const char* japanese, ...) {
    const char* fmt = (japaneseMode && japanese && *japanese) ? japanese : english;
    char converted[sizeof r.message];
    if (utf8) fmt = utf8Text(fmt, converted, sizeof converted);
    else if (fmt == japanese) fmt = localJapanese(fmt);
    va_list args;
    va_start(args, japanese);
    const char* text = uerrfmt("", fmt, nullptr, args);
    va_end(args);
    while (*text == '\n') ++text;
    std::snprintf(r.message, sizeof r.message, "%s", text);
}

// Search nodes of the count of an unsolved question's completions.
const long kRecordCountBudget = 2000000;

void fillSolveRecord(QuestionRecord& r, const int* question, const Board& b, int ordinary, int result,
                     bool withRedundancy, bool utf8) {
    static const char kTimeout[] = "timeout";
    const Solver& s = *b.solver;
    const Geometry& g = *b.geo;
    r.size = g.side;
    r.givens = countGivens(g, question);
    r.trials = s.trialCount;
    oneLineForm(question, g.edge, r.question);
    // The exact count of the givens' completions. A solve that ended solved
    // or vague knows it: one (its deductions, or its proof that the answer
    // is the only completion), unknown (null) when that proof ran out of
    // budget, two or more for an ambiguous question. Any other end is
    // counted here, within a budget.
    if (ordinary == srSolved) {
        r.solutions = s.questionAnswerCheck == auUnknown ? -1 : 1;
    } else if (ordinary == srVague) {
        r.solutions = 2;
    } else {
        const int count = countCompletions(question, g.edge, 2, kRecordCountBudget, nullptr);
        r.solutions = count == ccUnknown ? -1 : count;
    }
    switch (ordinary) {
    case srSolved: r.result = "solved"; break;
    case srUnfinished: r.result = "unfinished"; break;
    case srVague: r.result = "vague"; break;
    case srTimeout: r.result = kTimeout; break;
    default: r.result = "contradiction"; break;
    }
    if (ordinary == srSolved) {
        r.level = solveLevelWord(b.levelBits);
        boardOneLine(b, r.solution);
        if (withRedundancy) {
            r.redundancyLevel = s.listedCount != 0 ? s.deepestLevel : 0;
            r.redundancyListed = s.listedCount;
        }
        // The redundancy check ran out of time: the question fails as a time-out.
        if (result != srSolved) r.result = kTimeout;
    } else if (ordinary == srUnfinished) {
        boardOneLine(b, r.solution);
    }
    if (r.result == kTimeout) recordMessage(r, utf8, "Timeout;%5d sec expired. ===", jpTimeout, s.timeoutSeconds);
}
