#include "app/generation.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <unistd.h>

#include "app/options.h"
#include "app/run.h"
#include "engine/count.h"
#include "report/records.h"
#include "support/messages.h"

namespace {

GeneratedQuestion found;
FILE* recordStream = nullptr;  // with /Oc, /Oj: the records' stream
QuestionRecord generatedRecord;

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

void writeGenerated(const GeneratedQuestion& q, int index, int total, double ms) {
    if (recordStream) {
        QuestionRecord& r = generatedRecord;
        clearRecord(r);
        r.index = index;
        r.size = q.boxEdge * q.boxEdge;
        r.givens = q.givens;
        r.result = "solved";
        r.level = levelWord(q.level);
        r.solutions = 1;
        r.trials = q.trials;
        oneLineForm(q.question, q.boxEdge, r.question);
        oneLineForm(q.solution, q.boxEdge, r.solution);
        r.ms = ms;
        r.withSeed = true;
        r.seed = q.seed;
        writeWholeRecord(recordStream, r);
        return;
    }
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

    // Records alone on standard output; the run's seed then goes to standard
    // error when it came from the clock (each record carries its own seed).
    if (recordFormat) {
        recordStream = openRecordOutput(true);
        if (!seedGiven) std::fprintf(stderr, "# vok /G seed %" PRIu64 "\n", firstSeed);
    } else {
        recordStream = nullptr;
        std::printf("# vok /G seed %" PRIu64 "\n", firstSeed);
        flushRecords(stdout);  // a failed write ends the run (status 74)
    }

    const long start = static_cast<long>(std::time(nullptr));
    auto questionStart = std::chrono::steady_clock::now();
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
            auto foundAt = std::chrono::steady_clock::now();
            writeGenerated(found, made, total,
                           std::chrono::duration<double, std::milli>(foundAt - questionStart).count());
            questionStart = foundAt;
            if (!recordStream) flushRecords(stdout);
            lastFind = now;
            continue;
        }
        if (showProgress && now - lastProgressLine >= 1) {
            std::fprintf(stderr, "generating ... %6d attempts,%5d of %d found,%5ld sec.\n", attempts, made, total,
                         now - start);
            lastProgressLine = now;
        }
        if (now - lastFind >= giveUp) {
            const char* text = "Generation stopped: no question found in %ld sec, %d of %d made in %d attempts";
            if (recordStream) {
                std::fputs("# ", stderr);
                std::fprintf(stderr, text, giveUp, made, total, attempts);
                std::fputs("\n", stderr);
            } else {
                uerrmsg(text, nullptr, giveUp, made, total, attempts);
            }
            break;
        }
    }
    return made;
}
