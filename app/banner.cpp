/*
 * Prints the program's banner, its usage text and the options the usage text leaves out, each line
 * through uerrpage with an English text, a Japanese counterpart, stdout and stderr. showUsage
 * begins with showBanner, so the usage text always opens with the banner; showMoreOptions prints
 * only its own lines. Lines given nullptr in place of the Japanese text are the blank lines and
 * the sample grids.
 */
#include "app/banner.h"

#include <cstdio>

#include "support/messages.h"
#include "support/msgjp.h"

// Exported through banner.h; the usage text formats it into its command examples, so the name
// shown there follows this value.
const char kProgramName[] = "vok";
const char kVersion[] = "v1.2";

namespace {

// Printed by the banner's %c conversion, after the version in parentheses.
const char kBuildMark = 'W';
const char kBuildDate[] = "Oct 12 2005";

// Saves repeating the two stream arguments for the many lines that take no format arguments; lines
// with arguments call uerrpage directly.
void line(const char* english, const char* japanese) { uerrpage(stdout, stderr, english, japanese); }

}  // namespace

void showBanner() {
    // The arguments after the Japanese text fill the conversions in order: name, version, build
    // mark, build date.
    uerrpage(stdout, stderr, "#%s:%s(%c):%s: ==== Number Place Puzzle =============== by Tolven-ard\n", jpBanner,
             kProgramName, kVersion, kBuildMark, kBuildDate);
}

void showUsage() {
    showBanner();
    line("This program solves Number Place Puzzle of maxtrix size from 3 to 5.\n", jpUsage1);
    line("\n", nullptr);
    uerrpage(stdout, stderr, "format: %s [file-name] [/option ...]\n", jpUsage3, kProgramName);
    line("  file-name:Problem data file.\n", jpUsage4);
    line(".option,Default is in ( ).\n", jpUsage5);
    line("   /R[d]   : Redundancy chk,d:depth(1).\n", jpUsage6);
    line("   /P      : Pilot;print intermediate step.\n", jpUsage7);
    line("   /Tl[/f] : Timeout limit.\n", jpUsage8);
    // The limit and frequency defaults, 15 and 3 seconds, are literals here, filled into the two
    // %d in that order.
    uerrpage(stdout, stderr, "             l:limit seconds(%d sec),f:iteration msg frequency(%d sec).\n", jpUsage9, 15,
             3);
    line("   /Yx,/Nx : Yes/No:x is following option.\n", jpUsage10);
    line("      x:p  : print data file contents.\n", jpUsage11);
    line("      x:s  : Sort probrem data.(/Ns)\n", jpUsage12);
    // With 5 and 5 the sample file name comes out as vokdata.#55.
    uerrpage(stdout, stderr, "  (Ex.) : %s vokdata.#%d%d /p;\n", jpUsage13, kProgramName, 5, 5);
    line(".data fmt   : specify n x n matrix.(n=3,4,5)\n", jpUsage14);
    line("  (Ex.1)       # Ex (19) 3x3\n", jpUsage15);
    line("                 7  8  _    _  _  _    _  5  2\n", nullptr);
    line("                 2  _  _    _  5  _    _  _  3\n", nullptr);
    line("                 _  _  _    4  _  6    _  _  _\n", nullptr);
    line("               #==============================\n", nullptr);
    line("                 _  _  1    _  _  _    4  _  _\n", nullptr);
    line("\n", nullptr);
    line("  (Ex.2)       # Ex (20) 4x4\n", jpUsage22);
    line("                 _  8  7  _   16  2  _ 14   10  _  9  3    _  5  4  _\n", nullptr);
    line("                 4  _  _  2    _  9  8  _    _ 11 13  _    3  _  _  7\n", nullptr);
    line("                 5  _  1  _    _  7  _  4    8  _ 16  _    _ 15  _  2\n", nullptr);
    line("                 _ 10  _  9    _  _ 15  _    _  1  _  _   11  _  6  _\n", nullptr);
    line("               #======================================================\n", nullptr);
    line("                 3  _  _  _    7  _  4  _    _  5  _ 10    _  _  _ 14\n", nullptr);
    line("\n", nullptr);
    line("             .Space line is ignored,first '#' means comment line.\n", jpUsage30);
    // The two literals join into one format, so 81 fills its single %d and the hex note prints as
    // the next line.
    uerrpage(stdout, stderr,
             "             .Another input format is %d byte continuous digit string per line.\n"
             "              Use hex notation for number over 9(10-->a,16-->g).\n",
             jpUsage31, 81);
    line("             .A file may contain multiple quetion data.\n", jpUsage32);
}

void showMoreOptions() {
    line("   /Mn     : Minimum number of givens(18).\n", jpHelpM);
    line("   /K      : Keep going;a bad question fails alone.\n", jpHelpK);
    line("   /J[n]   : Solve with n threads(1),/J:one per processor.\n", jpHelpJ);
    line("   /E      : Print each step as one line with its reason instead of a board.\n", jpHelpE);
    line("   /Oc     : Output CSV records instead of boards.\n", jpHelpOc);
    line("   /Oj     : Output JSON Lines records instead of boards.\n", jpHelpOj);
    line("   /G[n][/l[/b[/s]]][m|r] : Generate n questions(1),l:level(0:any,1-5),b:box size(3,4,5),\n"
         "             s:symmetry(0:none,1-5),m/r:removal minimal or bounded by the level.\n", jpHelpG);
    line("   /Sseed  : Seed of /G(from the clock).\n", jpHelpS);
    line("   -       : Read problem data from standard input.\n", jpHelpStdin);
    line("   --help  : Print this text.\n", jpHelpHelp);
    line("   --version : Print the version.\n", jpHelpVersion);
}
