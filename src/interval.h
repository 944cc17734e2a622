// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// A line as an interval: the m+s prefix, the end of the list, splitting at
// plus signs and colons, converting each field, what a minus sign means;
// and the lines that a refused line was most likely meant as. Keeps
// nothing: each call stands alone.
#ifndef INTERVAL_H
#define INTERVAL_H

#include "hms.h"

enum IntSts {
    INT_OK,    // an interval, perhaps read in part or in two signs
    INT_END,   // the line ends the list
    INT_LONG,  // too long with its m+s prefix
    INT_FEW,   // fewer than three fields
    INT_RANGE, // a field beyond what the sums can take
};

// Which field a minus after blanks, or in m+s, left negative alone; or
// whether a minus on a later field undid the one in front.
enum SgnNte { SGN_NONE, SGN_HRS, SGN_MIN, SGN_CAN };

// What a line gave, besides its status.
struct IntRd {
    Hms iv;
    const char *prt; // why it was read only in part; nullptr: read in full
    SgnNte sgn;
};

IntSts RdInt(const char *txt, int len, IntRd *rd);

// The notations read besides h+m+s and m+s, on request.
struct Ntn {
    char colon; // "3:45" as 'm' minutes:seconds, 'h' hours:minutes; 0: not read
    bool units; // "1h30m", "90m", "1.5h" as the h+m+s line they mean
};

// RdInt, with a line in one of those notations read as what it means.
IntSts RdNtn(const char *txt, int len, const Ntn &ntn, IntRd *rd);

// The line that makes the interval at txt negative as a whole, at fix
// (LINESIZE + 3 * NUMSIZE bytes at most).
void FixSgn(const char *txt, SgnNte sgn, const Hms &iv, char *fix);

// "3:45", "-3:45": two numbers joined by a colon, in its two readings, as
// m+s (ms) and as h+m+s (hms).
bool ClnFrm(const char *txt, char *ms, char *hms);

// "1h30m", "2h 5m 10s", "90m", "-1.5h": a line written with units, as the
// h+m+s line it means (UNT_OK); UNT_FRAC when that is no whole number of
// seconds, UNT_NONE when the line is not one of units.
enum UntSts { UNT_NONE, UNT_OK, UNT_FRAC };
UntSts UntFrm(const char *txt, char *hms);

// Does the line hold a digit (and so was most likely meant as an interval)?
bool HasDgt(const char *txt);

#endif
