// Tracked memory manager: the account, the refusals and release checks, heap
// exhaustion, and no storage left behind by a solve that needs trials.
#include <gtest/gtest.h>

#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/board.h"
#include "count/count.h"
#include "engine/solve.h"
#include "support/memory.h"
#include "support/messages.h"
#include "test_support.h"

using namespace testsupport;

namespace {

using MemoryTest = EngineTest;
using MemoryDeathTest = MemoryTest;

TEST_F(MemoryTest, AccountReturnsToItsStartWhileTheHighWaterMarkKeepsThePeak) {
    const MemAccount start = umemaccount();
    void* p = umalloc(1000);
    const MemAccount afterP = umemaccount();
    // Gross size is what the account adds for one block: the request plus the manager's own
    // header.
    const int32_t grossP = afterP.allocated - start.allocated;
    EXPECT_GT(grossP, 1000) << "gross size is the request plus the header";
    EXPECT_EQ(start.holding + grossP, afterP.holding);
    EXPECT_EQ(afterP.allocated - afterP.freed, afterP.holding);
    EXPECT_GE(afterP.highWater, afterP.holding);

    unsigned char* z = static_cast<unsigned char*>(ucalloc(20, 100));
    const MemAccount afterZ = umemaccount();
    const int32_t grossZ = afterZ.allocated - afterP.allocated;
    // The second request is 20 × 100 = 2000 bytes. With a fixed header h, (2000 + h) − (1000 + h)
    // = 1000.
    EXPECT_EQ(1000, grossZ - grossP) << "the same header on every block";
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(0, z[i]) << i;
    const int32_t peak = afterZ.holding;
    EXPECT_GE(afterZ.highWater, peak);

    ufree(z);
    EXPECT_EQ(afterP.holding, umemaccount().holding);
    ufree(p);
    const MemAccount end = umemaccount();
    EXPECT_EQ(start.holding, end.holding);
    // Each release adds that block's gross size to freed.
    EXPECT_EQ(start.freed + grossP + grossZ, end.freed);
    EXPECT_EQ(afterZ.allocated, end.allocated);
    // Releases never lower the high-water mark.
    EXPECT_EQ(afterZ.highWater, end.highWater);
    EXPECT_GE(end.highWater, peak);
}

TEST_F(MemoryTest, AccountWrapsOverALongRunWithoutLosingTheHolding) {
    // Nine blocks of 256 MiB, one at a time, push the gross sums past 2^31;
    // the counters wrap, and the holding still comes back to where it started.
    const MemAccount start = umemaccount();
    // 9 × 2^28 = 2415919104 bytes pass through the account, more than 2^31 = 2147483648. Each
    // block is released before the next is taken, so the holding stays small.
    for (int i = 0; i < 9; ++i) ufree(umalloc(1u << 28));
    const MemAccount end = umemaccount();
    EXPECT_EQ(start.holding, end.holding);
    EXPECT_NE(start.allocated, end.allocated);
    // The difference is taken in unsigned arithmetic, so it stays right modulo 2^32 after both
    // counters have wrapped.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(end.allocated) - static_cast<uint32_t>(end.freed)),
              end.holding);
}

TEST_F(MemoryTest, BlocksAreWritableAndReleasedInAnyOrder) {
    const int32_t start = umemaccount().holding;
    void* blocks[8];
    for (int i = 0; i < 8; ++i) {
        blocks[i] = umalloc(static_cast<uint32_t>(16 * (i + 1)));
        std::memset(blocks[i], 0xA5, static_cast<size_t>(16 * (i + 1)));
    }
    // Releases in a scrambled order; the holding must still return to its start.
    for (int i : {3, 0, 7, 1, 6, 2, 5, 4}) ufree(blocks[i]);
    EXPECT_EQ(start, umemaccount().holding);
}

TEST_F(MemoryTest, ARequestOfExactlyTheLimitIsAttempted) {
    // The heap may or may not have a gibibyte to give; either way the request
    // is not refused as over the limit.
    EXPECT_EXIT(
        {
            stdoutToStderr();
            void* p = umalloc(1073741824u);
            ufree(p);
            std::exit(0);
        },
        [](int status) {
            // Either a clean exit or heap exhaustion is accepted; only the over-limit fatal exit
            // would fail.
            return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kExitHeapExhausted);
        },
        "");
}

