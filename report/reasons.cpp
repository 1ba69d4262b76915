/*
 * Turns solver records (steps, removals and the links of trial chains) into readable lines by
 * filling brace templates from the method table. Each public function first writes its field
 * strings (unit names, cell names, number sets, nested reasons) into fixed local buffers through
 * Text, then hands a Fields bundle to fill, which replaces {n}, {depth} and the named text fields.
 * Japanese templates are used when japanese is set, and pick turns them into UTF-8 when utf8 is
 * set too. Output is cut to the caller's cap. stepLine and chainLinkLine build on stepReason and
 * removalLine.
 */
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
        // Copies only while one byte stays free for the NUL. With cap 8 and len 5, two bytes fit
        // and out[7] ends the text. The public functions return before any add when cap is 0,
        // because out[len] is written even when nothing fits.
        for (size_t i = 0; i < n && len + 1 < cap; ++i) out[len++] = s[i];
        out[len] = '\0';
    }
    void add(const char* s) { add(s, std::strlen(s)); }
    // Sixteen bytes hold any int's decimal form with its sign.
    void add(int v) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", v);
        add(digits);
    }
};

// n and depth are printed as numbers, all other members as text. The text members after drop
// default to "", so a field a caller never sets prints nothing.
struct Fields {
    int n;
    const char* unit;
    int depth;
    const char* drop;
    // A removal's line.
    const char* numbers = "";
    const char* cells = "";
    const char* unit2 = "";
    const char* removed = "";
    // A chain's link.
    const char* cell = "";
    const char* assumed = "";
    const char* notNumber = "";
    const char* reason = "";
    const char* chain = "";
};

// The field named by open .. close (the braces excluded), or null.
const char* textField(const char* name, size_t len, const Fields& f) {
    struct Named {
        const char* name;
        const char* Fields::*field;
    };
    static const Named kNamed[] = {{"unit", &Fields::unit},   {"drop", &Fields::drop},   {"numbers", &Fields::numbers},
                                   {"cells", &Fields::cells}, {"unit2", &Fields::unit2}, {"removed", &Fields::removed},
                                   {"cell", &Fields::cell},   {"assumed", &Fields::assumed}, {"not", &Fields::notNumber},
                                   {"reason", &Fields::reason}, {"chain", &Fields::chain}};
    // Lengths are compared first, so that "{cell}" (length 4) never matches "cells". A name not in
    // the table gives null, and fill then drops the placeholder.
    for (const Named& n : kNamed)
        if (std::strlen(n.name) == len && std::strncmp(name, n.name, len) == 0) return f.*n.field;
    return nullptr;
}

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
        // A '{' with no closing '}' is copied as it stands, together with the rest of the
        // template.
        if (!close) {
            t.add(open);
            return;
        }
        const size_t len = static_cast<size_t>(close - open - 1);
        // n and depth are the only numeric fields, so they are checked here before the text table.
        // Example: "{n} from {cells}" with n 3 and cells "r5c4 r5c6" gives "3 from r5c4 r5c6".
        if (len == 1 && open[1] == 'n') t.add(f.n);
        else if (len == 5 && std::strncmp(open + 1, "depth", 5) == 0) t.add(f.depth);
        else if (const char* text = textField(open + 1, len, f)) t.add(text);
        p = close + 1;
    }
}

const char* pick(const char* jp, bool utf8) { return utf8 ? jpUtf8(jp) : jp; }

// "row 4", "column 2", "box 6" (from 1), or their Japanese.
void unitName(Text& t, int kind, int index, bool japanese, bool utf8) {
    const char* en = kind == ukRow ? "row {n}" : kind == ukCol ? "column {n}" : "box {n}";
    const char* jp = kind == ukRow ? jpUnitRow : kind == ukCol ? jpUnitCol : jpUnitBox;
    fill(t, japanese ? pick(jp, utf8) : en, Fields{index + 1, "", 0, ""});
}

// "r5c2" (from 1).
void cellName(Text& t, int cell, int side) {
    char name[16];
    // cell is a row-major index: with side 9, cell 40 gives r5c5.
    std::snprintf(name, sizeof name, "r%dc%d", cell / side + 1, cell % side + 1);
    t.add(name);
}

// Cells as "r1c1", "r1c1 and r1c2", "r1c1, r1c2 and r1c3".
void cellList(Text& t, const int16_t* cells, int count, int side, bool japanese, bool utf8) {
    for (int i = 0; i < count; ++i) {
        // Only the last join uses "and". For three cells, i = 1 adds ", " because 2 < 3, and i = 2
        // adds " and ".
        if (i > 0) t.add(i + 1 < count ? ", " : japanese ? pick(jpCellsAnd, utf8) : " and ");
        cellName(t, cells[i], side);
    }
}

