// Questions of one file solved by several threads (/Jn).
//
// One thread reads the questions, worker threads solve them, and the
// calling thread writes each question's output whole, in the file's order.
// Whatever a question prints, while it is read and while it is solved, goes
// to a buffer of its own (an OutputCapture sends the messages there; the
// worker's Solver writes there), so the bytes written are those of the run
// without threads. An error that would end the process in a reading or
// solving thread ends the capture instead; the writing thread writes the
// output before it, then that error's own, and ends the process with its
// status. Progress lines of long trial searches are left out.
#include "app/jobs.h"

#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <pthread.h>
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

namespace {

using Clock = std::chrono::steady_clock;

// One question on its way: read, solved, written.
struct Job {
    FILE* out;  // what the question prints to standard output (with /O, its record)
    char* outText;
    size_t outLength;
    FILE* err;  // what it prints to standard error
    char* errText;
    size_t errLength;
    int question[kMaxCells];
    int edge;
    long index;
    long line;
    Clock::time_point start;
    double readMs;
    bool toSolve;  // read whole: a worker solves it
    bool failed;
    bool done;     // nothing more is added to its output
    bool fatal;    // it ended the run: status, and whether the output was to be checked
    int status;
    bool checkout;
};

// The threads' meeting point. It is taken from the heap and never given
// back: a run that ends with an error ends while the threads still wait.
struct Pool {
    std::mutex m;
    std::condition_variable toWorkers;  // a job to solve, or closing
    std::condition_variable toWriter;   // the first job of `order` is done, or reading ended
    std::condition_variable toReader;   // room for another job, or closing
    std::deque<Job*> order;             // jobs read or being read, not yet written, in file order
    std::deque<Job*> waiting;           // jobs to solve
    size_t limit;                       // jobs held at a time
    bool readingDone = false;
    bool closing = false;

