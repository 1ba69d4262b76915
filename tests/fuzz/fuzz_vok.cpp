// Fuzzing target over the whole run: the first two input bytes choose the
// options (with /G the next eight give the seed), the rest is the question
// file. Every end of the run (usage text, fatal message, exhaustion, write
// error) comes back here through the exit hook, so the fuzzer goes on with
// the next input; a crash, a sanitizer report, a tracked block left behind by
// a normal end, or a record output that is not well formed (a JSON line that
// does not parse, a CSV record whose fields do not match the header) is a
// finding.
#include <cctype>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "app/recordout.h"
#include "app/run.h"
#include "engine/solve.h"
#include "question/reader.h"
#include "support/charset.h"
#include "support/memory.h"
#include "support/messages.h"

namespace {

std::jmp_buf runEnd;
int questionFd = -1;
int recordFd = -1;  // standard output of a record run
int nullFd = -1;
char questionPath[64];

[[noreturn]] void backToHarness(int status) { std::longjmp(runEnd, status + 1); }

// Each run parses its own settings; what is left of the last run is the
// messages' state.
void resetRun() { uerrreset(); }

// Options from two bytes. A short time limit keeps every input quick; the
// progress interval is longer than the limit, so no progress line is written.
// With /G (small counts: 9 x 9 of levels 0-3, 16 x 16 of any level) the
// question file is not read, and seed holds the run's seed.
std::vector<std::string> optionsOf(uint8_t a, uint8_t b, uint64_t seed) {
    const int generate = (b >> 4) & 3;
    std::vector<std::string> args = {"vok"};
    if (!generate) args.push_back(questionPath);
    args.push_back("/T1/30");
    if (a & 0x01) args.push_back("/P");
    if (a & 0x02) args.push_back("/Yt");
    if (a & 0x04) args.push_back("/Ys");
    if (a & 0x08) args.push_back("/Np");
    // The redundancy check at depth 1 only: deeper checks take minutes on
    // large questions, which is no finding.
    if ((a & 0x30) == 0x10) args.push_back("/R1");
    if ((a & 0x30) == 0x30) args.push_back("/R");
    if (a & 0x40) args.push_back("/Y9");
    if (a & 0x80) args.push_back("/N9");
    if (b & 0x01) args.push_back("/K");
    if ((b & 0x06) == 0x02) args.push_back("/Oc");
    if (b & 0x04) args.push_back("/Oj");
    if (b & 0x08) args.push_back("/M17");
    if (generate) {
        const int level = (b >> 6) & 3;
        if (generate == 1) args.push_back("/G2/" + std::to_string(level));
        if (generate == 2) args.push_back("/G1/0/4");
        if (generate == 3) args.push_back("/G3/" + std::to_string(level) + "/3");
        args.push_back("/S" + std::to_string(seed));
    }
    return args;
}

// JSON value at p (RFC 8259, strings in well-formed UTF-8); advances p.
bool jsonValue(const char*& p, const char* end, int depth);

void jsonSpace(const char*& p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
}

bool jsonString(const char*& p, const char* end) {
    if (p >= end || *p != '"') return false;
    for (++p; p < end;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"') {
            ++p;
            return true;
        }
        if (c < 0x20) return false;
        if (c == '\\') {
            if (++p >= end) return false;
            if (*p == 'u') {
                for (int i = 1; i <= 4; ++i)
                    if (p + i >= end || !std::isxdigit(static_cast<unsigned char>(p[i]))) return false;
                p += 5;
            } else if (std::strchr("\"\\/bfnrt", *p) && *p) {
                ++p;
            } else {
                return false;
            }
        } else if (c >= 0x80) {
            const int n = utf8SequenceLength(reinterpret_cast<const unsigned char*>(p), static_cast<size_t>(end - p));
            if (n == 0) return false;
            p += n;
        } else {
            ++p;
        }
    }
    return false;
}

bool jsonDigits(const char*& p, const char* end) {
    const char* start = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    return p > start;
}

bool jsonNumber(const char*& p, const char* end) {
    if (p < end && *p == '-') ++p;
    if (p < end && *p == '0') ++p;
    else if (!jsonDigits(p, end)) return false;
    if (p < end && *p == '.' && (++p, !jsonDigits(p, end))) return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        if (!jsonDigits(p, end)) return false;
    }
    return true;
}

bool jsonWord(const char*& p, const char* end, const char* word) {
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(end - p) < n || std::memcmp(p, word, n) != 0) return false;
    p += n;
    return true;
}

bool jsonList(const char*& p, const char* end, int depth, char close, bool members) {
    ++p;
    jsonSpace(p, end);
    if (p < end && *p == close) {
        ++p;
        return true;
    }
    for (;;) {
        jsonSpace(p, end);
        if (members) {
            if (!jsonString(p, end)) return false;
            jsonSpace(p, end);
            if (p >= end || *p++ != ':') return false;
        }
        if (!jsonValue(p, end, depth + 1)) return false;
        jsonSpace(p, end);
        if (p >= end) return false;
        if (*p == close) {
            ++p;
            return true;
        }
        if (*p++ != ',') return false;
    }
}