// One number as itself, more as a set: "4", "{3,7}".
void numberSet(Text& n, uint32_t mask) {
    // mask & (mask - 1) clears the lowest bit, so it is nonzero exactly when two or more numbers
    // are set. A mask of 0 prints nothing.
    const bool set = (mask & (mask - 1)) != 0;
    if (set) n.add("{");
    bool first = true;
    for (uint32_t m2 = mask; m2; m2 &= m2 - 1) {
        if (!first) n.add(",");
        n.add(lowestNumber(m2));
        first = false;
    }
    if (set) n.add("}");
}

}  // namespace

const MethodText* methodText(const char* tag) {
    if (!tag) return nullptr;
    // Any tag that begins with "m9:" is looked up as "m9:" alone, so "m9: 2" finds that entry. All
    // other tags must match exactly.
    if (std::strncmp(tag, "m9:", 3) == 0) tag = "m9:";
    const Method* table = methodTable();
    // The search starts at entry 1, so entry 0 is never returned.
    for (int id = 1; id < mdCount; ++id)
        if (std::strcmp(table[id].tag, tag) == 0) return &table[id];
    return nullptr;
}

void stepReason(const OutcomeStep& step, bool japanese, bool utf8, char* out, size_t cap) {
    Text t{out, cap, 0};
    if (cap == 0) return;
    out[0] = '\0';
    const Method& m = methodOf(step.method);
    // A method without a tag falls back to the step's own printed tag, with no name and no
    // sentence.
    if (!m.tag) {
        t.add(step.tag);
        return;
    }
    // The unit, numbered from 1.
    char unit[64] = "";
    if (step.unit != suNone) {
        Text u{unit, sizeof unit, 0};
        unitName(u, step.unit, step.unitIndex, japanese, utf8);
    }
    const Method* drop = step.dropMethod != mdNone ? &methodOf(step.dropMethod) : nullptr;
    // drop is the name of the method whose removals came before the step. It is "" when there were
    // none.
    const Fields f{step.num, unit, step.depth, drop ? (japanese ? pick(drop->nameJp, utf8) : drop->name) : ""};
    t.add(japanese ? pick(m.nameJp, utf8) : m.name);
    t.add(": ");
    fill(t, japanese ? pick(m.sentenceJp, utf8) : m.sentence, f);
    if (drop) fill(t, japanese ? pick(jpAfterRemoval, utf8) : ", after removals by {drop}", f);
}

void stepLine(const OutcomeStep& step, bool japanese, bool utf8, char* out, size_t cap) {
    const int n = std::snprintf(out, cap, "r%dc%d = %d (%s) ", step.row + 1, step.col + 1, step.num,
                                levelWord(step.level));
    // If snprintf fails or its "rN cN = n (level) " prefix already fills cap, only that prefix,
    // possibly cut, remains and no reason is added.
    if (n < 0 || static_cast<size_t>(n) >= cap) return;
    stepReason(step, japanese, utf8, out + n, cap - static_cast<size_t>(n));
}

void removalLine(const OutcomeRemoval& r, int side, bool japanese, bool utf8, char* out, size_t cap) {
    Text t{out, cap, 0};
    if (cap == 0) return;
    out[0] = '\0';
    const Method& m = methodOf(r.method);
    // A method with no removal template yields an empty line.
    if (!m.removalText) return;
    const Proof& p = r.proof;
    char numbers[96] = "", cells[512] = "", unit[64] = "", unit2[64] = "", removed[1024] = "";
    {
        Text n{numbers, sizeof numbers, 0};
        numberSet(n, p.numbers);
    }
    Text c{cells, sizeof cells, 0};
    cellList(c, p.cells, p.cellCount, side, japanese, utf8);
    if (p.unitKind[0] != ukNone) {
        Text u{unit, sizeof unit, 0};
        unitName(u, p.unitKind[0], p.unitIndex[0], japanese, utf8);
    }
    if (p.unitKind[1] != ukNone) {
        Text u{unit2, sizeof unit2, 0};
        unitName(u, p.unitKind[1], p.unitIndex[1], japanese, utf8);
    }
    {
        // Per number, ascending: "3 from r5c4 r5c6", joined by ", ".
        Text rm{removed, sizeof removed, 0};
        bool firstGroup = true;
        // Removed candidates are grouped by number in ascending order, whatever their order in the
        // record. Numbers [5,3,3] at cells [1,40,42] with side 9 give "3 from r5c5 r5c7, 5 from
        // r1c2".
        for (int k = 1; k <= side; ++k) {
            int16_t from[kMaxRemoved];
            int count = 0;
            for (int i = 0; i < r.count; ++i)
                if (r.numbers[i] == k) from[count++] = r.cells[i];
            if (count == 0) continue;
            if (!firstGroup) rm.add(japanese ? pick(jpListComma, utf8) : ", ");
            firstGroup = false;
            char list[512] = "";
            Text l{list, sizeof list, 0};
            for (int i = 0; i < count; ++i) {
                if (i > 0) l.add(" ");
                cellName(l, from[i], side);
            }
            Fields g{k, "", 0, ""};
            g.cells = list;
            fill(rm, japanese ? pick(jpRemovedFrom, utf8) : "{n} from {cells}", g);
        }
    }
    // A chain's nodes, "r1c4(5)", joined by " = " for a strong link and " - "
    // for a weak one, strong first.
    char chain[768] = "";
    Text ch{chain, sizeof chain, 0};
    // The loop stops at the first node with number 0, so a proof whose cells carry no numbers
    // gives an empty chain. Odd positions get " = " and even ones " - ", so nodes a, b, c read "a
    // = b - c".
    for (int i = 0; i < p.cellCount && p.cellNumbers[i] != 0; ++i) {
        if (i > 0) ch.add(i % 2 ? " = " : " - ");
        cellName(ch, p.cells[i], side);
        ch.add("(");
        ch.add(p.cellNumbers[i]);
        ch.add(")");
    }
    // unit is set by position, and the other fields by name after construction.
    Fields f{0, unit, 0, ""};
    f.chain = chain;
    f.numbers = numbers;
    f.cells = cells;
    f.unit2 = unit2;
    f.removed = removed;
    fill(t, japanese ? pick(m.removalTextJp, utf8) : m.removalText, f);
}

