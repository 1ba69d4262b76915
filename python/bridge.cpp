/*
 * Exposes question reading, solving and generation to a Python binding; each call runs under a
 * Guard that turns the program's fatal ends and question errors into a BridgeError instead of
 * ending the process. Reading goes through one shared reader under a lock, and can hand back marks
 * (item count, file offset, line) from which a later call resumes. Solving uses a per-thread
 * SolveWorker kept across questions; bridgeSolveMany either solves in the caller's thread or hands
 * a Batch to a pool of detached threads that claim question indexes from an atomic counter. Each
 * solved, failed or generated question ends as one JSON record read back from a memory stream.
 */
#include "python/bridge.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <clocale>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "app/banner.h"
#include "app/generation.h"
#include "app/options.h"
#include "engine/board.h"
#include "engine/solve.h"
#include "engine/solver.h"
#include "question/reader.h"
#include "report/records.h"
#include "support/memory.h"
#include "support/messages.h"

namespace {

using Clock = std::chrono::steady_clock;

// Set by bridgeInit; fatalError drops everything up to the end of its first occurrence in the
// captured text.
char fatalPrefix[64];

// Catches what would end the process: an error of the question in hand
// (through the recovery point) and every other end (through the capture,
// whose streams take what it prints).
struct Guard {
    QuestionRecovery recovery;
    OutputCapture capture;
    // One memory stream per Guard, made on first use and rewound for each guarded call, so
    // printedText may still hold older bytes past the current position.
    std::FILE* printed = nullptr;  // what the fatal path printed
    char* printedText = nullptr;
    size_t printedLength = 0;
};

void openGuard(Guard& g) {
    if (!g.printed) g.printed = open_memstream(&g.printedText, &g.printedLength);
    // Rewinding makes each guarded call write over the text of the one before.
    std::rewind(g.printed);
    g.capture.out = g.printed;
    g.capture.err = g.printed;
    g.capture.checkout = false;
    g.recovery.silent = true;  // the message is kept, not printed
    g.recovery.utf8 = true;
    g.recovery.namesCell = false;  // as the command line says it, unless a record carries it
}

void closeGuard(Guard& g) {
    if (g.printed) std::fclose(g.printed);
    std::free(g.printedText);
    g.printed = nullptr;
    g.printedText = nullptr;
}

// The message of an end that the capture caught: the fatal line without its
// prefix, or for an end without one the status alone.
void fatalError(Guard& g, BridgeError& error) {
    // The flush brings printedText and printedLength up to date; ftell then gives how much this
    // call wrote, which bounds the copy so that older, longer text left in the buffer is not
    // taken.
    std::fflush(g.printed);
    const long length = std::ftell(g.printed);
    std::string text(g.printedText ? g.printedText : "", length > 0 ? static_cast<size_t>(length) : 0);
    size_t at = text.find(fatalPrefix);
    if (at != std::string::npos) text.erase(0, at + std::strlen(fatalPrefix));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    while (!text.empty() && text.front() == '\n') text.erase(0, 1);
    // With nothing printed, or only the prefix and line breaks, the status alone makes the
    // message.
    if (text.empty()) text = "vok ended with status " + std::to_string(g.capture.status);
    error.set = true;
    error.message = text;
    error.status = g.capture.status;
}

void questionError(const Guard& g, BridgeError& error) {
    error.set = true;
    error.message = g.recovery.text;
    error.status = kExitFatal;
}

// ---- Reading

std::mutex readerLock;

// rdError: the question had an error but the reader can go on; rdFatal: an end that the capture
// caught.
enum { rdQuestion, rdEnd, rdError, rdFatal };

// The capture's jump is set before the recovery point so that an end during the read still lands
// here; a question error instead releases every allocation since umemmark and leaves the reader at
// the next question. Both exits clear the capture and the recovery pointer so nothing later jumps
// into this finished frame.
int guardedRead(Guard& g, ReaderState& reading, std::FILE* file, int* values) {
    openGuard(g);
    ucapture(&g.capture);
    if (setjmp(g.capture.exit) != 0) {
        ucapture(nullptr);
        questionRecovery = nullptr;
        return rdFatal;
    }
    questionRecovery = &g.recovery;
    umemmark();
    if (setjmp(g.recovery.jump) != 0) {
        ureleasesincemark();
        ucapture(nullptr);
        questionRecovery = nullptr;
        return rdError;
    }
    // A return of 0 from readQuestion is a question in values; anything else is taken as the end
    // of the input.
    const int rc = readQuestion(reading, file, values);
    ucapture(nullptr);
    questionRecovery = nullptr;
    return rc == 0 ? rdQuestion : rdEnd;
}

}  // namespace

