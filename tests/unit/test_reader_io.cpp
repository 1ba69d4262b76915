// Question reader and its input: lines of any length read whole in bounded
// room (a long line reads as its short form would), the echo of a long line,
// and a read that fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/board.h"
#include "question/reader.h"
#include "support/messages.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// The reading these tests do: one file's state at a time, as the command
// line keeps it.
ReaderState& reading() {
    // The state is static, so every helper and test works on one shared reader; SetUp and readAll
    // reset it with startReading before each use.
    static ReaderState state;
    return state;
}
// Wraps the two-argument call used by the tests so that it always passes the shared state.
int readQuestion(FILE* file, int* question) { return readQuestion(reading(), file, question); }

class ReaderInput : public ::testing::Test {
protected:
    // Each test starts from a fresh reading with the language settled as non-Japanese. TearDown
    // puts the message prefix back to "# " on stdout and the box edge back to 3, so later tests
    // see those defaults.
    void SetUp() override {
        startReading(reading(), "", false, false);
        languageDecided = true;
        japaneseMode = false;
    }
    void TearDown() override {
        languageDecided = false;
        uerrmsginit("# ", stdout);
        useBoxEdge(3);
    }
};

// One call's result. size is the question's side (box size squared), and values holds its
// side*side cells. Both stay zero or empty when rc is nonzero, so failed reads compare equal
// whatever q still holds.
struct ReadOutcome {
    int rc;
    int size;
    std::vector<int> values;
    bool operator==(const ReadOutcome& o) const { return rc == o.rc && size == o.size && values == o.values; }
};

// Reads every question of text.
std::vector<ReadOutcome> readAll(const std::string& text) {
    // fmemopen needs a writable buffer, so the text is copied. The copy lives until f is closed
    // just before the return.
    std::string copy = text;
    FILE* f = fmemopen(&copy[0], copy.size(), "r");
    startReading(reading(), "", false, false);
    std::vector<ReadOutcome> out;
    int q[kMaxCells];
    // At most four questions are read. The loop stops at the first nonzero rc, so the last entry
    // records the end of input or the error.
    for (int i = 0; i < 4; ++i) {
        int rc = readQuestion(f, q);
        // With box size 3, side is 9 and 81 values are kept.
        const int side = reading().questionBoxSize * reading().questionBoxSize;
        out.push_back({rc, rc == 0 ? side : 0, rc == 0 ? std::vector<int>(q, q + side * side) : std::vector<int>()});
        if (rc != 0) break;
    }
    std::fclose(f);
    return out;
}

// Row r starts at r+1 and wraps, so rows(9, " ") gives "1 2 ... 9" and then "2 3 ... 9 1". Every
// row ends in a newline, and the row numbered skipRow is left out.
std::string rows(int n, const std::string& sep, int skipRow = -1) {
    std::string s;
    for (int r = 0; r < n; ++r) {
        if (r == skipRow) continue;
        for (int c = 0; c < n; ++c) s += std::to_string((r + c) % n + 1) + (c + 1 < n ? sep : "\n");
    }
    return s;
}

std::string many(char c, size_t n) { return std::string(n, c); }

// A stream whose every read fails with EIO.
ssize_t failingRead(void*, char*, size_t) {
    errno = EIO;
    return -1;
}

// A stream of a first line of `left` bytes of '#' then 'c', a newline, then
// a 9 x 9 question; made on the fly so that the line takes no memory here.
struct LongLineSource {
    unsigned long long left;
    std::string rest;
    size_t restPos = 0;
    bool first = true;
};

// Marked maybe_unused because VOK_UNDER_ASAN compiles out the one test that uses it.
[[maybe_unused]] ssize_t longLineRead(void* cookie, char* buf, size_t size) {
    auto* src = static_cast<LongLineSource*>(cookie);
    size_t n = 0;
    // The '#' goes out once, on the first call with room, and makes the long line a comment.
    if (src->first && size > 0) {
        buf[n++] = '#';
        src->first = false;
    }
    // 'c' is sent in chunks no bigger than the buffer's room while left counts down. Only after
    // that are the rest bytes copied, so the reader sees '#', the c's, the newline and the grid in
    // that order. A return of 0 ends the stream.
    while (n < size && src->left > 0) {
        size_t k = std::min<unsigned long long>(size - n, src->left);
        std::memset(buf + n, 'c', k);
        n += k;
        src->left -= k;
    }
    while (n < size && src->restPos < src->rest.size()) buf[n++] = src->rest[src->restPos++];
    return static_cast<ssize_t>(n);
}

}  // namespace

