// Preloaded into vok by test_records_whole.py: the C library's stream opens
// fail for want of storage (ENOMEM) when the environment asks for it.
// VOK_TEST_ENOMEM_FOPEN names the path whose fopen fails; VOK_TEST_ENOMEM_FDOPEN
// set makes every fdopen fail.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

extern "C" FILE* fopen(const char* path, const char* mode) {
    const char* failing = std::getenv("VOK_TEST_ENOMEM_FOPEN");
    if (failing && std::strcmp(failing, path) == 0) {
        errno = ENOMEM;
        return nullptr;
    }
    using Open = FILE* (*)(const char*, const char*);
    static Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fopen"));
    return real(path, mode);
}

extern "C" FILE* fdopen(int fd, const char* mode) {
    if (std::getenv("VOK_TEST_ENOMEM_FDOPEN")) {
        errno = ENOMEM;
        return nullptr;
    }
    using Open = FILE* (*)(int, const char*);
    static Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fdopen"));
    return real(fd, mode);
}
