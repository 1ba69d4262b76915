// Preloaded into vok by test_records_whole.py: malloc fails (ENOMEM) for
// requests whose size lies in the range that VOK_TEST_FAIL_MALLOC names as
// "LOW-HIGH" (bytes); every other request goes to the C library.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(size_t size);

namespace {

// The range, read at the first request: 0-0 when the variable is unset.
bool failing(size_t size) {
    static int state = 0;  // 0 unread, 1 read
    static size_t low = 0, high = 0;
    if (state == 0) {
        state = 1;
        if (const char* text = std::getenv("VOK_TEST_FAIL_MALLOC")) {
            char* end = nullptr;
            low = std::strtoul(text, &end, 10);
            high = *end == '-' ? std::strtoul(end + 1, nullptr, 10) : low;
        }
    }
    return high != 0 && size >= low && size <= high;
}

}  // namespace

extern "C" void* malloc(size_t size) {
    if (failing(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
