// Questions of one file solved by several threads (/Jn).
//
// Each worker thread in turn reads the next question, solves it, and writes
// the output of the questions done at the front of the file's order: no
// thread of its own reads or writes, so a question passes from hand to hand
// only when a worker writes what another solved. Whatever a question prints,
// while it is read and while it is solved, goes to the buffers of its slot
// (an OutputCapture sends the messages there; the worker's Solver writes
// there), so the bytes written are those of the run without threads. At most
// 2n questions are held, in a ring of 2n slots whose buffers are kept from
// one question to the next. An error that would end the process in a worker
// ends the capture instead; the output before it is written, then that
// error's own, and the calling thread ends the process with its status.
// Storage that runs out for a slot's buffers ends the run the same way, with
// the shortage line in place of the question's output. Threads that cannot
// be started (no memory, a process limit) leave the run to those that were;
// when none was, the calling thread reads and solves alone, as /J1 does.
// Progress lines of long trial searches are left out.
//
// Signals: the workers block every signal but the faults of the program
// itself, SIGPIPE (a closed pipe acts on the thread that writes) and the
// terminal's SIGTTIN and SIGTTOU. The
// calling thread takes the others with sigwait and lets each one take its
// course between two records, so a record is never cut short; SIGCONT,
// which acts when it is sent, is also how the workers wake it at the end.
#include "app/jobs.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <vector>

#include "app/options.h"
#include "app/recordout.h"
#include "app/run.h"
#include "engine/board.h"
#include "engine/solve.h"
#include "engine/solver.h"
#include "question/reader.h"
#include "report/records.h"
#include "support/console.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/status.h"

namespace {

using Clock = std::chrono::steady_clock;

// A slot of the ring: one question on its way, read, solved, written. Its
// buffers are kept for the next question that takes the slot.
struct Job {
    FILE* out = nullptr;  // what the question prints to standard output (with /O, its record)
    char* outText = nullptr;
    size_t outLength = 0;
    FILE* err = nullptr;  // what it prints to standard error
    char* errText = nullptr;
    size_t errLength = 0;
    int question[kMaxCells];
    int edge = 0;
    long index = 0;
    long line = 0;
    Clock::time_point start;
    double readMs = 0;
    bool toSolve = false;  // read whole: it is solved
    bool failed = false;
    bool done = false;     // nothing more is added to its output (only under Pool::m)
    bool fatal = false;    // it ended the run: status, and whether the output was to be checked
    int status = 0;
    bool checkout = false;
    uint32_t shortage = 0;  // its buffers could not be had: the size named in the shortage line
    bool cut = false;       // its record did not fit in its buffer (storage ran out)
};

// The threads' meeting point. It is taken from the heap and never given
// back: a run that ends with an error ends while threads may still wait for
// input.
struct Pool {
    std::mutex m;
    std::condition_variable room;  // a slot was freed, or reading ended
    Job* slots;
    size_t limit;          // slots: questions held at a time
    size_t held = 0;       // slots taken, not yet written
    long written = 0;      // questions written, in file order
    bool writing = false;  // a worker writes the front of the ring
    bool readingDone = false;
    bool closing = false;  // a question ended the run
    Job* fatal = nullptr;  // that question
    int running = 0;       // workers not yet stopped
    int inRead = 0;        // workers reading or waiting to read
    int failed = 0;
    pthread_t caller;
#ifdef __EMSCRIPTEN__
    std::condition_variable over;  // the calling thread waits for the workers
#endif

    // Reading, one worker at a time, in file order.
    std::mutex readLock;
    long taken = 0;  // slots handed out in file order
    bool endOfInput = false;
    FILE* file;
    ReaderState* reader;  // the file's reading, taken under readLock
    long read = 0;

