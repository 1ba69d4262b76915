// Question reader: the shapes of question text, the values read, the size
// globals, the echo, and the shape errors.
#include <gtest/gtest.h>

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <ostream>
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
    // One state object serves every test in this file and outlives each test, so whatever one read
    // leaves in it (skip counts, sizes, the echo and keepGoing flags) stays until resetReader runs
    // or a test sets it back.
    static ReaderState state;
    return state;
}
// Restarts the shared state with an empty name and both flags false. The fixture's SetUp calls it,
// and so does every loop that reuses the one state for several files, so the previous file's state
// is not carried into the next.
void resetReader() { startReading(reading(), "", false, false); }
// Forwards to the reader with the shared state. As the tests show, it returns 0 when a question
// was stored into question and -1 when the file holds no further question.
int readQuestion(FILE* file, int* question) { return readQuestion(reading(), file, question); }
// The side of the question read last.
int side() { return reading().questionBoxSize * reading().questionBoxSize; }

// An in-memory question file; the text may hold NUL bytes.
struct MemFile {
    // Holds the bytes that fmemopen reads. It is declared before file, so it is built first, and
    // it must stay unchanged while file is open.
    std::string text;
    FILE* file;
    explicit MemFile(std::string t) : text(std::move(t)) {
        // An empty string has no buffer to hand over, so a null buffer is passed. When that open
        // fails, the fallback opens a one-byte "w+" stream whose content starts empty, so the
        // first read meets end of file.
        file = fmemopen(text.empty() ? nullptr : &text[0], text.size(), "r");
        if (!file) file = fmemopen(nullptr, 1, "w+");  // an empty stream
    }
    // Closes the stream in the destructor body, which runs before text, the buffer behind the
    // stream, is destroyed.
    ~MemFile() { std::fclose(file); }
};

// A std::string of a literal that may hold NUL bytes.
template <size_t N>
std::string bin(const char (&s)[N]) {
    // N counts the literal's closing NUL, so N - 1 keeps every byte before it, embedded NULs
    // included: bin("\0ab") is three bytes long.
    return std::string(s, N - 1);
}

// Joins row r of kSolution, one character per cell, with sep. With the default single blank a row
// is 17 characters, or 18 with its newline, which is why tests cut nineRows() at multiples of 18.
std::string rowOf(int r, const char* sep = " ") {
    std::string s;
    for (int c = 0; c < 9; ++c) {
        if (c) s += sep;
        s += kSolution[r * 9 + c];
    }
    return s;
}

// Nine solution rows, each ended by lineEnd. With "\n" the text is 9 x 18 = 162 bytes.
std::string nineRows(const char* lineEnd = "\n") {
    std::string s;
    for (int r = 0; r < 9; ++r) s += rowOf(r) + lineEnd;
    return s;
}

// Row-major values of the solution: the 81 ints that a correct read of nineRows() must leave in
// the buffer.
std::vector<int> solutionValues() {
    std::vector<int> v;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) v.push_back(solutionAt(r, c));
    return v;
}

// N rows of N items: row r, column c holds (r + c) mod N + 1.
std::string latinRows(int n, int itemsPerLine) {
    std::string s;
    for (int r = 0; r < n; ++r) {
        // Items past n keep wrapping mod n, so latinRows(25, 30) writes lines of 30 items whose
        // first 25 are the real row. With n = 9, row 2 reads "3 4 5 6 7 8 9 1 2". The last item of
        // a line gets a newline instead of a blank.
        for (int c = 0; c < itemsPerLine; ++c) s += std::to_string((r + c) % n + 1) + (c + 1 < itemsPerLine ? " " : "\n");
    }
    return s;
}

class Reader : public ::testing::Test {
protected:
    // Runs before each test. japaneseMode false selects the English messages that the error tables
    // expect.
    void SetUp() override {
        languageDecided = true;
        japaneseMode = false;
        // -7 marks cells the reader never wrote, so a test can tell stored zeros (empty cells)
        // from untouched cells and can see that nothing lands behind the question.
        std::fill(std::begin(q), std::end(q), -7);
        resetReader();
    }
    void TearDown() override {
        languageDecided = false;
        japaneseMode = false;
        // Some tests point message output at a memory stream; this sends it back to stdout even
        // when such a test stops early.
        uerrmsginit("# ", stdout);
        useBoxEdge(3);  // the default solver starts as 9 x 9
    }
    // Copies the first count cells, the part of q that a case compares.
    std::vector<int> values(int count) const { return std::vector<int>(q, q + count); }
    int q[kMaxCells + 8];  // room for a guard behind the largest question
};

// Checks the box edge of the question read last: 3 for 9 x 9, 4 for 16 x 16, 5 for 25 x 25.
void expectSize(int n) {
    EXPECT_EQ(reading().questionBoxSize, n);
}

}  // namespace

