// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// Notes on standard error: what was refused, read in part or not read, and
// why; the line in question repeated so that nothing in it acts on the
// terminal, with its number; how it was most likely meant. Each is written
// in one piece, kept for the JSON document when there is one, and counted
// when --strict counts it.
#ifndef NOTES_H
#define NOTES_H

#include "hms.h"
#include "input.h"
#include "interval.h"
#include "jsn.h"

// What the notes of a run leave.
struct Nts {
    int odd;  // notes that --strict counts
    Jsn *jsn; // --json: each note kept for the document; nullptr: none
};

// pre, a name from the command line, and post, on standard error: the name
// as input lines are shown, so that nothing in it acts on the terminal.
void PutNam(const char *pre, const char *nam, const char *post);

// The whole line as notes show it, terminated, at esc (ESCLINE bytes).
constexpr int ESCLINE = 8 * LINESIZE + 8;
void EscLin(const Lin &ln, char *esc);

// A line that could not be read as a line (too long, a NUL, ...).
void NteLin(LinSts st, const Lin &ln, Nts *nts);

// The notes a line read as an interval gets: refused, read in part, a sign
// that is not the whole interval's; none for INT_END. (Inline: most lines
// get none, and a list may have 255.)
void NteOdd(IntSts st, const IntRd &rd, const Lin &ln, Nts *nts);
inline void NteInt(IntSts st, const IntRd &rd, const Lin &ln, Nts *nts)
{
    if (st != INT_OK || rd.prt != nullptr || rd.sgn != SGN_NONE)
        NteOdd(st, rd, ln, nts);
}

// On the line that ended the list: that it held a digit, or that more
// lines came after it (more of them, exactly so when all; -1: input was
// waiting, how much not known).
void NteEnd(const Lin &end, long long more, bool all, Nts *nts);

// --all: on a line too short for an interval that ended a list (skip:
// that came where no list had begun), when it holds a digit.
void NteCut(const Lin &end, bool skip, Nts *nts);

// Standard input could not be read at line ln: errno err.
void NteRdE(int err, const Lin &ln, Nts *nts);

// What was read after the list could not be put back: errno err.
void NteBck(int err, Nts *nts);

// On a total in two signs, or one such as -2:-60:00: what it is.
void NteTot(const Hms &tot, Nts *nts);

// Only the first argument other than a long option counts (fst, its
// index): on every other one, and on a first one that names no file.
void NteArgs(int argc, const char *const argv[], int fst, Nts *nts);

// The report file nam is locked by another program (process who; 0: not
// known), and the run waits for it.
void NteLck(const char *nam, long long who);

// The list has passed the MAXTIMES limit at line: on standard output, as
// ever, or on standard error with quiet, where standard output is the
// report alone.
void NteFul(bool quiet, long long line, Nts *nts);

// n lines that held more than blanks were typed or pasted at the terminal
// after the list (ful: after the limit), and dropped.
void NteDrp(long n, bool ful, Nts *nts);

#endif
