#include "question/reader.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/options.h"
#include "engine/board.h"
#include "support/messages.h"
#include "support/msgjp.h"

namespace {

const int kMaxItems = 25;

// One line of the file without its newline (and without a carriage return
// right before the newline). Content ends at a NUL byte.
struct Line {
    char* text = nullptr;
    size_t cap = 0;
};

bool readLine(FILE* file, Line& line) {
    ssize_t n = getline(&line.text, &line.cap, file);
    if (n < 0) return false;
    if (n > 0 && line.text[n - 1] == '\n') {
        line.text[--n] = '\0';
        if (n > 0 && line.text[n - 1] == '\r') line.text[--n] = '\0';
    }
    return true;
}

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Box edge of a one-line question whose first token has this length; 0 when
// the length is no such form.
int oneLineEdge(size_t length) {
    return length == 81 ? 3 : length == 256 ? 4 : length == 625 ? 5 : 0;
}

}  // namespace

long readerLine = 0;
long questionLine = 0;
int questionBoxSize = 0;
bool skipToSeparator = false;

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

int readQuestion(FILE* file, int* question) {
    static Line line;  // reused: lines of any length are read whole
    int rows = 0;
    int itemCount = 0;
    int n = 0;  // box edge of the question
    int* out = question;
    questionLine = 0;
    questionBoxSize = 0;

    while (rows < kMaxItems) {
        if (!readLine(file, line)) break;
        ++readerLine;
        const char* text = line.text;
        if (runFlags & rfEcho) uerrmsg("===>%s", nullptr, text);

        const char* p = text;
        while (*p == ' ') ++p;
        if (*p == '#') {
            skipToSeparator = false;
            continue;
        }

        size_t token = 0;
        while (p[token] && !isBlank(p[token])) ++token;
        const int edge = oneLineEdge(token);
        if (skipToSeparator) {
            // Passing over the rest of a bad question: a blank line, a
            // comment or a digit string ends it.
            const char* q = p;
            while (isBlank(*q)) ++q;
            if (edge == 0 && *q) continue;
            skipToSeparator = false;
            if (edge == 0) continue;
        }
        if (edge != 0) {
            // A whole question on one line. Met inside a question of item
            // lines it lands at the write position; a larger question then
            // ends as short of lines, so what does not fit is not stored.
            if (questionLine == 0) questionLine = readerLine;
            const int cells = edge * edge * edge * edge;
            long room = kMaxCells - (out - question);
            for (int i = 0; i < cells && i < room; ++i) out[i] = oneLineValue(p[i], edge);
            n = edge;
            rows = edge * edge;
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
        if (count == 0) continue;

        if (questionLine == 0) questionLine = readerLine;
        if (itemCount == 0) {
            if (count == 9) n = 3;
            else if (count == 16) n = 4;
            else if (count == 25) n = 5;
            else {
                skipToSeparator = true;  // where a run that goes on resumes
                uerrquestion("Maxtrix size err,9 or 16 or 25 number per line is OK\n%s", jpMatrixSize, text);
            }
            itemCount = count;
            questionBoxSize = n;
        }
        if (count != itemCount) {
            skipToSeparator = true;
            uerrquestion("data cnt err(prev line is %d)\n%s", jpDataCount, itemCount, text);
        }
        for (int i = 0; i < count; ++i) *out++ = leadingNumber(items[i]);
        if (++rows == itemCount) break;
    }

    if (rows == 0) {
        skipToSeparator = false;  // nothing left to pass over
        return -1;
    }
    if (rows < itemCount) uerrquestion("required just %d line for each probrem data", nullptr, itemCount);
    questionBoxSize = n;
    setSize(n);
    return 0;
}