void chainLinkLine(const ChainLink& link, const ChainLink& assumed, int side, bool japanese, bool utf8, char* out,
                   size_t cap) {
    Text t{out, cap, 0};
    if (cap == 0) return;
    out[0] = '\0';
    if (link.kind == clRemove) {
        // A removal link reuses the removal's own line as a whole.
        removalLine(link.removal, side, japanese, utf8, out, cap);
        return;
    }
    char cell[16] = "", assumedCell[16] = "", notNumber[16] = "", unit[64] = "", numbers[96] = "", reason[512] = "";
    {
        Text c{cell, sizeof cell, 0};
        cellName(c, link.cell, side);
        Text a{assumedCell, sizeof assumedCell, 0};
        cellName(a, assumed.cell, side);
        Text k{notNumber, sizeof notNumber, 0};
        k.add(assumed.number);
        // The candidates tried, "2, 6".
        Text n{numbers, sizeof numbers, 0};
        // m equals link.mask only on the first pass, so a comma goes before every later number:
        // mask {2,6} gives "2, 6".
        for (uint32_t m = link.mask; m; m &= m - 1) {
            if (m != link.mask) n.add(", ");
            n.add(lowestNumber(m));
        }
    }
    if (link.kind == clNoPlace) {
        Text u{unit, sizeof unit, 0};
        unitName(u, link.unit, link.unitIndex, japanese, utf8);
    }
    if (link.kind == clPlace) {
        // The step's reason, as a step of this method at this cell would give it.
        OutcomeStep step{};
        step.num = link.number;
        step.method = link.method;
        step.unit = link.unit;
        step.unitIndex = link.unitIndex;
        step.dropMethod = mdNone;
        stepReason(step, japanese, utf8, reason, sizeof reason);
    }
    Fields f{link.number, unit, 0, ""};
    f.cell = cell;
    f.assumed = assumedCell;
    f.notNumber = notNumber;
    f.numbers = numbers;
    f.reason = reason;
    const char* en = "";
    const char* jp = "";
    switch (link.kind) {
    case clAssume: en = "if {cell} = {n}:"; jp = jpChainIf; break;
    case clPlace: en = "{cell} = {n} ({reason})"; jp = jpChainPlace; break;
    case clNoCandidate: en = "{cell} has no candidate left, so {assumed} is not {not}"; jp = jpChainNoCandidate; break;
    case clNoPlace: en = "{n} has no place left in {unit}, so {assumed} is not {not}"; jp = jpChainNoPlace; break;
    case clTrials: en = "no method goes further; each candidate of {cell} ({numbers}) fails:"; jp = jpChainTrials; break;
    case clCut:
        // A cut link holds its cause in number: ccDeep, ccWide, or anything else for a chain too
        // long to show.
        en = link.number == ccDeep   ? "(not followed: the trials below go deeper than 15 levels)"
             : link.number == ccWide ? "(not followed: no cell has fewer than 10 candidates to try)"
                                     : "(not followed: the trials below are too long to show)";
        jp = link.number == ccDeep ? jpChainCutDeep : link.number == ccWide ? jpChainCutWide : jpChainCut;
        break;
    // For any other link kind the line stays empty.
    default: return;
    }
    fill(t, japanese ? pick(jp, utf8) : en, f);
}

void chainCloseLine(const ChainLink& assumed, int side, bool japanese, bool utf8, char* out, size_t cap) {
    Text t{out, cap, 0};
    if (cap == 0) return;
    out[0] = '\0';
    char assumedCell[16] = "", notNumber[16] = "";
    Text a{assumedCell, sizeof assumedCell, 0};
    cellName(a, assumed.cell, side);
    Text k{notNumber, sizeof notNumber, 0};
    k.add(assumed.number);
    Fields f{0, "", 0, ""};
    f.assumed = assumedCell;
    f.notNumber = notNumber;
    // Shares its "not" wording with the clNoCandidate and clNoPlace lines, giving the closing
    // verdict after every candidate of a clTrials cell has failed.
    fill(t, japanese ? pick(jpChainSo, utf8) : "so {assumed} is not {not}", f);
}
