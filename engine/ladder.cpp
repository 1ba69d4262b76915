#include "engine/ladder.h"

#include "engine/level.h"
#include "support/msgjp.h"

namespace {

const char kLastCell[] = "the only empty cell of {unit}";
const char kOnlyPlace[] = "{n} can go nowhere else in {unit}";
const char kHidden[] = "no other cell of {unit} still has {n} as a candidate";
// What a removal did, with its proof: {numbers} the pattern's numbers,
// {cells} its cells, {unit} and {unit2} its units, {removed} the
// candidates taken.
const char kClaim[] = "box/line reduction: {numbers} of {unit} lies only in {unit2} ({cells}), removed {removed}";
const char kPoint[] = "pointing: {numbers} of {unit} lies only in {unit2} ({cells}), removed {removed}";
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
};

// Each entry sits at its own id.
constexpr bool tableInOrder() {
    for (int i = 0; i < mdCount; ++i)
        if (kMethods[i].id != i) return false;
    return true;
}
static_assert(tableInOrder(), "method table indexed by id");

}  // namespace

const Method& methodOf(int id) { return kMethods[id > 0 && id < mdCount ? id : 0]; }

const Method* methodTable() { return kMethods; }
