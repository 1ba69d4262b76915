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

}  // namespace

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

    while (rows < kMaxItems) {
        if (!readLine(file, line)) break;
        const char* text = line.text;
        if (runFlags & rfEcho) uerrmsg("===>%s", nullptr, text);

        const char* p = text;
        while (*p == ' ') ++p;
        if (*p == '#') continue;

        size_t token = 0;
        while (p[token] && !isBlank(p[token])) ++token;
        if (token == 81) {
            // A whole 9 x 9 question on one line. Met inside a question of
            // item lines it lands at the write position; a larger question
            // then ends as short of lines, so what does not fit is not stored.
            long room = kMaxCells - (out - question);
            for (int i = 0; i < 81 && i < room; ++i) out[i] = (p[i] >= '1' && p[i] <= '9') ? p[i] - '0' : 0;
            n = 3;
            rows = 9;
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

        if (itemCount == 0) {
            if (count == 9) n = 3;
            else if (count == 16) n = 4;
            else if (count == 25) n = 5;
            else uerrexit("Maxtrix size err,9 or 16 or 25 number per line is OK\n%s", jpMatrixSize, text);
            itemCount = count;
        }
        if (count != itemCount) uerrexit("data cnt err(prev line is %d)\n%s", jpDataCount, itemCount, text);
        for (int i = 0; i < count; ++i) *out++ = leadingNumber(items[i]);
        if (++rows == itemCount) break;
    }

    if (rows == 0) return -1;
    if (rows < itemCount) uerrexit("required just %d line for each probrem data", nullptr, itemCount);
    setSize(n);
    return 0;
}
