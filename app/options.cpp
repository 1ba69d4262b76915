#include "app/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/banner.h"
#include "engine/solve.h"
#include "support/messages.h"

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Decimal number at the start of text after leading white space, as atoi
// reads it; 0 when none.
int numberAt(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (value < 10000000000LL) value = value * 10 + (*text - '0');
    if (negative) value = -value;
    if (value > 2147483647LL) value = 2147483647LL;
    if (value < -2147483648LL) value = -2147483648LL;
    return static_cast<int>(value);
}

// An absolute path is a file name, not an option, when it names an existing
// file, or when the part before its second '/' names an existing directory
// (so a missing /home/me/q.txt is reported as a file that cannot be opened).
bool namesFile(const char* arg) {
    if (arg[0] != '/') return false;
    struct stat st;
    if (stat(arg, &st) == 0 && !S_ISDIR(st.st_mode)) return true;
    const char* slash = std::strchr(arg + 1, '/');
    if (!slash) return false;
    std::string head(arg, static_cast<size_t>(slash - arg));
    return stat(head.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

[[noreturn]] void undefinedOption(const char* arg) { uerrexit("undefined option parm(%s)", nullptr, arg); }

// The long options --help and --version end the run with status 0; any other
// word that begins with "--" is an undefined option.
void longOption(const char* arg) {
    if (std::strcmp(arg, "--help") == 0) {
        showUsage();
        showMoreOptions();
    } else if (std::strcmp(arg, "--version") == 0) {
        std::printf("%s %s\n", kProgramName, kVersion);
    } else {
        undefinedOption(arg);
    }
    uerrcheckout();
    uexit(kExitOk);
}

void setFlag(RunSettings& settings, bool yes, uint32_t bit) {
    if (yes) settings.flags |= bit;
    else settings.flags &= ~bit;
}

void yesNo(RunSettings& settings, const char* arg, bool yes) {
    for (const char* p = arg + 2; *p; ++p) {
        switch (upper(*p)) {
        case '9':
            languageDecided = true;
            japaneseMode = yes;
            break;
        case 'P': setFlag(settings, yes, rfEcho); break;
        case 'R': setFlag(settings, yes, rfReserved); break;
        case 'S': setFlag(settings, yes, rfNormalise); break;
        case 'T': setFlag(settings, yes, rfTrace); break;
        default: undefinedOption(arg);
        }
    }
}

// Unsigned decimal digits at text, at most max; advances text. False when
// there is no digit or the number exceeds max.
bool digitsAt(const char*& text, uint64_t max, uint64_t& value) {
    if (*text < '0' || *text > '9') return false;
    value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        uint64_t digit = static_cast<uint64_t>(*text - '0');
        if (value > max / 10 || value * 10 > max - digit || digit > max) return false;
        value = value * 10 + digit;
    }
    return true;
}

// /G[n][/l[/b[/s]]][m|r]: count (default 1, not 0), level 0..5 (0 or
// missing: any), box edge 3..5 (default 3), symmetry 0..5 (0 none); a last
// letter m or r forces the minimal or the bounded removal. Nothing else may
// follow.
void generateOption(RunSettings& settings, const char* arg, const char* rest) {
    uint64_t count = 1, level = 0, edge = 3, symmetry = 0;
    int removal = -1;
    if (*rest >= '0' && *rest <= '9' && !digitsAt(rest, 2147483647u, count)) undefinedOption(arg);
    if (*rest == '/') {
        ++rest;
        if (*rest >= '0' && *rest <= '9' && !digitsAt(rest, 5, level)) undefinedOption(arg);
        if (*rest == '/') {
            ++rest;
            if (*rest >= '0' && *rest <= '9' && !digitsAt(rest, 5, edge)) undefinedOption(arg);
            if (*rest == '/') {
                ++rest;
                if (*rest >= '0' && *rest <= '9' && !digitsAt(rest, 5, symmetry)) undefinedOption(arg);
            }
        }
    }
    if (upper(*rest) == 'M' || upper(*rest) == 'R') {
        removal = upper(*rest) == 'M' ? 0 : 1;
        ++rest;
    }
    if (*rest != '\0' || count == 0 || edge < 3) undefinedOption(arg);
    settings.generateCount = static_cast<int>(count);
    settings.generateLevel = static_cast<int>(level);
    settings.generateBoxEdge = static_cast<int>(edge);
    settings.generateSymmetry = static_cast<int>(symmetry);
    settings.generateRemoval = removal;
}

// /Sseed: a decimal number of 64 bits and nothing else.
void seedOption(RunSettings& settings, const char* arg, const char* rest) {
    uint64_t seed = 0;
    if (!digitsAt(rest, UINT64_MAX, seed) || *rest != '\0') undefinedOption(arg);
    settings.randomSeed = seed;
    settings.seedGiven = true;
}

// /Wgrid: one line of 81, 256 or 625 characters, each '.', '_', '0' or a
// number of the grid's size (1-9, then a-p or A-P for 10-25).
void hintOption(RunSettings& settings, const char* arg, const char* rest) {
    const size_t length = std::strlen(rest);
    const int side = length == 81 ? 9 : length == 256 ? 16 : length == 625 ? 25 : 0;
    if (side == 0) undefinedOption(arg);
    for (size_t i = 0; i < length; ++i) {
        const char c = upper(rest[i]);
        int value = -1;
        if (c == '.' || c == '_' || c == '0') value = 0;
        else if (c >= '1' && c <= '9') value = c - '0';
        else if (c >= 'A' && c <= 'P') value = c - 'A' + 10;
        if (value < 0 || value > side) undefinedOption(arg);
        settings.hintValues[i] = value;
    }
    settings.hintCells = static_cast<int>(length);
    settings.hintPosition = rest;
}

void option(RunSettings& settings, const char* arg) {
    if (arg[0] == '-' && arg[1] == '-') longOption(arg);
    const char* rest = arg[1] ? arg + 2 : arg + 1;
    switch (upper(arg[1])) {
    case '?':
    case 'H':
        showUsage();
        uerrcheckout();
        uexit(kExitFatal);
    case 'P':
        settings.flags |= rfFullLadder;
        break;
    case 'R':
        settings.flags |= rfRedundancy;
        settings.redundancyDepth = numberAt(rest);
        break;
    case 'T': {
        int l = numberAt(rest);
        if (l != 0) settings.timeLimit = l;
        for (const char* p = rest; *p; ++p) {
            if (*p == '/') {
                int f = numberAt(p + 1);
                if (f != 0) settings.progressInterval = f;
                break;
            }
        }
        break;
    }
    case 'G': generateOption(settings, arg, rest); break;
    case 'S': seedOption(settings, arg, rest); break;
    case 'M': {
        int n = numberAt(rest);
        if (n != 0) settings.minimumGivens = n;
        break;
    }
    case 'K':
        settings.keepGoing = true;
        break;
    case 'E':
        // /E and nothing after it: the steps of /P, each as a line with its reason.
        if (*rest) undefinedOption(arg);
        settings.flags |= rfFullLadder;
        settings.explainSteps = true;
        break;
    case 'X':
        // /X and nothing after it.
        if (*rest) undefinedOption(arg);
        settings.extendedLadder = true;
        break;
    case 'J': {
        // /Jn: n threads; /J, /J0 (or less): one per online processor.
        long n = numberAt(rest);
        if (n < 1) n = sysconf(_SC_NPROCESSORS_ONLN);
        if (n < 1) n = 1;
        settings.jobThreads = n > kMaxJobThreads ? kMaxJobThreads : static_cast<int>(n);
        break;
    }
    case 'O': {
        char format = upper(rest[0]);
        if ((format != 'C' && format != 'J') || rest[1]) undefinedOption(arg);
        settings.recordFormat = format == 'C' ? 'c' : 'j';
        break;
    }
    case 'W': hintOption(settings, arg, rest); break;
    case 'Y': yesNo(settings, arg, true); break;
    case 'N': yesNo(settings, arg, false); break;
    default: undefinedOption(arg);
    }
}

}  // namespace

RunSettings parseArguments(int argc, char** argv) {
    RunSettings settings;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool standardInput = arg[0] == '-' && arg[1] == '\0';
        if ((arg[0] == '/' || arg[0] == '-') && !standardInput && !namesFile(arg)) {
            option(settings, arg);
        } else if (!settings.fileName) {
            settings.fileName = arg;
        } else {
            uerrexit("too many positional parameter(%s)", nullptr, arg);
        }
    }
    return settings;
}
