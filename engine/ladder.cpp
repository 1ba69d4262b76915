/*
 * Holds the one table of deduction methods, kMethods, with each MethodId's entry at the index
 * equal to its id, and reads it out through methodOf and methodTable. Each entry gives, in order,
 * the id, rung, level code, printed tag, proving unit, whether it is a removal, the English and
 * Japanese name and reason, and the English and Japanese removal texts. Placements carry null
 * removal texts; every entry marked as a removal carries both. A static_assert over the constexpr
 * table stops the build when an entry sits off its id, so a lookup by id needs no search.
 */
#include "engine/ladder.h"

#include "engine/level.h"
#include "support/msgjp.h"

namespace {

// Shared by the three last-cell entries (row, column, box), which differ only in id, tag and unit
// field, so one text serves all three; they share the Japanese reason jpWhyLastCell as well.
// {unit} stays a placeholder here: nothing in this file replaces it.
const char kLastCell[] = "the only empty cell of {unit}";
// Shared reason of the box, row and column place entries, with {n} the placed number and {unit}
// the unit in which it has one place left. The mdOnlyNumber entry between them carries its own
// inline sentence instead; its unit field is ukCell and that sentence names no unit.
const char kOnlyPlace[] = "{n} can go nowhere else in {unit}";
// Shared by the hidden singles of row, column and box. The row and column entries also share the
// tag "m3R" and the Japanese name jpNameHiddenLine, so only their id and unit field tell them
// apart.
const char kHidden[] = "no other cell of {unit} still has {n} as a candidate";
// What a removal did, with its proof: {numbers} the pattern's numbers,
// {cells} its cells, {unit} and {unit2} its units, {removed} the
// candidates taken.
const char kClaim[] = "box/line reduction: {numbers} of {unit} lies only in {unit2} ({cells}), removed {removed}";
// Same placeholders as kClaim. As the reason sentences read, in pointing {unit} is the box (the
// entries' unit field is ukBox) and {unit2} the row or column its places lie in; in a box/line
// reduction the two are the other way round.
const char kPoint[] = "pointing: {numbers} of {unit} lies only in {unit2} ({cells}), removed {removed}";
// Shared by the pair entries of row, column and box. It names the pair's numbers and cells but no
// unit. As in every removal text, {removed} stands for the candidates the step took.
const char kPair[] = "naked pair {numbers} in {cells} removed {removed}";

// Indexed by MethodId.
constexpr Method kMethods[mdCount] = {
    {mdNone, rgNone, 0, nullptr, ukNone, false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {mdLastCellRow, rgLastCell, mcEasy, "m1R", ukRow, false, "Last empty cell", kLastCell, jpNameLastCell,
     jpWhyLastCell, nullptr, nullptr},
    {mdLastCellCol, rgLastCell, mcEasy, "m1C", ukCol, false, "Last empty cell", kLastCell, jpNameLastCell,
     jpWhyLastCell, nullptr, nullptr},
    {mdLastCellBox, rgLastCell, mcEasy, "m1B", ukBox, false, "Last empty cell", kLastCell, jpNameLastCell,
     jpWhyLastCell, nullptr, nullptr},
    {mdBoxPlace, rgLineMask, mcEasy, "m2B", ukBox, false, "Only place in the box", kOnlyPlace, jpNameBoxPlace,
     jpWhyOnlyPlace, nullptr, nullptr},
    {mdOnlyNumber, rgLineMask, mcMedium, "m1x", ukCell, false, "Only number for the cell",
     "its row, column and box leave only {n} open", jpNameOnlyNumber, jpWhyOnlyNumber, nullptr, nullptr},
    {mdRowPlace, rgLineMask, mcMedium, "m2R", ukRow, false, "Only place in the row", kOnlyPlace, jpNameRowPlace,
     jpWhyOnlyPlace, nullptr, nullptr},
    {mdColPlace, rgLineMask, mcMedium, "m2C", ukCol, false, "Only place in the column", kOnlyPlace,
     jpNameColPlace, jpWhyOnlyPlace, nullptr, nullptr},
    {mdHiddenRow, rgCandidates, mcHard, "m3R", ukRow, false, "Hidden single in a line", kHidden, jpNameHiddenLine,
     jpWhyHidden, nullptr, nullptr},
    {mdHiddenCol, rgCandidates, mcHard, "m3R", ukCol, false, "Hidden single in a line", kHidden, jpNameHiddenLine,
     jpWhyHidden, nullptr, nullptr},
    {mdHiddenBox, rgCandidates, mcHard, "m3B", ukBox, false, "Hidden single in the box", kHidden, jpNameHiddenBox,
     jpWhyHidden, nullptr, nullptr},
    {mdClaimRow, rgCandidates, mcHard, "m3sr", ukRow, true, "box/line reduction from a row",
     "a number whose places in a row all lie in one box leaves the rest of that box", jpNameClaimRow,
     jpWhyClaimRow, kClaim, jpRemoveClaim},
    {mdClaimCol, rgCandidates, mcHard, "m3sc", ukCol, true, "box/line reduction from a column",
     "a number whose places in a column all lie in one box leaves the rest of that box", jpNameClaimCol,
     jpWhyClaimCol, kClaim, jpRemoveClaim},
    {mdPointRow, rgCandidates, mcHard, "m3sbr", ukBox, true, "pointing along a row",
     "a number whose places in a box all lie in one row leaves the rest of that row", jpNamePointRow,
     jpWhyPointRow, kPoint, jpRemovePoint},
    {mdPointCol, rgCandidates, mcHard, "m3sbc", ukBox, true, "pointing along a column",
     "a number whose places in a box all lie in one column leaves the rest of that column", jpNamePointCol,
     jpWhyPointCol, kPoint, jpRemovePoint},
    {mdSingle, rgSingle, mcHard, "m4 ", ukCell, false, "Single candidate",
     "{n} is the only candidate left in this cell", jpNameSingle, jpWhySingle, nullptr, nullptr},
    {mdPairRow, rgPairs, mcHardPlus, "m6r", ukRow, true, "naked pair in a row",
     "two cells of a row with the same two candidates take both from the row's other cells", jpNamePairRow,
     jpWhyPairRow, kPair, jpRemovePair},
    {mdPairCol, rgPairs, mcHardPlus, ",m6c", ukCol, true, "naked pair in a column",
     "two cells of a column with the same two candidates take both from the column's other cells",
     jpNamePairCol, jpWhyPairCol, kPair, jpRemovePair},
    {mdPairBox, rgPairs, mcHardPlus, "m6b", ukBox, true, "naked pair in a box",
     "two cells of a box with the same two candidates take both from the box's other cells", jpNamePairBox,
     jpWhyPairBox, kPair, jpRemovePair},
    {mdTrial, rgTrial, mcHard, "m9", ukCell, false, "Trial", "{n} is tried here on a copy of the board",
     jpNameTrial, jpWhyTrial, nullptr, nullptr},
    {mdTrialSearch, rgTrial, 0, "m9:", ukCell, false, "Trial search",
     "trials to depth {depth} show that only {n} leads to a solution here", jpNameTrialSearch,
     jpWhyTrialSearch, nullptr, nullptr},
    // The extended ladder (/X): removals with the code of the pairs.
    {mdXWingRow, rgExtended, mcHardPlus, "x2r", ukRow, true, "X-Wing in rows",
     "two rows whose places of a number lie in the same two columns take it from the rest of those columns", jpNameXWingRow,
     jpWhyXWingRow, "X-Wing on {numbers} in rows ({cells}) removed {removed}", jpRemoveXWingRow},
    {mdXWingCol, rgExtended, mcHardPlus, "x2c", ukCol, true, "X-Wing in columns",
     "two columns whose places of a number lie in the same two rows take it from the rest of those rows", jpNameXWingCol,
     jpWhyXWingCol, "X-Wing on {numbers} in columns ({cells}) removed {removed}", jpRemoveXWingCol},
    {mdSwordfishRow, rgExtended, mcHardPlus, "x3r", ukRow, true, "Swordfish in rows",
     "three rows whose places of a number lie in the same three columns take it from the rest of those columns", jpNameSwordfishRow,
     jpWhySwordfishRow, "Swordfish on {numbers} in rows ({cells}) removed {removed}", jpRemoveSwordfishRow},
    {mdSwordfishCol, rgExtended, mcHardPlus, "x3c", ukCol, true, "Swordfish in columns",
     "three columns whose places of a number lie in the same three rows take it from the rest of those rows", jpNameSwordfishCol,
     jpWhySwordfishCol, "Swordfish on {numbers} in columns ({cells}) removed {removed}", jpRemoveSwordfishCol},
    {mdJellyfishRow, rgExtended, mcHardPlus, "x4r", ukRow, true, "Jellyfish in rows",
     "four rows whose places of a number lie in the same four columns take it from the rest of those columns", jpNameJellyfishRow,
     jpWhyJellyfishRow, "Jellyfish on {numbers} in rows ({cells}) removed {removed}", jpRemoveJellyfishRow},
    {mdJellyfishCol, rgExtended, mcHardPlus, "x4c", ukCol, true, "Jellyfish in columns",
     "four columns whose places of a number lie in the same four rows take it from the rest of those rows", jpNameJellyfishCol,
     jpWhyJellyfishCol, "Jellyfish on {numbers} in columns ({cells}) removed {removed}", jpRemoveJellyfishCol},
    {mdSkyscraper, rgExtended, mcHardPlus, "xsky", ukCell, true, "Skyscraper",
     "two parallel lines with two places each of a number, one place of each in a common line: one of the other two ends holds it, so no cell that sees both does", jpNameSkyscraper,
     jpWhySkyscraper, "Skyscraper on {numbers} ({cells}) removed {removed}", jpRemoveSkyscraper},
    {mdKite, rgExtended, mcHardPlus, "xkite", ukCell, true, "2-String Kite",
     "a row and a column with two places each of a number, one end of each in one box: one of the far ends holds it, so no cell that sees both does", jpNameKite,
     jpWhyKite, "2-String Kite on {numbers} ({cells}) removed {removed}", jpRemoveKite},
    {mdEmptyRectangle, rgExtended, mcHardPlus, "xer", ukBox, true, "Empty Rectangle",
     "a box whose places of a number lie in one row and one column, with a line holding it in two places, one in that row or column: the cell where the other place's line crosses the box's line loses it", jpNameEmptyRectangle,
     jpWhyEmptyRectangle, "Empty Rectangle on {numbers} in {unit} with {unit2} ({cells}) removed {removed}", jpRemoveEmptyRectangle},
    {mdXYWing, rgExtended, mcHardPlus, "xyw", ukCell, true, "XY-Wing",
     "a cell with candidates xy sees cells with xz and yz: one of those holds z, so no cell that sees both does", jpNameXYWing,
     jpWhyXYWing, "XY-Wing on {numbers} ({cells}) removed {removed}", jpRemoveXYWing},
    {mdXYZWing, rgExtended, mcHardPlus, "xyzw", ukCell, true, "XYZ-Wing",
     "a cell with candidates xyz sees cells with xz and yz: one of the three holds z, so no cell that sees all three does", jpNameXYZWing,
     jpWhyXYZWing, "XYZ-Wing on {numbers} ({cells}) removed {removed}", jpRemoveXYZWing},
    {mdWWing, rgExtended, mcHardPlus, "xww", ukCell, true, "W-Wing",
     "two cells with the same candidates xy, joined by a line whose only two places of x see one each: one of them holds y, so no cell that sees both does", jpNameWWing,
     jpWhyWWing, "W-Wing on {numbers} ({cells}, linked in {unit}) removed {removed}", jpRemoveWWing},
    {mdRectangle1, rgExtended, mcHardPlus, "xur1", ukCell, true, "Unique Rectangle type 1",
     "three corners of a rectangle over two boxes hold only xy: the fourth cannot be x or y, or the two numbers could swap and the question would have two answers", jpNameRectangle1,
     jpWhyRectangle1, "Unique Rectangle type 1 on {numbers} ({cells}) removed {removed}", jpRemoveRectangle1},
    {mdRectangle2, rgExtended, mcHardPlus, "xur2", ukCell, true, "Unique Rectangle type 2",
     "two corners of a rectangle over two boxes hold only xy and the other two xy and one more number z: one of those two holds z, so no cell that sees both does", jpNameRectangle2,
     jpWhyRectangle2, "Unique Rectangle type 2 on {numbers} ({cells}) removed {removed}", jpRemoveRectangle2},
    {mdRectangle4, rgExtended, mcHardPlus, "xur4", ukCell, true, "Unique Rectangle type 4",
     "two corners of a rectangle over two boxes hold only xy, and a unit of the other two has x only there: one of them is x, so neither can be y", jpNameRectangle4,
     jpWhyRectangle4, "Unique Rectangle type 4 on {numbers} ({cells}, {unit}) removed {removed}", jpRemoveRectangle4},
    {mdBugPlusOne, rgExtended, mcHardPlus, "xbug", ukCell, true, "BUG+1",
     "every open cell has two candidates but one with three: without the number that its units hold three times the question would have no answer or two, so that cell keeps only it", jpNameBugPlusOne,
     jpWhyBugPlusOne, "BUG+1 keeps {numbers} in {cells}, removed {removed}", jpRemoveBugPlusOne},
    {mdXChain, rgExtended, mcHardPlus, "xxc", ukCell, true, "X-Chain",
     "a chain on one number whose links alternate between a unit's only two places and two places that see each other: one of its ends holds the number, so no cell that sees both does", jpNameXChain,
     jpWhyXChain, "X-Chain on {numbers}: {chain}, removed {removed}", jpRemoveXChain},
    {mdXYChain, rgExtended, mcHardPlus, "xxyc", ukCell, true, "XY-Chain",
     "a chain of cells with two candidates each, each cell seeing the next and sharing a number with it: if the first is not z the last is, so no cell that sees both ends can be z", jpNameXYChain,
     jpWhyXYChain, "XY-Chain on {numbers}: {chain}, removed {removed}", jpRemoveXYChain},
    {mdAic, rgExtended, mcHardPlus, "xaic", ukCell, true, "Alternating inference chain",
     "a chain of candidates whose links alternate between strong (one of the two holds) and weak (not both): its first or its last candidate holds, which takes what sees both", jpNameAic,
     jpWhyAic, "Alternating inference chain: {chain}, removed {removed}", jpRemoveAic},
};

// Each entry sits at its own id.
constexpr bool tableInOrder() {
    // Runs at compile time through the static_assert. An entry out of order fails at its index. An
    // entry left out shifts the rest down by one, and the array of mdCount then gets a
    // zero-initialized last entry whose id is mdNone, so the check fails too.
    for (int i = 0; i < mdCount; ++i)
        if (kMethods[i].id != i) return false;
    // Reached only when every index 0 .. mdCount - 1 holds the entry of that id.
    return true;
}
// Guarantees that kMethods[id] is the entry of id for every valid id, which methodOf relies on
// when it indexes without searching. A mismatch stops the build instead of giving a wrong entry at
// run time.
static_assert(tableInOrder(), "method table indexed by id");

}  // namespace

// Any id outside 1 .. mdCount - 1 falls back to index 0: methodOf(-1), methodOf(0) and
// methodOf(mdCount) all return the mdNone entry. Its tag, names and texts are null and its code is
// 0, so a caller gets a valid reference but no string to print.
const Method& methodOf(int id) { return kMethods[id > 0 && id < mdCount ? id : 0]; }

// A pointer to the first of mdCount entries in id order, with mdNone at index 0. It is returned as
// const, so readers can only iterate the table, not change it.
const Method* methodTable() { return kMethods; }