    FILE* file;
    int solveFlags;
    long read = 0;
};

FILE* openNull() {
    FILE* f = std::fopen("/dev/null", "w");
    if (!f) ustorageshortage(kStreamBytes);
    return f;
}

Job* newJob() {
    Job* job = new Job();
    job->out = open_memstream(&job->outText, &job->outLength);
    job->err = open_memstream(&job->errText, &job->errLength);
    if (!job->out || !job->err) ustorageshortage(kStreamBytes);
    return job;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void beginRecord(QuestionRecord& r) {
    clearRecord(r);
    r.withRedundancy = recordFormat == 'j' && (runFlags & rfRedundancy) != 0;
    r.withSteps = recordFormat == 'j' && (runFlags & rfQuietSteps) == 0;
}

// The error record of a question that an error stopped (/K); with
// whileReading before its size and givens were known.
void errorRecord(QuestionRecord& r, const QuestionRecovery& recovery, bool whileReading, const Job& job,
                 const Solver* s) {
    r.line = whileReading ? questionLine : job.line;
    r.result = "error";
    if (whileReading) {
        r.size = questionBoxSize * questionBoxSize;
    } else {
        const Geometry& g = geometryOf(job.edge);
        r.size = g.side;
        r.givens = 0;
        for (int i = 0; i < g.cells; ++i)
            if (job.question[i] != 0) ++r.givens;
        r.trials = s->trialCount;
        oneLineForm(job.question, job.edge, r.question);
    }
    std::snprintf(r.message, sizeof r.message, "%s", recovery.text);
}

// Signals go to the writing thread, which holds them back while it writes a
// record: the other threads block them all.
void blockSignals() {
    sigset_t all;
    sigfillset(&all);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) sigdelset(&all, sig);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

// ---- Reading

struct Reader {
    Pool* pool;
    OutputCapture capture;
    QuestionRecovery recovery;
    QuestionRecord record;
    FILE* null;  // the text of record output goes nowhere
};

enum ReadOutcome { roQuestion, roError, roEnd, roFatal };

// Reads the next question into job, its echo and messages into job's
// buffers.
ReadOutcome readJob(Reader& rd, Job& job) {
    Pool& pool = *rd.pool;
    rd.capture.out = recordFormat ? rd.null : job.out;
    rd.capture.err = job.err;
    rd.capture.checkout = false;
    ucapture(&rd.capture);
    if (setjmp(rd.capture.exit) != 0) {
        ucapture(nullptr);
        questionRecovery = nullptr;
        job.fatal = true;
        job.status = rd.capture.status;
        job.checkout = rd.capture.checkout;
        return roFatal;
    }
    if (keepGoing) {
        rd.recovery.silent = recordFormat != 0;
        rd.recovery.utf8 = recordFormat == 'j';
        questionRecovery = &rd.recovery;
        umemmark();
        if (setjmp(rd.recovery.jump) != 0) {
            // An error of this question: it fails alone, reading goes on.
            ureleasesincemark();
            job.index = ++pool.read;
            job.failed = true;
            if (recordFormat) {
                errorRecord(rd.record, rd.recovery, true, job, nullptr);
                rd.record.index = job.index;
                rd.record.ms = msSince(job.start);
                writeRecord(job.out, recordFormat, rd.record);
            }
            ucapture(nullptr);
            questionRecovery = nullptr;
            return roError;
        }
    }
    job.start = Clock::now();
    if (recordFormat) beginRecord(rd.record);
    const int rc = readQuestion(pool.file, job.question);
    ucapture(nullptr);
    questionRecovery = nullptr;
    if (rc != 0) return roEnd;
    job.index = ++pool.read;
    job.line = questionLine;
    job.edge = boxSize;
    job.readMs = msSince(job.start);
    return roQuestion;
}

void readerThread(Reader* rd) {
    blockSignals();
    Pool& pool = *rd->pool;
    for (;;) {
        {
            // A full pool is refilled when half of it is written: fewer
            // wake-ups than one per question.
            std::unique_lock<std::mutex> hold(pool.m);
            if (pool.order.size() >= pool.limit)
                pool.toReader.wait(hold, [&] { return pool.closing || pool.order.size() <= pool.limit / 2; });
            if (pool.closing) return;
        }
        Job* job = newJob();
        {
            std::lock_guard<std::mutex> hold(pool.m);
            pool.order.push_back(job);
        }
        const ReadOutcome outcome = readJob(*rd, *job);
        std::lock_guard<std::mutex> hold(pool.m);
        if (outcome == roQuestion) {
            job->toSolve = true;
            pool.waiting.push_back(job);
            pool.toWorkers.notify_one();
        } else {
            job->done = true;
        }
        if (outcome == roEnd || outcome == roFatal) pool.readingDone = true;
        if (pool.readingDone || (job->done && job == pool.order.front())) pool.toWriter.notify_one();
        if (pool.readingDone) return;
    }
}

// ---- Solving

struct Worker {
    Pool* pool;
    Solver solver;
    Board board;
    OutputCapture capture;
    QuestionRecovery recovery;
    QuestionRecord record;
    Outcome outcome;
    FILE* null;
};

// Solves job; false when an error ended the run (the worker then stops).
bool solveJob(Worker& w, Job& job) {
    Solver& s = w.solver;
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
    if (recordFormat) beginRecord(w.record);
    if (keepGoing) {
        w.recovery.silent = recordFormat != 0;
        w.recovery.utf8 = recordFormat == 'j';
        questionRecovery = &w.recovery;
        umemmark();
        if (setjmp(w.recovery.jump) != 0) {
            ureleasesincemark();
            job.failed = true;
            if (recordFormat) {
                errorRecord(w.record, w.recovery, false, job, &s);
                w.record.index = job.index;
                w.record.ms = job.readMs + msSince(start);
                writeRecord(job.out, recordFormat, w.record);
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
        fillSolveRecord(w.record, job.question, w.outcome, (runFlags & rfRedundancy) != 0, recordFormat == 'j');
        w.record.index = job.index;
        w.record.ms = job.readMs + msSince(start);
        writeRecord(job.out, recordFormat, w.record);
    }
    ucapture(nullptr);
    questionRecovery = nullptr;
    return true;
}

void workerThread(Worker* w) {
    blockSignals();
    Pool& pool = *w->pool;
    for (;;) {
        Job* job;
        {
            std::unique_lock<std::mutex> hold(pool.m);
            pool.toWorkers.wait(hold, [&] { return pool.closing || !pool.waiting.empty(); });
            if (pool.closing) return;
            job = pool.waiting.front();
            pool.waiting.pop_front();
        }
        const bool goOn = solveJob(*w, *job);
        {
            std::lock_guard<std::mutex> hold(pool.m);
            job->done = true;
            if (job == pool.order.front()) pool.toWriter.notify_one();  // the writer waits for the first
        }
        if (!goOn) return;
    }
}

// ---- Writing

// Takes the text of a job's buffer; a buffer that could not grow is storage
// that ran out.
void closeBuffer(FILE* f, size_t& length) {
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) ustorageshortage(static_cast<uint32_t>(length + 1));
}

void writeJob(Job& job, FILE* recordOut) {
    closeBuffer(job.out, job.outLength);
    closeBuffer(job.err, job.errLength);
    if (recordOut) {
        if (job.outLength != 0) {
            uholdsignals();
            std::fwrite(job.outText, 1, job.outLength, recordOut);
            flushRecords(recordOut);
            ureleasesignals();
        }
    } else {
        std::fwrite(job.outText, 1, job.outLength, stdout);
    }
    if (job.errLength != 0) {
        std::fflush(stdout);
        std::fwrite(job.errText, 1, job.errLength, stderr);
    }
    std::free(job.outText);
    std::free(job.errText);
}

}  // namespace

JobCounts solveInParallel(FILE* file, FILE* recordOut, int solveFlags, int threads) {
    // Everything that the threads read and that is decided on first use is
    // decided now.
    uerrdecidelanguage();

    Pool* pool = new Pool();
    pool->limit = 2 * static_cast<size_t>(threads);
    pool->file = file;
    pool->solveFlags = solveFlags;

    Reader* reader = new Reader();
    reader->pool = pool;
    reader->null = openNull();
    std::vector<Worker*> crew;
    std::vector<std::thread*> workers;
    std::thread* readerRun = new std::thread(readerThread, reader);
    for (int i = 0; i < threads; ++i) {
        Worker* w = new Worker();
        crew.push_back(w);
        w->pool = pool;
        initSolver(w->solver, 3);
        w->solver.minimumGivens = minimumGivens;
        w->solver.timeLimit = timeLimit;
        w->solver.progressInterval = 0;  // no progress lines from the workers
        w->outcome.wantSteps = recordFormat == 'j' && (runFlags & rfQuietSteps) == 0;
        w->outcome.wantChains = recordFormat == 'j' && (runFlags & rfRedundancy) != 0;
        w->solver.outcome = &w->outcome;
        w->solver.explain = explainSteps;
        w->null = openNull();
        workers.push_back(new std::thread(workerThread, w));
    }

    JobCounts counts = {0, 0};
    for (;;) {
        Job* job;
        {
            std::unique_lock<std::mutex> hold(pool->m);
            pool->toWriter.wait(hold, [&] {
                return pool->order.empty() ? pool->readingDone : pool->order.front()->done;
            });
            if (pool->order.empty()) break;
            job = pool->order.front();
            pool->order.pop_front();
            if (pool->order.size() == pool->limit / 2) pool->toReader.notify_one();
        }
        writeJob(*job, recordOut);
        if (job->fatal) {
            // The run ends here, as it would have without threads: the
            // workers finish the questions in hand and stop.
            {
                std::lock_guard<std::mutex> hold(pool->m);
                pool->closing = true;
                pool->toWorkers.notify_all();
                pool->toReader.notify_all();
            }
            for (std::thread* t : workers) t->join();
            readerRun->detach();  // it may wait for input
            if (job->checkout) uerrcheckout();
            uexit(job->status);
        }
        if (job->toSolve) uerrcheckout();
        if (job->failed) ++counts.failed;
        delete job;
    }
    {
        std::lock_guard<std::mutex> hold(pool->m);
        pool->closing = true;
        pool->toWorkers.notify_all();
    }
    for (std::thread* t : workers) {
        t->join();
        delete t;
    }
    readerRun->join();
    delete readerRun;
    for (Worker* w : crew) {
        std::fclose(w->null);
        delete w;
    }
    std::fclose(reader->null);
    delete reader;
    counts.read = static_cast<int>(pool->read);
    delete pool;
    return counts;
}
