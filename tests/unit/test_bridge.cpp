// The Python module's engine side (python/bridge.h): questions read by the
// reader and solved into records in the pool's threads give the records of
// one solve after the other; errors come back instead of ending the process.
// Run under the thread sanitizer in CI.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "python/bridge.h"

namespace {

// The record without its wall time.
std::string withoutMs(const std::string& json) {
    // Cuts from the comma before the "ms" key up to, but not including, the next ',' or '}', so
    // the following field or the closing brace stays: {"a":1,"ms":12,"b":2} becomes {"a":1,"b":2}.
    // A record without the key comes back unchanged.
    const size_t at = json.find(",\"ms\":");
    if (at == std::string::npos) return json;
    // at + 6 steps over the six characters of ,"ms": and lands on the first character of the
    // value.
    size_t end = at + 6;
    while (end < json.size() && json[end] != ',' && json[end] != '}') ++end;
    return json.substr(0, at) + json.substr(end);
}

// Each test of this fixture calls bridgeInit before any other bridge call.
struct BridgeTest : ::testing::Test {
    void SetUp() override { bridgeInit(); }
};

const char kQuestions[] =
    "# three sizes, a vague one, a hard one\n"
    ".6.5.1.9.1...9..539....7....4.8...7.......5.8.817.5.3.....5.2............76..8...\n"
    "85...24..72......9..4.........1.7..23.5...9...4...........8..7..17..........36.4.\n"
    "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6.....8....4.9..5.......79\n"
    "..b...52.d.........g.7.c....f.....f.....8249b3c.......9.6..f8..72.6.a..7.....gf..f.b...8.cg.25.4.1..b.g.e.a.9.7"
    "..97...f3..2.16.e5.g9..8....1..b2.3..g..f4..d...8.e.4...b....7.5...a....9.3e.c...7.2...b.1.34.c.93....a21c.f.e"
    "bg...1...c..a.........8.....6.g4...\n"
    ".......218..4.......9......6..57..4.3.....8......2.....7.9..4...21...............\n"
    "1 2 3 4 5\n"
    "....7..2.8.......6.1.2.5...9.54....8.........3....85.1...3.2.8.4.......9.7..6....\n";

TEST_F(BridgeTest, ThreadsGiveTheRecordsOfOneAfterTheOther) {
    std::vector<BridgeQuestion> questions;
    BridgeError fatal;
    // /K: the question with too few givens and the row of five items are
    // items with their errors.
    EXPECT_EQ(bridgeReadSource(kQuestions, false, true, 1, -1, questions, fatal), 7);
    ASSERT_FALSE(fatal.set);
    ASSERT_EQ(questions.size(), 7u);
    EXPECT_EQ(questions[3].edge, 4);
    // The reader's message is kept word for word, with the offending line after a newline.
    EXPECT_EQ(questions[5].error, "Maxtrix size err,9 or 16 or 25 number per line is OK\n1 2 3 4 5");
    EXPECT_EQ(questions[6].line, 8);
    // Both record kinds are compared: plain records, and records with steps and redundancy depth
    // 1.
    for (bool steps : {false, true}) {
        BridgeOptions options;
        options.keepGoing = true;
        options.steps = steps;
        options.redundancy = steps ? 1 : 0;
        // Each question solved by itself on this thread gives the reference record. With keepGoing
        // even the items with errors come back as records, so every bridgeSolve here returns true.
        std::vector<std::string> alone(questions.size());
        for (size_t i = 0; i < questions.size(); ++i) {
            BridgeError error;
            ASSERT_TRUE(bridgeSolve(questions[i], options, alone[i], error)) << error.message;
        }
        EXPECT_NE(alone[2].find("\"result\":\"vague\""), std::string::npos);
        EXPECT_NE(alone[4].find("\"message\":\"Specify minimum 18 init data\""), std::string::npos);
        for (int threads : {2, 3}) {
            std::vector<std::string> json;
            std::vector<BridgeError> errors;
            // The trailing () value-initializes every flag to false, so each true seen afterwards
            // was set by bridgeSolveMany for that item.
            std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[questions.size()]());
            // -1 means no item stopped the run, because keepGoing turns errors into records.
            EXPECT_EQ(bridgeSolveMany(questions, options, threads, json, errors, nullptr, nullptr, done.get()), -1);
            ASSERT_EQ(json.size(), alone.size());
            for (size_t i = 0; i < json.size(); ++i) {
                EXPECT_TRUE(done[i].load());
                // Only the wall time may differ between a threaded record and the one solved
                // alone.
                EXPECT_EQ(withoutMs(json[i]), withoutMs(alone[i])) << i;
            }
        }
    }
}