// leadingNumber reads an optional sign and the digits after it, stops at the first other
// character, and saturates at the int limits: "2147483648" and longer give INT_MAX, "-99999999999"
// gives INT_MIN. An item that starts with neither a digit nor a signed digit gives 0, so "x", "_",
// ".", "+" and "#" all read as empty cells, while "1e5" reads as 1.
TEST(ReaderNumber, LeadingNumberOfAnItem) {
    const struct {
        const char* item;
        int value;
    } cases[] = {
        {"7", 7},       {"16", 16},     {"07", 7},      {"_", 0},           {"0", 0},
        {".", 0},       {"x", 0},       {"-", 0},       {"+", 0},           {"+3", 3},
        {"5x", 5},      {"1e5", 1},     {"00008", 8},   {"123456", 123456}, {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},        {"99999999999999999999", INT_MAX},  {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},      {"-5", -5},     {"#", 0},
    };
    // Streaming the item names the failing row of the table.
    for (const auto& c : cases) EXPECT_EQ(leadingNumber(c.item), c.value) << c.item;
}

struct ShapeCase {
    const char* name;
    std::string text;
    int box;                  // expected size of the first question
    std::vector<int> first;   // expected leading values (whole question when 81)
};

// Each case is a whole file holding exactly one question. Each must read with the listed size and
// leading values, and a second read must find nothing.
TEST_F(Reader, ReadsEveryShapeOfANineByNineQuestion) {
    std::vector<int> sol = solutionValues();
    std::string digits;
    for (int v : sol) digits += static_cast<char>('0' + v);
    std::string blanked = digits;  // '0', '.', '_' and letters are empty cells
    blanked[0] = '0';
    blanked[1] = '.';
    blanked[2] = '_';
    blanked[3] = 'a';
    // 'Z' in the last cell shows the empty-cell rule holds up to the end of the string.
    blanked[80] = 'Z';
    std::vector<int> blankedValues = sol;
    for (int i : {0, 1, 2, 3, 80}) blankedValues[static_cast<size_t>(i)] = 0;

    std::string wideRow;  // one row of 9 items far apart
    // Eight gaps of 3000 blanks (tabs before even columns, spaces before odd ones) make one line
    // of over 24000 bytes, which must still count as a single row of nine.
    for (int c = 0; c < 9; ++c) wideRow += std::string(c ? 3000 : 0, c % 2 ? ' ' : '\t') + kSolution[c];

    // Reads as 7, 0, 0, 0, 0, 0, 8, 0, 3 under leadingNumber's rules: leading zeros drop, "+3"
    // keeps its value, and words or lone signs become empty cells.
    std::string items = "07 _ 0 x - . 00008 abc +3\n";
    std::vector<int> itemValues = {7, 0, 0, 0, 0, 0, 8, 0, 3};

    // In the comments case the tail skips the first two rows, 17 + 17 characters plus two newlines
    // = 36 bytes. In the tab case "\t# 1 ... 8" is a row of nine items with '#' as 0, and
    // substr(18) supplies rows 1 to 8.
    const ShapeCase cases[] = {
        {"item lines", nineRows(), 3, sol},
        {"comments and blanks anywhere", "# head\n\n  # indented comment\n" + rowOf(0) + "\n   \n\t\n" +
             rowOf(1) + "\n#=====\n" + nineRows().substr(rowOf(0).size() + rowOf(1).size() + 2) + "# tail\n",
         3, sol},
        {"aligned with extra blanks", [] {
             std::string s;
             // Three blanks before each row, two between items and two after: extra white space
             // around items changes nothing.
             for (int r = 0; r < 9; ++r) s += "   " + rowOf(r, "  ") + "  \n";
             return s;
         }(),
         3, sol},
        {"CR LF", nineRows("\r\n"), 3, sol},
        {"last line without newline", nineRows().substr(0, nineRows().size() - 1), 3, sol},
        {"digit string, blank and comment", "  " + digits + " # comment\n", 3, sol},
        {"digit string, tab", digits + "\tmore\n", 3, sol},
        {"digit string at the end of the line", digits + "\n", 3, sol},
        {"digit string at the end of the file", digits, 3, sol},
        {"digit string, CR LF", digits + "\r\n", 3, sol},
        {"digit string, CR at the end of the file", digits + "\r", 3, sol},
        {"CR LF, the last line ending in CR alone", nineRows("\r\n").substr(0, nineRows("\r\n").size() - 1), 3, sol},
        {"digit string with empty cells", blanked + "\n", 3, blankedValues},
        {"digit string ended by NUL", digits + bin("\0garbage") + "\n", 3, sol},
        {"NUL ends a row", rowOf(0) + bin("\0 7 7 7") + "\n" + nineRows().substr(rowOf(0).size() + 1), 3,
         sol},
        {"NUL line is blank", bin("\0 1 2 3\n") + nineRows(), 3, sol},
        {"NUL inside a comment", bin("# c\0 1 2 3 4 5 6 7 8 9\n") + nineRows(), 3, sol},
        {"long comment is one line", "#" + std::string(10000, 'c') + " 1 2 3\n" + nineRows(), 3, sol},
        {"long row is one row", wideRow + "\n" + nineRows().substr(rowOf(0).size() + 1), 3, sol},
        {"item forms", items + std::string(8, '\n') + [] {
             std::string s;
             // Eight rows of empty cells complete the question begun by the items line, behind the
             // eight blank lines between them.
             for (int r = 1; r < 9; ++r) s += "_ _ _ _ _ _ _ _ _\n";
             return s;
         }(),
         3, itemValues},
        {"tab before # is an item", "\t# 1 2 3 4 5 6 7 8\n" + latinRows(9, 9).substr(18), 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"sixteen", latinRows(16, 16), 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 2}},
        {"twenty-five", latinRows(25, 25), 5, {1, 2, 3}},
        {"thirty items count as twenty-five", latinRows(25, 30), 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                                   15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 2}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilled for each case, so values left by an earlier case cannot pass for this one's.
        std::fill(std::begin(q), std::end(q), -7);
        MemFile f(c.text);
        ASSERT_EQ(readQuestion(f.file, q), 0);
        expectSize(c.box);
        EXPECT_EQ(values(static_cast<int>(c.first.size())), c.first);
        // -1 here shows the case held one question and left no rows behind.
        EXPECT_EQ(readQuestion(f.file, q), -1);
    }
}