// Sets fatalPrefix, which fatalError looks for in captured text.
void bridgeInit() {
    std::snprintf(fatalPrefix, sizeof fatalPrefix, "# %s:%s: ", kProgramName, kVersion);
    uerrmsginit("# ", stdout);
    uerrinit(fatalPrefix, stderr);
    uerrmutealert();
    // Learning the language looks at the environment's locale and leaves
    // the "C" one behind: the interpreter's own is put back.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // setlocale's returned string may be overwritten by the next setlocale call, so it is copied
    // before the language is decided.
    const std::string before = current ? current : "C";
    uerrdecidelanguage();
    std::setlocale(LC_CTYPE, before.c_str());
}

// Counts questions and errors alike as items, from 1; items numbered first or above go to out, and
// reading stops once items reaches first - 1 + count (a negative count reads to the end). With
// first 3 and count 2, items 1 and 2 are read and dropped, 3 and 4 kept, and the loop stops before
// reading a fifth.
long bridgeRead(const char* name, std::FILE* file, bool keepOn, long first, long count,
                std::vector<BridgeQuestion>& out, BridgeError& fatal, const BridgeMark* from, long markEvery,
                std::vector<BridgeMark>* marks) {
    // The guard, values and reader state below are static and shared by every call, so only one
    // read runs at a time.
    std::lock_guard<std::mutex> hold(readerLock);
    static Guard guard;
    static int values[kMaxCells];
    // Records are read without the echo of the lines (as /Oj reads them).
    static ReaderState reading;
    // Every call starts the reader afresh; a mark puts back the line and item count at which an
    // earlier call stood.
    startReading(reading, name, false, keepOn);
    long items = 0;
    long nextMark = markEvery;
    if (from) {
        if (std::fseek(file, from->offset, SEEK_SET) != 0) {
            fatal.set = true;
            fatal.message = std::string(name) + " Read failed";
            fatal.status = kExitFatal;
            return 0;
        }
        reading.line = from->line;
        items = from->items;
        nextMark = items + markEvery;
    }
    for (;;) {
        if (count >= 0 && items >= first - 1 + count) break;
        const int rc = guardedRead(guard, reading, file, values);
        if (rc == rdEnd) break;
        if (rc == rdFatal) {
            fatalError(guard, fatal);
            break;
        }
        ++items;
        if (items >= first) {
            BridgeQuestion q;
            q.index = items;
            q.line = reading.questionLine;
            const int edge = reading.questionBoxSize;
            if (rc == rdQuestion) {
                q.edge = edge;
                q.values.assign(values, values + edge * edge * edge * edge);
            } else {
                q.edge = edge;
                q.error = guard.recovery.text;
            }
            out.push_back(std::move(q));
        }
        // Without keepOn the first question error is still returned in out, and reading stops
        // after it.
        if (rc == rdError && !keepOn) break;
        // A mark is taken only after a good question and at least markEvery items after the last
        // one; a markEvery of 0 or less marks after every question, and a mark whose offset ftell
        // cannot give is dropped.
        if (marks && rc == rdQuestion && items >= nextMark) {
            // After a whole question the reader holds nothing back.
            BridgeMark mark;
            mark.items = items;
            mark.offset = std::ftell(file);
            mark.line = reading.line;
            if (mark.offset >= 0) marks->push_back(mark);
            nextMark = items + markEvery;
        }
    }
    return items;
}

