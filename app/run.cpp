#include "app/run.h"

#include <cstdio>
#include <sys/stat.h>

#include "app/banner.h"
#include "app/options.h"
#include "engine/board.h"
#include "engine/solve.h"
#include "question/reader.h"
#include "support/messages.h"
#include "support/msgjp.h"

namespace {

// One question's givens and one Board serve the whole file.
int questionData[kMaxCells];
Board board;

}  // namespace

FILE* questionFile = nullptr;

int solveFile(const char* fileName) {
    FILE* file = std::fopen(fileName, "rb");
    questionFile = file;
    struct stat st;
    if (!file || fstat(fileno(file), &st) != 0 || S_ISDIR(st.st_mode))
        uerrexit("%s Open failed", nullptr, fileName);
    // Something that opens but cannot be read (a read error at once) is no file either.
    int first = std::getc(file);
    if (first == EOF && std::ferror(file)) uerrexit("%s Open failed", nullptr, fileName);
    if (first != EOF) std::ungetc(first, file);

    questionFileName = fileName;

    if (!(runFlags & rfFullLadder)) runFlags |= rfFullLadder | rfQuietSteps;
    runFlags |= static_cast<uint32_t>(redundancyDepth & 0xF) << 12;
    if (timeLimit == 0) timeLimit = 15;
    if (progressInterval == 0) progressInterval = 3;

    int read = 0;
    int failed = 0;
    while (readQuestion(file, questionData) == 0) {
        ++read;
        int solveFlags = static_cast<int>(runFlags & 0xF40F);
        if (solveQuestion(solveFlags, questionData, board, progressInterval, timeLimit) != 0) ++failed;
        uerrcheckout();
    }
    if (read > 1) uerrmsg("Result: %d success in %d questions", jpSummary, read - failed, read);
    std::fclose(file);
    questionFile = nullptr;
    return failed;
}

int vokMain(int argc, char** argv) {
    char fatalPrefix[64];
    std::snprintf(fatalPrefix, sizeof fatalPrefix, "# %s:%s: ", kProgramName, kVersion);
    uerrmsginit("# ", stdout);
    uerrinit(fatalPrefix, stdout);
    uerrsetbeep(1);
    if (argc <= 1) {
        showUsage();
        uerrcheckout();
        return 4;
    }
    const char* fileName = parseArguments(argc, argv);
    if (!fileName) uerrexit("Specify Question data file name", jpNoFileName);
    solveFile(fileName);
    showBanner();
    uerrcheckout();
    return 0;
}