    // Held while a record is written: a signal then waits.
    std::mutex writeLock;
    FILE* recordOut;  // with /O, where the records go; else null
    const RunSettings* settings;  // the run's
    int solveFlags;               // its flags that go to each solve
};

// Makes the slot ready for a question: empty buffers, no results. False
// when its buffers could not be opened: the slot then ends the run for want
// of storage.
bool clearJob(Job& job) {
    job.toSolve = false;
    job.failed = false;
    job.fatal = false;
    job.status = 0;
    job.checkout = false;
    job.shortage = 0;
    job.cut = false;
    if (!job.out) job.out = open_memstream(&job.outText, &job.outLength);
    if (!job.err) job.err = open_memstream(&job.errText, &job.errLength);
    if (job.out && job.err) return true;
    job.fatal = true;
    job.status = kExitHeapExhausted;
    job.shortage = kStreamBytes;
    return false;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void beginRecord(QuestionRecord& r, const RunSettings& settings) {
    clearRecord(r);
    r.withRedundancy = settings.recordFormat == 'j' && (settings.flags & rfRedundancy) != 0;
    r.withSteps = settings.recordFormat == 'j' && (settings.flags & rfQuietSteps) == 0;
    r.withTechnique = settings.extendedLadder;
    r.withRedundancyTrials = (settings.flags & rfRedundancy) != 0;
}

// The error record of a question that an error stopped (/K); with
// whileReading before its size and givens were known.
void errorRecord(QuestionRecord& r, const QuestionRecovery& recovery, bool whileReading, const Job& job,
                 const Solver* s, const ReaderState& reader) {
    r.line = whileReading ? reader.questionLine : job.line;
    r.result = "error";
    if (whileReading) {
        r.size = reader.questionBoxSize * reader.questionBoxSize;
    } else {
        const Geometry& g = geometryOf(job.edge);
        r.size = g.side;
        r.givens = 0;
        for (int i = 0; i < g.cells; ++i)
            if (job.question[i] != 0) ++r.givens;
        r.trials = solveTrials(*s);
        r.redundancyTrials = checkTrials(*s);
        oneLineForm(job.question, job.edge, r.question);
    }
    std::snprintf(r.message, sizeof r.message, "%s", recovery.text);
}

// The signals that wait for the calling thread: all but the faults of the
// program itself and SIGPIPE.
sigset_t heldSignals() {
    sigset_t held;
    sigfillset(&held);
    for (int sig : {SIGPIPE, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) sigdelset(&held, sig);
    return held;
}

struct Worker {
    Pool* pool;
    Solver solver;
    Board board;
    OutputCapture capture;
    QuestionRecovery recovery;
    QuestionRecord record;
    Outcome outcome;
    FILE* null;  // the text of record output goes nowhere
    bool stopped = false;  // under Pool::m
};

// ---- Reading

enum ReadOutcome { roQuestion, roError, roEnd, roFatal };

// Reads the next question into job, its echo and messages into job's
// buffers. Under the pool's read lock.
ReadOutcome readJob(Worker& w, Job& job) {
    Pool& pool = *w.pool;
    const RunSettings& settings = *pool.settings;
    const char recordFormat = settings.recordFormat;
    w.capture.out = recordFormat ? w.null : job.out;
    w.capture.err = job.err;
    w.capture.checkout = false;
    ucapture(&w.capture);
    if (setjmp(w.capture.exit) != 0) {
        ucapture(nullptr);
        questionRecovery = nullptr;
        job.fatal = true;
        job.status = w.capture.status;
        job.checkout = w.capture.checkout;
        return roFatal;
    }
    if (settings.keepGoing) {
        w.recovery.silent = recordFormat != 0;
        w.recovery.namesCell = recordFormat != 0;
        w.recovery.utf8 = recordFormat == 'j';
        questionRecovery = &w.recovery;
        umemmark();
        if (setjmp(w.recovery.jump) != 0) {
            // An error of this question: it fails alone, reading goes on.
            ureleasesincemark();
            job.index = ++pool.read;
            job.failed = true;
            if (recordFormat) {
                errorRecord(w.record, w.recovery, true, job, nullptr, *pool.reader);
                w.record.index = job.index;
                w.record.ms = msSince(job.start);
                if (!writeRecord(job.out, recordFormat, w.record)) job.cut = true;
            }
            ucapture(nullptr);
            questionRecovery = nullptr;
            return roError;
        }
    }
    job.start = Clock::now();
    if (recordFormat) beginRecord(w.record, settings);
    const int rc = readQuestion(*pool.reader, pool.file, job.question);
    ucapture(nullptr);
    questionRecovery = nullptr;
    if (rc != 0) return roEnd;
    job.index = ++pool.read;
    job.line = pool.reader->questionLine;
    job.edge = pool.reader->questionBoxSize;
    job.readMs = msSince(job.start);
    return roQuestion;
}

// ---- Solving

// Solves job; false when an error ended the run.
bool solveJob(Worker& w, Job& job) {
    Solver& s = w.solver;
    const RunSettings& settings = *w.pool->settings;
    const char recordFormat = settings.recordFormat;
    FILE* const text = recordFormat ? w.null : job.out;
    s.geo = &geometryOf(job.edge);
    // Records render from the outcome; the solve then prints nothing.
    s.out = recordFormat ? nullptr : text;
    w.capture.out = text;
    w.capture.err = job.err;
    w.capture.checkout = false;
    ucapture(&w.capture);
    const Clock::time_point start = Clock::now();
    if (setjmp(w.capture.exit) != 0) {
        ucapture(nullptr);
        questionRecovery = nullptr;
        job.fatal = true;
        job.status = w.capture.status;
        job.checkout = w.capture.checkout;
        return false;
    }
    if (recordFormat) beginRecord(w.record, settings);
    if (settings.keepGoing) {
        w.recovery.silent = recordFormat != 0;
        w.recovery.namesCell = recordFormat != 0;
        w.recovery.utf8 = recordFormat == 'j';
        questionRecovery = &w.recovery;
        umemmark();
        if (setjmp(w.recovery.jump) != 0) {
            ureleasesincemark();
            job.failed = true;
            if (recordFormat) {
                errorRecord(w.record, w.recovery, false, job, &s, *w.pool->reader);
                w.record.index = job.index;
                w.record.ms = job.readMs + msSince(start);
                if (!writeRecord(job.out, recordFormat, w.record)) job.cut = true;
            }
            ucapture(nullptr);
            questionRecovery = nullptr;
            return true;
        }
    }
    const int result = solveQuestion(s, w.pool->solveFlags, job.question, w.board);
    job.failed = result != 0;
    if (recordFormat) {
        w.record.line = job.line;
        fillSolveRecord(w.record, job.question, w.outcome, (settings.flags & rfRedundancy) != 0, recordFormat == 'j');
        w.record.index = job.index;
        w.record.ms = job.readMs + msSince(start);
        if (!writeRecord(job.out, recordFormat, w.record)) job.cut = true;
    }
    ucapture(nullptr);
    questionRecovery = nullptr;
    return true;
}

// ---- Writing

// Brings a buffer's text up to date; false when it could not grow (storage
// ran out).
bool takeBuffer(FILE* f) { return std::fflush(f) == 0 && !std::ferror(f); }

// Empties a buffer for the next question; one grown past a megabyte, or
// one that cannot be rewound, is given back (a new one is opened).
void emptyBuffer(FILE*& f, char*& text, size_t length) {
    if (length > (1u << 20) || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        std::free(text);
        f = nullptr;
        text = nullptr;
    }
}

void writeJob(Pool& pool, Job& job) {
    FILE* const recordOut = pool.recordOut;
    if (job.shortage == 0 && (job.cut || !(takeBuffer(job.out) && takeBuffer(job.err)))) {
        // What the question printed is not whole: the run ends here for
        // want of storage, as it would have alone.
        job.fatal = true;
        job.status = kExitHeapExhausted;
        job.shortage = static_cast<uint32_t>((job.outLength > job.errLength ? job.outLength : job.errLength) + 1);
    }
    if (job.shortage != 0) {
        std::fflush(stdout);
        ustorageshortagenote(job.shortage);
        return;
    }
    if (recordOut) {
        if (job.outLength != 0) {
            std::lock_guard<std::mutex> whole(pool.writeLock);
            std::fwrite(job.outText, 1, job.outLength, recordOut);
            flushRecords(recordOut);
        }
    } else {
        std::fwrite(job.outText, 1, job.outLength, stdout);
    }
    if (job.errLength != 0) {
        std::fflush(stdout);
        std::fwrite(job.errText, 1, job.errLength, stderr);
    }
    emptyBuffer(job.out, job.outText, job.outLength);
    emptyBuffer(job.err, job.errText, job.errLength);
}

bool workersOver(const Pool& pool) { return pool.running == 0 || (pool.closing && pool.running == pool.inRead); }

// Wakes the calling thread when the run is over for the workers.
void wakeCaller(Pool& pool) {
#ifdef __EMSCRIPTEN__
    if (workersOver(pool)) pool.over.notify_one();
#else
    if (workersOver(pool)) pthread_kill(pool.caller, SIGCONT);
#endif
}

// Writes the questions done at the front of the ring, unless another worker
// already does. Under hold, which it lets go while it writes.
void writeInOrder(Pool& pool, std::unique_lock<std::mutex>& hold) {
    if (pool.writing) return;
    pool.writing = true;
    while (!pool.closing) {
        size_t count = 0;
        while (count < pool.held && pool.slots[(pool.written + count) % pool.limit].done) ++count;
        if (count == 0) break;
        hold.unlock();
        int failed = 0;
        Job* fatal = nullptr;
        for (size_t i = 0; i < count; ++i) {
            Job& job = pool.slots[(pool.written + i) % pool.limit];
            writeJob(pool, job);
            if (job.fatal) {
                fatal = &job;
                count = i + 1;
                break;
            }
            if (job.toSolve) uerrcheckout();
            if (job.failed) ++failed;
        }
        hold.lock();
        for (size_t i = 0; i < count; ++i) pool.slots[(pool.written + i) % pool.limit].done = false;
        pool.written += static_cast<long>(count);
        pool.held -= count;
        pool.failed += failed;
        pool.room.notify_all();
        if (fatal) {
            // The run ends here, as it would have without threads: the
            // other workers finish the questions in hand and stop.
            pool.fatal = fatal;
            pool.closing = true;
        }
    }
    pool.writing = false;
}

void workerThread(Worker* w) {
    // A worker that reads or writes the terminal from the background stops
    // the run as a run without threads would (the terminal tells the thread
    // that reads or writes, and a thread that held these would get an error).
    sigset_t held = heldSignals();
    sigdelset(&held, SIGTTIN);
    sigdelset(&held, SIGTTOU);
    pthread_sigmask(SIG_SETMASK, &held, nullptr);
    Pool& pool = *w->pool;
    std::unique_lock<std::mutex> hold(pool.m);
    for (;;) {
        pool.room.wait(hold, [&] { return pool.closing || pool.readingDone || pool.held < pool.limit; });
        if (pool.closing || pool.readingDone) break;
        ++pool.held;
        ++pool.inRead;
        hold.unlock();

        Job* job = nullptr;
        ReadOutcome outcome = roEnd;
        {
            std::lock_guard<std::mutex> reading(pool.readLock);
            if (!pool.endOfInput) {
                job = &pool.slots[pool.taken % static_cast<long>(pool.limit)];
                ++pool.taken;
                outcome = clearJob(*job) ? readJob(*w, *job) : roFatal;
                if (outcome == roEnd || outcome == roFatal) pool.endOfInput = true;
            }
        }
        bool solved = true;
        if (job && outcome == roQuestion) {
            job->toSolve = true;
            solved = solveJob(*w, *job);
        }

        hold.lock();
        --pool.inRead;
        if (!job) {
            --pool.held;  // nothing left to read
            pool.room.notify_all();
            continue;
        }
        job->done = true;
        if (outcome == roEnd || outcome == roFatal || !solved) {
            // Nothing after this question is read.
            pool.readingDone = true;
            pool.room.notify_all();
        }
        writeInOrder(pool, hold);
    }
    w->stopped = true;
    --pool.running;
    wakeCaller(pool);
}

// The calling thread waits for the workers to stop (or, when a question
// ended the run, for all of them that do not wait for input), acting on
// the signals that come meanwhile.
void awaitWorkers(Pool& pool) {
#ifdef __EMSCRIPTEN__
    // No signals there.
    std::unique_lock<std::mutex> hold(pool.m);
    pool.over.wait(hold, [&] { return workersOver(pool); });
#else
    sigset_t held = heldSignals();
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(pool.m);
            if (workersOver(pool)) return;
        }
        int sig = 0;
        if (sigwait(&held, &sig) != 0 || sig == SIGCONT) continue;
        // Between two records: the signal is raised again for this thread
        // and acts as it would have, then is held again.
        std::lock_guard<std::mutex> whole(pool.writeLock);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        pthread_kill(pthread_self(), sig);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        pthread_sigmask(SIG_BLOCK, &one, nullptr);
    }
#endif
}

// A worker set up for the pool; null when there is no storage for it.
Worker* newWorker(Pool* pool) {
    Worker* w = new (std::nothrow) Worker();
    if (!w) return nullptr;
    w->null = std::fopen("/dev/null", "w");
    if (!w->null) {
        delete w;
        return nullptr;
    }
    w->pool = pool;
    const RunSettings& settings = *pool->settings;
    initSolver(w->solver, 3);
    w->solver.minimumGivens = settings.minimumGivens;
    w->solver.timeLimit = settings.timeLimit;
    w->solver.progressInterval = 0;  // no progress lines from the workers
    w->outcome.wantSteps = settings.recordFormat == 'j' && (settings.flags & rfQuietSteps) == 0;
    w->outcome.wantTrialChains = true;
    w->outcome.wantChains = settings.recordFormat == 'j' && (settings.flags & rfRedundancy) != 0;
    w->solver.outcome = &w->outcome;
    w->solver.explain = settings.explainSteps;
    w->solver.extended = settings.extendedLadder;
    return w;
}

void dropWorker(Worker* w) {
    std::fclose(w->null);
    delete w;
}

void dropPool(Pool* pool) {
    for (size_t i = 0; i < pool->limit; ++i) {
        Job& job = pool->slots[i];
        if (job.out) std::fclose(job.out);
        if (job.err) std::fclose(job.err);
        std::free(job.outText);
        std::free(job.errText);
    }
    delete[] pool->slots;
    delete pool;
}

// The pool with its ring of slots; null when there is no storage for it.
Pool* newPool(FILE* file, ReaderState& reader, FILE* recordOut, const RunSettings& settings, int threads) {
    Pool* pool = new (std::nothrow) Pool();
    if (!pool) return nullptr;
    pool->limit = 2 * static_cast<size_t>(threads);
    pool->slots = new (std::nothrow) Job[pool->limit];
    if (!pool->slots) {
        delete pool;
        return nullptr;
    }
    pool->file = file;
    pool->reader = &reader;
    pool->settings = &settings;
    pool->solveFlags = static_cast<int>(settings.flags & rfSolveMask);
    pool->caller = pthread_self();
    pool->recordOut = recordOut;
    return pool;
}

// Says once that fewer threads than asked could be started, and why.
void noteFewerThreads(int wanted, int started, int reason) {
    std::fflush(stdout);
    std::fprintf(stderr, "vok: %d of %d threads could not be started (%s); going on with %d\n", wanted - started,
                 wanted, std::strerror(reason), started > 0 ? started : 1);
}

}  // namespace