long bridgeReadSource(const std::string& source, bool isPath, bool keepOn, long first, long count,
                      std::vector<BridgeQuestion>& out, BridgeError& fatal, const BridgeMark* from, long markEvery,
                      std::vector<BridgeMark>* marks) {
    if (!isPath) {
        if (source.empty()) return 0;
        // The text is read in place and not written to; an empty source returned 0 above without
        // opening anything.
        std::FILE* file = fmemopen(const_cast<char*>(source.data()), source.size(), "rb");
        if (!file) {
            fatal.set = true;
            fatal.message = "the text could not be opened";
            fatal.status = kExitHeapExhausted;
            return 0;
        }
        const long items = bridgeRead("-", file, keepOn, first, count, out, fatal, from, markEvery, marks);
        std::fclose(file);
        return items;
    }
    // As the command line opens its file: a folder, or something that
    // fails at its first read, is no file either.
    std::FILE* file = std::fopen(source.c_str(), "rb");
    // A directory, a failed fstat or an error on the first byte all count as an open failure; a
    // byte read for the check is pushed back.
    struct stat st;
    bool opened = file && fstat(fileno(file), &st) == 0 && !S_ISDIR(st.st_mode);
    if (opened) {
        const int c = std::getc(file);
        if (c == EOF && std::ferror(file)) opened = false;
        else if (c != EOF) std::ungetc(c, file);
    }
    if (!opened) {
        if (file) std::fclose(file);
        fatal.set = true;
        fatal.message = source + " Open failed";
        fatal.status = kExitFatal;
        return 0;
    }
    const long items = bridgeRead(source.c_str(), file, keepOn, first, count, out, fatal, from, markEvery, marks);
    std::fclose(file);
    return items;
}

// ---- Solving

namespace {

// A thread's solver and what its records are made with, kept from one
// question to the next.
struct SolveWorker {
    Solver solver;
    Board board;
    Outcome outcome;
    QuestionRecord record;
    Guard guard;
    int question[kMaxCells];
    std::FILE* json = nullptr;
    char* jsonText = nullptr;
    size_t jsonLength = 0;

