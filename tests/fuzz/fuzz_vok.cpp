// Fuzzing target over the whole run: the first input byte chooses the
// options, the rest is the question file. Every end of the run (usage text,
// fatal message, exhaustion, write error) comes back here through the exit
// hook, so the fuzzer goes on with the next input; a crash, a sanitizer
// report or a tracked block left behind by a normal end is a finding.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "engine/solve.h"
#include "question/reader.h"
#include "support/memory.h"
#include "support/messages.h"

namespace {

std::jmp_buf runEnd;
int questionFd = -1;
char questionPath[64];

[[noreturn]] void backToHarness(int status) { std::longjmp(runEnd, status + 1); }

void resetRun() {
    runFlags = rfInitial;
    redundancyDepth = 0;
    timeLimit = 0;
    progressInterval = 0;
    resetReader();
    uerrreset();
}

// Options from one byte. A short time limit keeps every input quick; the
// progress interval is longer than the limit, so no progress line is written.
std::vector<std::string> optionsOf(uint8_t b) {
    std::vector<std::string> args = {"vok", questionPath, "/T1/30"};
    if (b & 0x01) args.push_back("/P");
    if (b & 0x02) args.push_back("/Yt");
    if (b & 0x04) args.push_back("/Ys");
    if (b & 0x08) args.push_back("/Np");
    // The redundancy check at depth 1 only: deeper checks take minutes on
    // large questions, which is no finding.
    if ((b & 0x30) == 0x10) args.push_back("/R1");
    if ((b & 0x30) == 0x30) args.push_back("/R");
    if (b & 0x40) args.push_back("/Y9");
    if (b & 0x80) args.push_back("/N9");
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The run's output is not looked at: it goes to /dev/null.
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    questionFd = memfd_create("question", 0);
    if (questionFd < 0) std::abort();
    std::snprintf(questionPath, sizeof questionPath, "/proc/self/fd/%d", questionFd);
    uexithook = backToHarness;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (ftruncate(questionFd, 0) != 0) std::abort();
    if (size > 1 && pwrite(questionFd, data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1)) std::abort();

    std::vector<std::string> words = optionsOf(data[0]);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);

    resetRun();
    const int32_t heldBefore = umemaccount().holding;
    if (setjmp(runEnd) == 0) {
        vokMain(static_cast<int>(words.size()), argv.data());
        std::fflush(stdout);
        // A normal end gives back every tracked block.
        if (umemaccount().holding != heldBefore) {
            std::fprintf(stderr, "tracked blocks left after a normal end: %d bytes\n",
                         umemaccount().holding - heldBefore);
            std::abort();
        }
    } else if (questionFile) {
        // A fatal end leaves the file open, as the process would have ended.
        std::fclose(questionFile);
        questionFile = nullptr;
    }
    return 0;
}