// With 30 items per line, only the first 25 of each line are stored: row r, column c at r * 25 +
// c.
TEST_F(Reader, TwentyFiveByTwentyFiveTakesTheFirstTwentyFiveItems) {
    MemFile f(latinRows(25, 30));
    ASSERT_EQ(readQuestion(f.file, q), 0);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 25; ++c) ASSERT_EQ(q[r * 25 + c], (r + c) % 25 + 1) << r << "," << c;
    EXPECT_EQ(q[625], -7);  // nothing written beyond the question
}

TEST_F(Reader, EachQuestionSetsItsOwnSize) {
    // A 9 x 9, a 16 x 16 and a 25 x 25, separated by blank lines and comments. Each read sets
    // questionBoxSize anew.
    MemFile f("# three sizes\n" + nineRows() + "\n" + latinRows(16, 16) + "#\n" + latinRows(25, 25) + "\n# end\n\n");
    ASSERT_EQ(readQuestion(f.file, q), 0);
    expectSize(3);
    EXPECT_EQ(values(81), solutionValues());
    ASSERT_EQ(readQuestion(f.file, q), 0);
    expectSize(4);
    EXPECT_EQ(q[255], 15);  // row 15, column 15: (15 + 15) mod 16 + 1
    ASSERT_EQ(readQuestion(f.file, q), 0);
    expectSize(5);
    // Row 24, column 24: (24 + 24) mod 25 + 1 = 24.
    EXPECT_EQ(q[624], 24);
    EXPECT_EQ(readQuestion(f.file, q), -1);
    // After the end, further reads keep returning -1.
    EXPECT_EQ(readQuestion(f.file, q), -1);
}

TEST_F(Reader, DigitStringInsideAQuestionFillsFromTheWritePosition) {
    // Two rows of items, then a digit string: it lands behind the two rows
    // and completes the 9 x 9 question; its last 18 characters are left over.
    std::string digits;
    // Cycles through 1 to 9, so character i is 1 + i mod 9.
    for (int i = 0; i < 81; ++i) digits += static_cast<char>('1' + i % 9);
    MemFile f(rowOf(0) + "\n" + rowOf(1) + "\n" + digits + "\n" + nineRows());
    ASSERT_EQ(readQuestion(f.file, q), 0);
    expectSize(3);
    std::vector<int> want;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 9; ++c) want.push_back(solutionAt(r, c));
    // 81 - 18 = 63 cells are left after two rows, so only the first 63 characters of the digit
    // string are stored.
    for (int i = 0; i < 63; ++i) want.push_back(1 + i % 9);
    EXPECT_EQ(values(81), want);
    // The 18 unused characters are dropped with their line, so the next read starts at nineRows().
    ASSERT_EQ(readQuestion(f.file, q), 0);  // the reader goes on behind the digit string
    EXPECT_EQ(values(81), solutionValues());
}

TEST_F(Reader, NoQuestionLeft) {
    // Empty files, blank lines, comments, and a comment with no newline all hold no question.
    const char* cases[] = {"", "\n", "# only\n# comments\n", "   \n\t\n \t \n", "# no newline at the end"};
    for (const char* text : cases) {
        MemFile f(text);
        EXPECT_EQ(readQuestion(f.file, q), -1) << text;
        EXPECT_EQ(q[0], -7);
    }
}

TEST_F(Reader, ReadsNothingAhead) {
    MemFile f(nineRows() + "# next\n");
    ASSERT_EQ(readQuestion(f.file, q), 0);
    char rest[32];
    // The next bytes of the stream are the line after the ninth row, so the reader took no line
    // beyond the question.
    ASSERT_NE(std::fgets(rest, sizeof rest, f.file), nullptr);
    EXPECT_STREQ(rest, "# next\n");

    std::string digits(81, '1');
    MemFile g(digits + " x\n" + digits + "\n");
    ASSERT_EQ(readQuestion(g.file, q), 0);
    // A one-line question uses up its whole line, the trailing " x" and the newline included: the
    // next two bytes start the second digit string.
    ASSERT_NE(std::fgets(rest, 3, g.file), nullptr);
    EXPECT_STREQ(rest, "11");
}

