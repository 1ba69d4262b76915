/*
 * Formats bilingual message pairs into one 4096-byte buffer per thread and sends them to
 * informational, paged, fatal or per-question output. uerrfmt picks the English or Japanese format
 * once the run's language is decided, then expands it through expand. Every printing entry point
 * writes the buffer that uerrfmt returns, so a returned text stays valid only until that thread
 * formats again. Text bound for standard output or error passes through local, which sends it to
 * the thread's OutputCapture streams when one is set. Fatal paths end in uexit, which jumps back
 * to a capture or runs the hook and exits; uerrquestion instead longjmps to the thread's
 * QuestionRecovery.
 */
#include "support/messages.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/charset.h"
#include "support/console.h"
#include "support/memory.h"
#include "support/msgjp.h"

// Shared by every thread, not thread-local, so uerrdecidelanguage must settle it before workers
// format anything.
bool languageDecided = false;
bool japaneseMode = false;
thread_local QuestionRecovery* questionRecovery = nullptr;

namespace {

// Formatting state is the thread's own: workers format their questions'
// messages at the same time.
const int kMsgCapacity = 4096;
// Every formatter on this thread returns this same buffer, so a caller must copy a text before it
// formats another one.
thread_local char msgBuffer[kMsgCapacity];
thread_local bool formatBusy = false;
// Added once to the next message's measured length, then set back to zero by uerrfmt.
thread_local long long hiddenCount = 0;  // characters left out of the next message's text
thread_local OutputCapture* capture = nullptr;

char infoPrefix[64] = "";
FILE* infoStream = nullptr;
char fatalPrefix[64] = "";
FILE* fatalStream = nullptr;
bool beepAtFatal = false;
bool alertMuted = false;
// Becomes 1 at the first fatal end and is cleared only by uerrreset, so any later fatal end on
// this thread takes the nested branch.
thread_local int fatalDepth = 0;

// pageLines is read from the screen only while pageLineCount is 0. After the first paged line that
// happens again only after uerrreset.
int pageLines = 0;
int pageLineCount = 0;
bool lastEndedWithNewline = false;

// A null source gives an empty prefix. Longer sources are cut at 63 bytes, and the explicit
// terminator covers the case where strncpy leaves none.
void copyPrefix(char* dst, const char* src) {
    std::strncpy(dst, src ? src : "", 63);
    dst[63] = '\0';
}

void decideLanguage() {
    if (languageDecided) return;
    japaneseMode = uisjpconsole() || uisjpmessages();
    languageDecided = true;
}

// Standard output or standard error as the thread sees it: under a capture,
// the question's own buffers.
FILE* local(FILE* stream) {
    // Streams other than stdout and stderr pass through unchanged, as does every stream when the
    // thread has no capture.
    if (!capture) return stream;
    if (stream == stdout) return capture->out;
    if (stream == stderr) return capture->err;
    return stream;
}

// Writes leading newlines, prefix and the expanded rest of fmt into buf of
// capacity cap. Returns the length the whole text needs.
int expand(char* buf, int cap, const char* prefix, const char* fmt, va_list args) {
    // Leading newlines are moved ahead of the prefix. For example, fmt "\n\nabc %d" with prefix "#
    // " and 5 gives "\n\n# abc 5" and returns 9. Bytes past cap-1 are counted but not written, so
    // the result is the full length even when the text is cut.
    int lead = 0;
    while (fmt[lead] == '\n') ++lead;
    int plen = static_cast<int>(std::strlen(prefix));
    int pos = 0;
    for (int i = 0; i < lead; ++i) {
        if (pos < cap - 1) buf[pos] = '\n';
        ++pos;
    }
    for (int i = 0; i < plen; ++i) {
        if (pos < cap - 1) buf[pos] = prefix[i];
        ++pos;
    }
    int room = pos < cap ? cap - pos : 0;
    char scratch[1];
    // When the newlines and prefix already fill buf, a zero-size vsnprintf only measures the rest.
    int rest = pos < cap ? std::vsnprintf(buf + pos, static_cast<size_t>(room), fmt + lead, args)
                         : std::vsnprintf(scratch, 0, fmt + lead, args);
    if (rest < 0) rest = 0;
    buf[cap - 1 < pos + rest ? cap - 1 : pos + rest] = '\0';
    return pos + rest;
}

}  // namespace

const char* localJapanese(const char* cp932) { return uisutf8() ? jpUtf8(cp932) : cp932; }

const char* jpUtf8(const char* cp932) {
    const char* const* from = jpTableCp932();
    for (size_t i = 0; from[i]; ++i)
        if (from[i] == cp932) return jpTableUtf8()[i];
    return cp932;
}

void uerrmsginit(const char* prefix, FILE* stream) {
    copyPrefix(infoPrefix, prefix);
    infoStream = stream;
}

void uerrinit(const char* prefix, FILE* stream) {
    copyPrefix(fatalPrefix, prefix);
    fatalStream = stream;
}

