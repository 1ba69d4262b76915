// Helpers shared by the unit tests: capture of standard output, child
// processes with their output captured, a solved 9 x 9 grid, and the
// fixtures that start every engine test from the same settings.
//
// Every test file is compiled into the one test binary, so everything here
// is inline (functions, variables) or a class defined the same everywhere.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/solver.h"
#include "support/messages.h"

#if defined(__SANITIZE_ADDRESS__)
#define VOK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOK_UNDER_ASAN 1
#endif
#endif

namespace testsupport {

// The expected texts are Shift-JIS bytes: Japanese comes out so in any locale
// whose codeset is not UTF-8. The tests run in the "C" locale whatever the
// developer's environment says.
inline const bool kCLocale = [] {
    setenv("LC_ALL", "C", 1);
    return true;
}();

// Leaves the process little more address space than it already uses (64 MiB).
inline void limitAddressSpace() {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
    struct rlimit rl = {limit, limit};
    setrlimit(RLIMIT_AS, &rl);
}

// A valid 9 x 9 solution, row by row.
inline constexpr char kSolution[] =
    "534678912"
    "672195348"
    "198342567"
    "859761423"
    "426853791"
    "713924856"
    "961537284"
    "287419635"
    "345286179";

inline int solutionAt(int r, int c) { return kSolution[r * 9 + c] - '0'; }

// Grids as plain numbers, row-major, 0 for an empty cell.
using Grid = std::vector<int>;

// A complete grid of box edge n: the usual shifted pattern.
inline Grid patternGrid(int n) {
    const int side = n * n;
    Grid g(static_cast<size_t>(side * side));
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) g[static_cast<size_t>(r * side + c)] = ((r % n) * n + r / n + c) % side + 1;
    return g;
}

// A 9 x 9 grid from digits, any other character an empty cell.
inline Grid fromDigits(const char* text) {
    Grid g;
    for (const char* p = text; *p; ++p) g.push_back(*p >= '1' && *p <= '9' ? *p - '0' : 0);
    return g;
}

// What body writes to standard output.
inline std::string capture(const std::function<void()>& body) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Sends standard output to standard error, where a death test looks.
inline void stdoutToStderr() {
    std::fflush(stdout);
    dup2(2, 1);
}

// Text that a death test's regular expression matches literally.
inline std::string escapeRegex(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (std::strchr("\\^$.|?*+()[]{}", ch)) out += '\\';
        out += ch;
    }
    return out;
}

// The lines of text that start with prefix.
inline std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

// Every line of text, without its newline.
inline std::vector<std::string> splitLines(const std::string& text) { return linesStarting(text, ""); }

struct ChildResult {
    int status;  // exit status, or -1 when the child did not exit normally
    std::string out;
    std::string err;
};

// Runs body in a child process without a controlling terminal (so no bell and
// no key read reaches the developer's terminal), with standard input from
// /dev/null and standard output and standard error captured (both pipes, not
// terminals). A body that returns ends the child with status 0.
inline ChildResult runInChild(const std::function<void()>& body) {
    std::fflush(stdout);
    std::fflush(stderr);
    int out[2], err[2];
    if (pipe(out) != 0) return {-1, "pipe failed", ""};
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return {-1, "pipe failed", ""};
    }
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        close(out[0]);
        close(err[0]);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[1]);
        close(err[1]);
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            close(null);
        }
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
    }
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        return {-1, "fork failed", ""};
    }
    // Both pipes are read as their data comes, so neither fills up and
    // stalls the child.
    ChildResult r{-1, "", ""};
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int pending = 2;
    while (pending > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --pending;
            }
        }
    }
    for (const pollfd& p : fds)
        if (p.fd >= 0) close(p.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The size of the command line's default solver, the one the tests' boards
// take, and its setting for a box edge of n (3, 4 or 5).
inline const Geometry& defaultGeometry() { return *defaultSolver().geo; }
inline void useBoxEdge(int n) { defaultSolver().geo = &geometryOf(n); }

// English messages to standard output with the usual prefixes, no bell, no
// trace, a 9 x 9 grid; trace mode, language and size are put back afterwards.
class EngineTest : public testing::Test {
protected:
    void SetUp() override {
        languageDecided = true;
        japaneseMode = false;
        uerrmsginit("# ", stdout);
        uerrinit("# vok:v1.2: ", stdout);
        uerrsetbeep(0);
        defaultSolver().trace = false;
        useBoxEdge(3);
    }
    void TearDown() override {
        defaultSolver().trace = false;
        japaneseMode = false;
        useBoxEdge(3);
    }
};

// The same settings and an empty board b of the current size.
class EmptyBoardTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        clear();
    }

    // An empty board of the current size: every candidate open.
    void clear() {
        std::memset(static_cast<void*>(&b), 0, sizeof b);
        b.geo = defaultSolver().geo;
        b.solver = &defaultSolver();
        for (int i = 0; i < defaultGeometry().cells; ++i) {
            b.cells[i].cmask = defaultGeometry().full;
            b.cells[i].ccntr = defaultGeometry().side;
        }
    }

    // Sets the candidates of an empty cell by hand.
    void setCands(int r, int c, std::initializer_list<int> nums) {
        Cell& cell = cellAt(b, r, c);
        cell.cmask = 0;
        for (int k : nums) cell.cmask |= numBit[k];
        cell.ccntr = static_cast<int>(nums.size());
        b.planesValid = 0;  // rebuilt from the cells when next needed
        b.twoValid = 0;
    }

    std::unique_ptr<Board> owned = std::make_unique<Board>();
    Board& b = *owned;
};

}  // namespace testsupport