// With echo set, each line the reader takes is written to message output with "# ===>" in front.
// The line end is dropped, CR included, and the text is cut at a NUL. "%s %d" comes out as
// written, not expanded.
TEST_F(Reader, EchoesEveryLineItReads) {
    char* buf = nullptr;
    size_t size = 0;
    // open_memstream grows buf as text is written; buf and size are brought up to date by fflush
    // and fclose.
    FILE* capture = open_memstream(&buf, &size);
    ASSERT_NE(capture, nullptr);
    uerrmsginit("# ", capture);
    reading().echo = true;
    std::string text = bin("# c %s %d\r\n\r\n \t \n#x\0hidden\n") + nineRows() + "# after\n";
    MemFile f(text);
    ASSERT_EQ(readQuestion(f.file, q), 0);
    std::fflush(capture);
    std::string want = "# ===># c %s %d\n# ===>\n# ===> \t \n# ===>#x\n";
    for (int r = 0; r < 9; ++r) want += "# ===>" + rowOf(r) + "\n";
    EXPECT_EQ(std::string(buf, size), want);
    // The "# after" line is echoed only when the next read takes it and then meets end of file.
    EXPECT_EQ(readQuestion(f.file, q), -1);
    std::fflush(capture);
    EXPECT_EQ(std::string(buf, size), want + "# ===># after\n");
    uerrmsginit("# ", stdout);
    std::fclose(capture);
    // The open_memstream buffer belongs to the caller and is freed only after fclose, which may
    // still move it.
    std::free(buf);
}

TEST_F(Reader, NoEchoWithoutTheEchoBit) {
    char* buf = nullptr;
    size_t size = 0;
    FILE* capture = open_memstream(&buf, &size);
    uerrmsginit("# ", capture);
    MemFile f("# c\n" + nineRows());
    ASSERT_EQ(readQuestion(f.file, q), 0);
    std::fflush(capture);
    // Without echo, even the comment line and the rows produce no output at all.
    EXPECT_EQ(size, 0u);
    uerrmsginit("# ", stdout);
    std::fclose(capture);
    std::free(buf);
}

struct ErrorCase {
    const char* name;
    std::string text;
    bool japanese;
    std::string out;
};

