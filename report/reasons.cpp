#include "report/reasons.h"

#include <cstdio>
#include <cstring>

#include "engine/level.h"
#include "support/msgjp.h"

namespace {

// Appends to a bounded buffer.
struct Text {
    char* out;
    size_t cap;
    size_t len;
    void add(const char* s, size_t n) {
        for (size_t i = 0; i < n && len + 1 < cap; ++i) out[len++] = s[i];
        out[len] = '\0';
    }
    void add(const char* s) { add(s, std::strlen(s)); }
    void add(int v) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", v);
        add(digits);
    }
};

struct Fields {
    int n;
    const char* unit;
    int depth;
    const char* drop;
};

// Copies a template, its {fields} filled.
void fill(Text& t, const char* pattern, const Fields& f) {
    for (const char* p = pattern; *p;) {
        const char* open = std::strchr(p, '{');
        if (!open) {
            t.add(p);
            return;
        }
        t.add(p, static_cast<size_t>(open - p));
        const char* close = std::strchr(open, '}');
        if (!close) {
            t.add(open);
            return;
        }
        const size_t len = static_cast<size_t>(close - open - 1);
        if (len == 1 && open[1] == 'n') t.add(f.n);
        else if (len == 5 && std::strncmp(open + 1, "depth", 5) == 0) t.add(f.depth);
        else if (len == 4 && std::strncmp(open + 1, "unit", 4) == 0) t.add(f.unit);
        else if (len == 4 && std::strncmp(open + 1, "drop", 4) == 0) t.add(f.drop);
        p = close + 1;
    }
}

const char* pick(const char* jp, bool utf8) { return utf8 ? jpUtf8(jp) : jp; }

}  // namespace

const MethodText* methodText(const char* tag) {
    if (!tag) return nullptr;
    if (std::strncmp(tag, "m9:", 3) == 0) tag = "m9:";
    const Method* table = methodTable();
    for (int id = 1; id < mdCount; ++id)
        if (std::strcmp(table[id].tag, tag) == 0) return &table[id];
    return nullptr;
}

void stepReason(const OutcomeStep& step, bool japanese, bool utf8, char* out, size_t cap) {
    Text t{out, cap, 0};
    if (cap == 0) return;
    out[0] = '\0';
    const Method& m = methodOf(step.method);
    if (!m.tag) {
        t.add(step.tag);
        return;
    }
    // The unit, numbered from 1.
    char unit[64] = "";
    if (step.unit != suNone) {
        Text u{unit, sizeof unit, 0};
        const char* en = step.unit == suRow ? "row {n}" : step.unit == suCol ? "column {n}" : "box {n}";
        const char* jp = step.unit == suRow ? jpUnitRow : step.unit == suCol ? jpUnitCol : jpUnitBox;
        fill(u, japanese ? pick(jp, utf8) : en, Fields{step.unitIndex + 1, "", 0, ""});
    }
    const Method* drop = step.dropMethod != mdNone ? &methodOf(step.dropMethod) : nullptr;
    const Fields f{step.num, unit, step.depth, drop ? (japanese ? pick(drop->nameJp, utf8) : drop->name) : ""};
    t.add(japanese ? pick(m.nameJp, utf8) : m.name);
    t.add(": ");
    fill(t, japanese ? pick(m.sentenceJp, utf8) : m.sentence, f);
    if (drop) fill(t, japanese ? pick(jpAfterRemoval, utf8) : ", after removals by {drop}", f);
}

void stepLine(const OutcomeStep& step, bool japanese, bool utf8, char* out, size_t cap) {
    const int n = std::snprintf(out, cap, "r%dc%d = %d (%s) ", step.row + 1, step.col + 1, step.num,
                                levelWord(step.level));
    if (n < 0 || static_cast<size_t>(n) >= cap) return;
    stepReason(step, japanese, utf8, out + n, cap - static_cast<size_t>(n));
}
