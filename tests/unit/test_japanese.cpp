// The two copies of the Japanese texts: the Shift-JIS copy made at build time
// equals the readable UTF-8 source converted, every text of the source is in
// the table that pairs them, and the output follows the locale's codeset.
#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/console.h"
#include "support/messages.h"
#include "support/msgjp.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Converts with a single iconv call. The output buffer is twice the input plus one byte, which is
// enough: a Japanese character takes three bytes in UTF-8 and two in CP932, and ASCII stays one
// byte. On failure it returns a marker text instead of aborting, so the comparison that follows
// fails and shows the reason.
std::string toCp932(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "(iconv_open failed)";
    std::string in = utf8;
    std::string out(in.size() * 2 + 1, '\0');
    char* ip = &in[0];
    char* op = &out[0];
    size_t il = in.size(), ol = out.size();
    // iconv moves ip and op forward and counts il and ol down as it works; a result of -1 means
    // the conversion stopped before the end of the input.
    size_t rc = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return "(not convertible)";
    // ol is the unused room left in out, so this trims out to the bytes written. For "答": 3 input
    // bytes give a buffer of 7; 2 bytes are written, ol ends at 5, and out becomes 2 bytes.
    out.resize(out.size() - ol);
    return out;
}

}  // namespace

// Walks both tables side by side until the CP932 table's null. Each entry must equal its UTF-8
// twin converted.
TEST(JapaneseTexts, ShiftJisCopyEqualsTheReadableTextsConverted) {
    const char* const* cp932 = jpTableCp932();
    const char* const* utf8 = jpTableUtf8();
    size_t n = 0;
    for (; cp932[n]; ++n) {
        ASSERT_NE(utf8[n], nullptr);
        EXPECT_EQ(std::string(cp932[n]), toCp932(utf8[n])) << n;
        // EXPECT_EQ on two char pointers compares addresses, so jpUtf8 must return the very same
        // UTF-8 entry for a CP932 entry.
        EXPECT_EQ(jpUtf8(cp932[n]), utf8[n]);
    }
    // Both tables must end at the same index.
    EXPECT_EQ(utf8[n], nullptr);
    EXPECT_GE(n, 46u);
    // A text that is not in the table comes back with the same contents; EXPECT_STREQ compares
    // characters, not addresses.
    EXPECT_STREQ(jpUtf8("not a Japanese text"), "not a Japanese text");
}

// Compares the set of names defined as const char jp...[] with the set of jp names inside the
// jpTable initializer. It then checks that the runtime table has as many entries as there are
// distinct listed names. A name listed twice shrinks the set, so the count check catches it.
TEST(JapaneseTexts, EveryTextOfTheSourceIsInTheTable) {
    std::ifstream in(VOK_SOURCE_DIR "/support/msgjp.cpp");
    ASSERT_TRUE(in.good());
    std::stringstream buf;
    buf << in.rdbuf();
    std::string src = buf.str();
    std::set<std::string> defined, listed;
    std::regex def(R"(const char (jp\w+)\[\] = )");
    for (auto it = std::sregex_iterator(src.begin(), src.end(), def); it != std::sregex_iterator(); ++it)
        defined.insert((*it)[1]);
    size_t table = src.find("jpTable[] = {");
    ASSERT_NE(table, std::string::npos);
    // The body runs from the table's opening to the first "};" after it.
    std::string body = src.substr(table, src.find("};", table) - table);
    std::regex name(R"(\b(jp\w+)\b)");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), name); it != std::sregex_iterator(); ++it)
        if ((*it)[1] != "jpTable") listed.insert((*it)[1]);
    EXPECT_EQ(defined, listed);
    size_t count = 0;
    while (jpTableCp932()[count]) ++count;
    EXPECT_EQ(count, listed.size());
}

// Japanese and its bytes by the environment, without /Y9 or /N9.
TEST(JapaneseTexts, LanguageAndBytesFollowTheLocale) {
    // An empty value in a case means that variable is unset, not set to "".
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* out;
    } cases[] = {
        {"C", "", "ja_JP.UTF-8", "EN"},                        // LC_ALL comes first
        {"", "ja_JP.UTF-8", "en_US.UTF-8", "\xE7\xAD\x94"},    // 答 in UTF-8
        {"", "", "ja_JP.UTF-8", "\xE7\xAD\x94"},
        {"", "", "ja_JP", "\x93\x9A"},                         // no codeset named: Shift-JIS
        {"ja_JP.eucJP", "", "", "\x93\x9A"},
        {"", "en_US.UTF-8", "ja_JP.UTF-8", "EN"},
        {"C.UTF-8", "", "", "EN"},
        {"", "", "", "EN"},
    };
    for (const auto& c : cases) {
        ChildResult r = runInChild([&] {
            for (auto [name, value] : {std::pair{"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}}) {
                if (*value) setenv(name, value, 1);
                else unsetenv(name);
            }
            // LC_CTYPE is removed so only the three variables of the case take part.
            unsetenv("LC_CTYPE");
            // Clears the decided language so that uerrmsginit judges the environment again.
            languageDecided = false;
            japaneseMode = false;
            uerrmsginit("", stdout);
            uerrmsg("EN", jpAnswerHeader);  // "------ 答 ------"
        });
        // "EN" means the English text is expected; any other value is the bytes expected for 答
        // inside the header.
        std::string want = std::string(c.out) == "EN" ? "EN\n" : "------ " + std::string(c.out) + " ------\n";
        EXPECT_EQ(r.out, want) << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
    }
}