// Each case runs through runInChild. No expected output contains "returned", so on a shape error
// the reader must end with status 8 instead of coming back, after writing the prefix, the message
// and the offending line.
TEST_F(Reader, ShapeErrorsAreFatal) {
    const std::string fp = "# vok:v1.2: ";
    const std::string size = "Maxtrix size err,9 or 16 or 25 number per line is OK\n";
    // "行列サイズは 9(3*3),16(4*4),25(5*5)でなければなりません。\n" in CP932
    const std::string sizeJp =
        "\x8Ds\x97\xF1\x83T\x83" "C\x83Y\x82\xCD 9(3*3),16(4*4),25(5*5)\x82\xC5\x82\xC8\x82\xAF\x82\xEA\x82\xCE"
        "\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\n";
    // "項目数エラー(前の行は " in CP932
    const std::string countJp = "\x8D\x80\x96\xDA\x90\x94\x83G\x83\x89\x81[(\x91O\x82\xCC\x8Ds\x82\xCD ";
    // 81 digits; one more makes an 82-character token, which is a size error rather than a
    // question.
    std::string digits(81, '5');
    const std::string row16 = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16";
    // A quoted CR LF line loses its CR, and so does a final lone CR, but of "\r\r" only the last
    // goes. A count error names the length of the rows before it (9 or 16). A question cut short
    // by a blank line or by the end of the file gives the "required just N line" message.
    const ErrorCase cases[] = {
        {"ten items", "# x\n1 2 3 4 5 6 7 8 9 10\n", false, fp + size + "1 2 3 4 5 6 7 8 9 10\n"},
        {"eight items", "\t 1 2 3 4 5 6 7 8 \n", false, fp + size + "\t 1 2 3 4 5 6 7 8 \n"},
        {"ten items, Japanese", "1 2 3 4 5 6 7 8 9 10\n", true, fp + sizeJp + "1 2 3 4 5 6 7 8 9 10\n"},
        {"one long token", digits + "5\n", false, fp + size + digits + "5\n"},
        {"tab before a digit string", "\t" + digits + "\n", false, fp + size + "\t" + digits + "\n"},
        {"digit string inside a sixteen", row16 + "\n" + row16 + "\n" + digits + "\n", false,
         fp + "required just 16 line for each probrem data\n"},
        {"tab before #", "\t# not a comment\n", false, fp + size + "\t# not a comment\n"},
        {"line with % is an argument", "%s %d %n\n", false, fp + size + "%s %d %n\n"},
        {"CR LF line quoted without CR", "1 2 3\r\n", false, fp + size + "1 2 3\n"},
        {"last line quoted without its CR", "1 2 3\r", false, fp + size + "1 2 3\n"},
        {"only the last CR goes", "1 2 3\r\r", false, fp + size + "1 2 3\r\n"},
        {"third row short", rowOf(0) + "\n# c\n" + rowOf(1) + "\n" + " 1 2 3 4 5 6 7 8\n", false,
         fp + "data cnt err(prev line is 9)\n 1 2 3 4 5 6 7 8\n"},
        {"third row long, Japanese", rowOf(0) + "\n" + rowOf(1) + "\n" + row16, true, fp + countJp + "9)\n" + row16 + "\n"},
        {"nine then sixteen", row16 + "\n" + rowOf(0) + "\n", false,
         fp + "data cnt err(prev line is 16)\n" + rowOf(0) + "\n"},
        {"seven rows", nineRows().substr(0, 7 * 18) + "# end\n\n", false,
         fp + "required just 9 line for each probrem data\n"},
        {"seven rows, Japanese", nineRows().substr(0, 7 * 18), true, fp + "required just 9 line for each probrem data\n"},
        {"fifteen rows of sixteen", latinRows(15, 16), false, fp + "required just 16 line for each probrem data\n"},
        {"one row of thirty", latinRows(1, 30), false, fp + "required just 25 line for each probrem data\n"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChildResult r = runInChild([&] {
            // Message and error output both go to stdout, so c.out holds the prefix, the message
            // and the quoted line together.
            uerrmsginit("# ", stdout);
            uerrinit("# vok:v1.2: ", stdout);
            // With true, the size and count messages come out as the CP932 text above, while the
            // "required just" message stays in English.
            japaneseMode = c.japanese;
            MemFile f(c.text);
            readQuestion(f.file, q);
            // Reached only if readQuestion returns; its absence from r.out is part of every
            // expected output.
            std::printf("returned\n");
        });
        EXPECT_EQ(r.status, 8);
        EXPECT_EQ(r.out, c.out);
    }
}

// In a line of 256 or 625 characters, letters a to p in either case read as 10 to 25, so g is 16
// and h is 17 even in a 16 x 16. q, Z, '0', '.', '_' and 'x' are empty cells.
TEST_F(Reader, OneLineLargeQuestionsReadLettersAsTenToTwentyFive) {
    // 16 x 16: digits, letters in either case, and other characters empty.
    std::string line16 = "19aAgGhHqZ0._x";
    // Padding to exactly 256 characters is what makes the line a 16 x 16.
    line16 += std::string(256 - line16.size(), '.');
    std::string line25 = "pP";
    // 625 characters make a 25 x 25; the blank ends the string, and the word behind it is ignored.
    line25 += std::string(625 - line25.size(), '7');
    std::string nine = "a" + std::string(80, '5');
    MemFile f(line16 + "\n" + line25 + " comment\n" + nine + "\n");
    ASSERT_EQ(readQuestion(f.file, q), 0);
    expectSize(4);
    EXPECT_EQ(values(14), (std::vector<int>{1, 9, 10, 10, 16, 16, 17, 17, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(q[255], 0);
    // questionLine is the line number of the question's first row, counted from 1.
    EXPECT_EQ(reading().questionLine, 1);
    ASSERT_EQ(readQuestion(f.file, q), 0);
    expectSize(5);
    EXPECT_EQ(q[0], 25);
    EXPECT_EQ(q[1], 25);
    EXPECT_EQ(q[624], 7);
    EXPECT_EQ(reading().questionLine, 2);
    ASSERT_EQ(readQuestion(f.file, q), 0);
    expectSize(3);
    EXPECT_EQ(q[0], 0);  // a letter stays an empty cell in the 81-character form
    EXPECT_EQ(q[1], 5);
}

// skipRows is spent one row at a time. Comment lines pass without counting, a blank line ends the
// skip early, and a digit string ends it and is read as the next question. Every case leaves
// skipRows at 0.
TEST_F(Reader, PassingOverABrokenQuestionCountsItsRowsUpToABlankLineOrADigitString) {
    struct Case {
        const char* name;
        int skip;        // rows still to pass over, as after an error before these lines
        std::string text;
        int firstValue;  // first value of the question read after the skip; -1 for none
        long line;       // its line
    };
    // 80 threes and a final four.
    std::string digits = std::string(80, '3') + "4";
    const Case cases[] = {
        {"rows used up", 2, "1 2\n5 5 5\n" + nineRows(), 5, 3},
        {"comments neither count nor stop", 2, "# c\n1 2\n#===\n5 5 5\n# c\n" + nineRows(), 5, 6},
        {"a blank line stops", 5, "1 2\n\n" + nineRows(), 5, 3},
        {"a digit string stops and is read", 5, "1 2\n" + digits + "\n" + nineRows(), 3, 2},
        {"the file ends", 5, "1 2\n5 5 5\n", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemFile f(c.text);
        // Reset before skipRows is set, so the count is the only state carried into the read.
        resetReader();
        reading().skipRows = c.skip;
        int rc = readQuestion(f.file, q);
        EXPECT_EQ(reading().skipRows, 0);
        if (c.firstValue < 0) {
            EXPECT_EQ(rc, -1);
            continue;
        }
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(q[0], c.firstValue);
        EXPECT_EQ(reading().questionLine, c.line);
    }
}

namespace {

// One question of a file read under /K: the line of its first row and its
// size and first value, or the error that stopped it.
struct KeptQuestion {
    long line;
    std::string what;
    // Comparing both fields lets EXPECT_EQ compare whole vectors of results.
    bool operator==(const KeptQuestion& o) const { return line == o.line && what == o.what; }
};

// Lets gtest print each entry as "line: what" when vectors differ.
std::ostream& operator<<(std::ostream& os, const KeptQuestion& k) { return os << k.line << ": " << k.what; }

// Reads every question of text as a run under /K does: an error comes back
// here through the recovery point and reading goes on.
std::vector<KeptQuestion> readKeepingGoing(const std::string& text) {
    // Non-volatile locals changed after setjmp have indeterminate values once longjmp returns to
    // it; statics are not affected, so recovery, got and data keep their contents.
    static QuestionRecovery recovery;
    static std::vector<KeptQuestion> got;  // static: they live across the jump
    // guard changes between jumps, and volatile keeps the loop bound reliable after each one.
    static volatile int guard;
    static int data[kMaxCells];
    got.clear();
    MemFile f(text);
    resetReader();
    reading().keepGoing = true;
    recovery.silent = true;
    recovery.utf8 = false;
    // Cleared again before returning, so in later tests an error ends the run.
    questionRecovery = &recovery;
    // At most 50 reads per file, which ends the loop even if an error repeats at the same spot.
    for (guard = 0; guard < 50; guard = guard + 1) {
        // setjmp returns 0 when arming and a nonzero value when an error jumps here. The message
        // is kept up to its first comma: "Maxtrix size err,9 or 16..." becomes "Maxtrix size err",
        // while a count error has no comma and keeps its second line, the quoted row.
        if (setjmp(recovery.jump) != 0) {
            std::string message = recovery.text;
            got.push_back({reading().questionLine, message.substr(0, message.find(','))});
            // continue re-arms setjmp at the top of the next pass before reading on.
            continue;
        }
        if (readQuestion(f.file, data) != 0) break;
        // A question that was read is recorded as its size and first value, such as "9x9 5".
        got.push_back({reading().questionLine, std::to_string(side()) + "x" + std::to_string(side()) + " " +
                                         std::to_string(data[0])});
    }
    questionRecovery = nullptr;
    reading().keepGoing = false;
    return got;
}

// Adds a band line before rows 3 and 6, making 11 lines. Row shortRow is cut to 15 characters, its
// first eight items; -1 cuts no row.
std::string bandedRows(int shortRow) {  // nine rows in bands of three, as /G writes them
    std::string s;
    for (int r = 0; r < 9; ++r) {
        if (r == 3 || r == 6) s += "#===========\n";
        s += r == shortRow ? rowOf(r).substr(0, 15) + "\n" : rowOf(r) + "\n";
    }
    return s;
}

}  // namespace

TEST_F(Reader, KeepingGoingEveryWellFormedQuestionIsReadAlone) {
    // A '.' replaces the first cell, so the digit string reads with first value 0.
    std::string digits = "." + std::string(kSolution).substr(1);
    const std::string row16 = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n";
    const std::string justNine = "required just 9 line for each probrem data";
    const std::string count9 = "data cnt err(prev line is 9)\n";
    const std::string sizeErr = "Maxtrix size err";
    const KeptQuestion nine5 = {0, "9x9 5"};
    // Returns a copy of k with its line replaced.
    auto at = [](KeptQuestion k, long line) { return k.line = line, k; };
    const struct {
        const char* name;
        std::string text;
        std::vector<KeptQuestion> want;
    } cases[] = {
        {"a row of nine before a digit string", "0 0 0 0 0 0 0 0 0\n" + digits + "\n",
         {{1, justNine}, {2, "9x9 0"}}},
        {"a digit string inside a sixteen", "# c\n" + row16 + row16 + "\n# d\n" + digits + "\n" + nineRows(),
         {{2, "required just 16 line for each probrem data"}, {6, "9x9 0"}, at(nine5, 7)}},
        {"a short row among band lines", bandedRows(4) + "\n" + bandedRows(-1),
         {{1, count9 + rowOf(4).substr(0, 15)}, at(nine5, 13)}},
        {"a short row without a blank line behind", bandedRows(7) + bandedRows(-1),
         {{1, count9 + rowOf(7).substr(0, 15)}, at(nine5, 12)}},
        {"a short first row", rowOf(0).substr(0, 15) + "\n" + nineRows(), {{1, sizeErr}, at(nine5, 2)}},
        {"a long last row", nineRows().substr(0, 8 * 18) + rowOf(8) + " 1\n" + nineRows(),
         {{1, count9 + rowOf(8) + " 1"}, at(nine5, 10)}},
        {"a short row, then a blank line", rowOf(0) + "\n1 2 3\n" + rowOf(2) + "\n\n" + nineRows(),
         {{1, count9 + "1 2 3"}, at(nine5, 5)}},
        {"a cut sixteen, a blank line, a nine", row16 + row16 + "\n# next\n" + nineRows(),
         {{1, "required just 16 line for each probrem data"}, at(nine5, 5)}},
        {"a cut nine, a blank line, a sixteen", nineRows().substr(0, 3 * 18) + "\n" + latinRows(16, 16),
         {{1, justNine}, {5, "16x16 1"}}},
        {"a cut nine, a blank line, a line of three words", nineRows().substr(0, 3 * 18) + "\n1 2 3\n" + nineRows(),
         {{1, justNine}, {5, sizeErr}, at(nine5, 6)}},
        {"a blank line between rows that fit", nineRows().substr(0, 3 * 18) + "\n" + nineRows().substr(3 * 18),
         {at(nine5, 1)}},
        {"the file ends inside a question", nineRows() + nineRows().substr(0, 2 * 18), {at(nine5, 1), {10, justNine}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readKeepingGoing(c.text), c.want);
    }
}

TEST_F(Reader, KeepingGoingABlankLineOutsideTheBandsEndsAQuestionAndLeftOverRowsArePassedOver) {
    // Leaves out row skipped and writes row doubled twice; -1 turns either off.
    auto rowsBut = [](int skipped, int doubled) {
        std::string s;
        for (int r = 0; r < 9; ++r) {
            if (r != skipped) s += rowOf(r) + "\n";
            if (r == doubled) s += rowOf(r) + "\n";
        }
        return s;
    };
    // Puts the extra line right after row after.
    auto rowsWith = [](int after, const std::string& extra) {
        std::string s;
        for (int r = 0; r < 9; ++r) s += rowOf(r) + "\n" + (r == after ? extra + "\n" : "");
        return s;
    };
    const std::string justNine = "required just 9 line for each probrem data";
    const std::string count9 = "data cnt err(prev line is 9)\n";
    const std::string sizeErr = "Maxtrix size err";
    const KeptQuestion nine5 = {0, "9x9 5"};
    auto at = [](KeptQuestion k, long line) { return k.line = line, k; };
    const struct {
        const char* name;
        std::string text;
        std::vector<KeptQuestion> want;
    } cases[] = {
        {"a row left out", rowsBut(4, -1) + "\n" + nineRows(), {{1, justNine}, at(nine5, 10)}},
        {"the first row left out", rowsBut(0, -1) + "\n" + nineRows(), {{1, justNine}, at(nine5, 10)}},
        {"a row left out, two blank lines", rowsBut(8, -1) + "\n \n" + nineRows(), {{1, justNine}, at(nine5, 11)}},
        {"a row left out among band lines and blank bands",
         "#===\n" + rowsBut(-1, -1).substr(0, 3 * 18) + "\n" + rowsBut(-1, -1).substr(3 * 18, 2 * 18) + "\n" +
             nineRows(),
         {{2, justNine}, at(nine5, 9)}},
        {"a row written twice", rowsBut(-1, 5) + "\n" + nineRows(), {at(nine5, 1), at(nine5, 12)}},
        {"the last row written twice, a comment behind", rowsBut(-1, 8) + "# c\n\n" + nineRows(),
         {at(nine5, 1), at(nine5, 13)}},
        {"a word between rows", rowsWith(3, "junk") + "\n" + nineRows(), {{1, count9 + "junk"}, at(nine5, 12)}},
        {"nine words between rows", rowsWith(6, "a b c d e f g h i") + "\n" + nineRows(),
         {{1, "9x9 5"}, at(nine5, 12)}},
        {"a first row of ten", rowOf(0) + " 1\n" + rowsBut(0, -1) + "\n" + nineRows(), {{1, sizeErr}, at(nine5, 11)}},
        {"a first row of eight", rowOf(0).substr(0, 15) + "\n" + rowsBut(0, -1) + "\n" + nineRows(),
         {{1, sizeErr}, at(nine5, 11)}},
        {"a row cut short, the rest of the rows", rowsBut(-1, -1).substr(0, 18 + 9) + "\n" +
                                                      rowsBut(-1, -1).substr(2 * 18) + "\n" + nineRows(),
         {{1, count9 + rowOf(1).substr(0, 9)}, at(nine5, 11)}},
        // Rows behind a question of another size, behind a blank line or
        // behind a one-line question are no rest: they are an error of their own.
        {"two rows behind a sixteen", latinRows(16, 16) + rowOf(0) + "\n" + rowOf(1) + "\n\n" + nineRows(),
         {{1, "16x16 1"}, {17, justNine}, at(nine5, 20)}},
        {"two rows behind a blank line", nineRows() + "\n" + rowOf(0) + "\n" + rowOf(1) + "\n\n" + nineRows(),
         {at(nine5, 1), {11, justNine}, at(nine5, 14)}},
        {"two rows behind a digit string",
         "." + std::string(kSolution).substr(1) + "\n" + rowOf(0) + "\n" + rowOf(1) + "\n\n" + nineRows(),
         {{1, "9x9 0"}, {2, justNine}, at(nine5, 5)}},
        {"two questions without a blank line between", nineRows() + nineRows() + "\n" + nineRows(),
         {at(nine5, 1), at(nine5, 10), at(nine5, 20)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readKeepingGoing(c.text), c.want);
    }
}

// Without keepGoing a blank line does not end a question. In the first case, the first row of the
// sixteen, 38 characters long, is counted against rows of 9.
TEST_F(Reader, WithoutKeepingGoingTheFirstShapeErrorEndsTheRun) {
    // The same files as above end at their first error, as ever.
    std::string digits = "." + std::string(kSolution).substr(1);
    const struct {
        std::string text;
        std::string out;
    } cases[] = {
        {rowOf(0) + "\n" + rowOf(1) + "\n\n" + latinRows(16, 16), "# vok:v1.2: data cnt err(prev line is 9)\n" +
                                                                        latinRows(16, 16).substr(0, 38) + "\n"},
        {bandedRows(4) + "\n" + bandedRows(-1), "# vok:v1.2: data cnt err(prev line is 9)\n" + rowOf(4).substr(0, 15) + "\n"},
    };
    for (const auto& c : cases) {
        ChildResult r = runInChild([&] {
            uerrinit("# vok:v1.2: ", stdout);
            MemFile f(c.text);
            readQuestion(f.file, q);
            std::printf("returned\n");
        });
        EXPECT_EQ(r.status, 8);
        EXPECT_EQ(r.out, c.out);
    }
    // A digit string inside a question of item lines still fills it from the
    // write position: DigitStringInsideAQuestionFillsFromTheWritePosition.
}

// A UTF-8 byte order mark at the very start of the file is passed over, whatever follows it.
TEST_F(Reader, AByteOrderMarkAtTheStartIsPassedOver) {
    std::vector<int> sol = solutionValues();
    std::string digits;
    for (int v : sol) digits += static_cast<char>('0' + v);
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        std::string text;
        // How many 9 x 9 questions the file holds; a mark alone holds none.
        int questions;
    } cases[] = {
        {"before item lines", bom + nineRows(), 1},
        {"before a digit string", bom + digits + "\n", 1},
        {"before a comment", bom + "# c\n" + digits + "\n" + nineRows(), 2},
        {"alone", bom, 0},
        {"with CR LF line ends", bom + nineRows("\r\n"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemFile f(c.text);
        resetReader();
        // Each question is read into a refilled buffer and checked, then the next read must find
        // nothing.
        for (int i = 0; i < c.questions; ++i) {
            std::fill(std::begin(q), std::end(q), -7);
            ASSERT_EQ(readQuestion(f.file, q), 0);
            expectSize(3);
            EXPECT_EQ(values(81), sol);
        }
        EXPECT_EQ(readQuestion(f.file, q), -1);
    }
}

TEST_F(Reader, OnlyAWholeMarkAtTheVeryStartIsPassedOver) {
    // Part of a mark is text of the first line: here of its first item.
    {
        // The two bytes join the first item, which then starts with no digit and reads as an empty
        // cell; the other 80 cells stay the solution.
        MemFile f("\xEF\xBB" + nineRows());
        resetReader();
        ASSERT_EQ(readQuestion(f.file, q), 0);
        std::vector<int> want = solutionValues();
        want[0] = 0;
        EXPECT_EQ(values(81), want);
    }
    // A mark anywhere else is text.
    const std::string fp = "# vok:v1.2: ";
    const std::string size = "Maxtrix size err,9 or 16 or 25 number per line is OK\n";
    // A mark elsewhere is part of its line. A line of two items is a size error, and the error
    // quotes the bytes unchanged.
    const struct {
        const char* name;
        std::string text;
        std::string out;
    } cases[] = {
        {"one byte", "\xEF" "1 2\n", fp + size + "\xEF" "1 2\n"},
        {"a mark on the second line", "# c\n\xEF\xBB\xBF" "1 2\n", fp + size + "\xEF\xBB\xBF" "1 2\n"},
        {"a mark after blanks", " \xEF\xBB\xBF" "1 2\n", fp + size + " \xEF\xBB\xBF" "1 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChildResult r = runInChild([&] {
            uerrinit("# vok:v1.2: ", stdout);
            MemFile f(c.text);
            resetReader();
            readQuestion(f.file, q);
            std::printf("returned\n");
        });
        EXPECT_EQ(r.status, 8);
        EXPECT_EQ(r.out, c.out);
    }
}
