/*
 * Drives the question generator for /G. generateRun picks the first seed (the /S seed or one from
 * the clock), sets up a GenerateLoop with beginGenerate and calls generateAttempt until the asked
 * count is made or the loop gives up, handing each find to writeGenerated. writeGenerated writes
 * either a comment line and the board in the file format, or, when generateRun opened
 * recordStream, one CSV or JSON Lines record. The found question, the record and the stream are
 * file-level and reused across questions; removalProgress points at progressLine only during
 * generateRun and only when standard error is a terminal.
 */
#include "app/generation.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <unistd.h>

#include "app/options.h"
#include "app/recordout.h"
#include "app/run.h"
#include "count/count.h"
#include "report/records.h"
#include "support/messages.h"

namespace {

// Holds each attempt's result; after a miss its givens still feed the progress line.
GeneratedQuestion found;
FILE* recordStream = nullptr;  // with /Oc, /Oj: the records' stream
char recordStreamFormat = 0;   // and their format ('c' or 'j')
QuestionRecord generatedRecord;

// The question in the file format, laid out like the usage text's examples:
// items right-aligned in columns of three, two more blanks between boxes, a
// line of '=' between bands.
void writeQuestionText(const GeneratedQuestion& q) {
    const int n = q.boxEdge;
    const int side = n * n;
    // Width of a text row: three characters a cell plus two blanks between boxes; for n=3,
    // 27+4=31, matching the '#' and thirty '=' of the band line.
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

uint64_t clockSeed() {
    uint64_t state = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    // The nanosecond count is only nextRandom's starting state; the seed returned is its output.
    return nextRandom(state);
}

void beginGenerate(GenerateLoop& loop, int boxEdge, int level, int symmetry, int removal, int leastGivens,
                   uint64_t firstSeed) {
    loop.request.boxEdge = boxEdge;
    loop.request.level = level;
    loop.request.symmetry = symmetry;
    loop.request.removal = removal >= 0 ? removal : defaultRemoval(boxEdge, level);
    loop.request.minimumGivens = leastGivens;
    loop.level = level;
    loop.giveUp = attemptsWithoutFind(boxEdge, level);
    loop.seed = firstSeed;
    loop.attempts = 0;
    loop.missed = 0;
}

int generateAttempt(GenerateLoop& loop, GeneratedQuestion& out) {
    ++loop.attempts;
    const int level = makeAttempt(loop.seed, loop.request, out);
    // The seed chain moves on after every attempt, found or not, so each attempt has its own seed.
    loop.seed = nextAttemptSeed(loop.seed);
    // A level of 0 or less is a failed attempt; with level 0 asked any positive level counts, else
    // only the one asked.
    if (level > 0 && (loop.level == 0 || level == loop.level)) {
        loop.missed = 0;
        return 1;
    }
    // Only misses in a row count: with giveUp 3, the first two misses return 0 and the third
    // returns -1.
    return ++loop.missed >= loop.giveUp ? -1 : 0;
}

void fillGeneratedRecord(QuestionRecord& r, const GeneratedQuestion& q, int index, double ms) {
    clearRecord(r);
    r.index = index;
    r.size = q.boxEdge * q.boxEdge;
    r.givens = q.givens;
    // These are set, not computed: a generated question is recorded as solved with one solution.
    r.result = "solved";
    r.level = levelWord(q.level);
    r.solutions = 1;
    r.trials = q.trials;
    oneLineForm(q.question, q.boxEdge, r.question);
    oneLineForm(q.solution, q.boxEdge, r.solution);
    r.ms = ms;
    r.withSeed = true;
    r.seed = q.seed;
}

void writeGenerated(const GeneratedQuestion& q, int index, int total, double ms) {
    if (recordStream) {
        fillGeneratedRecord(generatedRecord, q, index, ms);
        writeWholeRecord(recordStream, recordStreamFormat, generatedRecord);
        return;
    }
    std::printf("# vok /G %d/%d level %s, %d givens, seed %" PRIu64, index, total, levelWord(q.level), q.givens,
                q.seed);
    if (q.symmetry != symNone) std::printf(", symmetry %s", symmetryName(q.symmetry));
    std::fputs("\n", stdout);
    writeQuestionText(q);
}

namespace {

// Progress on a terminal, at most once a second: the attempt, and within a
// long attempt the givens left and the tests made so far.
struct Progress {
    bool on;
    long start;
    long lastLine;
    int attempt;
    int made;
    int total;
};
Progress progress;

void progressLine(int givens, long tests) {
    const long now = static_cast<long>(std::time(nullptr));
    // Prints at most one line a second, and nothing when stderr is not a terminal.
    if (!progress.on || now - progress.lastLine < 1) return;
    std::fflush(stdout);
    std::fprintf(stderr, "generating ... attempt %6d,%4d givens left,%7ld tests,%5d of %d found,%5ld sec.\n",
                 progress.attempt, givens, tests, progress.made, progress.total, now - progress.start);
    progress.lastLine = now;
}

}  // namespace

int generateRun(const RunSettings& settings) {
    const int total = settings.generateCount;
    const int edge = settings.generateBoxEdge;
    // Cells of the grid: edge to the fourth, 81 for boxes of 3.
    const int cells = edge * edge * edge * edge;
    const int generateLevel = settings.generateLevel;
    const int minimumGivens = settings.minimumGivens;
    const uint64_t firstSeed = settings.seedGiven ? settings.randomSeed : clockSeed();
    GenerateLoop loop;
    beginGenerate(loop, edge, generateLevel, settings.generateSymmetry, settings.generateRemoval, minimumGivens,
                  firstSeed);
    const int giveUp = loop.giveUp;

    // Requests that no attempt can meet end at once: more givens than cells,
    // or a full grid (which the ladder solves at once: Easy) of another level.
    if (minimumGivens > cells || (minimumGivens == cells && generateLevel > 1))
        uerrexit("/M%d: no %d x %d question of %s%s has so many givens", nullptr, minimumGivens, edge * edge,
                 edge * edge, generateLevel == 0 ? "any level" : "level ", levelWord(generateLevel));

    // Records alone on standard output; the run's seed then goes to standard
    // error when it came from the clock (each record carries its own seed).
    if (settings.recordFormat) {
        recordStreamFormat = settings.recordFormat;
        recordStream = openRecordOutput(settings.recordFormat, true);
        // With records the seed stays off standard output; a seed given with /S is not repeated.
        if (!settings.seedGiven) std::fprintf(stderr, "# vok /G seed %" PRIu64 "\n", firstSeed);
    } else {
        recordStream = nullptr;
        std::printf("# vok /G seed %" PRIu64 "\n", firstSeed);
        flushRecords(stdout);  // a failed write ends the run (status 74)
    }

    progress.on = isatty(fileno(stderr)) != 0;
    progress.start = static_cast<long>(std::time(nullptr));
    progress.lastLine = progress.start;
    progress.made = 0;
    progress.total = total;
    removalProgress = progress.on ? progressLine : nullptr;
    // Each question's time runs from the previous find, so it includes the attempts that missed
    // before it.
    auto questionStart = std::chrono::steady_clock::now();
    int made = 0;
    while (made < total) {
        // The attempt about to be made, for progress lines that the removal calls during it.
        progress.attempt = loop.attempts + 1;
        const int rc = generateAttempt(loop, found);
        if (rc > 0) {
            ++made;
            progress.made = made;
            auto foundAt = std::chrono::steady_clock::now();
            writeGenerated(found, made, total,
                           std::chrono::duration<double, std::milli>(foundAt - questionStart).count());
            questionStart = foundAt;
            if (!recordStream) flushRecords(stdout);
            continue;
        }
        // After a miss the progress line shows the attempt's givens and no tests.
        progressLine(found.givens, 0);
        if (rc < 0) {
            // One text for both streams; with records it goes to stderr as a '#' line, keeping
            // standard output all records.
            const char* text = "Generation stopped: no question found in %d attempts in a row; made %d of %d";
            if (recordStream) {
                std::fputs("# ", stderr);
                std::fprintf(stderr, text, giveUp, made, total);
                std::fputs("\n", stderr);
            } else {
                uerrmsg(text, nullptr, giveUp, made, total);
            }
            break;
        }
    }
    // Cleared so that no later removal calls back into this run's progress.
    removalProgress = nullptr;
    return made;
}
