// Clause-learning search for a completion with another number in one cell.
//
// One boolean choice per cell and number ("number k at cell c"). Two kinds
// of rules: at most one number per cell and at most one place per number in
// each row, column and box are applied directly (a choice made true makes
// its neighbours false); at least one number per cell and at least one place
// per number in each unit are clauses, watched by two of their choices.
// Every contradiction yields a learnt clause (first unique implication
// point, shortened where a literal's reason lies within it); each step puts
// a number into the open cell with the fewest numbers left (the one most
// involved in recent contradictions among equals), and the search restarts
// after a Luby-scaled number of contradictions, keeping its short learnt
// clauses. The clause store and the watch lists are taken at the first
// search and kept for the run; the rest of the storage is static. All of it
// is the thread's own, so that searches run in several threads at once.
#include "count/clauses.h"

#include "count/count.h"

#include <cstring>

#include "engine/board.h"
#include "support/memory.h"

thread_local long otherConflicts = 0;

namespace {

const int kMaxVars = kMaxCells * kMaxSide;  // 15625
const int kMaxLits = 2 * kMaxVars;
const int kPoolSize = 1 << 22;              // clause storage (ints)
const int kMaxWatches = 1 << 20;            // two per clause
const int kNoReason = -1;
const long kRestartBase = 100;  // contradictions before the first restart
const int kKeepSize = 8;        // learnt clauses this short survive a reduction

// Geometry of the grid in hand.
thread_local int edge, side, cells, vars;
thread_local const Geometry* geo;

// Choice state.
thread_local int8_t* value;  // -1 open, 0 false, 1 true
thread_local int* levelOf;
thread_local int* reasonOf;  // learnt clause, kNoReason, -2 - v: made false by choice v being true,
                         // or -2 - vars - rule: the last open member of an at-least-one rule
thread_local int8_t* savedPhase;
thread_local int8_t* seen;
thread_local double* activity;
thread_local double activityStep;
thread_local double* cellActivity;


thread_local int* trail;
thread_local int trailSize, propagated;
thread_local int* levelStart;
thread_local int level;

// Clauses: pool[r] is the size, pool[r + 1 ...] the literals, the two
// watched ones first. Literal 2v is "v true", 2v + 1 "v false".
thread_local int* pool;  // kPoolSize
thread_local int poolUsed;
thread_local int* watchClause;   // kMaxWatches each
thread_local int* watchNext;
thread_local int* watchBlocker;  // another literal of the clause: true means nothing to do
thread_local int watchFree;

thread_local int* watchHead;

// At-least-one rules kept as counts of members not false: one per cell
// (its numbers), then one per unit and number (its places).
const int kMaxRules = kMaxCells + 3 * kMaxSide * kMaxSide;
thread_local int* openCount;
thread_local int (*ruleOf)[4];

thread_local int* learnt;
thread_local int* firstLearnt;  // the clause before it is shortened
thread_local int conflictLits[2];
thread_local int conflictClause;  // clause of the latest contradiction, or -1 for conflictLits

thread_local int* reasonBuffer;

// Storage of the thread's searches, taken at its first search and kept: the
// clause store and the watch lists (33 MB of address space that a run which
// never searches this way does not reserve), and the per-choice tables.
template <typename T>
T* take(int count) {
    return static_cast<T*>(umallockept(static_cast<uint32_t>(sizeof(T)) * static_cast<uint32_t>(count)));
}

void takeClauseStorage() {
    if (pool) return;
    value = take<int8_t>(kMaxVars);
    levelOf = take<int>(kMaxVars);
    reasonOf = take<int>(kMaxVars);
    savedPhase = take<int8_t>(kMaxVars);
    seen = take<int8_t>(kMaxVars);
    activity = take<double>(kMaxVars);
    cellActivity = take<double>(kMaxCells);
    trail = take<int>(kMaxVars);
    levelStart = take<int>(kMaxVars + 1);
    watchHead = take<int>(kMaxLits);
    openCount = take<int>(kMaxRules);
    ruleOf = static_cast<int(*)[4]>(umallockept(static_cast<uint32_t>(sizeof(int[4])) * kMaxVars));
    learnt = take<int>(kMaxVars);
    firstLearnt = take<int>(kMaxVars);
    reasonBuffer = take<int>(kMaxVars);
    pool = static_cast<int*>(umallockept(sizeof(int) * static_cast<uint32_t>(kPoolSize)));
    watchClause = static_cast<int*>(umallockept(sizeof(int) * static_cast<uint32_t>(kMaxWatches)));
    watchNext = static_cast<int*>(umallockept(sizeof(int) * static_cast<uint32_t>(kMaxWatches)));
    watchBlocker = static_cast<int*>(umallockept(sizeof(int) * static_cast<uint32_t>(kMaxWatches)));
}

inline bool isFalse(int lit) {
    const int v = value[lit >> 1];
    return v >= 0 && v == (lit & 1);
}
inline bool isTrue(int lit) {
    const int v = value[lit >> 1];
    return v >= 0 && v != (lit & 1);
}

void bump(int v) {
    cellActivity[v / side] += activityStep;
    if ((activity[v] += activityStep) > 1e100) {
        for (int i = 0; i < vars; ++i) activity[i] *= 1e-100;
        for (int i = 0; i < cells; ++i) cellActivity[i] *= 1e-100;
        activityStep *= 1e-100;
    }
}

void setValue(int lit, int reason) {
    const int v = lit >> 1;
    value[v] = static_cast<int8_t>((lit & 1) ? 0 : 1);
    levelOf[v] = level;
    reasonOf[v] = reason;
    trail[trailSize++] = v;
}

bool watch(int lit, int clause, int blocker) {
    if (watchFree >= kMaxWatches) return false;
    watchClause[watchFree] = clause;
    watchBlocker[watchFree] = blocker;
    watchNext[watchFree] = watchHead[lit];
    watchHead[lit] = watchFree++;
    return true;
}

// Adds a clause of n literals (n >= 2) watched by its first two; returns its
// reference, or -1 when there is no room.
int addClause(const int* lits, int n) {
    if (poolUsed + n + 1 > kPoolSize || watchFree + 2 > kMaxWatches) return -1;
    const int r = poolUsed;
    pool[r] = n;
    std::memcpy(pool + r + 1, lits, sizeof(int) * static_cast<size_t>(n));
    poolUsed += n + 1;
    watch(lits[0], r, lits[1]);
    watch(lits[1], r, lits[0]);
    return r;
}

// Member j of at-least-one rule id.
inline int ruleMember(int id, int j) {
    if (id < cells) return id * side + j;
    const int u = (id - cells) / side, k = (id - cells) % side;
    return geo->unit[u][j] * side + k;
}

// Applies the consequences of the choices on the trail; false on a
// contradiction (left in conflictClause / conflictLits / conflictRule).
thread_local int conflictRule;

bool propagate() {
    while (propagated < trailSize) {
        const int v = trail[propagated++];
        int falseLit;
        if (value[v] == 1) {
            falseLit = 2 * v + 1;
            // Number k at cell c: no other number at c, no k at its peers.
            const int c = v / side, k = v % side;
            // Choice w goes false, by v; false when w is already true.
            auto exclude = [&](int w) {
                if (value[w] == 1) {
                    conflictClause = -1;
                    conflictRule = -1;
                    conflictLits[0] = 2 * v + 1;
                    conflictLits[1] = 2 * w + 1;
                    return false;
                }
                if (value[w] < 0) setValue(2 * w + 1, -2 - v);
                return true;
            };
            for (int j = 0; j < side; ++j) {
                const int w = c * side + j;
                if (w != v && !exclude(w)) return false;
            }
            const int* peers = geo->peersByIndex[c];
            for (int j = 0; j < geo->peerCount; ++j)
                if (!exclude(peers[j] * side + k)) return false;
        } else {
            falseLit = 2 * v;
            const int* rules = ruleOf[v];
            for (int j = 0; j < 4; ++j) --openCount[rules[j]];
            for (int j = 0; j < 4; ++j) {
                const int id = rules[j];
                const int left = openCount[id];
                if (left > 1) continue;
                if (left == 0) {
                    conflictClause = -1;
                    conflictRule = id;
                    return false;
                }
                for (int m = 0; m < side; ++m) {
                    const int w = ruleMember(id, m);
                    if (value[w] == 0) continue;
                    if (value[w] < 0) setValue(2 * w, -2 - vars - id);
                    break;
                }
            }
        }
        int prev = -1;
        int node = watchHead[falseLit];
        while (node >= 0) {
            const int next = watchNext[node];
            if (isTrue(watchBlocker[node])) {
                prev = node;
                node = next;
                continue;
            }
            const int r = watchClause[node];
            int* lits = pool + r + 1;
            if (lits[0] == falseLit) {
                lits[0] = lits[1];
                lits[1] = falseLit;
            }
            if (isTrue(lits[0])) {
                watchBlocker[node] = lits[0];
                prev = node;
                node = next;
                continue;
            }
            const int n = pool[r];
            int found = -1;
            for (int j = 2; j < n; ++j)
                if (!isFalse(lits[j])) {
                    found = j;
                    break;
                }
            if (found >= 0) {
                lits[1] = lits[found];
                lits[found] = falseLit;
                // Move the watch to the new literal.
                if (prev < 0) watchHead[falseLit] = next;
                else watchNext[prev] = next;
                watchNext[node] = watchHead[lits[1]];
                watchHead[lits[1]] = node;
                watchBlocker[node] = lits[0];
                node = next;
                continue;
            }
            if (isFalse(lits[0])) {
                conflictClause = r;
                conflictRule = -1;
                return false;
            }
            setValue(lits[0], r);
            prev = node;
            node = next;
        }
    }
    return true;
}

// The false literals that made choice v what it is.
int reasonLits(int v, int* out) {
    const int r = reasonOf[v];
    if (r <= -2 - vars) {
        const int id = -2 - vars - r;
        int count = 0;
        for (int m = 0; m < side; ++m) {
            const int w = ruleMember(id, m);
            if (w != v) out[count++] = 2 * w;
        }
        return count;
    }
    if (r <= -2) {
        out[0] = 2 * (-2 - r) + 1;
        return 1;
    }
    int count = 0;
    const int n = pool[r];
    for (int j = 0; j < n; ++j) {
        const int lit = pool[r + 1 + j];
        if ((lit >> 1) != v) out[count++] = lit;
    }
    return count;
}


// First-unique-implication-point clause of the latest contradiction into
// learnt; returns its size and sets backLevel.
int analyze(int& backLevel) {
    int size = 1;
    int pathCount = 0;
    int index = trailSize - 1;
    int n;
    const int* lits;
    if (conflictRule >= 0) {
        for (int m = 0; m < side; ++m) reasonBuffer[m] = 2 * ruleMember(conflictRule, m);
        n = side;
        lits = reasonBuffer;
    } else if (conflictClause >= 0) {
        n = pool[conflictClause];
        lits = pool + conflictClause + 1;
    } else {
        n = 2;
        lits = conflictLits;
    }
    int v = -1;
    for (;;) {
        for (int j = 0; j < n; ++j) {
            const int q = lits[j];
            const int u = q >> 1;
            if (seen[u] || levelOf[u] == 0) continue;
            seen[u] = 1;
            bump(u);
            if (levelOf[u] == level) ++pathCount;
            else learnt[size++] = q;
        }
        while (!seen[trail[index]]) --index;
        v = trail[index--];
        seen[v] = 0;
        if (--pathCount == 0) break;
        n = reasonLits(v, reasonBuffer);
        lits = reasonBuffer;
    }
    learnt[0] = 2 * v + (value[v] == 1 ? 1 : 0);
    // Leave out a literal whose reason lies wholly within the clause.
    const int full = size;
    std::memcpy(firstLearnt, learnt, sizeof(int) * static_cast<size_t>(full));
    int kept = 1;
    for (int j = 1; j < full; ++j) {
        const int u = firstLearnt[j] >> 1;
        bool implied = reasonOf[u] != kNoReason;
        if (implied) {
            const int m = reasonLits(u, reasonBuffer);
            for (int t = 0; t < m && implied; ++t) {
                const int w = reasonBuffer[t] >> 1;
                implied = seen[w] || levelOf[w] == 0;
            }
        }
        if (!implied) learnt[kept++] = firstLearnt[j];
    }
    for (int j = 1; j < full; ++j) seen[firstLearnt[j] >> 1] = 0;
    size = kept;
    backLevel = 0;
    int at = 1;
    for (int j = 1; j < size; ++j) {
        const int u = learnt[j] >> 1;
        if (levelOf[u] > backLevel) {
            backLevel = levelOf[u];
            at = j;
        }
    }
    if (size > 1) {
        const int t = learnt[1];
        learnt[1] = learnt[at];
        learnt[at] = t;
    }
    return size;
}

void backtrack(int to) {
    if (level <= to) return;
    for (int i = trailSize - 1; i >= levelStart[to + 1]; --i) {
        const int v = trail[i];
        if (i < propagated && value[v] == 0)
            for (int j = 0; j < 4; ++j) ++openCount[ruleOf[v][j]];
        savedPhase[v] = value[v];
        value[v] = -1;
    }
    trailSize = levelStart[to + 1];
    propagated = trailSize;
    level = to;
}

// At a restart (level 0): when the learnt clauses fill more than half of
// their room, keeps the latest quarter and the short ones of the latest
// half, drops those
// that level 0 satisfies and the level-0 false literals of the rest, and
// watches them again. False when a clause is left without a literal.
bool reduceLearnt() {
    if (poolUsed < kPoolSize / 2 && watchFree < kMaxWatches / 2) return true;
    const int recent = poolUsed - poolUsed / 4;
    int write = 0;
    watchFree = 0;
    std::memset(watchHead, -1, sizeof(int) * static_cast<size_t>(2 * vars));
    for (int r = 0; r < poolUsed;) {
        const int n = pool[r];
        const int* lits = pool + r + 1;
        const int next = r + n + 1;
        bool keep = r >= recent || (n <= kKeepSize && r >= poolUsed / 2);
        int count = 0;
        for (int j = 0; j < n && keep; ++j) {
            if (isTrue(lits[j])) keep = false;
            else if (!isFalse(lits[j])) learnt[count++] = lits[j];
        }
        r = next;
        if (!keep) continue;
        if (count == 0) return false;
        if (count == 1) {
            setValue(learnt[0], kNoReason);
            continue;
        }
        pool[write] = count;
        std::memcpy(pool + write + 1, learnt, sizeof(int) * static_cast<size_t>(count));
        watch(learnt[0], write, learnt[1]);
        watch(learnt[1], write, learnt[0]);
        write += count + 1;
    }
    poolUsed = write;
    return true;
}

long luby(long i) {
    // Element i (from 1) of 1 1 2 1 1 2 4 ...
    long size = 1, power = 1;
    while (size < i) {
        size = 2 * size + 1;
        power *= 2;
    }
    while (size != i) {
        size = (size - 1) / 2;
        power /= 2;
        if (i > size) i -= size;
    }
    return power;
}

void buildGeometry(int boxEdge) {
    geo = &geometryOf(boxEdge);
    edge = boxEdge;
    side = edge * edge;
    cells = side * side;
    vars = cells * side;
    for (int i = 0; i < cells; ++i) {
        const int r = i / side, c = i % side, b = (r / edge) * edge + c / edge;
        for (int k = 0; k < side; ++k) {
            const int v = i * side + k;
            ruleOf[v][0] = i;
            ruleOf[v][1] = cells + r * side + k;
            ruleOf[v][2] = cells + (side + c) * side + k;
            ruleOf[v][3] = cells + (2 * side + b) * side + k;
        }
    }
}

}  // namespace