TEST_F(ReaderInput, ALongLineReadsAsItsShortForm) {
    const std::string nine = rows(9, " ");
    const std::string wide(20000, ' ');
    const std::string digits81 = "534678912672195348198342567859761423426853791713924856961537284287419635345286179";
    const struct {
        const char* what;
        std::string longText;
        std::string shortText;
    } cases[] = {
        {"leading spaces", wide + nine, nine},
        {"wide blanks between items", rows(9, wide + "\t" + wide), nine},
        {"a long comment", "#" + many('c', 30000) + "\n" + nine, nine},
        {"a long comment after spaces", wide + "#x\n" + nine, nine},
        {"a blank line", wide + "\t" + wide + "\n" + nine, nine},
        {"leading zeros", many('0', 20000) + "7 " + rows(9, " ").substr(2), "7 " + nine.substr(2)},
        {"a long tail after the number", "7" + many('x', 20000) + " " + nine.substr(2), "7x " + nine.substr(2)},
        {"a long number", "-" + many('9', 20000) + " " + nine.substr(2), "-99999999999 " + nine.substr(2)},
        {"a long signed zero", "+" + many('0', 20000) + " " + nine.substr(2), "0 " + nine.substr(2)},
        {"a long empty cell", many('_', 20000) + " " + nine.substr(2), "_ " + nine.substr(2)},
        {"a digit string after spaces", wide + digits81 + wide + "tail\n", digits81 + "\n"},
        {"a digit string with a long tail", digits81 + " " + many('x', 20000) + "\n", digits81 + "\n"},
        {"items past the 25th", rows(25, " ").insert(rows(25, " ").find('\n'), " " + many('9', 20000) + wide + "x"),
         rows(25, " ")},
        {"a carriage return before the newline", wide + "1 2 3 4 5 6 7 8 9\r\n" + rows(9, " ").substr(18),
         "1 2 3 4 5 6 7 8 9\n" + rows(9, " ").substr(18)},
        {"a NUL byte ends the line", nine.substr(0, 18) + std::string(1, '\0') + many('5', 20000) + "\n" +
                                         nine.substr(18),
         nine},
    };
    // The short text's outcomes are the reference and must contain a question read with rc 0. The
    // long text must then match them in rc, size and values for every question read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ReadOutcome> want = readAll(c.shortText);
        ASSERT_EQ(want.front().rc, 0);
        EXPECT_TRUE(readAll(c.longText) == want);
    }
}

TEST_F(ReaderInput, ALongLineIsEchoedCutWithItsRealLength) {
    ChildResult r = runInChild([] {
        reading().echo = true;
        uerrmsginit("# ", stdout);
        // One '#' and 19999 'c' make 20000 characters before "\r\n".
        std::string text = "#" + many('c', 19999) + "\r\n";
        FILE* f = fmemopen(&text[0], text.size(), "r");
        int q[kMaxCells];
        readQuestion(f, q);
    });
    // "# ===>" and the line's 20000 characters; cut to 4095.
    std::string want = "\nToo long errmsg(20006>4096),memory may destroy!! \n# ===>#" + many('c', 4095 - 7) + "\n";
    // "# ===>#" takes 7 of the 4095 characters kept, which leaves 4088 'c'.
    EXPECT_EQ(r.out, want);
}

TEST_F(ReaderInput, AReadThatFailsIsFatal) {
    ChildResult r = runInChild([] {
        uerrinit("# vok:v1.2: ", stdout);
        reading().fileName = "q.txt";
        // failingRead ignores the cookie, so a null one is enough; every read reports EIO.
        FILE* f = fopencookie(nullptr, "r", {failingRead, nullptr, nullptr, nullptr});
        int q[kMaxCells];
        readQuestion(f, q);
        // This is printed only if readQuestion returns. The expected output lacks it, so the
        // failed read must end the child with status 8.
        std::printf("returned\n");
    });
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.out, "# vok:v1.2: q.txt Read failed\n");
}

TEST_F(ReaderInput, AHugeLineNeedsNoMemory) {
#ifdef VOK_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#else
    // A line of 192 MiB, read with 64 MiB of address space to spare.
    ChildResult r = runInChild([] {
        // 192ull << 20 is 201326592 'c'. rest starts with the newline that ends the long line.
        LongLineSource src{192ull << 20, "\n" + rows(9, " ")};
        FILE* f = fopencookie(&src, "r", {longLineRead, nullptr, nullptr, nullptr});
        // The limit is set after the stream exists, so only the reading itself is bounded.
        limitAddressSpace();
        int q[kMaxCells];
        int rc = readQuestion(f, q);
        // q[80] is row 8, column 8: (8 + 8) % 9 + 1 = 8, and q[0] is 1.
        std::printf("%d %d %d %d", rc, reading().questionBoxSize * reading().questionBoxSize, q[0], q[80]);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0 9 1 8");
#endif
}