void uerrsetbeep(int on) { beepAtFatal = on != 0; }

void uerrhidden(long long count) { hiddenCount = count; }

void uerrdecidelanguage() {
    decideLanguage();
    (void)uisutf8();  // the locale's codeset, learned once
}

void ucapture(OutputCapture* c) { capture = c; }

FILE* ustdout() { return local(stdout); }

void uerrreset() {
    formatBusy = false;
    hiddenCount = 0;
    fatalDepth = 0;
    pageLines = 0;
    pageLineCount = 0;
    lastEndedWithNewline = false;
    languageDecided = false;
    japaneseMode = false;
}

const char* uerrfmt(const char* prefix, const char* english, const char* japanese, va_list args) {
    if (formatBusy) uexit(kExitFatalTwice);  // re-entered through the fatal path
    formatBusy = true;
    decideLanguage();
    // Japanese is chosen only when its format is non-empty; under a UTF-8 locale localJapanese
    // swaps in the UTF-8 twin.
    const char* fmt = (japaneseMode && japanese && *japanese) ? localJapanese(japanese) : english;
    if (!prefix) prefix = "";

    int len = static_cast<int>(std::strlen(fmt));
    char* buf = msgBuffer;
    int cap = kMsgCapacity;
    // Formats over 2048 bytes may get a heap buffer. With conversions the size is twice the
    // format, so a 3000-byte format gets 6000 bytes. Without conversions the buffer is the format,
    // the prefix and two more bytes, and only when that total reaches 4096.
    if (len > 2048) {
        if (std::strchr(fmt, '%')) {
            cap = 2 * len;
            buf = static_cast<char*>(umalloc(static_cast<unsigned>(cap)));
        } else {
            int need = len + static_cast<int>(std::strlen(prefix)) + 2;
            if (need >= kMsgCapacity) {
                cap = need;
                buf = static_cast<char*>(umalloc(static_cast<unsigned>(cap)));
            }
        }
    }
    // hiddenCount is used up here whatever the outcome, so it affects only one message.
    long long whole = expand(buf, cap, prefix, fmt, args) + hiddenCount;
    hiddenCount = 0;
    int total = whole > 2147483647LL ? 2147483647 : static_cast<int>(whole);
    // The warning goes to the thread's own stdout; the text itself stays cut at cap-1.
    if (total >= cap) {
        uerrbeep();
        std::fprintf(local(stdout), "\nToo long errmsg(%d>%d),memory may destroy!! \n", total, cap);
    }
    // A heap result is copied back, cut at 4095 bytes, so callers always receive msgBuffer.
    if (buf != msgBuffer) {
        std::strncpy(msgBuffer, buf, kMsgCapacity - 1);
        msgBuffer[kMsgCapacity - 1] = '\0';
        ufree(buf);
    }
    formatBusy = false;
    return msgBuffer;
}

const char* uerrmsg(const char* english, const char* japanese, ...) {
    va_list args;
    va_start(args, japanese);
    const char* text = uerrfmt(infoPrefix, english, japanese, args);
    va_end(args);
    std::fprintf(local(infoStream ? infoStream : stdout), "%s\n", text);
    return text;
}

const char* uerrmsgto(FILE* out, const char* english, const char* japanese, ...) {
    if (!out) {
        // A solve that prints nothing; the language is settled all the same,
        // as the first message settles it.
        uerrdecidelanguage();
        return "";
    }
    va_list args;
    va_start(args, japanese);
    const char* text = uerrfmt(infoPrefix, english, japanese, args);
    va_end(args);
    // out is used as given, without the capture redirection that uerrmsg applies.
    std::fputs(text, out);
    std::fputc('\n', out);
    return text;
}

const char* uerrpage(FILE* out, FILE* promptStream, const char* english, const char* japanese, ...) {
    va_list args;
    va_start(args, japanese);
    const char* text = uerrfmt("", english, japanese, args);
    va_end(args);

    // With 25 rows, pageLines is 24. Calls with n from 0 to 23 print freely, and n = 24 prompts
    // first. The count then restarts at 1, so each later page also holds 24 lines. A height of
    // 32767 keeps the prompt practically away.
    if (pageLineCount == 0) pageLines = uerrscrheight() - 1;
    // Extra newlines around the prompt are written only when prompt and output share a terminal:
    // the same stream, or both among stdout and stderr.
    bool oneScreen = out == promptStream ||
                     ((out == stdout || out == stderr) && (promptStream == stdout || promptStream == stderr));
    int n = pageLineCount;
    pageLineCount = n + 1;
    if (n >= pageLines) {
        // What went to standard output comes before the prompt, also in a
        // combined log.
        std::fflush(out);
        std::fflush(stdout);
        if (oneScreen && !lastEndedWithNewline) std::fputs("\n", promptStream);
        std::fputs(japaneseMode ? localJapanese(jpPagePrompt) : "continue--   Press Any Key", promptStream);
        std::fflush(promptStream);
        int key = ureadkey();
        pageLineCount = 1;
        if (key == 'q' || key == 'Q') {
            uerrcheckout();
            uexit(kExitQuit);
        }
        // Moves past the prompt line unless the text brings its own leading newline.
        if (oneScreen && text[0] != '\n') std::fputs("\n", promptStream);
    }
    std::fprintf(out, "%s", text);
    // An empty text leaves the flag as the previous line set it.
    if (text[0]) lastEndedWithNewline = text[std::strlen(text) - 1] == '\n';
    return text;
}

