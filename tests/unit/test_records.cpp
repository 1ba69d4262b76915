// Records for other programs: exact CSV and JSON text of hand-filled
// records, with fields that need quoting and escaping; the one-line form;
// the UTF-8 helpers that the JSON text relies on.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "report/records.h"
#include "support/messages.h"
#include "support/charset.h"

namespace {

std::string written(char format, const QuestionRecord& r, bool header = false) {
    char* data = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&data, &size);
    if (header) writeRecordHeader(out, format);
    writeRecord(out, format, r);
    std::fclose(out);
    std::string text(data, size);
    std::free(data);
    return text;
}

QuestionRecord* fresh() {
    static QuestionRecord r;
    clearRecord(r);
    return &r;
}

}  // namespace

TEST(Records, ErrorRecordInCsvQuotesCommasQuotesAndLineBreaks) {
    QuestionRecord& r = *fresh();
    r.index = 7;
    r.line = 54;
    r.result = "error";
    std::strcpy(r.message, "size err,9\n1,\"x\"");
    r.ms = 0.25;
    EXPECT_EQ(written('c', r, true),
              "index,line,size,givens,result,level,solutions,trials,question,solution,alternative,"
              "redundancy_level,redundancy_listed,message,ms\r\n"
              "7,54,,,error,,,,,,,,,\"size err,9\n1,\"\"x\"\"\",0.250\r\n");
}

TEST(Records, SolvedRecordInCsvAndJson) {
    QuestionRecord& r = *fresh();
    r.index = 1;
    r.line = 2;
    r.size = 9;
    r.givens = 30;
    r.result = "solved";
    r.level = "Easy";
    r.solutions = 1;
    r.trials = 0;
    std::strcpy(r.question, "5.3");
    std::strcpy(r.solution, "513");
    r.redundancyLevel = 0;
    r.redundancyListed = 0;
    r.ms = 1.5;
    EXPECT_EQ(written('c', r), "1,2,9,30,solved,Easy,1,0,5.3,513,,0,0,,1.500\r\n");
    EXPECT_EQ(written('j', r),
              "{\"index\":1,\"line\":2,\"size\":9,\"givens\":30,\"result\":\"solved\",\"level\":\"Easy\","
              "\"solutions\":1,\"trials\":0,\"question\":\"5.3\",\"solution\":\"513\",\"alternative\":null,"
              "\"redundancy_level\":0,\"redundancy_listed\":0,\"message\":null,\"ms\":1.500}\n");
}

TEST(Records, JsonEscapesControlsQuotesBackslashesAndBytesThatAreNotUtf8) {
    QuestionRecord& r = *fresh();
    r.index = 3;
    r.result = "error";
    // a quote, a backslash, tab, newline, CR, 0x01, a lone 0xFF, a lone
    // continuation byte, a cut sequence, and a well-formed "あ"
    std::strcpy(r.message, "\"\\\t\n\r\x01\xff\x80\xe3\x81" "a\xe3\x81\x82");
    std::string text = written('j', r);
    std::string want = "\"message\":\"\\\"\\\\\\t\\n\\r\\u0001\\u00ff\\u0080\\u00e3\\u0081a\xe3\x81\x82\"";
    EXPECT_NE(text.find(want), std::string::npos) << text;
    EXPECT_NE(text.find("\"size\":null,\"givens\":null"), std::string::npos) << text;
}

// Every byte below 0x20 and 0x7F is escaped; 0x20 and 0x7E are themselves.
TEST(Records, JsonEscapesEveryControlByteAndNothingAbove) {
    struct Case {
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"\x1f", "\"\\u001f\""},  {"\x01", "\"\\u0001\""},   {"\x1b[", "\"\\u001b[\""},
        {"\x20", "\" \""},          {"\x7f", "\"\\u007f\""},   {"\x7e", "\"~\""},
        {"a\x1f\x20\x7f" "b", "\"a\\u001f \\u007fb\""},
    };
    for (const Case& c : cases) {
        QuestionRecord& r = *fresh();
        r.index = 1;
        r.result = "error";
        std::strcpy(r.message, c.text);
        std::string text = written('j', r);
        EXPECT_NE(text.find(std::string("\"message\":") + c.want + ","), std::string::npos) << text;
    }
}

