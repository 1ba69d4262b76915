// Message output: formatting of message pairs (prefix and leading newlines,
// language choice, buffer limits), informational, paged and fatal output,
// the Japanese texts as CP932 bytes, and the console layer's answers.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "support/console.h"
#include "support/messages.h"
#include "support/msgjp.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Packs the trailing arguments into a va_list so the tests can call uerrfmt as if it were
// printf-style; va_end runs only after uerrfmt has used the list, and the std::string keeps its
// own copy of the result.
std::string fmt(const char* prefix, const char* english, const char* japanese, ...) {
    va_list args;
    va_start(args, japanese);
    std::string s = uerrfmt(prefix, english, japanese, args);
    va_end(args);
    return s;
}

// Every test starts in English with the "# " prefix on stdout. TearDown undoes anything a test
// changed, even if the test stopped at a failed assertion: it clears the language choice and
// points output back at stdout.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        setLanguage(false);
        uerrmsginit("# ", stdout);
    }
    void TearDown() override {
        languageDecided = false;
        japaneseMode = false;
        uerrmsginit("# ", stdout);
    }
    // Marking the language as decided keeps the formatter from choosing it from the locale;
    // LanguageFollowsTheLocaleWhenNotChosen shows what happens when it is left undecided.
    static void setLanguage(bool japanese) {
        languageDecided = true;
        japaneseMode = japanese;
    }
};

const char kTooLong[] = "\nToo long errmsg(%d>%d),memory may destroy!! \n";

// Builds the warning a test expects for text that is too long, e.g. tooLong(5002, 4096) gives
// "\nToo long errmsg(5002>4096),memory may destroy!! \n"; 128 bytes holds the format plus two
// ints.
std::string tooLong(int length, int capacity) {
    char line[128];
    std::snprintf(line, sizeof line, kTooLong, length, capacity);
    return line;
}

}  // namespace

// Only leading newlines are moved in front of the prefix; newlines inside or at the end stay where
// they are and get no prefix. Every case passes 5, 1, 2, and only the last format uses them.
TEST_F(Messages, LeadingNewlinesComeBeforeThePrefix) {
    const struct {
        const char* prefix;
        const char* format;
        const char* want;
    } cases[] = {
        {"# ", "text", "# text"},
        {"# ", "\ntext", "\n# text"},
        {"# ", "\n\ntwo\n", "\n\n# two\n"},
        {"# ", "a\nb\n", "# a\nb\n"},
        {"# ", "\n", "\n# "},
        {"# ", "", "# "},
        {"", "\n\nx", "\n\nx"},
        {"# vok:v1.2: ", "\nNumber %d at (%d,%d) is duplicated !!\n", "\n# vok:v1.2: Number 5 at (1,2) is duplicated !!\n"},
    };
    // The format is streamed on failure so the failing case can be identified.
    for (const auto& c : cases) EXPECT_EQ(fmt(c.prefix, c.format, nullptr, 5, 1, 2), c.want) << c.format;
}

TEST_F(Messages, ArgumentsAreIntegersCharactersAndStrings) {
    // Covers width, left alignment and zero padding with a long argument: 0xABCD under %08lX gives
    // 0000ABCD.
    EXPECT_EQ(fmt("", "%s:%s(%c):%s:%d%5d|%-3d|%08lX", nullptr, "vok", "v1.2", 'W', "Oct 12 2005", -3, 42, 7, 0xABCDUL),
              "vok:v1.2(W):Oct 12 2005:-3   42|7  |0000ABCD");
    // Text from a question file is an argument, never a format.
    EXPECT_EQ(fmt("# ", "===>%s", nullptr, "100% %s %d %n"), "# ===>100% %s %d %n");
}

// A null or empty Japanese format falls back to English even in Japanese mode, and leading
// newlines are handled the same way in either language.
TEST_F(Messages, LanguageChoosesTheFormat) {
    const struct {
        bool japanese;
        const char* jp;
        const char* want;
    } cases[] = {
        {false, "JP %d", "# EN 1"},
        {true, "JP %d", "# JP 1"},
        {true, nullptr, "# EN 1"},  // no Japanese format: English
        {true, "", "# EN 1"},       // empty Japanese format: English
        {true, "\nJP %d", "\n# JP 1"},
    };
    for (const auto& c : cases) {
        // Set for each case because the cases switch between languages.
        setLanguage(c.japanese);
        EXPECT_EQ(fmt("# ", "EN %d", c.jp, 1), c.want) << c.japanese << " " << (c.jp ? c.jp : "(null)");
    }
}

