#include "support/console.h"

#include <cerrno>
#include <cstdlib>
#include <clocale>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

int dbcsKind = -1;  // cached codesetKind of the environment's locale
int utf8Codeset = -1;  // cached: the environment's codeset is UTF-8

// Upper-cases and drops '-' and '_' so that "Shift_JIS", "SHIFT-JIS" and
// "shiftjis" compare equal.
void foldName(const char* in, char* out, size_t cap) {
    size_t n = 0;
    for (; *in && n + 1 < cap; ++in) {
        char c = *in;
        if (c == '-' || c == '_') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        out[n++] = c;
    }
    out[n] = '\0';
}

bool inList(const char* name, const char* const* list) {
    for (; *list; ++list)
        if (std::strcmp(name, *list) == 0) return true;
    return false;
}

// The first of the variables that is set and not empty, else "".
const char* firstSet(const char* a, const char* b, const char* c) {
    for (const char* name : {a, b, c}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return "";
}

// The codeset part of a locale name ("ja_JP.UTF-8@x" gives "UTF-8").
void codesetOfName(const char* locale, char* out, size_t cap) {
    const char* dot = std::strchr(locale, '.');
    size_t n = 0;
    if (dot)
        for (const char* p = dot + 1; *p && *p != '@' && n + 1 < cap; ++p) out[n++] = *p;
    out[n] = '\0';
}

void learnLocale() {
    if (dbcsKind >= 0) return;
    // Look at the codeset that the environment asks for, then go back to
    // the "C" locale so that nothing else in the program is affected. A
    // locale that is not installed still names its codeset.
    char name[64];
#ifdef __EMSCRIPTEN__
    // The WebAssembly C library calls every codeset UTF-8: take the one
    // that the locale's name gives.
    const char* set = nullptr;
#else
    const char* set = std::setlocale(LC_CTYPE, "");
#endif
    if (set) {
        std::strncpy(name, nl_langinfo(CODESET), sizeof name - 1);
        name[sizeof name - 1] = '\0';
    } else {
        codesetOfName(firstSet("LC_ALL", "LC_CTYPE", "LANG"), name, sizeof name);
    }
    std::setlocale(LC_CTYPE, "C");
    dbcsKind = codesetKind(name);
    char folded[64];
    foldName(name, folded, sizeof folded);
    utf8Codeset = std::strcmp(folded, "UTF8") == 0;
}

int localeKind() {
    learnLocale();
    return dbcsKind;
}

}  // namespace

int codesetKind(const char* codeset) {
    static const char* const sjis[] = {"SHIFTJIS", "SJIS", "CP932", "WINDOWS31J", "MSKANJI", "IBM943", nullptr};
    static const char* const dbcs[] = {"EUCJP", "EUCKR", "GBK", "GB2312", "CP936", "BIG5", "CP950", "CP949", "UHC", nullptr};
    if (!codeset) return 0;
    char name[64];
    foldName(codeset, name, sizeof name);
    if (inList(name, sjis)) return 2;
    if (inList(name, dbcs)) return 1;
    return 0;
}

bool uisnt() { return false; }

bool uisdbcs() { return localeKind() != 0; }

bool uisjpconsole() { return uisdbcs() && localeKind() == 2; }

bool uisjpmessages() { return std::strncmp(firstSet("LC_ALL", "LC_MESSAGES", "LANG"), "ja", 2) == 0; }

bool uisutf8() {
    learnLocale();
    return utf8Codeset == 1;
}

int uviogetmode(VioMode* mode) {
    std::memset(mode, 0, sizeof *mode);
    mode->size = 36;
    mode->colourBits = 4;
    mode->format = 3;
    mode->attribute = 1;
    struct winsize ws;
    bool terminal = isatty(STDOUT_FILENO);
    if (terminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return 4;
    // A terminal whose size was never set reports 0 rows: it has no screen
    // height to page by, so it counts as no terminal.
    if (!terminal || ws.ws_row == 0) {
        mode->columns = 80;
        mode->rows = 25;
        return 1;
    }
    mode->columns = ws.ws_col;
    mode->rows = ws.ws_row;
    return 0;
}

namespace {

// The terminal of a key read in progress and its mode before the read, so
// that every way out of the read puts the mode back.
int keyFd = -1;
struct termios keySaved;
struct termios keyRaw;
// Every catchable signal whose default action ends or stops the process.
const int kKeySignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
                           SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGTSTP, SIGTTIN,
                           SIGTTOU, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
                           SIGSTKFLT,
#endif
#ifdef SIGPWR
                           SIGPWR,
#endif
#ifdef SIGPOLL
                           SIGPOLL,
#endif
};
const int kKeySignalCount = sizeof kKeySignals / sizeof kKeySignals[0];
#ifdef SIGRTMIN
const int kMaxRealTime = 64;  // real-time signals: every one ends the process by default
#else
const int kMaxRealTime = 0;
#endif
struct sigaction keyOldActions[kKeySignalCount + kMaxRealTime];
int keyRealTimeCount = 0;

// The i-th signal that the key read watches.
int keySignal(int i) {
#ifdef SIGRTMIN
    if (i >= kKeySignalCount) return SIGRTMIN + (i - kKeySignalCount);
#endif
    return kKeySignals[i];
}

int keySignalTotal() { return kKeySignalCount + keyRealTimeCount; }

void onKeySignal(int sig);

void catchKeySignals() {
#ifdef SIGRTMIN
    keyRealTimeCount = SIGRTMAX - SIGRTMIN + 1;
    if (keyRealTimeCount > kMaxRealTime) keyRealTimeCount = kMaxRealTime;
    if (keyRealTimeCount < 0) keyRealTimeCount = 0;
#endif
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onKeySignal;
    // While one is handled the others wait, so that the terminal is put
    // back once, and a change of the terminal's mode from the background
    // does not stop the handler itself.
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < keySignalTotal(); ++i) sigaddset(&sa.sa_mask, keySignal(i));
    for (int i = 0; i < keySignalTotal(); ++i) sigaction(keySignal(i), &sa, &keyOldActions[i]);
}