    // Readied as vokInit readies a VokSolve: solver for box edge 3, outcome zeroed and then
    // cleared.
    SolveWorker() {
        initSolver(solver, 3);
        std::memset(static_cast<void*>(&outcome), 0, sizeof outcome);
        clearOutcome(outcome);
    }
    ~SolveWorker() {
        closeGuard(guard);
        if (json) std::fclose(json);
        std::free(jsonText);
    }
};

// One worker per thread, made on first use and destroyed when the thread ends, so a pool thread
// keeps its solver between questions and batches.
SolveWorker& threadWorker() {
    thread_local std::unique_ptr<SolveWorker> worker;
    if (!worker) worker.reset(new SolveWorker());
    return *worker;
}

// The solve flags of the command line's run with these options.
int solveFlags(const BridgeOptions& o) {
    // The depth is masked with sfDepthBits and shifted into place; the whole is then cut to
    // rfSolveMask. A redundancy of 2, for example, adds rfRedundancy with 2 in the depth bits.
    uint32_t flags = rfFullLadder;
    if (!o.steps) flags |= rfQuietSteps;
    if (o.redundancy > 0)
        flags |= rfRedundancy | (static_cast<uint32_t>(o.redundancy & sfDepthBits) << sfDepthShift);
    return static_cast<int>(flags & rfSolveMask);
}

void beginRecord(SolveWorker& w, const BridgeOptions& o) {
    clearRecord(w.record);
    w.record.withRedundancy = o.redundancy > 0;
    w.record.withSteps = o.steps;
    w.record.withRedundancyTrials = o.redundancy > 0;
}

void solveAndFill(SolveWorker& w, const BridgeQuestion& q, const BridgeOptions& o) {
    Solver& s = w.solver;
    s.geo = &geometryOf(q.edge);
    s.minimumGivens = o.minimumGivens;
    // Unlike vokSolve, a time limit of 0 or less here means kDefaultTimeLimit, not no limit.
    s.timeLimit = o.timeLimit > 0 ? o.timeLimit : kDefaultTimeLimit;
    s.progressInterval = 0;
    s.out = nullptr;  // records render from the outcome; the solve prints nothing
    s.explain = false;
    s.outcome = &w.outcome;
    w.outcome.wantSteps = o.steps;
    // The trial steps' chains are gathered only when steps are wanted.
    w.outcome.wantTrialChains = o.steps;
    w.outcome.wantChains = o.redundancy > 0;
    solveQuestion(s, solveFlags(o), w.question, w.board);
    w.record.line = q.line;
    fillSolveRecord(w.record, w.question, w.outcome, o.redundancy > 0, true);
}

enum { gsDone, gsQuestionError, gsFatal };

// Same two jump points as guardedRead; on a question error the record keeps what beginRecord and
// the partial solve left in it.
int guardedSolve(SolveWorker& w, const BridgeQuestion& q, const BridgeOptions& o) {
    Guard& g = w.guard;
    openGuard(g);
    // With /K the recovery names the given's row and column for the error record.
    g.recovery.namesCell = o.keepGoing;  // the /K record names the given's row and column
    ucapture(&g.capture);
    if (setjmp(g.capture.exit) != 0) {
        ucapture(nullptr);
        questionRecovery = nullptr;
        return gsFatal;
    }
    questionRecovery = &g.recovery;
    umemmark();
    if (setjmp(g.recovery.jump) != 0) {
        ureleasesincemark();
        ucapture(nullptr);
        questionRecovery = nullptr;
        return gsQuestionError;
    }
    solveAndFill(w, q, o);
    ucapture(nullptr);
    questionRecovery = nullptr;
    return gsDone;
}

// The record's text, as /Oj writes it, without its line break.
bool takeRecord(SolveWorker& w, std::string& json, BridgeError& error) {
    // The record stream is kept across calls and rewound, so each record overwrites the last.
    if (!w.json) w.json = open_memstream(&w.jsonText, &w.jsonLength);
    if (!w.json) {
        error.set = true;
        error.message = "no storage for the record";
        error.status = kExitHeapExhausted;
        return false;
    }
    std::rewind(w.json);
    // A memory stream that cannot grow sets no error flag: the writer says so.
    const bool cut = !writeRecord(w.json, 'j', w.record);
    const bool failed = cut || std::fflush(w.json) != 0 || std::ferror(w.json);
    // The length is this record's, not the buffer's, since older text may lie past it.
    const long length = std::ftell(w.json);
    // A failed stream is thrown away so the next call opens a new one.
    if (failed || length <= 0) {
        std::fclose(w.json);
        std::free(w.jsonText);
        w.json = nullptr;
        w.jsonText = nullptr;
        error.set = true;
        error.message = "no storage for the record";
        error.status = kExitHeapExhausted;
        return false;
    }
    // The record written through writeRecord ends in a line break, which the length - 1 leaves
    // off.
    json.assign(w.jsonText, static_cast<size_t>(length) - 1);  // without the line break
    // A buffer grown past a megabyte (a long list of chains) is given back.
    if (length > (1l << 20)) {
        std::fclose(w.json);
        std::free(w.jsonText);
        w.json = nullptr;
        w.jsonText = nullptr;
    }
    return true;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

// Three paths: a question that failed to read becomes an error record under /K or an error
// otherwise; a wrong cell count is refused; any other question is solved. ms covers everything
// from here to before the record is written.
bool bridgeSolve(const BridgeQuestion& q, const BridgeOptions& o, std::string& json, BridgeError& error) {
    SolveWorker& w = threadWorker();
    const Clock::time_point start = Clock::now();
    if (!q.error.empty()) {
        // A question that could not be read: its error record (/K) or its error.
        if (!o.keepGoing) {
            error.set = true;
            error.message = q.error;
            error.status = kExitFatal;
            return false;
        }
        beginRecord(w, o);
        w.record.line = q.line;
        w.record.result = "error";
        w.record.size = q.edge * q.edge;
        std::snprintf(w.record.message, sizeof w.record.message, "%s", q.error.c_str());
    } else {
        const size_t cells = static_cast<size_t>(q.edge) * q.edge * q.edge * q.edge;
        // Edge 3, 4 and 5 need 81, 256 and 625 values; anything else is refused before the
        // worker's buffer is written.
        if ((q.edge < 3 || q.edge > 5) || q.values.size() != cells) {
            error.set = true;
            error.message = "a question has 81, 256 or 625 cells";
            error.status = kExitFatal;
            return false;
        }
        std::copy(q.values.begin(), q.values.end(), w.question);
        beginRecord(w, o);
        const int rc = guardedSolve(w, q, o);
        if (rc == gsFatal) {
            fatalError(w.guard, error);
            return false;
        }
        if (rc == gsQuestionError) {
            if (!o.keepGoing) {
                questionError(w.guard, error);
                return false;
            }
            // As /K records a question whose set-up failed.
            const Geometry& g = geometryOf(q.edge);
            w.record.line = q.line;
            w.record.result = "error";
            w.record.size = g.side;
            w.record.givens = countGivens(g, w.question);
            w.record.trials = solveTrials(w.solver);
            w.record.redundancyTrials = checkTrials(w.solver);
            oneLineForm(w.question, q.edge, w.record.question);
            std::snprintf(w.record.message, sizeof w.record.message, "%s", w.guard.recovery.text);
        }
    }
    w.record.index = q.index;
    w.record.ms = msSince(start);
    return takeRecord(w, json, error);
}

// ---- Solving in threads

int bridgeProcessors() {
    // The online count is clamped to between 1 and kMaxJobThreads.
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online < 1) online = 1;
    return static_cast<int>(std::min<long>(online, kMaxJobThreads));
}

namespace {

// One call of bridgeSolveMany: the questions go to the threads one at a
// time, in order.
struct Batch {
    const std::vector<BridgeQuestion>* questions;
    const BridgeOptions* options;
    std::vector<std::string>* json;
    std::vector<BridgeError>* errors;
    // The index the next thread claims; each index is claimed by exactly one fetch_add.
    std::atomic<long> next{0};
    // The smallest index whose solve failed, or -1.
    std::atomic<long> firstFailed{-1};
    // Set by the calling thread when keepOn says to stop; threads check it before claiming.
    std::atomic<bool> stop{false};
    std::atomic<bool>* done = nullptr;
    int threads = 0;
    // Decremented by each thread as it finishes; the batch is over when it reaches 0.
    int running = 0;  // under the pool's lock
};

// Lowers firstFailed to i unless it already holds a smaller index; a failed compare_exchange_weak
// reloads seen, and the loop retries. With 7 stored, i = 4 stores 4; a later i = 9 leaves 4.
void noteFailed(Batch& b, long i) {
    long seen = b.firstFailed.load();
    while ((seen < 0 || i < seen) && !b.firstFailed.compare_exchange_weak(seen, i)) {
    }
}

void work(Batch& b) {
    const long count = static_cast<long>(b.questions->size());
    for (;;) {
        if (b.stop.load(std::memory_order_relaxed)) break;
        const long i = b.next.fetch_add(1);
        if (i >= count) break;
        // Without /K nothing after the first failed question is wanted.
        const long failed = b.firstFailed.load();
        // Under /K every question is solved; otherwise an index past a recorded failure is skipped
        // but still marked done.
        if (b.options->keepGoing || failed < 0 || i < failed) {
            if (!bridgeSolve((*b.questions)[static_cast<size_t>(i)], *b.options, (*b.json)[static_cast<size_t>(i)],
                             (*b.errors)[static_cast<size_t>(i)]))
                noteFailed(b, i);
        }
        // done is released after the record is stored, so a reader that acquires done[i] sees
        // json[i] and errors[i] complete.
        if (b.done) b.done[i].store(true, std::memory_order_release);
    }
}

// Worker threads, started when first needed and kept for the process:
// each keeps its solver, and the counters keep their storage per thread.
struct Pool {
    std::mutex m;
    std::condition_variable wake;
    std::condition_variable finished;
    std::vector<std::thread> threads;
    Batch* batch = nullptr;
    // Bumped for each batch; a thread works only when the value differs from the one it last saw,
    // which also rules out spurious wakes.
    unsigned long generation = 0;
    // Held by bridgeSolveMany for its whole call, so batches never overlap on the shared pool.
    std::mutex calls;  // one batch at a time
};

Pool& pool() {
    static Pool* const p = new Pool();  // never destroyed: its threads wait to the end
    return *p;
}

// Threads whose id is not below the batch's thread count go back to waiting; those that work drop
// the lock meanwhile and take it again to count themselves out.
void poolThread(int id) {
    Pool& p = pool();
    unsigned long seen = 0;
    std::unique_lock<std::mutex> hold(p.m);
    for (;;) {
        p.wake.wait(hold, [&] { return p.generation != seen; });
        seen = p.generation;
        Batch* b = p.batch;
        if (!b || id >= b->threads) continue;
        hold.unlock();
        work(*b);
        hold.lock();
        if (--b->running == 0) p.finished.notify_all();
    }
}

}  // namespace

long bridgeSolveMany(const std::vector<BridgeQuestion>& questions, const BridgeOptions& options, int threads,
                     std::vector<std::string>& json, std::vector<BridgeError>& errors, bool (*keepOn)(void*),
                     void* context, std::atomic<bool>* done) {
    json.assign(questions.size(), std::string());
    errors.assign(questions.size(), BridgeError());
    if (questions.empty()) return -1;
    // The thread count is clamped to the processors and then to the question count, so 2 questions
    // with 8 threads use 2.
    threads = std::max(1, std::min(threads, bridgeProcessors()));
    threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(threads), questions.size()));
    if (threads == 1) {
        // In the calling thread, which asks keepOn between questions.
        Clock::time_point asked = Clock::now();
        for (size_t i = 0; i < questions.size(); ++i) {
            // keepOn is asked at most once every 50 ms, between questions.
            if (keepOn && Clock::now() - asked >= std::chrono::milliseconds(50)) {
                if (!keepOn(context)) break;
                asked = Clock::now();
            }
            const bool solved = bridgeSolve(questions[i], options, json[i], errors[i]);
            if (done) done[i].store(true, std::memory_order_release);
            // Without /K the index of the first failed question is returned at once; later
            // questions stay empty and not done.
            if (!solved && !options.keepGoing) return static_cast<long>(i);
        }
        return -1;
    }
    Batch b;
    b.questions = &questions;
    b.options = &options;
    b.json = &json;
    b.errors = &errors;
    b.done = done;
    b.threads = threads;
    b.running = threads;
    Pool& p = pool();
    std::lock_guard<std::mutex> one(p.calls);
    std::unique_lock<std::mutex> hold(p.m);
    // Threads are made only up to the largest count asked for so far and detached; ids match their
    // place in the vector.
    while (static_cast<int>(p.threads.size()) < threads) {
        const int id = static_cast<int>(p.threads.size());
        p.threads.emplace_back(poolThread, id);
        p.threads.back().detach();
    }
    p.batch = &b;
    ++p.generation;
    p.wake.notify_all();
    // The calling thread waits, and asks keepOn now and then whether to go on.
    while (b.running > 0) {
        // The wait wakes every 50 ms so keepOn can be asked; it is called with the lock released,
        // and a no sets stop so threads stop claiming.
        if (p.finished.wait_for(hold, std::chrono::milliseconds(50), [&] { return b.running == 0; })) break;
        if (keepOn && !b.stop.load()) {
            hold.unlock();
            const bool on = keepOn(context);
            hold.lock();
            if (!on) b.stop.store(true);
        }
    }
    // running is 0, so no thread still uses b, and the batch is cleared before b goes out of
    // scope.
    p.batch = nullptr;
    // -1 when no question failed; under /K failures are still recorded here.
    return b.firstFailed.load();
}

