#include "app/generation.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <unistd.h>

#include "app/options.h"
#include "engine/count.h"
#include "support/messages.h"

namespace {

GeneratedQuestion found;

// A seed from the clock, in nanoseconds, mixed.
uint64_t clockSeed() {
    uint64_t state = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    return nextRandom(state);
}

// The question in the file format, laid out like the usage text's examples:
// items right-aligned in columns of three, two more blanks between boxes, a
// line of '=' between bands.
void writeQuestionText(const GeneratedQuestion& q) {
    const int n = q.boxEdge;
    const int side = n * n;
    const int rowLength = 3 * side + 2 * (n - 1);
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            int v = q.question[r * side + c];
            if (v == 0) std::fputs("  _", stdout);
            else std::printf("%3d", v);
            if (c % n == n - 1 && c != side - 1) std::fputs("  ", stdout);
        }
        std::fputs("\n", stdout);
        if (r % n == n - 1 && r != side - 1) {
            std::fputs("#", stdout);
            for (int i = 1; i < rowLength; ++i) std::fputs("=", stdout);
            std::fputs("\n", stdout);
        }
    }
    std::fputs("\n", stdout);
}

}  // namespace

void writeGenerated(const GeneratedQuestion& q, int index, int total) {
    std::printf("# vok /G %d/%d level %s, %d givens, seed %" PRIu64 "\n", index, total, levelWord(q.level), q.givens,
                q.seed);
    writeQuestionText(q);
}

int generateRun() {
    const int total = generateCount;
    const int limit = timeLimit != 0 ? timeLimit : 15;
    const long giveUp = 100L * limit;  // seconds without a find before the run stops
    const uint64_t firstSeed = seedGiven ? randomSeed : clockSeed();
    const bool showProgress = isatty(fileno(stderr)) != 0;

    std::printf("# vok /G seed %" PRIu64 "\n", firstSeed);
    std::fflush(stdout);

    const long start = static_cast<long>(std::time(nullptr));
    long lastFind = start;
    long lastProgressLine = start;
    int attempts = 0;
    int made = 0;
    uint64_t seed = firstSeed;
    while (made < total) {
        ++attempts;
        int level = makeAttempt(seed, generateBoxEdge, minimumGivens, limit, found);
        seed = nextAttemptSeed(seed);
        long now = static_cast<long>(std::time(nullptr));
        if (level > 0 && (generateLevel == 0 || level == generateLevel)) {
            ++made;
            writeGenerated(found, made, total);
            std::fflush(stdout);
            lastFind = now;
            continue;
        }
        if (showProgress && now - lastProgressLine >= 1) {
            std::fprintf(stderr, "generating ... %6d attempts,%5d of %d found,%5ld sec.\n", attempts, made, total,
                         now - start);
            lastProgressLine = now;
        }
        if (now - lastFind >= giveUp) {
            uerrmsg("Generation stopped: no question found in %ld sec, %d of %d made in %d attempts", nullptr,
                    giveUp, made, total, attempts);
            break;
        }
    }
    return made;
}
