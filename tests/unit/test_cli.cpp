// Command line: option parsing into the run's settings (option word and
// values), the completion of the settings by solveFile, and the ends of the run that the
// command line decides (usage text, fatal messages, exit statuses).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "engine/solve.h"
#include "support/messages.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Builds a writable argv from strings, with "vok" as argv[0] and a null pointer after the last
// word, as main expects. words owns the characters and ptrs points into them. ptrs is filled only
// after words is complete, because growing words later could move the strings out from under the
// pointers.
struct Argv {
    std::vector<std::string> words;
    std::vector<char*> ptrs;
    explicit Argv(const std::vector<std::string>& args) : words(args) {
        words.insert(words.begin(), "vok");
        for (auto& w : words) ptrs.push_back(&w[0]);
        ptrs.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words.size()); }
    char** argv() { return ptrs.data(); }
};

// Parsing can set the globals languageDecided and japaneseMode (through the 9 letter of /Y and /N,
// below). Each test therefore starts and ends with both cleared.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        languageDecided = false;
        japaneseMode = false;
    }
};

// This is the first line of the usage text, and also the whole output of a run on an empty file.
const char kBannerLine[] = "#vok:v1.2(W):Oct 12 2005: ==== Number Place Puzzle =============== by Tolven-ard\n";
const char kUsageEnd[] = "             .A file may contain multiple quetion data.\n";

bool isUsage(const std::string& out) {
    // The banner, 32 paged lines, one of them two screen lines long.
    size_t lines = 0;
    for (char c : out) lines += c == '\n';
    // rfind(..., 0) can only match at position 0, so the output must begin with the banner. sizeof
    // counts the terminating zero, which is why 1 is subtracted before the tail is compared with
    // kUsageEnd.
    return out.rfind(kBannerLine, 0) == 0 && lines == 34 && out.size() > sizeof kUsageEnd &&
           out.compare(out.size() - (sizeof kUsageEnd - 1), std::string::npos, kUsageEnd) == 0;
}

}  // namespace

TEST_F(CommandLine, StartsWithTheInitialOptionWord) {
    const RunSettings fresh;
    EXPECT_EQ(fresh.flags, 0x90u);
    EXPECT_EQ(rfInitial, 0x90u);
    // The settings of a run are its own: a second parse starts afresh.
    Argv first({"/P", "/R2", "/T9/4", "/M20", "/K", "/Oj", "/J2", "/E", "q.txt"});
    parseArguments(first.argc(), first.argv());
    Argv second({});
    const RunSettings again = parseArguments(second.argc(), second.argv());
    EXPECT_EQ(again.flags, 0x90u);
    EXPECT_EQ(again.redundancyDepth, 0);
    EXPECT_EQ(again.timeLimit, 0);
    EXPECT_EQ(again.progressInterval, 0);
    EXPECT_EQ(again.minimumGivens, 18);
    EXPECT_FALSE(again.keepGoing);
    EXPECT_EQ(again.recordFormat, 0);
    EXPECT_EQ(again.jobThreads, 1);
    EXPECT_FALSE(again.explainSteps);
    EXPECT_EQ(again.fileName, nullptr);
}

// One parse case: the words after argv[0], then the expected flags, redundancy depth, time limit,
// progress interval, language and file name.
struct ParseCase {
    std::vector<std::string> args;
    uint32_t flags;
    int depth;
    int limit;
    int interval;
    int language;  // -1 undecided, 0 English, 1 Japanese
    const char* file;
};