void releaseKeySignals() {
    for (int i = 0; i < keySignalTotal(); ++i) sigaction(keySignal(i), &keyOldActions[i], nullptr);
}

// A signal during the key read: the terminal gets its mode back, then the
// signal takes its usual course. A stop (Ctrl-Z) leaves the terminal as it
// was found while stopped and takes the key mode again on resumption.
void onKeySignal(int sig) {
    int saved = errno;
    if (keyFd >= 0) tcsetattr(keyFd, TCSANOW, &keySaved);
    int i = 0;
    while (i < keySignalTotal() && keySignal(i) != sig) ++i;
    if (i == keySignalTotal()) return;
    struct sigaction mine;
    sigaction(sig, &keyOldActions[i], &mine);
    if (keyOldActions[i].sa_handler == SIG_DFL || keyOldActions[i].sa_handler == SIG_IGN ||
        (keyOldActions[i].sa_flags & SA_SIGINFO)) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(sig);  // ends or stops the process, unless ignored
    } else {
        keyOldActions[i].sa_handler(sig);
    }
    // Still here: resumed after a stop, or the signal was ignored.
    sigaction(sig, &mine, nullptr);
    if (keyFd >= 0) tcsetattr(keyFd, TCSANOW, &keyRaw);
    errno = saved;
}

// Reads one byte, waiting at most waitMs milliseconds (-1: no limit).
// Returns the byte, or -1 when none came.
int readByte(int fd, int waitMs) {
    for (;;) {
        if (waitMs >= 0) {
            struct pollfd p = {fd, POLLIN, 0};
            int n = poll(&p, 1, waitMs);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return -1;
        }
        unsigned char c = 0;
        ssize_t n = read(fd, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
}

// The rest of a key that sends several bytes: an escape sequence (arrow and
// function keys: ESC [ ... final byte, ESC O x, or ESC and one character) or
// the continuation bytes of a UTF-8 character.
void readRestOfKey(int fd, int first) {
    const int kWait = 50;  // the bytes of one key arrive together
    if (first == 0x1B) {
        int c = readByte(fd, kWait);
        if (c == '[') {
            while ((c = readByte(fd, kWait)) >= 0 && !(c >= 0x40 && c <= 0x7E)) {
            }
        } else if (c == 'O') {
            readByte(fd, kWait);
        }
    } else if (first >= 0xC0) {
        int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : 1;
        for (int i = 0; i < more && readByte(fd, kWait) >= 0; ++i) {
        }
    }
}

}  // namespace

int ureadkey() {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    bool raw = tcgetattr(fd, &keySaved) == 0;
    if (raw) {
        keyRaw = keySaved;
        keyRaw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        keyRaw.c_cc[VMIN] = 1;
        keyRaw.c_cc[VTIME] = 0;
        keyFd = fd;
        catchKeySignals();
        tcsetattr(fd, TCSANOW, &keyRaw);
    }
    int key = readByte(fd, -1);
    if (key >= 0) readRestOfKey(fd, key);
    if (raw) {
        tcsetattr(fd, TCSANOW, &keySaved);
        keyFd = -1;
        releaseKeySignals();
    }
    close(fd);
    return key;
}

void uwritebel() {
    int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    char bel = '\a';
    ssize_t n = write(fd, &bel, 1);
    (void)n;
    close(fd);
}

namespace {

sigset_t heldSignals;
sigset_t maskBeforeHold;

}  // namespace

void uholdsignals() {
    sigfillset(&heldSignals);
    // A closed pipe lets no line end through: its signal acts at once. The
    // faults come from the program itself and cannot wait.
    for (int sig : {SIGPIPE, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS})
        sigdelset(&heldSignals, sig);
    sigprocmask(SIG_BLOCK, &heldSignals, &maskBeforeHold);
}

void ureleasesignals() { sigprocmask(SIG_SETMASK, &maskBeforeHold, nullptr); }
