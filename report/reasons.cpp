#include "report/reasons.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/level.h"
#include "support/msgjp.h"

namespace {

const char kLastCell[] = "the only empty cell of {unit}";
const char kOnlyPlace[] = "{n} can go nowhere else in {unit}";
const char kHidden[] = "no other cell of {unit} still has {n} as a candidate";

const MethodText kTexts[] = {
    {"m1R", false, "Last empty cell", kLastCell, jpNameLastCell, jpWhyLastCell},
    {"m1C", false, "Last empty cell", kLastCell, jpNameLastCell, jpWhyLastCell},
    {"m1B", false, "Last empty cell", kLastCell, jpNameLastCell, jpWhyLastCell},
    {"m2B", false, "Only place in the box", kOnlyPlace, jpNameBoxPlace, jpWhyOnlyPlace},
    {"m1x", false, "Only number for the cell", "its row, column and box leave only {n} open", jpNameOnlyNumber,
     jpWhyOnlyNumber},
    {"m2R", false, "Only place in the row", kOnlyPlace, jpNameRowPlace, jpWhyOnlyPlace},
    {"m2C", false, "Only place in the column", kOnlyPlace, jpNameColPlace, jpWhyOnlyPlace},
    {"m3R", false, "Hidden single in a line", kHidden, jpNameHiddenLine, jpWhyHidden},
    {"m3B", false, "Hidden single in the box", kHidden, jpNameHiddenBox, jpWhyHidden},
    {"m4 ", false, "Single candidate", "{n} is the only candidate left in this cell", jpNameSingle, jpWhySingle},
    {"m9", false, "Trial", "{n} is tried here on a copy of the board", jpNameTrial, jpWhyTrial},
    {"m9:", false, "Trial search", "trials to depth {depth} show that only {n} leads to a solution here",
     jpNameTrialSearch, jpWhyTrialSearch},
    {"m3sr", true, "box/line reduction from a row",
     "a number whose places in a row all lie in one box leaves the rest of that box", jpNameClaimRow, jpWhyClaimRow},
    {"m3sc", true, "box/line reduction from a column",
     "a number whose places in a column all lie in one box leaves the rest of that box", jpNameClaimCol,
     jpWhyClaimCol},
    {"m3sbr", true, "pointing along a row",
     "a number whose places in a box all lie in one row leaves the rest of that row", jpNamePointRow, jpWhyPointRow},
    {"m3sbc", true, "pointing along a column",
     "a number whose places in a box all lie in one column leaves the rest of that column", jpNamePointCol,
     jpWhyPointCol},
    {"m6r", true, "naked pair in a row",
     "two cells of a row with the same two candidates take both from the row's other cells", jpNamePairRow,
     jpWhyPairRow},
    {",m6c", true, "naked pair in a column",
     "two cells of a column with the same two candidates take both from the column's other cells", jpNamePairCol,
     jpWhyPairCol},
    {"m6b", true, "naked pair in a box",
     "two cells of a box with the same two candidates take both from the box's other cells", jpNamePairBox,
     jpWhyPairBox},
};
const int kTextCount = static_cast<int>(sizeof kTexts / sizeof kTexts[0]);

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

const MethodText* methodTexts(int& count) {
    count = kTextCount;
    return kTexts;
}

const MethodText* methodText(const char* tag) {
    if (!tag) return nullptr;
    if (std::strncmp(tag, "m9:", 3) == 0) tag = "m9:";
    for (const MethodText& t : kTexts)
        if (std::strcmp(t.tag, tag) == 0) return &t;
    return nullptr;
}

void stepReason(const OutcomeStep& step, bool japanese, bool utf8, char* out, size_t cap) {
    Text t{out, cap, 0};
    if (cap == 0) return;
    out[0] = '\0';
    const MethodText* m = methodText(step.tag);
    if (!m) {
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
    const bool trial = std::strncmp(step.tag, "m9:", 3) == 0;
    const MethodText* drop = step.drop[0] ? methodText(step.drop) : nullptr;
    const Fields f{step.num, unit, trial ? std::atoi(step.tag + 3) : 0,
                   drop ? (japanese ? pick(drop->nameJp, utf8) : drop->name) : ""};
    t.add(japanese ? pick(m->nameJp, utf8) : m->name);
    t.add(": ");
    fill(t, japanese ? pick(m->sentenceJp, utf8) : m->sentence, f);
    if (drop) fill(t, japanese ? pick(jpAfterRemoval, utf8) : ", after removals by {drop}", f);
}

void stepLine(const OutcomeStep& step, bool japanese, bool utf8, char* out, size_t cap) {
    const int n = std::snprintf(out, cap, "r%dc%d = %d (%s) ", step.row + 1, step.col + 1, step.num,
                                levelWord(step.level));
    if (n < 0 || static_cast<size_t>(n) >= cap) return;
    stepReason(step, japanese, utf8, out + n, cap - static_cast<size_t>(n));
}
