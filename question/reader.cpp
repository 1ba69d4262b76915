#include "question/reader.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/geometry.h"
#include "support/messages.h"
#include "support/msgjp.h"

namespace {

const int kMaxItems = 25;
const size_t kShownRoom = kReaderShownRoom;
const size_t kTokenRoom = kReaderTokenRoom;
using Line = ReaderLine;
// The item count of rows that may be left over from a line that could not
// begin a question, whatever their count (restCount).
const int kAnyCount = -1;

inline bool isBlank(int c) { return c == ' ' || c == '\t'; }

// Builds the shortened copy of a long line one character at a time.
struct Packer {
    char* out;
    size_t len = 0;
    int words = 0;
    bool atStart = true;   // still in the leading blanks
    bool leadTab = false;  // the leading blanks hold a tab
    bool inBlank = false;  // a run of blanks waits to be written
    size_t wordLen = 0;
    size_t wordStart = 0;
    // The word's leading number as it is read: 0 before, 1 after a sign,
    // 2 in its digits, 3 ended.
    int numState = 0;
    size_t numEnd = 0;  // position in the word of the character that ended it
    bool negative = false;
    long long value = 0;

    void put(char c) { out[len++] = c; }

    // True when nothing more of the line needs keeping: 25 words are done
    // (then only the end of the line matters), or the current word runs on
    // past what is kept and its number has ended (then only a blank, which
    // ends the word, matters: blanksMatter).
    bool idle(bool& blanksMatter) const {
        blanksMatter = words < kMaxItems;
        return words >= kMaxItems || (wordLen > kTokenRoom && numState == 3);
    }

    void endWord() {
        if (wordLen > kTokenRoom) {
            if (numState == 3 && numEnd <= kTokenRoom) {
                len = wordStart + kTokenRoom;  // the number ended within the kept part
            } else {
                long long v = negative ? -value : value;
                if (v > INT_MAX) v = INT_MAX;
                if (v < INT_MIN) v = INT_MIN;
                len = wordStart + static_cast<size_t>(std::snprintf(out + wordStart, 16, "%lld", v));
                while (len < wordStart + kTokenRoom) put('x');
            }
            put('x');
        }
        wordLen = 0;
        ++words;
    }

    void add(int c) {
        if (words >= kMaxItems) return;
        if (isBlank(c)) {
            if (wordLen > 0) endWord();
            if (atStart && c == '\t') leadTab = true;
            inBlank = true;
            return;
        }
        if (inBlank) {
            put(atStart && leadTab ? '\t' : ' ');
            inBlank = false;
            if (words >= kMaxItems) return;
        }
        atStart = false;
        if (wordLen == 0) {
            wordStart = len;
            numState = 0;
            negative = false;
            value = 0;
        }
        ++wordLen;
        if (numState < 3) {
            if (numState == 0 && (c == '+' || c == '-')) {
                negative = c == '-';
                numState = 1;
            } else if (c >= '0' && c <= '9') {
                if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (c - '0');
                numState = 2;
            } else {
                numState = 3;
                numEnd = wordLen;
            }
        }
        if (wordLen <= kTokenRoom) put(static_cast<char>(c));
    }

