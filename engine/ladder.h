// The method ladder as one table: every deduction method the solver knows,
// by id, with the rung that finds it, the level code it carries, the tag
// that the output prints, the unit that proves it, and its name and reason
// in English and Japanese. The engine, the report and the records all read
// this table; nothing else lists the methods.
#pragma once

#include <cstdint>

// Method ids, in the order of the ladder (a given is no method).
enum MethodId : int8_t {
    mdNone = 0,       // a given, or no removal pending
    mdLastCellRow,    // "m1R"
    mdLastCellCol,    // "m1C"
    mdLastCellBox,    // "m1B"
    mdBoxPlace,       // "m2B"
    mdOnlyNumber,     // "m1x"
    mdRowPlace,       // "m2R"
    mdColPlace,       // "m2C"
    mdHiddenRow,      // "m3R" found in a row
    mdHiddenCol,      // "m3R" found in a column (the same tag)
    mdHiddenBox,      // "m3B"
    mdClaimRow,       // "m3sr": a row's places of a number in one box
    mdClaimCol,       // "m3sc"
    mdPointRow,       // "m3sbr": a box's places of a number in one row
    mdPointCol,       // "m3sbc"
    mdSingle,         // "m4 "
    mdPairRow,        // "m6r"
    mdPairCol,        // ",m6c"
    mdPairBox,        // "m6b"
    mdTrial,          // "m9": a placement on a trial Board
    mdTrialSearch,    // "m9:%2d": the main Board's placement after a trial search
    // The extended ladder (/X), climbed after the pairs and before the
    // trial search, in this order.
    mdXWingRow,       // "x2r": X-Wing on two rows
    mdXWingCol,       // "x2c"
    mdSwordfishRow,   // "x3r"
    mdSwordfishCol,   // "x3c"
    mdJellyfishRow,   // "x4r"
    mdJellyfishCol,   // "x4c"
    mdSkyscraper,     // "xsky"
    mdKite,           // "xkite"
    mdEmptyRectangle, // "xer"
    mdXYWing,         // "xyw"
    mdXYZWing,        // "xyzw"
    mdWWing,          // "xww"
    mdRectangle1,     // "xur1": Unique Rectangle type 1
    mdRectangle2,     // "xur2"
    mdRectangle4,     // "xur4"
    mdBugPlusOne,     // "xbug"
    mdXChain,         // "xxc"
    mdXYChain,        // "xxyc"
    mdAic,            // "xaic": alternating inference chain
    mdCount
};

// The rungs of the ladder, in the order the driver climbs them.
enum Rung : int8_t {
    rgNone = 0,
    rgLastCell,     // m1: the last empty cell of a unit, again and again
    rgLineMask,     // m2b, m1x, m2rc: singles from the line masks alone
    rgCandidates,   // m3: hidden singles, box/line reductions (then m4)
    rgSingle,       // m4: a cell with one candidate left
    rgPairs,        // m6: naked pairs (then m4)
    rgExtended,     // the extended ladder (/X): fish, wings, uniqueness patterns
    rgTrial,        // m9: the trial search
};

// The unit a deduction rests on.
enum UnitKind : int8_t { ukNone = 0, ukRow = 1, ukCol = 2, ukBox = 3, ukCell = 4 };

struct Method {
    MethodId id;
    Rung rung;
    int code;          // method code (level bits); 0 where the depth decides (mdTrialSearch)
    const char* tag;   // as printed; "m9:" stands for "m9:%2d"
    UnitKind unit;     // the unit that proves a placement, or that a removal works in
    bool removal;      // a candidate removal, named by the step that follows it
    const char* name;  // English
    const char* sentence;
    const char* nameJp;  // CP932, as the Japanese messages
    const char* sentenceJp;
    // A removal's own line (explained steps, records): what it took and
    // why, in English and Japanese; null for a placement.
    const char* removalText;
    const char* removalTextJp;
};

// The entry of an id (mdNone has an entry without a tag).
const Method& methodOf(int id);
// The whole table, mdNone first, and its length (mdCount).
const Method* methodTable();