// A line that is not known (0) is null in JSON and an empty field in CSV,
// never a 0; so is an unknown size.
TEST(Records, UnknownLineIsNullInJsonAndEmptyInCsv) {
    QuestionRecord& r = *fresh();
    r.index = 4;
    r.result = "error";
    std::strcpy(r.message, "stopped");
    r.ms = 0.5;
    EXPECT_EQ(written('c', r), "4,,,,error,,,,,,,,,stopped,0.500\r\n");
    EXPECT_EQ(written('j', r),
              "{\"index\":4,\"line\":null,\"size\":null,\"givens\":null,\"result\":\"error\",\"level\":null,"
              "\"solutions\":null,\"trials\":null,\"question\":null,\"solution\":null,\"alternative\":null,"
              "\"redundancy_level\":null,\"redundancy_listed\":null,\"message\":\"stopped\",\"ms\":0.500}\n");
    r.line = 12;
    EXPECT_EQ(written('c', r), "4,12,,,error,,,,,,,,,stopped,0.500\r\n");
    EXPECT_NE(written('j', r).find("\"line\":12,"), std::string::npos);
}

TEST(Records, JsonCarriesStepsAndChains) {
    QuestionRecord& r = *fresh();
    r.index = 1;
    r.size = 9;
    r.result = "solved";
    r.withRedundancy = true;
    // The outcome keeps cells as indexes, rows and columns from 0; the
    // record shows them from 1.
    static Outcome o{};
    clearOutcome(o);
    OutcomeChain chain{};
    chain.length = 2;
    chain.cells[0] = 0 * 9 + 1;
    chain.givens[0] = 3;
    chain.cells[1] = 3 * 9 + 4;
    chain.givens[1] = 6;
    addChain(o.chains, chain);
    r.withSteps = true;
    OutcomeStep step{0, 8, 2, Level::Easy, "m1R", suRow, 0, mdLastCellRow, mdNone, 0, false, {}, 0, 0, 0, 0, 0};
    addStep(o.steps, step);
    r.outcome = &o;
    std::string text = written('j', r);
    EXPECT_NE(text.find(",\"redundancy\":[[[1,2,3],[4,5,6]]],\"steps\":[[1,9,2,\"Easy\",\"m1R\",\"Last empty cell: the only empty cell of row 1\"]]}\n"),
              std::string::npos)
        << text;
}

// A record is gathered in pieces of a few kilobytes: one of 1500 chains
// comes out whole, in order, across the pieces.
TEST(Records, LongJsonRecordComesOutWhole) {
    QuestionRecord& r = *fresh();
    r.index = 7;
    r.size = 9;
    r.result = "solved";
    r.withRedundancy = true;
    static Outcome o{};
    clearOutcome(o);
    std::string want = "{\"index\":7,\"line\":null,\"size\":9,\"givens\":null,\"result\":\"solved\",\"level\":null,"
                       "\"solutions\":null,\"trials\":null,\"question\":null,\"solution\":null,\"alternative\":null,"
                       "\"redundancy_level\":null,\"redundancy_listed\":null,\"message\":null,\"ms\":0.000,"
                       "\"redundancy\":[";
    for (int k = 0; k < 1500; ++k) {
        OutcomeChain chain{};
        chain.length = 1;
        chain.cells[0] = static_cast<int16_t>(k % 81);
        chain.givens[0] = static_cast<int8_t>(k % 9 + 1);
        addChain(o.chains, chain);
        want += (k ? ",[[" : "[[") + std::to_string(k % 81 / 9 + 1) + "," + std::to_string(k % 81 % 9 + 1) + "," +
                std::to_string(k % 9 + 1) + "]]";
    }
    want += "]}\n";
    r.outcome = &o;
    EXPECT_EQ(written('j', r), want);
}

