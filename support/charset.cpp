/*
 * Checks text for well-formed UTF-8 and converts it when it is not. isUtf8 walks a buffer sequence
 * by sequence with utf8SequenceLength, and utf8Text uses that check before converting CP932 with
 * iconv into the caller's buffer.
 */
#include "support/charset.h"

#include <cstring>
#include <iconv.h>

int utf8SequenceLength(const unsigned char* s, size_t n) {
    if (n == 0) return 0;
    unsigned char c = s[0];
    if (c < 0x80) return 1;
    int len;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    // 0xC0 and 0xC1 only start overlong two-byte forms, so they fall to the reject branch.
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        // Narrowing the second byte rejects overlong forms (E0 80 to E0 9F) and, for F4, code
        // points above U+10FFFF.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the buffer's end counts as invalid.
    if (n < static_cast<size_t>(len)) return 0;
    if (s[1] < lo || s[1] > hi) return 0;
    for (int i = 2; i < len; ++i)
        if (s[i] < 0x80 || s[i] > 0xBF) return 0;
    return len;
}

bool isUtf8(const char* text, size_t n) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < n;) {
        int len = utf8SequenceLength(s + i, n - i);
        if (len == 0) return false;
        i += static_cast<size_t>(len);
    }
    return true;
}

const char* utf8Text(const char* text, char* buf, size_t cap) {
    size_t n = std::strlen(text);
    if (isUtf8(text, n) || cap == 0) return text;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    char* in = const_cast<char*>(text);
    size_t inLeft = n;
    char* out = buf;
    // One byte stays free for the terminator; output that does not fit makes iconv fail, so text
    // is returned.
    size_t outLeft = cap - 1;
    size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return text;
    *out = '\0';
    return buf;
}
