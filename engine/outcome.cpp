/*
 * Appends to the Outcome's logs, each a pointer, a count and a capacity whose storage comes from
 * umallockept; clearOutcome only resets the counts, so the next question reuses that storage.
 * Steps, removals and chain links grow through roomFor, while candidates and chains grow by their
 * own doubling loops. addRemoval and addChainLink return the new entry for the caller to fill: the
 * removal with count 0, the link all zero. addChain packs a chain into bytes, and readChain
 * unpacks it and returns the next chain's offset.
 */
#include "engine/outcome.h"

#include <cstring>

#include "engine/trial.h"
#include "support/memory.h"

namespace {

// Room for one more item of itemSize bytes in a list of cap items; the
// storage doubles and is kept for the run.
void* roomFor(void* items, uint32_t count, uint32_t& cap, size_t itemSize) {
    // When the list is full, the items move to a new block and the old one is freed, so references
    // taken into the list before this call no longer point into it.
    if (count < cap) return items;
    // Example: cap 0 becomes 64, then 128 once 64 items are in.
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
    o.removals.count = 0;
    o.candidates.count = 0;
    o.chainLinks.count = 0;
    o.chains.count = 0;
    // used must drop too, since addChain writes at that byte offset.
    o.chains.used = 0;
    o.edge = 0;
    o.result = 0;
    o.ordinary = 0;
    o.level = Level::None;
    o.technique = mdNone;
    o.trials = 0;
    o.redundancyTrials = -1;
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

OutcomeRemoval& addRemoval(RemovalLog& log) {
    log.items = static_cast<OutcomeRemoval*>(roomFor(log.items, log.count, log.cap, sizeof(OutcomeRemoval)));
    OutcomeRemoval& r = log.items[log.count++];
    r.count = 0;
    return r;
}

ChainLink& addChainLink(ChainLinkLog& log) {
    log.items = static_cast<ChainLink*>(roomFor(log.items, log.count, log.cap, sizeof(ChainLink)));
    ChainLink& link = log.items[log.count++];
    std::memset(&link, 0, sizeof link);
    return link;
}

uint32_t addCandidates(CandidateLog& log, uint32_t count) {
    const uint32_t at = log.count;
    if (log.count + count > log.cap) {
        // The storage at least doubles and is kept for the run.
        uint32_t cap = log.cap ? log.cap * 2 : 4096;
        while (cap < log.count + count) cap *= 2;
        uint32_t* grown = static_cast<uint32_t*>(umallockept(static_cast<uint32_t>(cap * sizeof(uint32_t))));
        if (log.masks) {
            std::memcpy(grown, log.masks, log.count * sizeof(uint32_t));
            ufree(log.masks);
        }
        log.masks = grown;
        log.cap = cap;
    }
    // The new masks are not written here; the caller fills them from the returned offset.
    log.count += count;
    return at;
}

void addChain(ChainLog& log, const OutcomeChain& chain) {
    // Example: a chain of 4 givens takes 1 + 3 * 4 = 13 bytes.
    const uint32_t size = 1 + 3 * static_cast<uint32_t>(chain.length);
    while (log.used + size > log.cap) {
        // The storage doubles and is kept for the run.
        const uint32_t cap = log.cap ? log.cap * 2 : 1024;
        uint8_t* grown = static_cast<uint8_t*>(umallockept(cap));
        if (log.bytes) {
            std::memcpy(grown, log.bytes, log.used);
            ufree(log.bytes);
        }
        log.bytes = grown;
        log.cap = cap;
    }
    uint8_t* p = log.bytes + log.used;
    *p++ = static_cast<uint8_t>(chain.length);
    for (int i = 0; i < chain.length; ++i) {
        const uint16_t cell = static_cast<uint16_t>(chain.cells[i]);
        *p++ = static_cast<uint8_t>(cell & 0xFF);
        *p++ = static_cast<uint8_t>(cell >> 8);
        *p++ = static_cast<uint8_t>(chain.givens[i]);
    }
    log.used += size;
    ++log.count;
}

// at must be 0 or an offset that a previous call returned, since the bytes carry no marks between
// chains.
uint32_t readChain(const ChainLog& log, uint32_t at, OutcomeChain& chain) {
    const uint8_t* p = log.bytes + at;
    chain.length = static_cast<int8_t>(*p++);
    for (int i = 0; i < chain.length; ++i) {
        chain.cells[i] = static_cast<int16_t>(p[0] | p[1] << 8);
        chain.givens[i] = static_cast<int8_t>(p[2]);
        p += 3;
    }
    return at + 1 + 3 * static_cast<uint32_t>(chain.length);
}