bool solveInParallel(FILE* file, ReaderState& reader, FILE* recordOut, const RunSettings& settings, int threads,
                     JobCounts& counts) {
    // Everything that the threads read and that is decided on first use is
    // decided now.
    uerrdecidelanguage();

    int reason = ENOMEM;  // why a thread was not started
    Pool* pool = newPool(file, reader, recordOut, settings, threads);
    std::vector<Worker*> crew;
    std::vector<std::thread*> workers;
    if (pool) {
        try {
            crew.reserve(static_cast<size_t>(threads));
            workers.reserve(static_cast<size_t>(threads));
        } catch (const std::bad_alloc&) {
            dropPool(pool);
            pool = nullptr;
        }
    }
    for (int i = 0; pool && i < threads; ++i) {
        Worker* w = newWorker(pool);
        if (!w) break;
        crew.push_back(w);
    }

    // The workers start with every signal but the faults and SIGPIPE held;
    // so does this thread until they stop.
    const sigset_t held = heldSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &held, &before);

    // The workers wait for the pool's lock until every thread is started
    // and the note on those that were not is out: it comes first.
    std::unique_lock<std::mutex> gate;
    if (pool) {
        pool->running = static_cast<int>(crew.size());
        gate = std::unique_lock<std::mutex>(pool->m);
    }
    for (Worker* w : crew) {
        std::thread* t = new (std::nothrow) std::thread();
        if (!t) break;
        try {
            *t = std::thread(workerThread, w);
        } catch (const std::system_error& e) {
            reason = e.code().value();
            delete t;
            break;
        } catch (const std::bad_alloc&) {
            reason = ENOMEM;
            delete t;
            break;
        }
        workers.push_back(t);
    }
    const int started = static_cast<int>(workers.size());
    if (started < threads) {
        // Those that did not start never count as running.
        if (pool) pool->running -= static_cast<int>(crew.size()) - started;
        for (size_t i = static_cast<size_t>(started); i < crew.size(); ++i) dropWorker(crew[i]);
        crew.resize(static_cast<size_t>(started));
        noteFewerThreads(threads, started, reason);
    }
    if (gate.owns_lock()) gate.unlock();
    if (started == 0) {
        // Nothing was read: the calling thread does it all, as /J1 does.
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (pool) dropPool(pool);
        return false;
    }

    awaitWorkers(*pool);
    if (pool->fatal) {
        // Workers that wait for input are left to the end of the process.
        for (size_t i = 0; i < crew.size(); ++i) {
            bool stopped;
            {
                std::lock_guard<std::mutex> hold(pool->m);
                stopped = crew[i]->stopped;
            }
            if (stopped)
                workers[i]->join();
            else
                workers[i]->detach();
        }
        if (pool->fatal->checkout) uerrcheckout();
        uexit(pool->fatal->status);
    }
    for (std::thread* t : workers) {
        t->join();
        delete t;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    for (Worker* w : crew) dropWorker(w);
    counts = {static_cast<int>(pool->read), pool->failed};
    dropPool(pool);
    return true;
}
