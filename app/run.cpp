#include "app/run.h"

#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/banner.h"
#include "app/recordout.h"
#include "app/generation.h"
#include "app/jobs.h"
#include "app/options.h"
#include "engine/board.h"
#include "engine/hint.h"
#include "engine/solve.h"
#include "engine/solver.h"
#include "question/reader.h"
#include "report/reasons.h"
#include "report/records.h"
#include "report/report.h"
#include "support/console.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/msgjp.h"

namespace {

// One question's givens and one Board serve the whole file.
int questionData[kMaxCells];
Board board;

// State of the question loop. It lives here, not in locals, because an
// error under /K comes back to the loop through longjmp.
struct LoopState {
    int read;
    int failed;
    bool reading;  // the question is being read (not yet counted)
    std::chrono::steady_clock::time_point start;
};
LoopState loop;
QuestionRecovery recovery;

// Record output (/Oc, /Oj): the records go to the original standard output;
// everything else that the run prints goes nowhere.
FILE* recordOut = nullptr;
QuestionRecord record;
Outcome outcome;

}  // namespace


namespace {

void beginRecord(const RunSettings& settings) {
    clearRecord(record);
    // Chains and steps are gathered only for JSON, the format that prints them.
    record.withRedundancy = settings.recordFormat == 'j' && (settings.flags & rfRedundancy) != 0;
    record.withSteps = settings.recordFormat == 'j' && (settings.flags & rfQuietSteps) == 0;
    record.withTechnique = settings.extendedLadder;
    record.withRedundancyTrials = (settings.flags & rfRedundancy) != 0;
}

void endRecord(const RunSettings& settings) {
    record.index = loop.read;
    record.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loop.start).count();
    writeWholeRecord(recordOut, settings.recordFormat, record);
}

// The record of a question that an error stopped (/K).
void errorRecord(bool whileReading, const ReaderState& reader) {
    record.line = reader.questionLine;
    record.result = "error";
    if (whileReading) {
        record.size = reader.questionBoxSize * reader.questionBoxSize;
    } else {
        const int edge = reader.questionBoxSize;
        record.size = edge * edge;
        record.givens = countGivens(geometryOf(edge), questionData);
        record.trials = solveTrials(defaultSolver());
        record.redundancyTrials = checkTrials(defaultSolver());
        oneLineForm(questionData, edge, record.question);
    }
    std::snprintf(record.message, sizeof record.message, "%s", recovery.text);
}

}  // namespace