TEST_F(MemoryDeathTest, MisuseEndsTheRunWithAFatalMessage) {
    const auto fatal = testing::ExitedWithCode(8);
    EXPECT_EXIT(
        {
            stdoutToStderr();
            umalloc(0);
        },
        fatal, "^# vok:v1\\.2: umalloc:request length is 0\n$");
    EXPECT_EXIT(
        {
            stdoutToStderr();
            umalloc(1073741825u);
        },
        fatal, "^# vok:v1\\.2: umalloc:1073741825 is over limit\\(1073741824\\) for a request\n$");
    // The request is shown as a signed 32-bit value, so 2^31 prints as -2147483648 and, below,
    // 4294967295 prints as -1.
    EXPECT_EXIT(
        {
            stdoutToStderr();
            umalloc(2147483648u);
        },
        fatal, "^# vok:v1\\.2: umalloc:-2147483648 is over limit\\(1073741824\\) for a request\n$");
    EXPECT_EXIT(
        {
            stdoutToStderr();
            umalloc(4294967295u);
        },
        fatal, "^# vok:v1\\.2: umalloc:-1 is over limit\\(1073741824\\) for a request\n$");
    EXPECT_EXIT(
        {
            stdoutToStderr();
            ucalloc(0, 16);
        },
        fatal, "^# vok:v1\\.2: ucalloc:request length is 0\n$");
    // 65536 x 65536 is 0 in 32 bits.
    EXPECT_EXIT(
        {
            stdoutToStderr();
            ucalloc(65536, 65536);
        },
        fatal, "^# vok:v1\\.2: ucalloc:request length is 0\n$");
    // 2 × 536870913 = 1073741826, two bytes over the limit. The message names umalloc, so ucalloc
    // passes its product on.
    EXPECT_EXIT(
        {
            stdoutToStderr();
            ucalloc(2, 536870913u);
        },
        fatal, "^# vok:v1\\.2: umalloc:1073741826 is over limit\\(1073741824\\) for a request\n$");
    // 3 x 2^30 wraps to 0xC0000000, shown negative.
    EXPECT_EXIT(
        {
            stdoutToStderr();
            ucalloc(3, 1073741824u);
        },
        fatal, "^# vok:v1\\.2: umalloc:-1073741824 is over limit\\(1073741824\\) for a request\n$");
    EXPECT_EXIT(
        {
            stdoutToStderr();
            ufree(nullptr);
        },
        fatal, "^# vok:v1\\.2: ufree:Null addr parm\n$");
}

// A pointer inside a block, a second release and a block from std::malloc all give the same
// refusal. The address is shown as at least eight uppercase hex digits.
TEST_F(MemoryDeathTest, ReleaseOfAnAddressNotHandedOutIsRefused) {
    const auto fatal = testing::ExitedWithCode(8);
    const std::string notOurs = "^# vok:v1\\.2: ufree:[0-9A-F]{8,} is not malloc area\n$";
    EXPECT_EXIT(
        {
            stdoutToStderr();
            char* p = static_cast<char*>(umalloc(64));
            ufree(p + 16);
        },
        fatal, notOurs);
    EXPECT_EXIT(
        {
            stdoutToStderr();
            void* p = umalloc(64);
            ufree(p);
            ufree(p);
        },
        fatal, notOurs);
    EXPECT_EXIT(
        {
            stdoutToStderr();
            void* foreign = std::malloc(64);
            ufree(foreign);
        },
        fatal, notOurs);

    // The address in the message is the one handed to ufree (the child is a
    // fork, so it sees the same addresses).
    GTEST_FLAG_SET(death_test_style, "fast");
    // With the fast style the child runs straight from the fork, so this block, taken in the
    // parent, is live in the child at the same address.
    char* block = static_cast<char*>(umalloc(64));
    char text[64];
    // Uppercase hex, zero-padded to eight digits, matches the form of the manager's message; block
    // + 8 lies inside a live block.
    std::snprintf(text, sizeof text, "ufree:%08lX is not malloc area\n$",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block + 8)));
    EXPECT_EXIT(
        {
            stdoutToStderr();
            ufree(block + 8);
        },
        fatal, text);
    ufree(block);
}