    void finish() {
        if (wordLen > 0) endWord();
        if (inBlank && words < kMaxItems) put(atStart && leadTab ? '\t' : ' ');
        out[len] = '\0';
    }
};

// Reads the next line whole into line. Returns false at the end of the file.
// A failing read ends the run with "%s Read failed". Before the first line
// of the input (atStart) a UTF-8 byte-order mark is passed over.
bool readLine(FILE* file, Line& line, bool atStart, const char* fileName) {
    Packer packer;
    packer.out = line.packed;
    // The packer is fed only once the line outgrows shown: it then takes
    // shown's characters first, as they came.
    bool packing = false;
    auto catchUp = [&]() {
        for (size_t i = 0; i < kShownRoom; ++i) packer.add(static_cast<unsigned char>(line.shown[i]));
        packing = true;
    };
    size_t shown = 0;
    long long length = 0;  // of the content, up to a NUL byte
    bool ended = false;    // a NUL byte ended the content
    bool pendingCr = false;
    bool any = false;
    int c;
    // Bytes taken while looking for the mark that were not the mark: read
    // again first.
    int lead[3];
    int leadCount = 0;
    int leadPos = 0;
    if (atStart) {
        static const int mark[3] = {0xEF, 0xBB, 0xBF};
        while (leadCount < 3 && (c = getc_unlocked(file)) != EOF) {
            lead[leadCount++] = c;
            if (c != mark[leadCount - 1]) break;
        }
        if (leadCount == 3 && lead[2] == mark[2]) leadCount = 0;
    }
    if (leadCount == 0) {
        // The line's plain characters up to the first other byte (line
        // break, carriage return, NUL, the end) are kept as they come while
        // shown has room after them; that byte is then read again first.
        while (shown + 1 < kShownRoom) {
            c = getc_unlocked(file);
            if (c == '\n' || c == '\r' || c == '\0' || c == EOF) {
                lead[0] = c;
                leadCount = 1;
                break;
            }
            any = true;
            ++length;
            line.shown[shown++] = static_cast<char>(c);
        }
    }
    while ((c = leadPos < leadCount ? lead[leadPos++] : getc_unlocked(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (ended) continue;
        if (pendingCr) {
            // the carriage return was not the last thing before the newline
            ++length;
            if (shown < kShownRoom) {
                line.shown[shown++] = '\r';
            } else {
                if (!packing) catchUp();
                packer.add('\r');
            }
            pendingCr = false;
        }
        if (c == '\r') {
            pendingCr = true;
            continue;
        } else if (c == '\0') {
            ended = true;
        } else {
            ++length;
            if (shown < kShownRoom) {
                line.shown[shown++] = static_cast<char>(c);
            } else {
                if (!packing) catchUp();
                packer.add(c);
            }
        }
        bool blanksMatter;
        if (shown == kShownRoom && !packing) catchUp();
        if (shown == kShownRoom && packer.idle(blanksMatter)) {
            // Only the length counts until a character that matters.
            while ((c = getc_unlocked(file)) != EOF && c != '\n' && c != '\r' && c != '\0' &&
                   !(blanksMatter && isBlank(c)))
                ++length;
            if (c == EOF) break;
            ungetc(c, file);
        }
    }
    if (c == EOF) {
        if (std::ferror(file)) uerrexit("%s Read failed", nullptr, fileName);
        if (!any) return false;
        // A carriage return that ends the last line goes as one before a
        // newline does: it is simply not kept.
    }
    line.shown[shown] = '\0';
    line.hidden = length - static_cast<long long>(shown);
    if (line.hidden == 0) {
        line.text = line.shown;
    } else {
        packer.finish();
        line.text = line.packed;
    }
    return true;
}

// Quotes the line as its last argument: tells the message formatter how much
// of it was not kept.
const char* quoted(const Line& line) {
    uerrhidden(line.hidden);
    return line.shown;
}

// Box edge of a one-line question whose first token has this length; 0 when
// the length is no such form.
int oneLineEdge(size_t length) {
    return length == 81 ? 3 : length == 256 ? 4 : length == 625 ? 5 : 0;
}

// Box edge of a question whose rows have this many items; 0 for no size.
int itemsEdge(int count) {
    return count == 9 ? 3 : count == 16 ? 4 : count == 25 ? 5 : 0;
}

}  // namespace

void startReading(ReaderState& r, const char* fileName, bool echo, bool keepGoing) {
    r.fileName = fileName;
    r.echo = echo;
    r.keepGoing = keepGoing;
    r.line = 0;
    r.questionLine = 0;
    r.questionBoxSize = 0;
    r.skipRows = 0;
    r.lineHeld = false;
    r.restCount = 0;
}

int oneLineValue(char c, int n) {
    if (c >= '1' && c <= '9') return c - '0';
    if (n > 3) {
        if (c >= 'a' && c <= 'p') return c - 'a' + 10;
        if (c >= 'A' && c <= 'P') return c - 'A' + 10;
    }
    return 0;
}

int leadingNumber(const char* text) {
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (*p - '0');
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int readQuestion(ReaderState& r, FILE* file, int* question) {
    Line& line = r.text;
    int rows = 0;
    int itemCount = 0;
    int n = 0;  // box edge of the question
    int* out = question;
    bool blankAfterRow = false;  // a blank line stands behind the last row
    bool mayBeRest = false;      // its rows may be left over from what came before (/K)
    r.questionLine = 0;
    r.questionBoxSize = 0;

    while (rows < kMaxItems) {
        if (r.lineHeld) {
            r.lineHeld = false;  // counted and echoed when it was read
        } else {
            if (!readLine(file, line, r.line == 0, r.fileName)) break;
            ++r.line;
            if (r.echo) uerrmsg("===>%s", nullptr, quoted(line));
        }
        const char* text = line.text;

        const char* p = text;
        while (*p == ' ') ++p;
        if (*p == '#') continue;

        size_t token = 0;
        while (p[token] && !isBlank(p[token])) ++token;
        const int edge = oneLineEdge(token);
        if (r.skipRows > 0) {
            // Passing over the rest of a broken question: its item lines
            // count down; a blank line ends the passing over, and so does a
            // one-line question, which is read at once.
            if (edge == 0) {
                const char* q = p;
                while (isBlank(*q)) ++q;
                if (*q) {
                    --r.skipRows;
                } else {
                    r.skipRows = 0;
                    r.restCount = 0;
                }
                continue;
            }
            r.skipRows = 0;
        }
        if (edge != 0) {
            if (rows > 0 && r.keepGoing) {
                // A one-line question is never rows of the question in hand:
                // that question ends short here and this line is read next.
                r.lineHeld = true;
                break;
            }
            // A whole question on one line. Met inside a question of item
            // lines it lands at the write position; a larger question then
            // ends as short of lines, so what does not fit is not stored.
            if (r.questionLine == 0) r.questionLine = r.line;
            const int cells = edge * edge * edge * edge;
            long room = kMaxCells - (out - question);
            for (int i = 0; i < cells && i < room; ++i) out[i] = oneLineValue(p[i], edge);
            n = edge;
            rows = edge * edge;
            r.restCount = 0;
            break;
        }

        // Split into items at blanks and tabs; only the first 25 count.
        const char* items[kMaxItems];
        int count = 0;
        for (const char* q = text; *q && count < kMaxItems;) {
            while (isBlank(*q)) ++q;
            if (!*q) break;
            items[count++] = q;
            while (*q && !isBlank(*q)) ++q;
        }
        if (count == 0) {
            if (rows == 0) {
                r.restCount = 0;
            } else if (r.keepGoing && rows % n != 0) {
                // A blank line between bands is layout; anywhere else in a
                // question rows are missing: the question ends here (/K),
                // and the next line begins what comes next.
                r.restCount = 0;
                if (mayBeRest) {
                    // Rows right behind a question of their size, or behind
                    // a broken one, cut short: what was left over of that
                    // question, which has its record. Passed over.
                    rows = 0;
                    itemCount = 0;
                    n = 0;
                    out = question;
                    mayBeRest = false;
                    r.questionLine = 0;
                    r.questionBoxSize = 0;
                    continue;
                }
                break;
            } else {
                blankAfterRow = true;
            }
            continue;
        }

        if (r.questionLine == 0) r.questionLine = r.line;
        if (itemCount == 0) {
            // A line that cannot begin a question is an error of its own;
            // a run that goes on reads on from the next line, whose rows,
            // if a blank line cuts them short, are passed over as the rest
            // of the broken question.
            n = itemsEdge(count);
            if (n == 0) {
                r.restCount = kAnyCount;
                uerrquestion("Maxtrix size err,9 or 16 or 25 number per line is OK\n%s", jpMatrixSize, quoted(line));
            }
            itemCount = count;
            r.questionBoxSize = n;
            mayBeRest = r.restCount == kAnyCount || r.restCount == count;
            r.restCount = 0;
        }
        if (count != itemCount && r.keepGoing && blankAfterRow) {
            // Behind a blank line, a row that does not fit begins what comes
            // next: the question in hand ends short here (/K).
            r.lineHeld = true;
            break;
        }
        if (count != itemCount) {
            // A run that goes on passes over the rest of this question: the
            // rows its first row announced, this one counted.
            r.skipRows = itemCount - (rows + 1);
            r.restCount = itemCount;
            uerrquestion("data cnt err(prev line is %d)\n%s", jpDataCount, itemCount, quoted(line));
        }
        for (int i = 0; i < count; ++i) *out++ = leadingNumber(items[i]);
        blankAfterRow = false;
        if (++rows == itemCount) {
            r.restCount = itemCount;
            break;
        }
    }

    if (rows == 0) {
        r.skipRows = 0;  // nothing left to pass over
        return -1;
    }
    if (rows < itemCount) uerrquestion("required just %d line for each probrem data", nullptr, itemCount);
    r.questionBoxSize = n;
    return 0;
}
