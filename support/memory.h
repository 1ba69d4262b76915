// Tracked memory manager: every block of working storage comes from here.
#pragma once

#include <cstddef>
#include <cstdint>

void* umalloc(uint32_t size);
void* ucalloc(uint32_t count, uint32_t size);
int ufree(void* block);

// umemmark notes the blocks live now; ureleasesincemark frees every live
// block that was not noted, the storage that an abandoned question held.
void umemmark();
void ureleasesincemark();

// The account of storage, in gross bytes (request plus block header).
struct MemAccount {
    int32_t allocated;
    int32_t freed;
    int32_t holding;
    int32_t highWater;
};
MemAccount umemaccount();

// How the registry of live blocks grows (the C library's realloc); a test may
// put a failing one in its place.
extern void* (*uregistryrealloc)(void* block, size_t size);

// Exit status when the heap is exhausted.
const int kExitHeapExhausted = 71;