int uerrscrheight() {
    VioMode mode;
    int rc = uviogetmode(&mode);
    // rc 1 yields a height that disables paging in practice; any rc other than 0 or 1 ends the
    // run.
    if (rc == 0) return mode.rows;
    if (rc == 1) return 32767;
    std::printf("\nAt uerrscrheight;uviogetmode failed rc=%d\n", rc);
    uerrcheckout();
    uexit(kExitFatal);
}

void uerrbeep() {
    if (!alertMuted) uwritebel();
}

void uerrmutealert() { alertMuted = true; }

FILE* uerrstream() { return local(fatalStream ? fatalStream : stdout); }

namespace {

[[noreturn]] void fatalEnd(const char* text) {
    FILE* out = uerrstream();
    // A nested fatal end prints its text plus a second line, without checking the output. That
    // line goes to stderr when fatal messages go there, else to the thread's stdout.
    if (fatalDepth > 0) {
        std::fprintf(out, "%s\n", text);
        const bool toError = (fatalStream ? fatalStream : stdout) == stderr;
        std::fprintf(local(toError ? stderr : stdout), "Error in error process,program terminate!!\n");
        uexit(kExitFatalTwice);
    }
    // Set before printing, so a fatal end raised while this one runs takes the nested branch.
    fatalDepth = 1;
    std::fprintf(out, "%s\n", text);
    if (beepAtFatal) uerrbeep();
    uerrcheckout();
    uexit(kExitFatal);
}

}  // namespace

void uerrexit(const char* english, const char* japanese, ...) {
    va_list args;
    va_start(args, japanese);
    const char* text = uerrfmt(fatalPrefix, english, japanese, args);
    va_end(args);
    fatalEnd(text);
}

void uerrquestion(const char* english, const char* japanese, ...) {
    va_list args;
    va_start(args, japanese);
    QuestionRecovery* r = questionRecovery;
    // With no recovery point, or once a fatal end has begun on this thread, this acts as uerrexit.
    if (!r || fatalDepth > 0) fatalEnd(uerrfmt(fatalPrefix, english, japanese, args));

    // The bare text for the record, then the message as a fatal end prints it.
    va_list again;
    // args is expanded twice, for the bare text and for the printed message, so the first
    // expansion works on a copy.
    va_copy(again, args);
    decideLanguage();
    const char* fmt = (japaneseMode && japanese && *japanese) ? japanese : english;
    char converted[kMsgCapacity];
    // Passing a null Japanese format below makes uerrfmt use fmt as chosen and converted here, in
    // either language.
    if (r->utf8) fmt = utf8Text(fmt, converted, sizeof converted);
    else if (fmt == japanese) fmt = localJapanese(fmt);
    const char* bare = uerrfmt("", fmt, nullptr, again);
    va_end(again);
    while (*bare == '\n') ++bare;
    // Copied before the next uerrfmt call overwrites the shared buffer that bare points into; at
    // most 4095 bytes are kept.
    std::strncpy(r->text, bare, sizeof r->text - 1);
    r->text[sizeof r->text - 1] = '\0';
    if (!r->silent) {
        std::fprintf(uerrstream(), "%s\n", uerrfmt(fatalPrefix, english, japanese, args));
        if (beepAtFatal) uerrbeep();
    }
    va_end(args);
    std::longjmp(r->jump, 1);
}

void uerrfailed(const char* operation, const char* object, int rc) {
    // With no Japanese format, the English text is used in both languages.
    uerrexit("%s failed for %s,rc=%d", nullptr, operation, object, rc);
}

void (*uexithook)(int status) = nullptr;

void uexit(int status) {
    // Under a capture, the status is stored and control jumps to the capture; neither uexithook
    // nor exit runs.
    if (capture) {
        capture->status = status;
        std::longjmp(capture->exit, 1);
    }
    if (uexithook) uexithook(status);
    std::exit(status);
}

void uerrcheckout() {
    if (capture) {
        capture->checkout = true;  // the thread that writes the buffers checks
        return;
    }
    // Cleared so that only an errno set by this flush is reported.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    // A write that failed earlier may have left no error number behind.
    int reason = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "vok: write error: %s\n", std::strerror(reason));
    uexit(kExitWriteError);
}