namespace {

// /W: the next step of the position (the question's givens with the own
// numbers of /W) instead of the solve: the hint as a JSON object (/Oj), or
// as lines: the removals before the step and the step as /E writes them,
// or a message saying why there is none. Returns 0 when there is a step or
// the position is complete.
int hintQuestion(const int* question, const ReaderState& reader, const RunSettings& settings) {
    static VokSolve* hintSolve = nullptr;
    if (!hintSolve) {
        hintSolve = new VokSolve;
        vokInit(*hintSolve);
    }
    const Geometry& g = geometryOf(reader.questionBoxSize);
    VokHint hint;
    if (settings.hintCells != g.cells) {
        hint.kind = hkRefused;
        hint.cell = -1;
        hint.number = 0;
        hint.wrong = 0;
    } else {
        vokHint(*hintSolve, question, settings.hintValues, g.edge, settings.timeLimit, hint);
    }
    const Outcome& o = hintSolve->outcome;
    if (settings.recordFormat) {
        writeHintRecord(recordOut, hint, o, g.side, japaneseMode, loop.read, reader.questionLine);
    } else {
        switch (hint.kind) {
        case hkStep: {
            const bool utf8 = japaneseMode && uisutf8();
            char line[1536];
            for (uint32_t i = hint.step.removalsFrom; i < hint.step.removalsTo; ++i) {
                removalLine(o.removals.items[i], g.side, japaneseMode, utf8, line, sizeof line);
                std::printf("  %s\n", line);
            }
            stepLine(hint.step, japaneseMode, utf8, line, sizeof line);
            std::printf("%s\n", line);
            break;
        }
        case hkWrong:
            uerrmsg("Own number r%dc%d = %d is wrong (%d wrong in all)", jpHintWrong, hint.cell / g.side + 1,
                    hint.cell % g.side + 1, hint.number, hint.wrong);
            break;
        case hkComplete: uerrmsg("The position is complete", jpHintComplete); break;
        case hkNoCompletion: uerrmsg("The question has no completion", jpHintNoCompletion); break;
        case hkMany: uerrmsg("The question has more than one completion", jpHintMany); break;
        case hkUnknown: uerrmsg("The question's completion was not found in time", jpHintUnknown); break;
        default: uerrmsg("The position of /W does not fit this question", jpHintRefused); break;
        }
    }
    return hint.kind == hkStep || hint.kind == hkComplete ? 0 : 1;
}

// The questions one after the other, in this thread.
void solveInTurn(FILE* file, ReaderState& reader, Solver& solver, const RunSettings& settings) {
    const char recordFormat = settings.recordFormat;
    for (;;) {
        if (settings.keepGoing) {
            recovery.silent = recordFormat != 0;
            recovery.namesCell = recordFormat != 0;
            recovery.utf8 = recordFormat == 'j';
            questionRecovery = &recovery;
            umemmark();
            if (setjmp(recovery.jump) != 0) {
                // An error of this question: it fails alone, the run goes on.
                ureleasesincemark();
                if (loop.reading) ++loop.read;
                ++loop.failed;
                if (recordFormat) {
                    errorRecord(loop.reading, reader);
                    endRecord(settings);
                }
                continue;
            }
        }
        loop.start = std::chrono::steady_clock::now();
        if (recordFormat) beginRecord(settings);
        loop.reading = true;
        if (readQuestion(reader, file, questionData) != 0) break;
        loop.reading = false;
        ++loop.read;
        if (settings.hintPosition) {
            if (hintQuestion(questionData, reader, settings) != 0) ++loop.failed;
            uerrcheckout();
            continue;
        }
        solver.geo = &geometryOf(reader.questionBoxSize);  // the size of the question read
        int solveFlags = static_cast<int>(settings.flags & rfSolveMask);
        int result = solveQuestion(solver, solveFlags, questionData, board);
        if (result != 0) ++loop.failed;
        if (recordFormat) {
            record.line = reader.questionLine;
            fillSolveRecord(record, questionData, outcome, (settings.flags & rfRedundancy) != 0, recordFormat == 'j');
            endRecord(settings);
        }
        uerrcheckout();
    }
}

}  // namespace

FILE* questionFile = nullptr;

