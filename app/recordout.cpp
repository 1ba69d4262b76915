#include "app/recordout.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "report/records.h"
#include "support/console.h"
#include "support/memory.h"
#include "support/messages.h"

namespace {

[[noreturn]] void writeError(int reason) {
    std::fprintf(stderr, "vok: write error: %s\n", std::strerror(reason != 0 ? reason : EIO));
    uexit(kExitWriteError);
}

// A stream that the C library could not open for want of storage ends the
// run as exhaustion does.
void openFailed(const char* operation, const char* object, int reason) {
    if (reason == ENOMEM) ustorageshortage(kStreamBytes);
    uerrfailed(operation, object, reason);
}

}  // namespace

namespace {
FILE* recordOut = nullptr;
}  // namespace

FILE* openRecordOutput(char format, bool withSeed, bool withTechnique, bool withRedundancyTrials) {
    std::fflush(stdout);
    // Standard output closed (or taken over by the question file, opened for
    // reading): the records cannot be written.
    int mode = fcntl(STDOUT_FILENO, F_GETFL);
    if (mode < 0 || (mode & O_ACCMODE) == O_RDONLY) writeError(EBADF);
    int fd = dup(fileno(stdout));
    if (fd < 0) openFailed("dup", "STD_OUTPUT", errno);
    recordOut = fdopen(fd, "w");
    if (!recordOut) openFailed("fdopen", "STD_OUTPUT", errno);
    if (!std::freopen("/dev/null", "w", stdout)) openFailed("freopen", "/dev/null", errno);
    writeRecordHeader(recordOut, format, withSeed, withTechnique, withRedundancyTrials);
    return recordOut;
}

void closeRecordOutput() {
    if (recordOut) std::fclose(recordOut);
    recordOut = nullptr;
}

void flushRecords(FILE* out) {
    if (std::fflush(out) != 0 || std::ferror(out)) writeError(errno);
}

void writeWholeRecord(FILE* out, char format, const QuestionRecord& r) {
    uholdsignals();
    writeRecord(out, format, r);
    flushRecords(out);
    ureleasesignals();
}
