// Speed of the exact completion counter alone: questions per second on each
// question file given, next to a plain reference counter (fewest-candidates
// search without propagation) timed in the same run on the same questions.
//
// usage: count_bench FILE... [--limit N] [--repeat R]
//        count_bench --dump-boards OUT FILE... [--limit N]
//        count_bench --boards FILE [--repeat R]
//
// --dump-boards solves every question of the files as an ordinary run does
// (output discarded) and writes each Board that the trial search counts to
// OUT, one line each: the 81 placed numbers ('.' when empty), a space, and
// the 729-character candidate form (cell by cell, nine places per cell, the
// number's digit when it is still open there, else '.'). --boards counts the
// completions (up to two) of every Board of such a file with the 9 x 9
// counter, the same call the trial search makes, and prints the processor
// seconds of the best of R runs.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/options.h"
#include "engine/board.h"
#include "count/count.h"
#include "count/bits9.h"
#include "engine/solve.h"
#include "question/reader.h"

// The trial search's call of the counter, taken over by the link step
// (--wrap) so that --dump-boards sees every Board counted.
int realCountBoard(const Board& b, int limit, long budget, int* solution, int* second) asm(
    "__real__Z21countBoardCompletionsRK5BoardilPiS2_");
int wrapCountBoard(const Board& b, int limit, long budget, int* solution, int* second) asm(
    "__wrap__Z21countBoardCompletionsRK5BoardilPiS2_");

namespace {
FILE* dumpFile = nullptr;
}

int wrapCountBoard(const Board& b, int limit, long budget, int* solution, int* second) {
    if (dumpFile && b.geo->side == 9) {
        char line[81 + 1 + 729 + 2];
        for (int i = 0; i < 81; ++i) {
            line[i] = b.cells[i].num ? static_cast<char>('0' + b.cells[i].num) : '.';
            for (int d = 0; d < 9; ++d) {
                const bool open = b.cells[i].num ? b.cells[i].num == d + 1 : (b.cells[i].cmask >> d) & 1;
                line[82 + 9 * i + d] = open ? static_cast<char>('1' + d) : '.';
            }
        }
        line[81] = ' ';
        line[81 + 1 + 729] = '\n';
        std::fwrite(line, 1, sizeof line - 1, dumpFile);
    }
    return realCountBoard(b, limit, budget, solution, second);
}

namespace {

struct Question {
    int n;
    std::vector<int> cells;
};

// Reference: depth-first search on the cell with the fewest candidates,
// candidates from the row, column and box masks only.
struct Plain {
    int n, side, cells;
    int grid[kMaxCells];
    uint32_t row[kMaxSide], col[kMaxSide], box[kMaxSide];
    long nodes;
};

int plainCount(Plain& p, int limit) {
    if (p.nodes > 2000000) return limit;  // give up: counted as many
    ++p.nodes;
    int best = -1, bestCount = 99;
    uint32_t bestMask = 0;
    const uint32_t full = (1u << p.side) - 1;
    for (int i = 0; i < p.cells; ++i) {
        if (p.grid[i]) continue;
        const int r = i / p.side, c = i % p.side, b = (r / p.n) * p.n + c / p.n;
        const uint32_t m = full & ~(p.row[r] | p.col[c] | p.box[b]);
        const int k = __builtin_popcount(m);
        if (k < bestCount) {
            best = i, bestCount = k, bestMask = m;
            if (k <= 1) break;
        }
    }
    if (best < 0) return 1;
    const int r = best / p.side, c = best % p.side, b = (r / p.n) * p.n + c / p.n;
    int found = 0;
    for (uint32_t m = bestMask; m && found < limit; m &= m - 1) {
        const uint32_t bit = m & (0u - m);
        p.grid[best] = __builtin_ctz(bit) + 1;
        p.row[r] |= bit, p.col[c] |= bit, p.box[b] |= bit;
        found += plainCount(p, limit - found);
        p.row[r] &= ~bit, p.col[c] &= ~bit, p.box[b] &= ~bit;
    }
    p.grid[best] = 0;
    return found;
}

int plainCompletions(const Question& q) {
    Plain p = {};
    p.n = q.n, p.side = q.n * q.n, p.cells = p.side * p.side;
    for (int i = 0; i < p.cells; ++i) {
        const int v = q.cells[i];
        p.grid[i] = v;
        if (!v) continue;
        const int r = i / p.side, c = i % p.side, b = (r / p.n) * p.n + c / p.n;
        const uint32_t bit = 1u << (v - 1);
        if ((p.row[r] | p.col[c] | p.box[b]) & bit) return 0;
        p.row[r] |= bit, p.col[c] |= bit, p.box[b] |= bit;
    }
    return plainCount(p, 2);
}

double seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::vector<Question> readFile(const char* name, long limit) {
    std::vector<Question> qs;
    FILE* f = std::fopen(name, "rb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot open\n", name);
        std::exit(1);
    }
    static ReaderState reading;  // large: not on the stack
    startReading(reading, name, false, false);
    int data[kMaxCells];
    while ((limit == 0 || static_cast<long>(qs.size()) < limit) && readQuestion(reading, f, data) == 0) {
        const int n = reading.questionBoxSize;
        qs.push_back({n, std::vector<int>(data, data + geometryOf(n).cells)});
    }
    std::fclose(f);
    return qs;
}