// Inverts the eight bytes just before the address handed out; ufree then reports the block as
// destroyed instead of not ours.
TEST_F(MemoryDeathTest, ADamagedBlockHeaderIsReportedAsDestroyed) {
    EXPECT_EXIT(
        {
            stdoutToStderr();
            unsigned char* p = static_cast<unsigned char*>(umalloc(64));
            for (int i = 1; i <= 8; ++i) p[-i] ^= 0xFF;
            ufree(p);
        },
        testing::ExitedWithCode(8), "^# vok:v1\\.2: ufree:[0-9A-F]{8,} is destroyed\n$");
}

TEST_F(MemoryDeathTest, HeapExhaustionEndsWithItsOwnStatusAndLine) {
#ifdef VOK_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#else
    // The line shows the high-water mark of the storage held.
    void* held = umalloc(5000);
    // The high-water mark is read in the parent. The child inherits it and fails its first
    // request, so the message shows exactly this value.
    const long highWater = umemaccount().highWater;
    char text[160];
    std::snprintf(text, sizeof text,
                  "^\n!! storage shortage,malloc failed\\(reqsize=536870912,current total=%ld\\) !!\n$", highWater);
    EXPECT_EXIT(
        {
            stdoutToStderr();
            limitAddressSpace();
            umalloc(512u << 20);
            std::exit(0);
        },
        testing::ExitedWithCode(kExitHeapExhausted), text);
    // Exhaustion has its own status, 71, apart from the fatal status 8.
    EXPECT_EQ(71, kExitHeapExhausted);

    std::snprintf(text, sizeof text,
                  "^\n!! storage shortage,calloc failed\\(req no=512,size=1048576,current amount=%ld\\)!!\n$",
                  highWater);
    EXPECT_EXIT(
        {
            stdoutToStderr();
            limitAddressSpace();
            ucalloc(512, 1u << 20);
            std::exit(0);
        },
        testing::ExitedWithCode(kExitHeapExhausted), text);
    ufree(held);
#endif
}

// Has the same shape as realloc but always fails, so any growth of the registry fails.
void* failingRealloc(void*, size_t) { return nullptr; }

// A block that the registry cannot record is never handed out: when the
// registry cannot grow, the request ends as exhaustion, not at its release.
TEST_F(MemoryDeathTest, ARegistryThatCannotGrowIsExhaustion) {
    // Enough small requests that the registry must grow. The failure must end the run as
    // exhaustion with the request's size, here 8.
    EXPECT_EXIT(
        {
            stdoutToStderr();
            uregistryrealloc = failingRealloc;
            std::vector<void*> blocks;
            for (int i = 0; i < 100000; ++i) blocks.push_back(umalloc(8));
            for (void* b : blocks) ufree(b);
            std::exit(0);
        },
        testing::ExitedWithCode(kExitHeapExhausted),
        "^\n!! storage shortage,malloc failed\\(reqsize=8,current total=[0-9]+\\) !!\n$");
    EXPECT_EXIT(
        {
            stdoutToStderr();
            uregistryrealloc = failingRealloc;
            for (int i = 0; i < 100000; ++i) ucalloc(2, 4);
            std::exit(0);
        },
        testing::ExitedWithCode(kExitHeapExhausted),
        "^\n!! storage shortage,calloc failed\\(req no=2,size=4,current amount=[0-9]+\\)!!\n$");
}

