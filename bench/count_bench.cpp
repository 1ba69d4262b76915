// Speed of the exact completion counter alone: questions per second on each
// question file given, next to a plain reference counter (fewest-candidates
// search without propagation) timed in the same run on the same questions.
//
// usage: count_bench FILE... [--limit N] [--repeat R]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/options.h"
#include "engine/board.h"
#include "engine/count.h"
#include "question/reader.h"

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

}  // namespace

int main(int argc, char** argv) {
    long limit = 0;
    int repeat = 3;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--limit") && i + 1 < argc) limit = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) repeat = std::atoi(argv[++i]);
        else files.push_back(argv[i]);
    }
    runFlags &= ~rfEcho;
    std::printf("%-32s %6s %12s %12s %8s  %s\n", "file", "count", "counter q/s", "plain q/s", "ratio", "0/1/2+/?");
    for (const char* name : files) {
        FILE* f = std::fopen(name, "rb");
        if (!f) {
            std::fprintf(stderr, "%s: cannot open\n", name);
            return 1;
        }
        std::vector<Question> qs;
        int data[kMaxCells];
        while ((limit == 0 || static_cast<long>(qs.size()) < limit) && readQuestion(f, data) == 0)
            qs.push_back({boxSize, std::vector<int>(data, data + cellCount)});
        std::fclose(f);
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