// Solves the questions as an ordinary run without options does, its output
// discarded; the counted Boards go to out.
int dumpBoards(const char* out, const std::vector<const char*>& files, long limit) {
    dumpFile = std::fopen(out, "wb");
    if (!dumpFile) {
        std::fprintf(stderr, "%s: cannot write\n", out);
        return 1;
    }
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    static Board board;
    for (const char* name : files) {
        std::vector<Question> qs = readFile(name, limit);
        dup2(null, 1);
        for (Question& q : qs) {
            defaultSolver().geo = &geometryOf(q.n);
            solveQuestion(static_cast<int>((rfInitial | rfFullLadder | rfQuietSteps) & rfSolveMask), q.cells.data(), board, 0,
                          999);
            std::fflush(stdout);
        }
        dup2(saved, 1);
    }
    close(null);
    std::fclose(dumpFile);
    dumpFile = nullptr;
    return 0;
}

struct CountedBoard {
    int grid[81];
    uint32_t masks[81];
};

// Times the 9 x 9 counter on the Boards of a --dump-boards file.
int timeBoards(const char* name, int repeat) {
    FILE* f = std::fopen(name, "rb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot open\n", name);
        return 1;
    }
    std::vector<CountedBoard> boards;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        if (std::strlen(line) < 81 + 1 + 729) continue;
        CountedBoard b;
        for (int i = 0; i < 81; ++i) {
            b.grid[i] = line[i] >= '1' && line[i] <= '9' ? line[i] - '0' : 0;
            b.masks[i] = 0;
            for (int d = 0; d < 9; ++d)
                if (line[82 + 9 * i + d] != '.') b.masks[i] |= 1u << d;
        }
        boards.push_back(b);
    }
    std::fclose(f);
    int tally[4] = {};
    double best = 1e30;
    int solution[81], second[81];
    for (int r = 0; r < repeat; ++r) {
        const double t0 = cpuSeconds();
        for (const CountedBoard& b : boards) {
            const int c = countCompletions9(b.grid, b.masks, 2, 100000, solution, second);
            if (r == 0) ++tally[c < 0 ? 3 : c];
        }
        const double t = cpuSeconds() - t0;
        if (t < best) best = t;
    }
    std::printf("boards %zu seconds %.6f results %d/%d/%d/%d\n", boards.size(), best, tally[0], tally[1], tally[2],
                tally[3]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    long limit = 0;
    int repeat = 3;
    std::vector<const char*> files;
    const char* dumpTo = nullptr;
    const char* boardFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--limit") && i + 1 < argc) limit = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) repeat = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--dump-boards") && i + 1 < argc) dumpTo = argv[++i];
        else if (!std::strcmp(argv[i], "--boards") && i + 1 < argc) boardFile = argv[++i];
        else files.push_back(argv[i]);
    }
    if (dumpTo) return dumpBoards(dumpTo, files, limit);
    if (boardFile) return timeBoards(boardFile, repeat);
    std::printf("%-32s %6s %12s %12s %8s  %s\n", "file", "count", "counter q/s", "plain q/s", "ratio", "0/1/2+/?");
    for (const char* name : files) {
        std::vector<Question> qs = readFile(name, limit);
        if (qs.empty()) continue;
        int tally[4] = {};
        double best = 1e30, bestPlain = 1e30;
        for (int r = 0; r < repeat; ++r) {
            auto t0 = std::chrono::steady_clock::now();
            for (const Question& q : qs) {
                const int c = countCompletions(q.cells.data(), q.n, 2, 0, nullptr);
                if (r == 0) ++tally[c < 0 ? 3 : c];
            }
            const double t = seconds(t0);
            if (t < best) best = t;
            t0 = std::chrono::steady_clock::now();
            for (const Question& q : qs) plainCompletions(q);
            const double tp = seconds(t0);
            if (tp < bestPlain) bestPlain = tp;
        }
        const char* base = std::strrchr(name, '/');
        std::printf("%-32s %6zu %12.0f %12.0f %7.1fx  %d/%d/%d/%d\n", base ? base + 1 : name, qs.size(),
                    qs.size() / best, qs.size() / bestPlain, bestPlain / best, tally[0], tally[1], tally[2], tally[3]);
    }
    return 0;
}