// A generated question's 64-bit seed: a string in JSON, a number in CSV.
TEST(Records, SeedKeepsAllSixtyFourBits) {
    QuestionRecord& r = *fresh();
    r.index = 1;
    r.withSeed = true;
    r.seed = 18446744073709551615ull;
    r.ms = 12.0625;
    EXPECT_EQ(written('c', r), "1,,,,,,,,,,,,,,12.063,18446744073709551615\r\n");
    const std::string json = written('j', r);
    EXPECT_NE(json.find(",\"ms\":12.063,\"seed\":\"18446744073709551615\"}\n"), std::string::npos) << json;
}

TEST(Records, OneLineFormUsesDigitsLettersAndDots) {
    int values[256] = {};
    values[0] = 1;
    values[1] = 9;
    values[2] = 10;
    values[3] = 16;
    values[4] = 25;
    values[5] = 26;
    values[6] = -1;
    char out[257];
    oneLineForm(values, 4, out);
    EXPECT_EQ(std::string(out, 8), "19agp??.");
    EXPECT_EQ(std::strlen(out), 256u);
}

TEST(Charset, RecognisesUtf8AndConvertsShiftJis) {
    EXPECT_TRUE(isUtf8("abc", 3));
    EXPECT_TRUE(isUtf8("\xe3\x81\x82", 3));
    EXPECT_FALSE(isUtf8("\xe3\x81", 2));
    EXPECT_FALSE(isUtf8("\xed\xa0\x80", 3));  // a surrogate
    EXPECT_FALSE(isUtf8("\xc0\xaf", 2));      // an overlong form
    char buf[64];
    EXPECT_STREQ(utf8Text("\x82\xa0(rc=%d)", buf, sizeof buf), "\xe3\x81\x82(rc=%d)");  // "あ" in Shift-JIS
    const char* plain = "rc=%d";
    EXPECT_EQ(utf8Text(plain, buf, sizeof buf), plain);
}

TEST(QuestionErrors, WithARecoveryPointTheErrorIsKeptAndTheRunComesBack) {
    static QuestionRecovery recovery;
    static int passes;
    struct Lang {
        bool japanese;
        bool utf8;
        const char* want;
    };
    // "問題データに誤りがあります(rc=%d)" as Shift-JIS bytes, the form of the
    // output's character set, and its UTF-8 form for JSON.
    static const char sjis[] = "\x96\xe2\x91\xe8\x83\x66\x81\x5b\x83\x5e\x82\xc9\x8c\xeb\x82\xe8\x82\xaa"
                               "\x82\xa0\x82\xe8\x82\xdc\x82\xb7(rc=%d)";
    static const Lang langs[] = {
        {false, true, "Initial data error(rc=4)"},
        {true, false, "\x96\xe2\x91\xe8\x83\x66\x81\x5b\x83\x5e\x82\xc9\x8c\xeb\x82\xe8\x82\xaa"
                      "\x82\xa0\x82\xe8\x82\xdc\x82\xb7(rc=4)"},
        {true, true, "問題データに誤りがあります(rc=4)"},
    };
    const bool decided = languageDecided, japanese = japaneseMode;
    languageDecided = true;
    for (passes = 0; passes < 3; ++passes) {
        japaneseMode = langs[passes].japanese;
        recovery.silent = true;
        recovery.utf8 = langs[passes].utf8;
        recovery.text[0] = '\0';
        questionRecovery = &recovery;
        if (setjmp(recovery.jump) == 0) {
            uerrquestion("\nInitial data error(rc=%d)", sjis, 4);
            ADD_FAILURE() << "uerrquestion returned";
        }
        EXPECT_STREQ(recovery.text, langs[passes].want);
    }
    questionRecovery = nullptr;
    languageDecided = decided;
    japaneseMode = japanese;
}
