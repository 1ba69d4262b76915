#include "support/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "support/messages.h"
#include "support/msgjp.h"

namespace {

const uint32_t kRequestLimit = 1073741824u;
const uint32_t kMagicLive = 0x564F4B4Du;  // marks a block handed out
const uint32_t kMagicKept = 0x564F4B4Bu;  // a block handed out for the whole run
const uint32_t kMagicFreed = 0x66726565u;

// Header in front of every block; 16 bytes keep the block aligned.
struct BlockHeader {
    uint32_t magic;
    uint32_t size;      // the request
    uint64_t checksum;  // ties the header to its own address
};
static_assert(sizeof(BlockHeader) == 16, "header keeps blocks 16-byte aligned");

MemAccount account;

// The trial search takes and frees two Boards per level; without this, glibc
// hands the heap top back to the kernel after each level and asks for it
// again at the next one.
int keepHeapTop() {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
#endif
    return 1;
}
const int heapTopKept = keepHeapTop();

// The account and the registry are shared by the threads of a run (/J):
// every operation on them holds this lock.
std::mutex lock;

// Registry of live blocks, so that a foreign or released address is
// recognised without reading memory that is not ours. Each entry names the
// thread that took the block.
struct LiveEntry {
    void* block;
    unsigned owner;
};
LiveEntry* live = nullptr;
size_t liveCount = 0;
size_t liveCap = 0;

unsigned threadCount = 0;
thread_local unsigned thisThread = 0;  // 0: not numbered yet

unsigned ownerId() {
    if (thisThread == 0) thisThread = ++threadCount;  // under the lock
    return thisThread;
}

// The calling thread's blocks live at its last umemmark.
struct Mark {
    void** blocks = nullptr;
    size_t count = 0;
    size_t cap = 0;
    bool taken = false;
    ~Mark() { std::free(blocks); }
};
thread_local Mark mark;

uint64_t checksumOf(const BlockHeader* h) {
    return (reinterpret_cast<uintptr_t>(h) ^ 0x9E3779B97F4A7C15ull) + h->size;
}

// Makes room for one more entry; false when the registry cannot grow, which
// is exhaustion like a failed block request.
bool reserveEntry() {
    if (liveCount < liveCap) return true;
    size_t cap = liveCap ? liveCap * 2 : 64;
    LiveEntry* grown = static_cast<LiveEntry*>(uregistryrealloc(live, cap * sizeof(LiveEntry)));
    if (!grown) return false;
    live = grown;
    liveCap = cap;
    return true;
}

bool forget(void* block) {
    for (size_t i = liveCount; i-- > 0;) {
        if (live[i].block == block) {
            live[i] = live[--liveCount];
            return true;
        }
    }
    return false;
}

// The counters are 32-bit and wrap over a long run; the sums are taken
// unsigned so the wrap is defined.
int32_t wrapAdd(int32_t a, uint32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + b); }

void recomputeHolding() {
    account.holding = static_cast<int32_t>(static_cast<uint32_t>(account.allocated) -
                                           static_cast<uint32_t>(account.freed));
}

void account_add(uint32_t gross) {
    account.allocated = wrapAdd(account.allocated, gross);
    recomputeHolding();
    if (account.holding > account.highWater) account.highWater = account.holding;
}

void* take(uint32_t size, bool zero) {
    std::lock_guard<std::mutex> hold(lock);
    // Every block handed out is registered, so room for it comes first.
    if (!reserveEntry()) return nullptr;
    size_t gross = static_cast<size_t>(size) + sizeof(BlockHeader);
    BlockHeader* h = static_cast<BlockHeader*>(zero ? std::calloc(1, gross) : std::malloc(gross));
    if (!h) return nullptr;
    h->magic = kMagicLive;
    h->size = size;
    h->checksum = checksumOf(h);
    account_add(static_cast<uint32_t>(gross));
    void* block = h + 1;
    live[liveCount++] = {block, ownerId()};
    return block;
}

[[noreturn]] void overLimit(uint32_t size) {
    // The limit message takes signed values: sizes of 2^31 and more show negative.
    uerrexit("umalloc:%ld is over limit(%ld) for a request", nullptr,
             static_cast<long>(static_cast<int32_t>(size)), static_cast<long>(kRequestLimit));
}

}  // namespace

void* (*uregistryrealloc)(void* block, size_t size) = std::realloc;

