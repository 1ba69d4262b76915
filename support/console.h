// Console services: the small layer between the program and the terminal.
#pragma once

// Mode record filled by uviogetmode; only rows is used by the program.
struct VioMode {
    unsigned short size;
    unsigned char type;
    unsigned char colourBits;
    unsigned short columns;
    unsigned short rows;
    unsigned short hres;
    unsigned short vres;
    unsigned char format;
    unsigned char attribute;
    unsigned char reserved[22];
};

// Classification of a locale codeset name: 0 single-byte, 1 double-byte,
// 2 double-byte Shift-JIS (console input code page 932).
int codesetKind(const char* codeset);

bool uisnt();
bool uisdbcs();
bool uisjpconsole();
// True when the messages locale names Japanese: LC_ALL, else LC_MESSAGES,
// else LANG begins with "ja".
bool uisjpmessages();
// True when the locale's codeset is UTF-8: Japanese texts are then written
// in UTF-8 instead of Shift-JIS.
bool uisutf8();

// 0: standard output is a terminal and rows holds its height; 1: standard
// output is not a terminal; 4: the terminal's size could not be learned.
int uviogetmode(VioMode* mode);

// Reads one key from the controlling terminal without echo and without
// Enter. Returns the key, or -1 when there is no terminal to read from.
int ureadkey();

// Writes the BEL character to the controlling terminal, if there is one.
void uwritebel();

// Holds back the signals that end or stop the process, all but SIGPIPE and
// the faults of the program itself, until ureleasesignals: a text written in
// between is written whole, and a held signal acts after it.
void uholdsignals();
void ureleasesignals();