// From these rows: /P adds 0x02 and /R adds 0x08. After /Y a letter sets a bit and after /N it
// clears one: p for 0x80, r for 0x10, s for 0x400 and t for 0x01. So /Yrst gives 0x491, and /nRsT
// then leaves 0x80. Letters may be either case and take either / or -.
TEST_F(CommandLine, ParsesOptionsIntoFlagsAndValues) {
    const ParseCase cases[] = {
        {{}, 0x90, 0, 0, 0, -1, nullptr},
        {{"q.txt"}, 0x90, 0, 0, 0, -1, "q.txt"},
        {{"/P"}, 0x92, 0, 0, 0, -1, nullptr},
        {{"-p"}, 0x92, 0, 0, 0, -1, nullptr},
        {{"/Pilot", "q.txt"}, 0x92, 0, 0, 0, -1, "q.txt"},
        {{"/R"}, 0x98, 0, 0, 0, -1, nullptr},
        {{"/R2"}, 0x98, 2, 0, 0, -1, nullptr},
        {{"-r17"}, 0x98, 17, 0, 0, -1, nullptr},
        {{"/R 3"}, 0x98, 3, 0, 0, -1, nullptr},
        {{"/R+4x"}, 0x98, 4, 0, 0, -1, nullptr},
        {{"/R2", "/R"}, 0x98, 0, 0, 0, -1, nullptr},
        {{"/T0"}, 0x90, 0, 0, 0, -1, nullptr},
        {{"/T/7"}, 0x90, 0, 0, 7, -1, nullptr},
        {{"/T20/0"}, 0x90, 0, 20, 0, -1, nullptr},
        {{"-T20-5"}, 0x90, 0, 20, 0, -1, nullptr},
        {{"/t20/5"}, 0x90, 0, 20, 5, -1, nullptr},
        {{"/T5/6/7"}, 0x90, 0, 5, 6, -1, nullptr},
        {{"/T30", "/T/4", "/T0/0"}, 0x90, 0, 30, 4, -1, nullptr},
        {{"/Tx/y"}, 0x90, 0, 0, 0, -1, nullptr},
        // Numbers are read as atoi reads them: any C white space may lead.
        {{"/R\r2"}, 0x98, 2, 0, 0, -1, nullptr},
        {{"/R\n\v\f-3"}, 0x98, -3, 0, 0, -1, nullptr},
        {{"/T\r20/\v5"}, 0x90, 0, 20, 5, -1, nullptr},
        {{"/Y"}, 0x90, 0, 0, 0, -1, nullptr},
        {{"/N"}, 0x90, 0, 0, 0, -1, nullptr},
        {{"/Np"}, 0x10, 0, 0, 0, -1, nullptr},
        {{"/Yp", "/Np"}, 0x10, 0, 0, 0, -1, nullptr},
        {{"/Np", "-yP"}, 0x90, 0, 0, 0, -1, nullptr},
        {{"/Nr"}, 0x80, 0, 0, 0, -1, nullptr},
        {{"/Ys"}, 0x490, 0, 0, 0, -1, nullptr},
        {{"/Yt"}, 0x91, 0, 0, 0, -1, nullptr},
        {{"-yps"}, 0x490, 0, 0, 0, -1, nullptr},
        {{"/Yrst", "/nRsT"}, 0x80, 0, 0, 0, -1, nullptr},
        {{"/Y9t"}, 0x91, 0, 0, 0, 1, nullptr},
        {{"/N9"}, 0x90, 0, 0, 0, 0, nullptr},
        {{"/Y9", "/N9"}, 0x90, 0, 0, 0, 0, nullptr},
        {{"/N9", "/y9"}, 0x90, 0, 0, 0, 1, nullptr},
        {{"q.txt", "/P", "/Np"}, 0x12, 0, 0, 0, -1, "q.txt"},
        // An absolute path to an existing file that is no directory is the
        // file name; a directory stays an option (here /T with no number).
        {{"/dev/null"}, 0x90, 0, 0, 0, -1, "/dev/null"},
        {{"/tmp"}, 0x90, 0, 0, 0, -1, nullptr},
        {{"/P", "/dev/null", "/R1"}, 0x9A, 1, 0, 0, -1, "/dev/null"},
        // A path whose first part is an existing directory is a file name,
        // whether or not the file exists.
        {{"/etc/vok-missing-question.txt"}, 0x90, 0, 0, 0, -1, "/etc/vok-missing-question.txt"},
        {{"/tmp/"}, 0x90, 0, 0, 0, -1, "/tmp/"},
        {{"/T20/5"}, 0x90, 0, 20, 5, -1, nullptr},
    };
    // A bare /R resets the depth to 0. /T reads a limit and, after a second separator, an
    // interval, and ignores anything after that. A zero or unreadable part keeps the earlier
    // value, so /T30 /T/4 /T0/0 ends with 30 and 4, and /T5/6/7 gives 5 and 6.
    for (const ParseCase& c : cases) {
        // The rows run in one test and some of them set the language globals, so the globals are
        // cleared before each row.
        reset();
        std::string label;
        for (const auto& a : c.args) label += a + " ";
        SCOPED_TRACE(label);
        Argv av(c.args);
        const RunSettings settings = parseArguments(av.argc(), av.argv());
        const char* file = settings.fileName;
        EXPECT_EQ(settings.flags, c.flags);
        EXPECT_EQ(settings.redundancyDepth, c.depth);
        EXPECT_EQ(settings.timeLimit, c.limit);
        EXPECT_EQ(settings.progressInterval, c.interval);
        // A -1 row expects the language to stay undecided. Other rows expect it decided, and the
        // last 9 letter wins: /Y9 /N9 ends in English.
        if (c.language < 0) {
            EXPECT_FALSE(languageDecided);
        } else {
            EXPECT_TRUE(languageDecided);
            EXPECT_EQ(japaneseMode, c.language == 1);
        }
        if (c.file) {
            ASSERT_NE(file, nullptr);
            EXPECT_STREQ(file, c.file);
        } else {
            EXPECT_EQ(file, nullptr);
        }
    }
}