void* umalloc(uint32_t size) {
    if (size == 0) uerrexit("umalloc:request length is 0", jpUmallocZero);
    if (size > kRequestLimit) overLimit(size);
    void* block = take(size, false);
    if (!block) ustorageshortage(size);
    return block;
}

int32_t highWater() {
    std::lock_guard<std::mutex> hold(lock);
    return account.highWater;
}

void ustorageshortagenote(uint32_t size) {
    uerrbeep();
    std::fprintf(uerrstream(), "\n!! storage shortage,malloc failed(reqsize=%u,current total=%ld) !!\n", size,
                static_cast<long>(highWater()));
}

void ustorageshortage(uint32_t size) {
    ustorageshortagenote(size);
    uexit(kExitHeapExhausted);
}

void* ucalloc(uint32_t count, uint32_t size) {
    uint32_t n = count * size;  // 32-bit product, as callers expect
    if (n == 0) uerrexit("ucalloc:request length is 0", jpUcallocZero);
    if (n > kRequestLimit) overLimit(n);
    void* block = take(n, true);
    if (!block) {
        uerrbeep();
        std::fprintf(uerrstream(), "\n!! storage shortage,calloc failed(req no=%u,size=%u,current amount=%ld)!!\n", count, size,
                    static_cast<long>(highWater()));
        uexit(kExitHeapExhausted);
    }
    return block;
}

int ufree(void* block) {
    if (!block) uerrexit("ufree:Null addr parm", jpUfreeNull);
    unsigned long addr = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block));
    std::unique_lock<std::mutex> hold(lock);
    if (!forget(block)) {
        hold.unlock();
        uerrexit("ufree:%08lX is not malloc area", jpUfreeNotMalloc, addr);
    }
    BlockHeader* h = static_cast<BlockHeader*>(block) - 1;
    if ((h->magic != kMagicLive && h->magic != kMagicKept) || h->checksum != checksumOf(h) || h->size > kRequestLimit) {
        hold.unlock();
        uerrexit("ufree:%08lX is destroyed", jpUfreeDestroyed, addr);
    }
    uint32_t gross = h->size + static_cast<uint32_t>(sizeof(BlockHeader));
    if (h->magic == kMagicKept) account.kept = wrapAdd(account.kept, 0u - gross);
    account.freed = wrapAdd(account.freed, gross);
    recomputeHolding();
    h->magic = kMagicFreed;
    std::free(h);
    return 1;
}

MemAccount umemaccount() {
    std::lock_guard<std::mutex> hold(lock);
    return account;
}

void ukeep(void* block) {
    std::lock_guard<std::mutex> hold(lock);
    BlockHeader* h = static_cast<BlockHeader*>(block) - 1;
    if (h->magic != kMagicLive) return;
    h->magic = kMagicKept;
    account.kept = wrapAdd(account.kept, h->size + static_cast<uint32_t>(sizeof(BlockHeader)));
}

void* umallockept(uint32_t size) {
    void* block = umalloc(size);
    ukeep(block);
    return block;
}

void umemmark() {
    std::lock_guard<std::mutex> hold(lock);
    const unsigned me = ownerId();
    if (liveCount > mark.cap) {
        void** grown = static_cast<void**>(std::realloc(mark.blocks, liveCount * sizeof(void*)));
        if (!grown) {
            mark.taken = false;  // no mark: nothing is released
            return;
        }
        mark.blocks = grown;
        mark.cap = liveCount;
    }
    mark.count = 0;
    for (size_t i = 0; i < liveCount; ++i)
        if (live[i].owner == me) mark.blocks[mark.count++] = live[i].block;
    mark.taken = true;
}

void ureleasesincemark() {
    if (!mark.taken) return;
    std::unique_lock<std::mutex> hold(lock);
    const unsigned me = ownerId();
    for (size_t i = liveCount; i-- > 0;) {
        if (i >= liveCount) continue;
        if (live[i].owner != me) continue;
        void* block = live[i].block;
        if ((static_cast<BlockHeader*>(block) - 1)->magic == kMagicKept) continue;
        bool noted = false;
        for (size_t k = 0; k < mark.count && !noted; ++k) noted = mark.blocks[k] == block;
        if (noted) continue;
        hold.unlock();
        ufree(block);
        hold.lock();
    }
}