int solveFile(const char* fileName, RunSettings& settings) {
    const bool standardInput = std::strcmp(fileName, "-") == 0;
    FILE* file = standardInput ? stdin : std::fopen(fileName, "rb");
    if (!file && errno == ENOMEM) ustorageshortage(kStreamBytes);
    questionFile = standardInput ? nullptr : file;
    struct stat st;
    if (!file || fstat(fileno(file), &st) != 0 || S_ISDIR(st.st_mode))
        uerrexit("%s Open failed", nullptr, fileName);
    // Something that opens but cannot be read (a read error at once) is no file either.
    int first = std::getc(file);
    if (first == EOF && std::ferror(file)) uerrexit("%s Open failed", nullptr, fileName);
    if (first != EOF) std::ungetc(first, file);

    if (!(settings.flags & rfFullLadder)) settings.flags |= rfFullLadder | rfQuietSteps;
    settings.flags |= static_cast<uint32_t>(settings.redundancyDepth & sfDepthBits) << sfDepthShift;
    if (settings.timeLimit == 0) settings.timeLimit = kDefaultTimeLimit;
    const char recordFormat = settings.recordFormat;
    // Records are read by other programs: a progress line only when its
    // interval was given.
    if (settings.progressInterval == 0 && !recordFormat) settings.progressInterval = kDefaultProgressInterval;
    if (recordFormat) {
        settings.flags &= ~rfEcho;
        recordOut = openRecordOutput(recordFormat, false, settings.extendedLadder, (settings.flags & rfRedundancy) != 0);
    }

    // The command line's solver, sized for each question as it is read.
    Solver& solver = defaultSolver();
    solver.minimumGivens = settings.minimumGivens;
    solver.timeLimit = settings.timeLimit;
    solver.progressInterval = settings.progressInterval;
    // Records render from the outcome; the solve then prints nothing.
    outcome.wantSteps = recordFormat == 'j' && (settings.flags & rfQuietSteps) == 0;
    outcome.wantTrialChains = true;
    outcome.wantChains = recordFormat == 'j' && (settings.flags & rfRedundancy) != 0;
    solver.outcome = &outcome;
    solver.explain = settings.explainSteps;
    solver.extended = settings.extendedLadder;
    if (recordFormat) solver.out = nullptr;

    // The file's reading (its state is large: not on the stack).
    static ReaderState fileReading;
    ReaderState* const reader = &fileReading;
    startReading(*reader, fileName, (settings.flags & rfEcho) != 0, settings.keepGoing);
    loop.read = 0;
    loop.failed = 0;
    if (settings.jobThreads > 1 && !settings.hintPosition) {
        // Threads beyond the processors would only take turns, and one put
        // aside holding the question that the file's order waits for stalls
        // the others: at most one thread per online processor.
        long online = sysconf(_SC_NPROCESSORS_ONLN);
        int threads = settings.jobThreads;
        if (online >= 1 && threads > online) threads = static_cast<int>(online);
        JobCounts counts = {0, 0};
        if (solveInParallel(file, *reader, recordOut, settings, threads, counts)) {
            loop.read = counts.read;
            loop.failed = counts.failed;
        } else {
            solveInTurn(file, *reader, solver, settings);
        }
    } else {
        solveInTurn(file, *reader, solver, settings);
    }
    questionRecovery = nullptr;
    if (loop.read > 1 && !recordFormat)
        uerrmsg("Result: %d success in %d questions", jpSummary, loop.read - loop.failed, loop.read);
    if (!standardInput) std::fclose(file);
    questionFile = nullptr;
    return loop.failed;
}

int vokMain(int argc, char** argv) {
    char fatalPrefix[64];
    std::snprintf(fatalPrefix, sizeof fatalPrefix, "# %s:%s: ", kProgramName, kVersion);
    uerrmsginit("# ", stdout);
    uerrinit(fatalPrefix, stdout);
    uerrsetbeep(1);
    setDefaultObserver(&textReport());  // every solve of the run shows itself as text
    if (argc <= 1) {
        showUsage();
        uerrcheckout();
        return kExitUsage;
    }
    RunSettings settings = parseArguments(argc, argv);
    const char* fileName = settings.fileName;
    // A hint is one JSON object: /Oc gives it as /Oj does.
    if (settings.hintPosition && settings.recordFormat == 'c') settings.recordFormat = 'j';
    if (settings.recordFormat) {
        // Records alone on standard output: fatal ends go to standard error.
        uerrinit(fatalPrefix, stderr);
        uerrmutealert();
    }
    if (settings.generateCount != 0) {
        if (fileName) uerrexit("%s: no file is read with /G", nullptr, fileName);
        if (settings.hintPosition) uerrexit("%s: no position is read with /G", nullptr, settings.hintPosition);
        // Fewer questions than asked: status 2.
        return generateRun(settings) < settings.generateCount ? kExitShortOfQuestions : kExitOk;
    }
    if (!fileName) uerrexit("Specify Question data file name", jpNoFileName);
    solveFile(fileName, settings);
    if (!settings.recordFormat) showBanner();
    uerrcheckout();
    return kExitOk;
}