struct EndCase {
    std::vector<std::string> args;
    int status;
    const char* out;  // null: the English usage text
};

// One parse of the collection options: minimum givens, keepGoing and record format. The flags must
// stay at 0x90 in every row.
struct CollectionCase {
    std::vector<std::string> args;
    int minimum;
    bool keep;
    char format;
    const char* file;
};

TEST_F(CommandLine, ParsesTheCollectionOptions) {
    // /M0 and a bare /M keep the earlier minimum, while a later nonzero number replaces it. The /O
    // letter is stored in lower case and the last /O counts. A lone - is taken as the file name.
    const CollectionCase cases[] = {
        {{"/M17"}, 17, false, 0, nullptr},
        {{"-m17", "/M"}, 17, false, 0, nullptr},
        {{"/M17", "/M0"}, 17, false, 0, nullptr},
        {{"/M17", "/M20"}, 20, false, 0, nullptr},
        {{"/K"}, 18, true, 0, nullptr},
        {{"-k", "/Oc"}, 18, true, 'c', nullptr},
        {{"/OJ"}, 18, false, 'j', nullptr},
        {{"/Oj", "/oC"}, 18, false, 'c', nullptr},
        {{"-"}, 18, false, 0, "-"},
        {{"/K", "-", "/Oj"}, 18, true, 'j', "-"},
    };
    for (const CollectionCase& c : cases) {
        reset();
        std::string label;
        for (const auto& a : c.args) label += a + " ";
        SCOPED_TRACE(label);
        Argv av(c.args);
        const RunSettings settings = parseArguments(av.argc(), av.argv());
        const char* file = settings.fileName;
        EXPECT_EQ(settings.minimumGivens, c.minimum);
        EXPECT_EQ(settings.keepGoing, c.keep);
        EXPECT_EQ(settings.recordFormat, c.format);
        EXPECT_EQ(settings.flags, 0x90u);
        if (c.file) {
            ASSERT_NE(file, nullptr);
            EXPECT_STREQ(file, c.file);
        } else {
            EXPECT_EQ(file, nullptr);
        }
    }
}

