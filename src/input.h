// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// Standard input as lines: read in blocks of our own, a byte-order mark
// taken as the encoding, UTF-16 handed out as UTF-8, CR LF as a line end,
// a line too long to keep read to its end all the same; and after the list,
// what follows it looked at and put back for the next reader. An Inp's
// fields are this module's alone: the caller only holds it.
#ifndef INPUT_H
#define INPUT_H

constexpr int LINESIZE = 128; // one line with its terminator
constexpr int INSIZE = 4096;  // standard input is read this much at a time

enum LinSts { LIN_OK, LIN_EOF, LIN_ERR, LIN_LONG, LIN_NUL, LIN_BOM, LIN_BAD };
// What made a line of UTF-16 input unreadable.
enum BadU16 { BAD_NONE, BAD_SUR, BAD_ODD };
// How standard input is encoded, once its first bytes are seen.
enum InEnc { ENC_UNK, ENC_U8, ENC_LE, ENC_BE };

// A line as read, and where it stands in the input (from 1).
struct Lin {
    char txt[LINESIZE];
    int len;       // LINESIZE: it did not fit
    long long num; // (a script may pipe in more than 2^31 lines)
    bool bom;      // a byte-order mark came before it (not part of it)
    BadU16 bad;
};

struct Inp {
    char buf[INSIZE];
    int pos, end;
    long long off; // bytes taken from the input so far
    long long got; // bytes read from the system so far
    long long lim; // read no more than this many; -1: no limit
    long long org; // where a regular file stood at the start
    bool reg;      // a regular file: what was read ahead can be put back
    bool wait;     // false: take only what has been read already
    bool eof, err;
    int errn;
    InEnc enc;
    bool bom;             // the first line had a byte-order mark
    unsigned char chr[4]; // a decoded character's bytes not yet handed out
    int nchr, ichr;
    long held;  // a UTF-16 unit read after a lone high surrogate
    BadU16 bad; // for the line being read
};

void OpnInp(Inp *in);

// Read one line without its line end into ln; *eol: it had its line end.
LinSts GetLin(Inp *in, Lin *ln, bool *eol);

// Why the input could not be read (after LIN_ERR): an errno.
int InpErr(const Inp *in);

// Where the input stands: to be put back to after a look ahead.
long long MrkInp(const Inp *in);

// After the list: whether the input holds more than blanks, without ever
// waiting for it: a regular file up to about a MiB on, anything else only
// as far as it has been read. *more: the lines seen; *all: that is all of
// them. A regular file with more beyond that MiB holds more all the same;
// where what was read held only blanks, more than blanks already waiting
// in a pipe does too, counted -1 (how many lines it is, is not known).
bool LokAhd(Inp *in, long long *more, bool *all);

// Leave a regular file at mrk, for whoever reads it next: 0, or the errno
// of the seek that failed.
int PutBck(const Inp *in, long long mrk);

#endif
