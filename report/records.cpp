#include "report/records.h"

#include <cinttypes>
#include <cstdarg>
#include <cstring>

#include "count/count.h"
#include "engine/solve.h"
#include "report/reasons.h"
#include "report/report.h"
#include "support/charset.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/msgjp.h"


namespace {

const char* const kFieldNames[] = {"index",    "line",        "size",     "givens",           "result",
                                   "level",    "solutions",   "trials",   "question",         "solution",
                                   "alternative", "redundancy_level", "redundancy_listed", "message", "ms"};

// A record's text, gathered in a buffer and written in pieces of its size
// (most records in one), instead of a library call per field.
struct RecordText {
    FILE* out;
    size_t used;
    bool cut;  // the stream took less than it was given (a buffer that could not grow)
    char buf[8192];
};

void flushText(RecordText& t) {
    if (t.used && std::fwrite(t.buf, 1, t.used, t.out) != t.used) t.cut = true;
    t.used = 0;
}

void putBytes(RecordText& t, const char* p, size_t n) {
    while (n > 0) {
        if (t.used == sizeof t.buf) flushText(t);
        const size_t room = sizeof t.buf - t.used;
        const size_t k = n < room ? n : room;
        std::memcpy(t.buf + t.used, p, k);
        t.used += k;
        p += k;
        n -= k;
    }
}

void putText(RecordText& t, const char* text) { putBytes(t, text, std::strlen(text)); }

void putChar(RecordText& t, char c) {
    if (t.used == sizeof t.buf) flushText(t);
    t.buf[t.used++] = c;
}

// A number of at least `digits` digits (zeros in front), as "%0*llu" writes it.
void putUnsigned(RecordText& t, unsigned long long value, int digits = 1) {
    char text[24];
    int n = 0;
    do {
        text[sizeof text - 1 - n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 || n < digits);
    putBytes(t, text + sizeof text - n, static_cast<size_t>(n));
}

void putSigned(RecordText& t, long long value) {
    if (value < 0) {
        putChar(t, '-');
        putUnsigned(t, 0ull - static_cast<unsigned long long>(value));
    } else {
        putUnsigned(t, static_cast<unsigned long long>(value));
    }
}

// CSV field: quoted when it holds a comma, a quote or a line break.
void csvText(RecordText& t, const char* text) {
    if (!text) return;
    if (!std::strpbrk(text, ",\"\r\n")) {
        putText(t, text);
        return;
    }
    putChar(t, '"');
    for (const char* p = text; *p; ++p) {
        if (*p == '"') putChar(t, '"');
        putChar(t, *p);
    }
    putChar(t, '"');
}

void csvNumber(RecordText& t, long value) {
    if (value >= 0) putSigned(t, value);
}

// A control byte or a stray byte as \u00XX of its value.
void jsonEscape(RecordText& t, unsigned char c) {
    static const char kHex[] = "0123456789abcdef";
    const char text[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
    putBytes(t, text, sizeof text);
}

// The bytes that go into a JSON string as they are: printable ASCII but the
// quote and the backslash.
struct PlainBytes {
    bool plain[256];
    constexpr PlainBytes() : plain() {
        for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '"' && c != '\\';
    }
};
constexpr PlainBytes kPlain;

// JSON string: quotes, backslashes and control bytes escaped; a byte that
// does not belong to a well-formed UTF-8 sequence as \u00XX of its value.
void jsonText(RecordText& t, const char* text) {
    if (!text) {
        putBytes(t, "null", 4);
        return;
    }
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    // A string of plain bytes (the usual case) goes out in one piece.
    size_t n = 0;
    while (kPlain.plain[s[n]]) ++n;
    if (s[n] == '\0') {
        putChar(t, '"');
        putBytes(t, text, n);
        putChar(t, '"');
        return;
    }
    n += std::strlen(text + n);
    putChar(t, '"');
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        if (c == '"' || c == '\\') {
            putChar(t, '\\');
            putChar(t, static_cast<char>(c));
            ++i;
        } else if (c == '\n') {
            putBytes(t, "\\n", 2);
            ++i;
        } else if (c == '\r') {
            putBytes(t, "\\r", 2);
            ++i;
        } else if (c == '\t') {
            putBytes(t, "\\t", 2);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            jsonEscape(t, c);
            ++i;
        } else if (c < 0x80) {
            // A run of plain characters goes out in one piece.
            size_t j = i + 1;
            while (j < n && kPlain.plain[s[j]]) ++j;
            putBytes(t, text + i, j - i);
            i = j;
        } else {
            int len = utf8SequenceLength(s + i, n - i);
            if (len == 0) {
                jsonEscape(t, c);
                ++i;
            } else {
                putBytes(t, text + i, static_cast<size_t>(len));
                i += static_cast<size_t>(len);
            }
        }
    }
    putChar(t, '"');
}

void jsonNumber(RecordText& t, long value) {
    if (value >= 0) putSigned(t, value);
    else putBytes(t, "null", 4);
}

// An empty text field is null in JSON and empty in CSV.
const char* orNull(const char* text) { return (text && *text) ? text : nullptr; }

// Milliseconds with three decimals, written without printf's %f so that a
// locale's decimal comma never reaches a record.
void milliseconds(RecordText& t, double ms) {
    long long micro = ms > 0 ? static_cast<long long>(ms * 1000.0 + 0.5) : 0;
    putSigned(t, micro / 1000);
    putChar(t, '.');
    putUnsigned(t, static_cast<unsigned long long>(micro % 1000), 3);
}

char oneLineChar(int v) {
    static const char kChars[] = ".123456789abcdefghijklmnop";
    return static_cast<unsigned>(v) <= 25 ? kChars[v] : '?';
}

// A cell as [row, column] from 1, or with a number (not 0) [row, column,
// number]; after a comma when not the first of its list.
void putPlace(RecordText& t, bool comma, int cell, int side, int number) {
    putText(t, comma ? ",[" : "[");
    putSigned(t, cell / side + 1);
    putChar(t, ',');
    putSigned(t, cell % side + 1);
    if (number != 0) {
        putChar(t, ',');
        putSigned(t, number);
    }
    putChar(t, ']');
}

// A proof's members: "units" as [kind, index from 1], "numbers", "cells"
// as [row, column] from 1 ([row, column, number] for a chain's node).
void putProofMembers(RecordText& t, const Proof& p, int side) {
    static const char* const kKinds[] = {"", "row", "column", "box", "cell"};
    putText(t, "\"units\":[");
    for (int u = 0; u < 2 && p.unitKind[u] != ukNone; ++u) {
        putText(t, u ? ",[" : "[");
        jsonText(t, kKinds[p.unitKind[u] >= 0 && p.unitKind[u] <= ukCell ? p.unitKind[u] : 0]);
        putChar(t, ',');
        putSigned(t, p.unitIndex[u] + 1);
        putChar(t, ']');
    }
    putText(t, "],\"numbers\":[");
    bool first = true;
    for (uint32_t m = p.numbers; m; m &= m - 1) {
        if (!first) putChar(t, ',');
        putSigned(t, lowestNumber(m));
        first = false;
    }
    putText(t, "],\"cells\":[");
    for (int i = 0; i < p.cellCount; ++i) putPlace(t, i > 0, p.cells[i], side, p.cellNumbers[i]);
    putChar(t, ']');
}

// A step's proof, its removals and its candidates, after its reason.
void putStepProof(RecordText& t, const Outcome& o, const OutcomeStep& step, int side, bool japanese) {
    putText(t, ",{");
    putProofMembers(t, step.proof, side);
    putText(t, "},[");
    for (uint32_t i = step.removalsFrom; i < step.removalsTo; ++i) {
        const OutcomeRemoval& r = o.removals.items[i];
        putText(t, i > step.removalsFrom ? ",{\"tag\":" : "{\"tag\":");
        jsonText(t, methodOf(r.method).tag);
        putChar(t, ',');
        putProofMembers(t, r.proof, side);
        putText(t, ",\"removed\":[");
        for (int k = 0; k < r.count; ++k) putPlace(t, k > 0, r.cells[k], side, r.numbers[k]);
        putText(t, "],\"reason\":");
        char line[1536];
        removalLine(r, side, japanese, true, line, sizeof line);
        jsonText(t, line);
        putChar(t, '}');
    }
    // The candidates before the step: per cell its numbers as in the
    // one-line form, cells apart by commas, a filled cell empty.
    putText(t, "],\"");
    const uint32_t* masks = o.candidates.masks + step.candidatesAt;
    for (int i = 0; i < side * side; ++i) {
        if (i) putChar(t, ',');
        for (uint32_t m = masks[i]; m; m &= m - 1) putChar(t, oneLineChar(lowestNumber(m)));
    }
    putChar(t, '"');
}

// One chain of a trial step, from its assumption at links[at], with its
// nested chains: {"assume":[r,c,n],"links":[...],"end":{...}}. Returns the
// index after it.
uint32_t putChain(RecordText& t, const ChainLink* links, uint32_t at, uint32_t to, int side, bool japanese) {
    static const char* const kKinds[] = {"", "row", "column", "box", "cell"};
    const ChainLink& assumed = links[at];
    const int level = assumed.level;
    char line[1536];
    putText(t, "{\"assume\":");
    putPlace(t, false, assumed.cell, side, assumed.number);
    putText(t, ",\"links\":[");
    uint32_t i = at + 1;
    bool first = true;
    for (; i < to && links[i].level == level && (links[i].kind == clPlace || links[i].kind == clRemove); ++i) {
        const ChainLink& l = links[i];
        putText(t, first ? "{\"tag\":" : ",{\"tag\":");
        first = false;
        jsonText(t, methodOf(l.method).tag);
        if (l.kind == clPlace) {
            putText(t, ",\"place\":");
            putPlace(t, false, l.cell, side, l.number);
        }
        putChar(t, ',');
        putProofMembers(t, l.removal.proof, side);
        if (l.kind == clRemove) {
            putText(t, ",\"removed\":[");
            for (int k = 0; k < l.removal.count; ++k) putPlace(t, k > 0, l.removal.cells[k], side, l.removal.numbers[k]);
            putChar(t, ']');
        }
        putText(t, ",\"reason\":");
        chainLinkLine(l, assumed, side, japanese, true, line, sizeof line);
        jsonText(t, line);
        putChar(t, '}');
    }
    putText(t, "],\"end\":{\"kind\":");
    const ChainLink& end = i < to ? links[i] : assumed;
    switch (end.kind) {
    case clNoCandidate:
        jsonText(t, "no_candidate");
        putText(t, ",\"cell\":");
        putPlace(t, false, end.cell, side, 0);
        break;
    case clNoPlace:
        jsonText(t, "no_place");
        putText(t, ",\"unit\":[");
        jsonText(t, kKinds[end.unit >= 0 && end.unit <= ukCell ? end.unit : 0]);
        putChar(t, ',');
        putSigned(t, end.unitIndex + 1);
        putText(t, "],\"number\":");
        putSigned(t, end.number);
        break;
    case clTrials:
        jsonText(t, "trials");
        putText(t, ",\"cell\":");
        putPlace(t, false, end.cell, side, 0);
        putText(t, ",\"numbers\":[");
        for (uint32_t m = end.mask; m; m &= m - 1) {
            if (m != end.mask) putChar(t, ',');
            putSigned(t, lowestNumber(m));
        }
        putChar(t, ']');
        break;
    default:
        jsonText(t, "cut");
        putText(t, ",\"why\":");
        jsonText(t, end.number == ccDeep ? "deep" : end.number == ccWide ? "wide" : "long");
        break;
    }
    putText(t, ",\"reason\":");
    chainLinkLine(end, assumed, side, japanese, true, line, sizeof line);
    jsonText(t, line);
    if (i < to) ++i;
    if (end.kind == clTrials) {
        putText(t, ",\"chains\":[");
        for (bool firstChain = true; i < to && links[i].kind == clAssume && links[i].level == level + 1;
             firstChain = false) {
            if (!firstChain) putChar(t, ',');
            i = putChain(t, links, i, to, side, japanese);
        }
        putText(t, "],\"close\":");
        chainCloseLine(assumed, side, japanese, true, line, sizeof line);
        jsonText(t, line);
    }
    putText(t, "}}");
    return i;
}

// A trial step's chains, after its candidates: one for each rejected
// candidate, in ascending order.
void putStepChains(RecordText& t, const Outcome& o, const OutcomeStep& step, int side, bool japanese) {
    putText(t, ",[");
    for (uint32_t i = step.chainsFrom; i < step.chainsTo;) {
        if (i > step.chainsFrom) putChar(t, ',');
        i = putChain(t, o.chainLinks.items, i, step.chainsTo, side, japanese);
    }
    putChar(t, ']');
}

// A step's members: row, column, number, level, tag, reason, and its proof
// when it has one, and a trial step's chains.
void putStepMembers(RecordText& t, const Outcome& o, const OutcomeStep& step, int side, bool japanese) {
    putSigned(t, step.row + 1);
    putChar(t, ',');
    putSigned(t, step.col + 1);
    putChar(t, ',');
    putSigned(t, step.num);
    putChar(t, ',');
    jsonText(t, levelWord(step.level));
    putChar(t, ',');
    jsonText(t, step.tag);
    putChar(t, ',');
    char reason[512];
    stepReason(step, japanese, true, reason, sizeof reason);
    jsonText(t, reason);
    if (step.hasProof) putStepProof(t, o, step, side, japanese);
    if (step.hasProof && step.method == mdTrialSearch && o.wantTrialChains) putStepChains(t, o, step, side, japanese);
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
    r.redundancyTrials = -1;
    r.message[0] = '\0';
    r.ms = 0;
    r.withRedundancy = false;
    r.withSteps = false;
    r.withRedundancyTrials = false;
    r.outcome = nullptr;
    r.withSeed = false;
    r.seed = 0;
    r.withTechnique = false;
    r.technique = nullptr;
}

void writeRecordHeader(FILE* out, char format, bool withSeed, bool withTechnique, bool withRedundancyTrials) {
    if (format != 'c') return;
    for (size_t i = 0; i < sizeof kFieldNames / sizeof kFieldNames[0]; ++i) {
        if (i) std::fputc(',', out);
        std::fputs(kFieldNames[i], out);
        // The check's trials follow its closing figures.
        if (withRedundancyTrials && std::strcmp(kFieldNames[i], "redundancy_listed") == 0)
            std::fputs(",redundancy_trials", out);
    }
    if (withTechnique) std::fputs(",technique", out);
    if (withSeed) std::fputs(",seed", out);
    std::fputs("\r\n", out);
}

bool writeRecord(FILE* out, char format, const QuestionRecord& r) {
    RecordText t;
    t.out = out;
    t.used = 0;
    t.cut = false;
    if (format == 'c') {
        csvNumber(t, r.index);
        putChar(t, ',');
        csvNumber(t, r.line > 0 ? r.line : -1);
        putChar(t, ',');
        csvNumber(t, r.size > 0 ? r.size : -1);
        putChar(t, ',');
        csvNumber(t, r.givens);
        putChar(t, ',');
        csvText(t, r.result);
        putChar(t, ',');
        csvText(t, r.level);
        putChar(t, ',');
        csvNumber(t, r.solutions);
        putChar(t, ',');
        csvNumber(t, r.trials);
        putChar(t, ',');
        csvText(t, r.question);
        putChar(t, ',');
        csvText(t, r.solution);
        putChar(t, ',');
        csvText(t, r.alternative);
        putChar(t, ',');
        csvNumber(t, r.redundancyLevel);
        putChar(t, ',');
        csvNumber(t, r.redundancyListed);
        putChar(t, ',');
        if (r.withRedundancyTrials) {
            csvNumber(t, r.redundancyTrials);
            putChar(t, ',');
        }
        csvText(t, r.message);
        putChar(t, ',');
        milliseconds(t, r.ms);
        if (r.withTechnique) {
            putChar(t, ',');
            csvText(t, r.technique);
        }
        if (r.withSeed) {
            putChar(t, ',');
            putUnsigned(t, r.seed);
        }
        putBytes(t, "\r\n", 2);
        flushText(t);
        return !t.cut;
    }
    putText(t, "{\"index\":");
    jsonNumber(t, r.index);
    putText(t, ",\"line\":");
    jsonNumber(t, r.line > 0 ? r.line : -1);
    putText(t, ",\"size\":");
    jsonNumber(t, r.size > 0 ? r.size : -1);
    putText(t, ",\"givens\":");
    jsonNumber(t, r.givens);
    putText(t, ",\"result\":");
    jsonText(t, orNull(r.result));
    putText(t, ",\"level\":");
    jsonText(t, orNull(r.level));
    putText(t, ",\"solutions\":");
    jsonNumber(t, r.solutions);
    putText(t, ",\"trials\":");
    jsonNumber(t, r.trials);
    putText(t, ",\"question\":");
    jsonText(t, orNull(r.question));
    putText(t, ",\"solution\":");
    jsonText(t, orNull(r.solution));
    putText(t, ",\"alternative\":");
    jsonText(t, orNull(r.alternative));
    putText(t, ",\"redundancy_level\":");
    jsonNumber(t, r.redundancyLevel);
    putText(t, ",\"redundancy_listed\":");
    jsonNumber(t, r.redundancyListed);
    if (r.withRedundancyTrials) {
        putText(t, ",\"redundancy_trials\":");
        jsonNumber(t, r.redundancyTrials);
    }
    putText(t, ",\"message\":");
    jsonText(t, orNull(r.message));
    putText(t, ",\"ms\":");
    milliseconds(t, r.ms);
    if (r.withTechnique) {
        putText(t, ",\"technique\":");
        jsonText(t, orNull(r.technique));
    }
    // A string: readers that take every JSON number as a double would round
    // a 64-bit seed.
    if (r.withSeed) {
        putText(t, ",\"seed\":\"");
        putUnsigned(t, r.seed);
        putChar(t, '"');
    }
    // The chains as [row, column, given] (from 1), the steps as [row,
    // column, number, level, tag, reason].
    const int side = r.size > 0 ? r.size : 9;
    if (r.withRedundancy) {
        putText(t, ",\"redundancy\":[");
        const uint32_t count = r.outcome ? r.outcome->chains.count : 0;
        uint32_t at = 0;
        for (uint32_t k = 0; k < count; ++k) {
            OutcomeChain chain;
            at = readChain(r.outcome->chains, at, chain);
            putText(t, k ? ",[" : "[");
            for (int i = 0; i < chain.length; ++i) putPlace(t, i > 0, chain.cells[i], side, chain.givens[i]);
            putChar(t, ']');
        }
        putChar(t, ']');
    }
    if (r.withSteps) {
        putText(t, ",\"steps\":[");
        const uint32_t count = r.outcome ? r.outcome->steps.count : 0;
        for (uint32_t k = 0; k < count; ++k) {
            const OutcomeStep& step = r.outcome->steps.items[k];
            putText(t, k ? ",[" : "[");
            putStepMembers(t, *r.outcome, step, side, japaneseMode);
            putChar(t, ']');
        }
        putChar(t, ']');
    }
    putBytes(t, "}\n", 2);
    flushText(t);
    return !t.cut;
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

void outcomeOneLine(const uint8_t* values, int cells, char* out) {
    for (int i = 0; i < cells; ++i) out[i] = oneLineChar(values[i]);
    out[cells] = '\0';
}

}  // namespace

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

void fillSolveRecord(QuestionRecord& r, const int* question, const Outcome& o, bool withRedundancy, bool utf8) {
    static const char kTimeout[] = "timeout";
    const Geometry& g = geometryOf(o.edge);
    const int ordinary = o.ordinary;
    r.outcome = &o;
    r.size = g.side;
    r.givens = countGivens(g, question);
    r.trials = o.trials;
    oneLineForm(question, g.edge, r.question);
    // The exact count of the givens' completions. A solve that ended solved
    // or vague knows it: one (its deductions, or its proof that the answer
    // is the only completion), unknown (null) when that proof ran out of
    // budget, two or more for an ambiguous question. Any other end is
    // counted here, within a budget.
    if (ordinary == srSolved) {
        r.solutions = o.answerCheck == auUnknown ? -1 : 1;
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
    if (o.hasBoard) outcomeOneLine(o.board, g.cells, r.solution);
    if (o.hasSecond) outcomeOneLine(o.second, g.cells, r.alternative);
    if (ordinary == srSolved) {
        r.level = levelWord(o.level);
        if (o.technique != mdNone) r.technique = methodOf(o.technique).name;
        if (withRedundancy) {
            r.redundancyLevel = o.listed != 0 ? o.deepestLevel : 0;
            r.redundancyListed = o.listed;
            r.redundancyTrials = o.redundancyTrials;
        }
        // The redundancy check ran out of time: the question fails as a time-out.
        if (o.result != srSolved) r.result = kTimeout;
    }
    if (r.result == kTimeout) recordMessage(r, utf8, "Timeout;%5d sec expired. ===", jpTimeout, o.timeoutSeconds);
}

bool writeHintRecord(FILE* out, const VokHint& hint, const Outcome& o, int side, bool japanese, long index, long line) {
    static const char* const kKinds[] = {"step", "wrong", "complete", "none", "many", "unknown", "refused"};
    RecordText t;
    t.out = out;
    t.used = 0;
    t.cut = false;
    putChar(t, '{');
    if (index > 0) {
        putText(t, "\"index\":");
        putSigned(t, index);
        putText(t, ",\"line\":");
        jsonNumber(t, line > 0 ? line : -1);
        putChar(t, ',');
    }
    putText(t, "\"hint\":");
    jsonText(t, kKinds[hint.kind >= hkStep && hint.kind <= hkRefused ? hint.kind : hkRefused]);
    putText(t, ",\"size\":");
    putSigned(t, side);
    putText(t, ",\"cell\":");
    if (hint.kind == hkWrong) {
        putPlace(t, false, hint.cell, side, 0);
        putText(t, ",\"number\":");
        putSigned(t, hint.number);
    } else {
        putText(t, "null,\"number\":null");
    }
    putText(t, ",\"wrong\":");
    putSigned(t, hint.wrong);
    putText(t, ",\"step\":");
    if (hint.kind == hkStep) {
        putChar(t, '[');
        putStepMembers(t, o, hint.step, side, japanese);
        putChar(t, ']');
    } else {
        putText(t, "null");
    }
    putBytes(t, "}\n", 2);
    flushText(t);
    return !t.cut;
}