TEST_F(MemoryTest, ASolveThatNeedsTrialsGivesBackEveryBlock) {
    // A question that the methods alone cannot finish.
    const char* line = "..53.....8......2..7..1.5..4....53...1..7...6..32...8..6.5....9..4....3......97..";
    int q[kMaxCells] = {};
    for (int i = 0; i < 81; ++i) q[i] = line[i] == '.' ? 0 : line[i] - '0';
    std::unique_ptr<Board> owned = std::make_unique<Board>();
    Board& b = *owned;
    // The counter's storage is taken at its first use and kept for the run.
    countCompletions(q, 3, 2, 0, nullptr);

    // The counter's storage was taken above, so the difference from here covers only the solve.
    const MemAccount before = umemaccount();
    int rc = -1;
    std::string out = capture([&] { rc = solveQuestion(sfFullLadder | sfQuietSteps, q, b, 0, 0); });
    const MemAccount after = umemaccount();
    ASSERT_EQ(srSolved, rc) << out;
    EXPECT_GT(after.allocated, before.allocated) << "the trial search took its boards from the manager";
    EXPECT_GT(defaultSolver().trialCount, 0);
    // Every block the solve took, its trial boards included, has been given back.
    EXPECT_EQ(before.holding, after.holding);
    EXPECT_GT(after.highWater, before.holding);

    // The answer keeps the givens and is a valid grid.
    for (int i = 0; i < 81; ++i)
        if (q[i] != 0) {
            EXPECT_EQ(q[i], b.cells[i].num) << i;
        }
    for (int n = 0; n < 9; ++n) {
        unsigned rowSeen = 0, colSeen = 0, boxSeen = 0;
        for (int i = 0; i < 9; ++i) {
            // Numbers 1..9 set bits 1..9, which is 0x3FE. A 0 (empty) cell sets bit 0, and a
            // repeat leaves a bit clear, so either fails.
            rowSeen |= 1u << b.cells[n * 9 + i].num;
            colSeen |= 1u << b.cells[i * 9 + n].num;
            // Box n starts at row n/3*3 and column n%3*3; i walks it row by row. For n = 4 and i =
            // 5: row 3 + 1 = 4, column 3 + 2 = 5, cell 41.
            boxSeen |= 1u << b.cells[(n / 3 * 3 + i / 3) * 9 + n % 3 * 3 + i % 3].num;
        }
        EXPECT_EQ(0x3FEu, rowSeen) << "row " << n;
        EXPECT_EQ(0x3FEu, colSeen) << "column " << n;
        EXPECT_EQ(0x3FEu, boxSeen) << "box " << n;
    }
    EXPECT_NE(std::string::npos, out.find("# ====== Success ======  Hard"));
}

}  // namespace

// Blocks taken after the mark go, including one already released (taken[2]). The block taken
// before the mark stays live.
TEST_F(MemoryTest, ReleaseSinceMarkFreesOnlyTheBlocksTakenAfterTheMark) {
    void* before = umalloc(32);
    const int32_t start = umemaccount().holding;
    umemmark();
    void* taken[5];
    for (int i = 0; i < 5; ++i) taken[i] = umalloc(static_cast<uint32_t>(64 * (i + 1)));
    ufree(taken[2]);
    ureleasesincemark();
    EXPECT_EQ(start, umemaccount().holding);
    ufree(before);  // still live: the release left it alone
    umemmark();
    // A release right after a mark has nothing to release.
    ureleasesincemark();  // nothing taken since: nothing to do
}

TEST_F(MemoryTest, ReleaseSinceMarkPassesOverBlocksKeptForTheRun) {
    ASSERT_EQ(0, umemaccount().kept) << "nothing kept before";
    const int32_t start = umemaccount().holding;
    umemmark();
    // A kept block survives ureleasesincemark, and its gross size is counted in the kept total.
    void* kept = umallockept(4096);
    void* other = umalloc(64);
    (void)other;
    std::memset(kept, 0x5A, 4096);
    ureleasesincemark();
    const int32_t after = umemaccount().holding;
    EXPECT_GT(after, start) << "the kept block is still held";
    EXPECT_EQ(after - start, umemaccount().kept) << "and counted as kept";
    EXPECT_EQ(0x5A, static_cast<unsigned char*>(kept)[4095]);
    // ufree on a kept block also lowers the kept total back to zero.
    ufree(kept);  // a kept block may still be released
    EXPECT_EQ(start, umemaccount().holding);
    EXPECT_EQ(0, umemaccount().kept);
}