// The return value leaves out the final newline, while the stream gets exactly one added. So the
// English header, which already ends in "\n", prints a blank line after it, and the Japanese
// header, which has no newline of its own, does not. A null Japanese format prints the English
// text.
TEST_F(Messages, InformationalMessageAddsOneNewline) {
    char* buf = nullptr;
    size_t size = 0;
    FILE* capture = open_memstream(&buf, &size);
    ASSERT_NE(capture, nullptr);
    uerrmsginit("# ", capture);
    const char* text = uerrmsg("Result: %d success in %d questions", jpSummary, 2, 3);
    EXPECT_STREQ(text, "# Result: 2 success in 3 questions");
    uerrmsg("------ Answer ------\n", jpAnswerHeader);
    setLanguage(true);
    uerrmsg("Result: %d success in %d questions", jpSummary, 3, 5);
    uerrmsg("------ Answer ------\n", jpAnswerHeader);
    uerrmsg("%s Open failed", nullptr, "q.txt");
    // open_memstream updates buf and size only on a flush or close, so the flush must come before
    // they are read.
    std::fflush(capture);
    EXPECT_EQ(std::string(buf, size),
              "# Result: 2 success in 3 questions\n"
              "# ------ Answer ------\n\n"
              "# \x8C\x8B\x89\xCA: 3 \x96\xE2 \x90\xAC\x8C\xF7 ( 5 \x96\xE2\x92\x86)\n"
              "# ------ \x93\x9A ------\n"
              "# q.txt Open failed\n");
    // Output goes back to stdout before the capture stream is closed, so no later message writes
    // to a closed FILE. buf is freed only after fclose, because the stream may reallocate it until
    // then.
    uerrmsginit("# ", stdout);
    std::fclose(capture);
    std::free(buf);
}

