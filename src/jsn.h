// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// The run as one JSON document (--json), for scripts and the web page: every
// list with its intervals and total, the total of all, every note with its
// kind, where the limit was passed, and the exit status. It is kept as the
// run goes and written to standard output at its end; its form is
// schema/run.schema.json's. A Jsn's fields are this module's alone.
#ifndef JSN_H
#define JSN_H

#include <cstddef>

#include "hms.h"
#include "input.h"

// Text that grows as it is added to.
struct JsnBuf {
    char *b;
    size_t len, cap;
};

struct Jsn {
    JsnBuf lst; // the lists so far, each a JSON object, comma-separated
    JsnBuf nte; // the notes so far, the same
    size_t mrk; // where the list being written starts
    bool open;  // a list's intervals are being written
    bool bad;   // no memory was to be had: the document cannot be written
    long long lim;
};

// The kinds of note, each with its name in the document.
enum NteKnd {
    NK_REFUSED,  // a line not taken
    NK_PART,     // a line taken in part
    NK_ONEFLD,   // a minus that makes one field alone negative
    NK_CANCEL,   // signs that cancel
    NK_TOTAL,    // a total in two signs
    NK_ENDED,    // the line that ended a list, holding a digit
    NK_SKIPPED,  // --all: such a line where no list had begun
    NK_NOTREAD,  // lines after the list are not read
    NK_READERR,  // standard input could not be read
    NK_PUTBACK,  // what was read after the list could not be put back
    NK_ARGUMENT, // an argument not used
    NK_LIMIT,    // the list passed 255 intervals
    NK_DROPPED,  // lines typed ahead at a terminal, dropped
};

// A note: its kind, its line (0: none), the text it has on standard error
// (txt, len), the lines it suggests (n of them at sug), and for lines not
// read or dropped their count (-1: input was waiting, how much not known;
// 0: none).
struct Nte {
    NteKnd knd;
    long long line;
    const char *txt;
    size_t len;
    const char *const *sug;
    int n;
    long long more;
};

void JsnNte(Jsn *jsn, const Nte &nte);

// An interval taken, from line ln (its text shown as notes show it, esc).
void JsnInt(Jsn *jsn, const Lin &ln, const char *esc, const Hms &iv);

// The end of a list: its first and last lines (0: none), the line that
// ended it (0: the end of the input), its total.
void JsnLst(Jsn *jsn, long long fst, long long lst, long long end, const Hms &tot, bool borrow);

// The list passed the limit at line: it is not reported.
void JsnLim(Jsn *jsn, long long line);

// The document, to standard output, with the total of all (nullptr: none,
// when the run ended before it) and the exit status; its storage freed.
// 0, or 1 after a message when there was no memory for it.
int JsnPut(Jsn *jsn, const Hms *all, bool borrow, int sts);

#endif
