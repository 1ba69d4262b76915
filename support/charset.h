// Character set helpers for texts that must be UTF-8 (JSON records).
#pragma once

#include <cstddef>

// True when the n bytes at text are well-formed UTF-8.
bool isUtf8(const char* text, size_t n);

// Length of the well-formed UTF-8 sequence that starts at text (1 to 4), or
// 0 when the byte there does not start one; n bytes are available.
int utf8SequenceLength(const unsigned char* text, size_t n);

// text in UTF-8: text itself when it is UTF-8 already, else its conversion
// from Shift-JIS (CP932) into buf of cap bytes. When neither works, text.
const char* utf8Text(const char* text, char* buf, size_t cap);