int otherByClauses(const int* grid, int boxEdge, int cell, int number, const int* phase, long budget,
                   int* completion) {
    takeClauseStorage();
    if (boxEdge != edge) buildGeometry(boxEdge);
    otherConflicts = 0;
    std::memset(value, -1, sizeof(int8_t) * static_cast<size_t>(vars));
    std::memset(seen, 0, sizeof(int8_t) * static_cast<size_t>(vars));
    std::memset(watchHead, -1, sizeof(int) * static_cast<size_t>(2 * vars));
    for (int v = 0; v < vars; ++v) {
        activity[v] = 0;
        savedPhase[v] = phase ? static_cast<int8_t>(phase[v / side] == v % side + 1) : 0;
    }
    activityStep = 1;
    for (int c = 0; c < cells; ++c) cellActivity[c] = 0;
    poolUsed = 0;
    watchFree = 0;
    trailSize = propagated = 0;
    level = 0;
    for (int id = 0; id < cells + 3 * side * side; ++id) openCount[id] = side;

    // The placed numbers, and number left out of cell.
    for (int i = 0; i < cells; ++i) {
        const int k = grid[i];
        if (k == 0) continue;
        const int v = i * side + k - 1;
        if (value[v] == 0) return ccNone;
        if (value[v] < 0) setValue(2 * v, kNoReason);
        if (!propagate()) return ccNone;
    }
    const int out = cell * side + number - 1;
    if (value[out] == 1) return ccNone;
    if (value[out] < 0) setValue(2 * out + 1, kNoReason);
    if (!propagate()) return ccNone;

    long restart = 1;
    long untilRestart = kRestartBase * luby(restart);
    for (;;) {
        if (!propagate()) {
            ++otherConflicts;
            if (level == 0) return ccNone;
            if (budget != 0 && otherConflicts > budget) return ccUnknown;
            int backLevel;
            const int size = analyze(backLevel);
            backtrack(backLevel);
            if (size == 1) {
                setValue(learnt[0], kNoReason);
            } else {
                const int r = addClause(learnt, size);
                if (r < 0) return ccUnknown;
                setValue(learnt[0], r);
            }
            activityStep *= 1.0 / 0.95;
            // Restart on schedule, or early when the learnt clauses near the
            // end of their room (only at a restart can they be dropped).
            const bool full = poolUsed > kPoolSize / 4 * 3 || watchFree > kMaxWatches / 4 * 3;
            if (--untilRestart == 0 || full) {
                if (untilRestart == 0) untilRestart = kRestartBase * luby(++restart);
                backtrack(0);
                if (!reduceLearnt()) return ccNone;
            }
            continue;
        }
        // The open cell with the fewest numbers left, the most active one
        // among equals; in it the number of phase, else the most active.
        int bestCell = -1, bestOpen = side + 1;
        double bestActivity = -1;
        for (int c = 0; c < cells; ++c) {
            const int open = openCount[c];
            if (open < 2 || open > bestOpen) continue;
            if (open < bestOpen || cellActivity[c] > bestActivity) {
                bestCell = c;
                bestOpen = open;
                bestActivity = cellActivity[c];
            }
        }
        int v = -1;
        if (bestCell >= 0) {
            double most = -1;
            for (int k = 0; k < side; ++k) {
                const int u = bestCell * side + k;
                if (value[u] >= 0) continue;
                const double a = savedPhase[u] == 1 ? 1e300 : activity[u];
                if (a > most) {
                    most = a;
                    v = u;
                }
            }
        }
        if (v < 0) {
            // Every cell has exactly one number left true.
            if (completion)
                for (int c = 0; c < cells; ++c)
                    for (int k = 0; k < side; ++k)
                        if (value[c * side + k] == 1) completion[c] = k + 1;
            return ccOne;
        }
        levelStart[++level] = trailSize;
        setValue(2 * v, kNoReason);
    }
}