// vokMain prints and may exit, so each row runs in a child process through runInChild, which
// returns the exit status and the output. A help option gives the usage text and status 8 whatever
// follows it, but an undefined option before it is reported first. --version prints the version
// with status 0, even when an undefined option follows.
TEST_F(CommandLine, EndsTheRunWithItsMessageAndStatus) {
    const EndCase cases[] = {
        {{"/?"}, 8, nullptr},
        {{"/h"}, 8, nullptr},
        {{"-H"}, 8, nullptr},
        {{"/Help", "/x"}, 8, nullptr},
        {{"missing.txt", "/?"}, 8, nullptr},
        {{"/?", "/Y9"}, 8, nullptr},
        {{"/q"}, 8, "# vok:v1.2: undefined option parm(/q)\n"},
        {{"/Xa"}, 8, "# vok:v1.2: undefined option parm(/Xa)\n"},
        {{"/X"}, 8, "# vok:v1.2: Specify Question data file name\n"},
        {{"/"}, 8, "# vok:v1.2: undefined option parm(/)\n"},
        {{"-q"}, 8, "# vok:v1.2: undefined option parm(-q)\n"},
        {{"-x1"}, 8, "# vok:v1.2: undefined option parm(-x1)\n"},
        {{"/O"}, 8, "# vok:v1.2: undefined option parm(/O)\n"},
        {{"/Ox"}, 8, "# vok:v1.2: undefined option parm(/Ox)\n"},
        {{"/Ocj"}, 8, "# vok:v1.2: undefined option parm(/Ocj)\n"},
        {{"/Yq"}, 8, "# vok:v1.2: undefined option parm(/Yq)\n"},
        {{"/Y9q"}, 8, "# vok:v1.2: undefined option parm(/Y9q)\n"},
        {{"-N p"}, 8, "# vok:v1.2: undefined option parm(-N p)\n"},
        {{"/q", "/?"}, 8, "# vok:v1.2: undefined option parm(/q)\n"},
        {{"/xyz-missing-dir/q.txt"}, 8, "# vok:v1.2: undefined option parm(/xyz-missing-dir/q.txt)\n"},
        {{"a.txt", "b.txt", "/x"}, 8, "# vok:v1.2: too many positional parameter(b.txt)\n"},
        {{"/dev/null", "b.txt"}, 8, "# vok:v1.2: too many positional parameter(b.txt)\n"},
        {{"/P"}, 8, "# vok:v1.2: Specify Question data file name\n"},
        {{"/tmp"}, 8, "# vok:v1.2: Specify Question data file name\n"},
        {{"/N9"}, 8, "# vok:v1.2: Specify Question data file name\n"},
        // "問題データファイル名を指定して下さい" in CP932
        {{"/Y9"}, 8,
         "# vok:v1.2: \x96\xE2\x91\xE8\x83" "f\x81[\x83^\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xF0\x8E" "w\x92\xE8"
         "\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\n"},
        {{"missing.txt"}, 8, "# vok:v1.2: missing.txt Open failed\n"},
        {{"/Y9", "missing.txt"}, 8, "# vok:v1.2: missing.txt Open failed\n"},
        {{"."}, 8, "# vok:v1.2: . Open failed\n"},
        {{"/dev/null"}, 0, kBannerLine},
        {{"--version"}, 0, "vok v1.2\n"},
        {{"/P", "--version", "/x"}, 0, "vok v1.2\n"},
        {{"--versions"}, 8, "# vok:v1.2: undefined option parm(--versions)\n"},
        {{"--"}, 8, "# vok:v1.2: undefined option parm(--)\n"},
        {{"--Help"}, 8, "# vok:v1.2: undefined option parm(--Help)\n"},
        {{"/etc/vok-missing-question.txt"}, 8, "# vok:v1.2: /etc/vok-missing-question.txt Open failed\n"},
        {{"/srv/puzzles/q.txt"}, 8, "# vok:v1.2: /srv/puzzles/q.txt Open failed\n"},
        {{"/tmp/"}, 8, "# vok:v1.2: /tmp/ Open failed\n"},
    };
    for (const EndCase& c : cases) {
        std::string label;
        for (const auto& a : c.args) label += a + " ";
        SCOPED_TRACE(label);
        ChildResult r = runInChild([&] {
            Argv av(c.args);
            std::exit(vokMain(av.argc(), av.argv()));
        });
        // Every failure ends with status 8; only --version and an empty file give 0. /Y9 turns the
        // missing-file-name message into Japanese, but a named file's open failure stays in
        // English.
        EXPECT_EQ(r.status, c.status);
        if (c.out) EXPECT_EQ(r.out, c.out);
        else EXPECT_TRUE(isUsage(r.out)) << r.out;
    }
}

// With no argument at all, the usage text comes with status 4 instead of the 8 that /? gives.
TEST_F(CommandLine, NoArgumentShowsTheUsageWithStatus4) {
    ChildResult r = runInChild([] {
        Argv av({});
        std::exit(vokMain(av.argc(), av.argv()));
    });
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(isUsage(r.out)) << r.out;
}

struct CompletionCase {
    uint32_t flags;
    int depth;
    int limit;
    int interval;
    uint32_t wantFlags;
    int wantLimit;
    int wantInterval;
};

TEST_F(CommandLine, SolveFileCompletesTheOptions) {
    const CompletionCase cases[] = {
        {0x90, 0, 0, 0, 0x96, 15, 3},           // no /P: full ladder and quiet steps
        {0x92, 0, 0, 0, 0x92, 15, 3},           // /P: steps printed
        {0x98, 2, 0, 0, 0x209E, 15, 3},         // depth in bits 12..15
        {0x98, 17, 20, 5, 0x109E, 20, 5},       // only the low four bits of the depth
        {0x98, 16, 0, 7, 0x9E, 15, 7},          // 16 acts as 0
        {0x10, 0, 1, 0, 0x16, 1, 3},
    };
    // Without 0x02, solveFile adds 0x06; with 0x02 already set, the flags stay as they are. A zero
    // time limit becomes 15 and a zero interval becomes 3, while nonzero values stay. Depth 17 is
    // binary 10001, so only its 1 reaches bit 12: 0x98 | 0x06 | 0x1000 = 0x109E.
    for (const CompletionCase& c : cases) {
        reset();
        SCOPED_TRACE(c.flags);
        RunSettings settings;
        // Only the four fields under test are set; every other field keeps the RunSettings
        // default.
        settings.flags = c.flags;
        settings.redundancyDepth = c.depth;
        settings.timeLimit = c.limit;
        settings.progressInterval = c.interval;
        EXPECT_EQ(solveFile("/dev/null", settings), 0);  // no question: nothing failed, nothing printed
        EXPECT_EQ(settings.flags, c.wantFlags);
        EXPECT_EQ(settings.timeLimit, c.wantLimit);
        EXPECT_EQ(settings.progressInterval, c.wantInterval);
    }
}
