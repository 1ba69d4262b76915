#include "engine/outcome.h"

#include <cstring>

#include "engine/trial.h"
#include "support/memory.h"

namespace {

// Room for one more item of itemSize bytes in a list of cap items; the
// storage doubles and is kept for the run.
void* roomFor(void* items, uint32_t count, uint32_t& cap, size_t itemSize) {
    if (count < cap) return items;
    const uint32_t grownCap = cap ? cap * 2 : 64;
    void* grown = umallockept(static_cast<uint32_t>(grownCap * itemSize));
    if (items) {
        std::memcpy(grown, items, count * itemSize);
        ufree(items);
    }
    cap = grownCap;
    return grown;
}

}  // namespace

void clearOutcome(Outcome& o) {
    o.steps.count = 0;
    o.chains.count = 0;
    o.edge = 0;
    o.result = 0;
    o.ordinary = 0;
    o.level = Level::None;
    o.trials = 0;
    o.answerCheck = auDeduced;
    o.hasBoard = false;
    o.hasSecond = false;
    o.deepestLevel = -1;
    o.listed = 0;
    o.timeoutSeconds = 0;
}

void addStep(StepLog& log, const OutcomeStep& step) {
    log.items = static_cast<OutcomeStep*>(roomFor(log.items, log.count, log.cap, sizeof step));
    log.items[log.count++] = step;
}

void addChain(ChainLog& log, const OutcomeChain& chain) {
    log.items = static_cast<OutcomeChain*>(roomFor(log.items, log.count, log.cap, sizeof chain));
    log.items[log.count++] = chain;
}