// Each Japanese constant is compared byte by byte. The literals are split (as in "\x83" "f") so
// that a letter that is also a hex digit is not taken into the escape before it.
TEST(JapaneseTexts, AreCp932Bytes) {
    const struct {
        const char* text;
        const char* bytes;
    } cases[] = {
        // 答
        {jpAnswerHeader, "------ \x93\x9A ------"},
        // 問題
        {jpQuestionHeader, "------ \x96\xE2\x91\xE8 ---- %d space --"},
        // 結果: %d 問 成功 ( %d 問中)
        {jpSummary, "\x8C\x8B\x89\xCA: %d \x96\xE2 \x90\xAC\x8C\xF7 ( %d \x96\xE2\x92\x86)"},
        // 完了
        {jpSuccess, "====== \x8A\xAE\x97\xB9 ======  %s%s !!"},
        // ナンバープレース パズル
        {jpBanner, "#%s:%s(%c):%s: ==== \x83i\x83\x93\x83o\x81[\x83v\x83\x8C\x81[\x83X \x83p\x83Y\x83\x8B"
                   " ======== by Tolven-ard ==\n"},
        // --続き-- キーをどれか押して下さい．．．
        {jpPagePrompt, "--\x91\xB1\x82\xAB-- \x83L\x81[\x82\xF0\x82\xC7\x82\xEA\x82\xA9\x89\x9F\x82\xB5\x82\xC4\x89\xBA"
                       "\x82\xB3\x82\xA2\x81" "D\x81" "D\x81" "D"},
        // .3 x 3 の場合１行に全データを連続数字列として指定する形式もOKです
        {jpUsage31, "             .3 x 3 \x82\xCC\x8F\xEA\x8D\x87\x82P\x8Ds\x82\xC9\x91S\x83" "f\x81[\x83^\x82\xF0\x98"
                    "A\x91\xB1\x90\x94\x8E\x9A\x97\xF1\x82\xC6\x82\xB5\x82\xC4\x8Ew\x92\xE8\x82\xB7\x82\xE9\x8C`\x8E"
                    "\xAE\x82\xE0OK\x82\xC5\x82\xB7\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(c.text), std::string(c.bytes));
}

// Each length runs in a child whose status and output are checked. With n characters the text is
// n+2 long: 4093 gives 4095, which fits. 4094 gives 4096, which prints the warning with 4096 and
// cuts the text to 4095.
TEST_F(Messages, TextThatFillsTheBufferIsCut) {
    // "# " and n characters: up to 4095 fit the 4096-byte buffer.
    const struct {
        size_t argLength;
        bool tooLong;
    } cases[] = {{4093, false}, {4094, true}, {5000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argLength);
        std::string arg(c.argLength, 'x');
        ChildResult r = runInChild([&] {
            setLanguage(false);
            const char* text = uerrmsg("%s", nullptr, arg.c_str());
            // The bracketed length shows that the returned string was cut the same way as the
            // printed one.
            std::printf("[%zu]", std::strlen(text));
        });
        EXPECT_EQ(r.status, 0);
        // For 5000 characters the whole text is 5002 long, so the warning reads "(5002>4096)" and
        // 4095 characters are shown.
        std::string shown = ("# " + arg).substr(0, 4095);
        std::string want = (c.tooLong ? tooLong(static_cast<int>(c.argLength) + 2, 4096) : "") + shown + "\n[" +
                           std::to_string(shown.size()) + "]";
        EXPECT_EQ(r.out, want);
    }
}

// The capacity for the format with "%s" is 2 × 3002 = 6004. An argument of 3002 gives 2+3002+3000
// = 6004, which does not fit, so the warning names 6004. An argument of 2000 gives 5002, with no
// warning, but only 4095 characters are still shown.
TEST_F(Messages, LongFormatsUseABlockOfTheirOwn) {
    // A format above 2048 characters with a '%' gets twice its length; the
    // result is at most 4095 characters of it.
    std::string withArg = "%s" + std::string(3000, 'f');  // capacity 6004
    // Without a '%' the buffer holds format and prefix, so nothing is ever
    // too long, but the result still stops at 4095 characters.
    const struct {
        std::string format;
        size_t argLength;
        int tooLongCapacity;  // 0: no warning
        size_t wholeLength;
    } cases[] = {
        {withArg, 100, 0, 2 + 100 + 3000},
        {withArg, 2000, 0, 2 + 2000 + 3000},
        {withArg, 3002, 6004, 2 + 3002 + 3000},
        {withArg, 4000, 6004, 2 + 4000 + 3000},
        {std::string(3000, 'n'), 0, 0, 3002},
        {std::string(4091, 'n'), 0, 0, 4093},
        {std::string(4093, 'n'), 0, 0, 4095},
        {std::string(4094, 'n'), 0, 0, 4096},
        {"\n" + std::string(6000, 'n'), 0, 0, 6003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.size());
        SCOPED_TRACE(c.argLength);
        std::string arg(c.argLength, 'a');
        ChildResult r = runInChild([&] {
            setLanguage(false);
            const char* text = uerrmsg(c.format.c_str(), nullptr, arg.c_str());
            std::printf("[%zu]", std::strlen(text));
        });
        EXPECT_EQ(r.status, 0);
        std::string whole;
        // Leading newlines of the format go in front of "# ". Only a format whose remaining text
        // starts with "%s" takes the argument; the all-'n' formats have no conversion.
        size_t lead = c.format.find_first_not_of('\n');
        whole = c.format.substr(0, lead) + "# ";
        std::string rest = c.format.substr(lead);
        if (rest.compare(0, 2, "%s") == 0) rest = arg + rest.substr(2);
        whole += rest;
        // Checks that the table's stated length matches the text built here, so a wrong table
        // entry fails here and not as an unclear output mismatch.
        ASSERT_EQ(whole.size(), c.wholeLength);
        // A warning cuts the text to one less than the capacity, and never to more than 4095
        // characters.
        std::string shown = whole.substr(0, c.tooLongCapacity ? std::min<size_t>(c.tooLongCapacity - 1, 4095) : 4095);
        std::string want = (c.tooLongCapacity ? tooLong(static_cast<int>(c.wholeLength), c.tooLongCapacity) : "") +
                           shown + "\n[" + std::to_string(shown.size()) + "]";
        EXPECT_EQ(r.out, want);
    }
}

// Every fatal call must end the child with status 8 before "returned" is printed, write only to
// the stream given to uerrinit, and leave stderr empty even with the beep turned on. uerrfailed
// prints the same English text in Japanese mode.
TEST_F(Messages, FatalMessageEndsWithStatus8) {
    const struct {
        bool japanese;
        std::function<void()> call;
        std::string out;
    } cases[] = {
        {false, [] { uerrexit("undefined option parm(%s)", nullptr, "/x"); },
         "# vok:v1.2: undefined option parm(/x)\n"},
        {true, [] { uerrexit("Specify Question data file name", jpNoFileName); },
         "# vok:v1.2: \x96\xE2\x91\xE8\x83" "f\x81[\x83^\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xF0\x8E" "w\x92\xE8"
         "\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\n"},
        {false, [] { uerrexit("\n\nNumber %d at (%d,%d) is duplicated !!\n", jpDuplicated, 5, 0, 3); },
         "\n\n# vok:v1.2: Number 5 at (0,3) is duplicated !!\n\n"},
        {true, [] { uerrfailed("GetConsoleMode", "STD_OUTPUT", 6); },
         "# vok:v1.2: GetConsoleMode failed for STD_OUTPUT,rc=6\n"},
        {false, [] { uerrfailed("GetStdHandle", "-11", 5); }, "# vok:v1.2: GetStdHandle failed for -11,rc=5\n"},
    };
    for (const auto& c : cases) {
        // Each case gets its own child because the call ends the process.
        ChildResult r = runInChild([&] {
            setLanguage(c.japanese);
            uerrmsginit("# ", stdout);
            uerrinit("# vok:v1.2: ", stdout);
            uerrsetbeep(1);
            c.call();
            std::printf("returned\n");
        });
        EXPECT_EQ(r.status, 8);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

// Changing the caller's array after uerrinit does not change the printed prefix, so uerrinit keeps
// a copy of its own.
TEST_F(Messages, FatalPrefixIsCopiedAtSetUp) {
    ChildResult r = runInChild([] {
        setLanguage(false);
        char prefix[] = "# vok:v1.2: ";
        uerrinit(prefix, stdout);
        prefix[2] = 'X';  // the caller's copy may change afterwards
        uerrexit("bad", nullptr);
    });
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.out, "# vok:v1.2: bad\n");
}

// The child exits with 4 if the screen height is not 32767 and with 3 if a returned text differs,
// so a nonzero status shows which check failed. Text without a newline gets one, an empty format
// prints a single "\n", and with no prefix set the leading newlines come through as they are.
TEST_F(Messages, PagedOutputWithoutATerminalNeverPrompts) {
    ChildResult r = runInChild([] {
        setLanguage(false);
        if (uerrscrheight() != 32767) std::_Exit(4);
        for (int i = 0; i < 40; ++i) {
            const char* text = uerrpage(stdout, stderr, "line %d\n", "JP %d\n", i);
            if (std::strcmp(text, ("line " + std::to_string(i) + "\n").c_str()) != 0) std::_Exit(3);
        }
        uerrpage(stdout, stderr, "no newline", nullptr);
        uerrpage(stdout, stderr, "", nullptr);
        uerrpage(stdout, stderr, "\n\nlead %s\n", nullptr, "x");
    });
    EXPECT_EQ(r.status, 0);
    std::string want;
    for (int i = 0; i < 40; ++i) want += "line " + std::to_string(i) + "\n";
    want += "no newline\n\nlead x\n";
    EXPECT_EQ(r.out, want);
    EXPECT_EQ(r.err, "");
}

TEST_F(Messages, AlertNeverWritesToTheStandardStreams) {
    ChildResult r = runInChild([] { uerrbeep(); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

// With the language undecided, the locale decides it. All three locales choose English, mark the
// language decided and clear the preset japaneseMode. setenv runs in the child so the parent's
// environment is left alone.
TEST_F(Messages, LanguageFollowsTheLocaleWhenNotChosen) {
    const char* locales[] = {"C", "C.UTF-8", "POSIX"};
    for (const char* locale : locales) {
        ChildResult r = runInChild([&] {
            setenv("LC_ALL", locale, 1);
            languageDecided = false;
            japaneseMode = true;
            std::printf("%s|", fmt("# ", "EN", "JP").c_str());
            std::printf("%d%d%d%d", languageDecided, japaneseMode, uisdbcs(), uisjpconsole());
        });
        EXPECT_EQ(r.out, "# EN|1000") << locale;
    }
}

// Codeset kinds as the cases show them: 2 for the Shift_JIS names, 1 for the other listed
// multibyte sets, and 0 for single-byte sets, UTF-8, empty and null. Upper- and lower-case
// spellings of the same name give the same kind.
TEST(Console, CodesetKinds) {
    const struct {
        const char* codeset;
        int kind;
    } cases[] = {
        {"SHIFT_JIS", 2}, {"Shift_JIS", 2}, {"SJIS", 2},      {"CP932", 2},      {"WINDOWS-31J", 2},
        {"EUC-JP", 1},    {"eucJP", 1},     {"EUC-KR", 1},    {"GBK", 1},        {"GB2312", 1},
        {"CP936", 1},     {"BIG5", 1},      {"Big5", 1},      {"CP950", 1},      {"CP949", 1},
        {"UTF-8", 0},     {"utf8", 0},      {"ANSI_X3.4-1968", 0}, {"ISO-8859-1", 0}, {"CP1252", 0},
        {"", 0},          {nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(codesetKind(c.codeset), c.kind) << (c.codeset ? c.codeset : "(null)");
}

TEST(Console, NotTheNtFamily) { EXPECT_FALSE(uisnt()); }

TEST(Console, ModeRecordWithoutATerminal) {
    ChildResult r = runInChild([] {
        VioMode mode;
        // Filling the record with 0xEE first means a field the call never wrote would show up in
        // the printed values or in the check that the reserved bytes are zero.
        std::memset(&mode, 0xEE, sizeof mode);
        int rc = uviogetmode(&mode);
        bool zero = true;
        for (unsigned char b : mode.reserved) zero = zero && b == 0;
        std::printf("%d %d %d %d %d %d %d %d %d", rc, mode.size, mode.type, mode.colourBits, mode.hres, mode.vres,
                    mode.format, mode.attribute, zero);
    });
    EXPECT_EQ(r.out, "1 36 0 4 0 0 3 1 1");
}