TEST_F(BridgeTest, ErrorsComeBackWithTheirStatus) {
    std::vector<BridgeQuestion> questions;
    BridgeError fatal;
    // Without /K reading stops at the first bad question, the last item.
    EXPECT_EQ(bridgeReadSource(kQuestions, false, false, 1, -1, questions, fatal), 6);
    ASSERT_EQ(questions.size(), 6u);
    BridgeOptions options;
    std::vector<std::string> json;
    std::vector<BridgeError> errors;
    // Without keepGoing the return is the index of the item that stopped the run: 4, the question
    // with too few givens. Its error sits at the same index, with status 8.
    EXPECT_EQ(bridgeSolveMany(questions, options, 2, json, errors, nullptr, nullptr), 4);
    EXPECT_EQ(errors[4].message, "Specify minimum 18 init data");
    EXPECT_EQ(errors[4].status, 8);
    BridgeError error;
    std::string record;
    // The item that carries a reader error also fails when solved on its own, with the same
    // status.
    EXPECT_FALSE(bridgeSolve(questions[5], options, record, error));
    EXPECT_EQ(error.status, 8);

    questions.clear();
    // true takes the source as a path. A file that cannot be opened gives no items, a fatal error
    // and the return 0.
    EXPECT_EQ(bridgeReadSource("/nonexistent/q.txt", true, false, 1, -1, questions, fatal), 0);
    EXPECT_TRUE(fatal.set);
    EXPECT_EQ(fatal.message, "/nonexistent/q.txt Open failed");
    EXPECT_EQ(fatal.status, 8);
}

TEST_F(BridgeTest, ReadsARangeOfItems) {
    std::vector<BridgeQuestion> questions;
    BridgeError fatal;
    // Starting from item 3, two items are read: items 3 and 4 are kept and the return is 4, the
    // last item reached.
    EXPECT_EQ(bridgeReadSource(kQuestions, false, true, 3, 2, questions, fatal), 4);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].index, 3);
    EXPECT_EQ(questions[0].line, 4);
    EXPECT_EQ(questions[1].index, 4);
    questions.clear();
    // A first item past the end still reads through all 7 items and keeps none of them.
    EXPECT_EQ(bridgeReadSource(kQuestions, false, true, 1000, -1, questions, fatal), 7);
    EXPECT_TRUE(questions.empty());
}

TEST_F(BridgeTest, ReadingFromAMarkReadsWhatReadingOnReads) {
    char path[] = "/tmp/vok_bridge_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::FILE* f = fdopen(fd, "w");
    // Rows with comments between bands, and the damaged questions.
    std::fputs("5 3 _ _ 7 _ _ _ _\n6 _ _ 1 9 5 _ _ _\n_ 9 8 _ _ _ _ 6 _\n#====\n8 _ _ _ 6 _ _ _ 3\n"
               "4 _ _ 8 _ 3 _ _ 1\n7 _ _ _ 2 _ _ _ 6\n\n#====\n_ 6 _ _ _ _ 2 8 _\n_ _ _ 4 1 9 _ _ 5\n"
               "_ _ _ _ 8 _ _ 7 9\n",
               f);
    // kQuestions follows the first question's 12 lines, so its item k becomes the file's item k +
    // 1, and the row of five becomes item 7.
    std::fputs(kQuestions, f);
    std::fclose(f);
    std::vector<BridgeQuestion> all;
    std::vector<BridgeMark> marks;
    BridgeError fatal;
    EXPECT_EQ(bridgeReadSource(path, true, true, 1, -1, all, fatal, nullptr, 1, &marks), 8);
    // A mark after every question read whole: not after item 7, the row of
    // five items.
    std::vector<long> after;
    for (const BridgeMark& mark : marks) after.push_back(mark.items);
    EXPECT_EQ(after, (std::vector<long>{1, 2, 3, 4, 5, 6, 8}));
    EXPECT_EQ(marks[0].line, 12);
    for (const BridgeMark& mark : marks) {
        std::vector<BridgeQuestion> part;
        // Two items are read from the item after each mark, and the return is the last item
        // reached, capped at 8. After mark 6, items 7 and 8 come back and the return is 8. After
        // mark 8 nothing is left, and the return is still 8.
        EXPECT_EQ(bridgeReadSource(path, true, true, mark.items + 1, 2, part, fatal, &mark),
                  std::min<long>(mark.items + 2, 8));
        for (const BridgeQuestion& q : part) {
            // Item numbers start at 1, so item q.index is all[q.index - 1]. Each item read from a
            // mark must match the whole read in values, line and error.
            const BridgeQuestion& whole = all[static_cast<size_t>(q.index - 1)];
            EXPECT_EQ(q.values, whole.values);
            EXPECT_EQ(q.line, whole.line);
            EXPECT_EQ(q.error, whole.error);
        }
    }
    // Deletes the temporary file that mkstemp created.
    std::remove(path);
}

TEST_F(BridgeTest, GeneratesAsTheCommandLineDoes) {
    std::vector<std::string> first, again;
    BridgeError stopped;
    // The same arguments with the same seed, 42, must give the same records, apart from wall time.
    EXPECT_EQ(bridgeGenerate(2, 0, 3, 0, 42, first, stopped, nullptr, nullptr), 2);
    EXPECT_FALSE(stopped.set);
    EXPECT_EQ(bridgeGenerate(2, 0, 3, 0, 42, again, stopped, nullptr, nullptr), 2);
    ASSERT_EQ(first.size(), 2u);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(withoutMs(first[i]), withoutMs(again[i]));
    // The first question of seed 42 is its own seed's.
    EXPECT_NE(first[0].find("\"seed\":\"42\""), std::string::npos);
}

}  // namespace