bool jsonValue(const char*& p, const char* end, int depth) {
    if (depth > 64) return false;
    jsonSpace(p, end);
    if (p >= end) return false;
    switch (*p) {
    case '{': return jsonList(p, end, depth, '}', true);
    case '[': return jsonList(p, end, depth, ']', false);
    case '"': return jsonString(p, end);
    case 't': return jsonWord(p, end, "true");
    case 'f': return jsonWord(p, end, "false");
    case 'n': return jsonWord(p, end, "null");
    default: return jsonNumber(p, end);
    }
}

// JSON Lines: every line, ended by LF, is one object.
bool jsonLinesWellFormed(const std::string& out) {
    size_t at = 0;
    while (at < out.size()) {
        const size_t lf = out.find('\n', at);
        if (lf == std::string::npos) return false;
        const char* p = out.data() + at;
        const char* end = out.data() + lf;
        if (p >= end || *p != '{' || !jsonValue(p, end, 0) || p != end) return false;
        at = lf + 1;
    }
    return true;
}

// CSV (RFC 4180): records ended by CRLF, every one with as many fields as
// the header; a quoted field's quotes doubled, an unquoted one without
// quotes or line breaks.
bool csvWellFormed(const std::string& out) {
    size_t i = 0;
    long headerFields = -1;
    while (i < out.size()) {
        long fields = 0;
        for (;;) {
            ++fields;
            if (i < out.size() && out[i] == '"') {
                for (++i;; ++i) {
                    if (i >= out.size()) return false;
                    if (out[i] == '"') {
                        if (i + 1 < out.size() && out[i + 1] == '"') ++i;
                        else break;
                    }
                }
                ++i;
            } else {
                while (i < out.size() && out[i] != ',' && out[i] != '\r') {
                    if (out[i] == '"' || out[i] == '\n') return false;
                    ++i;
                }
            }
            if (i < out.size() && out[i] == ',') {
                ++i;
                continue;
            }
            if (out.compare(i, 2, "\r\n") != 0) return false;
            i += 2;
            break;
        }
        if (headerFields < 0) headerFields = fields;
        else if (fields != headerFields) return false;
    }
    return true;
}

std::string recordOutput() {
    std::string out;
    char buffer[65536];
    off_t at = 0;
    for (ssize_t n; (n = pread(recordFd, buffer, sizeof buffer, at)) > 0; at += n) out.append(buffer, n);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The run's output is not looked at: it goes to /dev/null.
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    nullFd = null;
    questionFd = memfd_create("question", 0);
    recordFd = memfd_create("records", 0);
    if (questionFd < 0 || recordFd < 0 || nullFd < 0) std::abort();
    std::snprintf(questionPath, sizeof questionPath, "/proc/self/fd/%d", questionFd);
    uexithook = backToHarness;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    if (ftruncate(questionFd, 0) != 0) std::abort();
    if (size > 2 && pwrite(questionFd, data + 2, size - 2, 0) != static_cast<ssize_t>(size - 2)) std::abort();
    uint64_t seed = 0;
    for (size_t i = 2; i < size && i < 10; ++i) seed = seed << 8 | data[i];

    std::vector<std::string> words = optionsOf(data[0], data[1], seed);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    // A record run writes to a file of its own, read back after the run.
    const char format = (data[1] & 0x04) ? 'j' : (data[1] & 0x06) == 0x02 ? 'c' : 0;
    if (format) {
        if (ftruncate(recordFd, 0) != 0 || lseek(recordFd, 0, SEEK_SET) != 0 || dup2(recordFd, STDOUT_FILENO) < 0)
            std::abort();
    }

    resetRun();
    const MemAccount before = umemaccount();
    if (setjmp(runEnd) == 0) {
        vokMain(static_cast<int>(words.size()), argv.data());
        std::fflush(stdout);
        // A normal end gives back every tracked block but the storage kept
        // for the run.
        const MemAccount after = umemaccount();
        if (after.holding - after.kept != before.holding - before.kept) {
            std::fprintf(stderr, "tracked blocks left after a normal end: %d bytes\n",
                         (after.holding - after.kept) - (before.holding - before.kept));
            std::abort();
        }
    } else if (questionFile) {
        // A fatal end leaves the file open, as the process would have ended.
        std::fclose(questionFile);
        questionFile = nullptr;
    }
    if (format) {
        closeRecordOutput();
        std::fflush(stdout);
        dup2(nullFd, STDOUT_FILENO);
        const std::string out = recordOutput();
        if (!(format == 'j' ? jsonLinesWellFormed(out) : csvWellFormed(out))) {
            std::fprintf(stderr, "record output not well formed (%s):\n%.2000s\n", format == 'j' ? "JSON" : "CSV",
                         out.c_str());
            std::abort();
        }
    }
    return 0;
}
