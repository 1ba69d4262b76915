#include "support/console.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

int dbcsKind = -1;  // cached codesetKind of the environment's locale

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

int localeKind() {
    if (dbcsKind < 0) {
        // Look at the codeset that the environment asks for, then go back to
        // the "C" locale so that nothing else in the program is affected.
        const char* set = std::setlocale(LC_CTYPE, "");
        dbcsKind = set ? codesetKind(nl_langinfo(CODESET)) : 0;
        std::setlocale(LC_CTYPE, "C");
    }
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

int ureadkey() {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct termios saved;
    bool raw = tcgetattr(fd, &saved) == 0;
    if (raw) {
        struct termios t = saved;
        t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &t);
    }
    unsigned char c = 0;
    ssize_t n;
    do {
        n = read(fd, &c, 1);
    } while (n < 0 && errno == EINTR);
    if (raw) tcsetattr(fd, TCSANOW, &saved);
    close(fd);
    return n == 1 ? c : -1;
}

void uwritebel() {
    int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    char bel = '\a';
    ssize_t n = write(fd, &bel, 1);
    (void)n;
    close(fd);
}