// ---- Generating

namespace {

// Generation runs one at a time, as found and the shared generate state are static.
std::mutex generatorLock;

const int gaFatal = -2;

// Only the capture point is set; rc is generateAttempt's own result, which bridgeGenerate reads as
// found (>0), gave up (<0) or try again (0).
int guardedAttempt(Guard& g, GenerateLoop& loop, GeneratedQuestion& found) {
    openGuard(g);
    ucapture(&g.capture);
    if (setjmp(g.capture.exit) != 0) {
        ucapture(nullptr);
        return gaFatal;
    }
    const int rc = generateAttempt(loop, found);
    ucapture(nullptr);
    return rc;
}

}  // namespace

uint64_t bridgeClockSeed() { return clockSeed(); }

// Returns the number of questions made; stopped is set on a fatal end, a record that could not be
// stored, or when the generator gives up.
int bridgeGenerate(int count, int level, int box, int symmetry, uint64_t seed, std::vector<std::string>& records,
                   BridgeError& stopped, bool (*keepOn)(void*), void* context) {
    std::lock_guard<std::mutex> hold(generatorLock);
    static GeneratedQuestion found;
    SolveWorker& w = threadWorker();
    GenerateLoop loop;
    beginGenerate(loop, box, level, symmetry, -1, 18, seed);
    int made = 0;
    // Each record's time runs from the previous question found, or from the start for the first.
    Clock::time_point questionStart = Clock::now();
    while (made < count) {
        // keepOn is asked before every attempt, so a stop takes effect within one attempt.
        if (keepOn && !keepOn(context)) break;
        const int rc = guardedAttempt(w.guard, loop, found);
        if (rc == gaFatal) {
            fatalError(w.guard, stopped);
            return made;
        }
        if (rc > 0) {
            ++made;
            const Clock::time_point foundAt = Clock::now();
            fillGeneratedRecord(w.record, found, made,
                                std::chrono::duration<double, std::milli>(foundAt - questionStart).count());
            questionStart = foundAt;
            std::string json;
            if (!takeRecord(w, json, stopped)) return made;
            records.push_back(std::move(json));
            continue;
        }
        if (rc < 0) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "Generation stopped: no question found in %d attempts in a row; made %d of %d",
                          loop.giveUp, made, count);
            stopped.set = true;
            stopped.message = text;
            stopped.status = kExitShortOfQuestions;
            break;
        }
    }
    return made;
}
