// Tracked memory manager: every block of working storage comes from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/status.h"

void* umalloc(uint32_t size);
void* ucalloc(uint32_t count, uint32_t size);
int ufree(void* block);

// umemmark notes the blocks live now; ureleasesincemark frees every live
// block that was not noted, the storage that an abandoned question held.
void umemmark();
void ureleasesincemark();

// Marks a block as storage kept for the whole run (the pools of the
// searches, the records' growable lists): ureleasesincemark passes over it.
// It may still be released with ufree.
void ukeep(void* block);

// umalloc of a block kept for the run (ukeep).
void* umallockept(uint32_t size);

// The account of storage, in gross bytes (request plus block header).
struct MemAccount {
    int32_t allocated;
    int32_t freed;
    int32_t holding;
    int32_t highWater;
    int32_t kept;  // of the holding, the blocks kept for the run (ukeep)
};
MemAccount umemaccount();

// How the registry of live blocks grows (the C library's realloc); a test may
// put a failing one in its place.
extern void* (*uregistryrealloc)(void* block, size_t size);

// The end of a run that ran out of storage: the alert, the shortage line
// with the request's size and the high-water mark, and status 71. For
// storage that the C library takes for the program (a stream's open).
[[noreturn]] void ustorageshortage(uint32_t size);
// The alert and the shortage line of ustorageshortage without the end of the
// run: for the thread that ends it later, when the output before is written.
void ustorageshortagenote(uint32_t size);

// The size named when a stdio stream cannot be had: that of glibc's FILE
// (other C libraries keep the type incomplete).
constexpr uint32_t kStreamBytes = 216;

// Exit status when the heap is exhausted.
