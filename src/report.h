// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// The report: its header and one row an interval, the interval beside the
// running total (carries go upward only), in one sign with --borrow, with
// the total in decimal hours with --hours; written to standard output as
// it is made, and kept for the report file, which takes it in one write at
// the end, so that runs logging to one file at once never cut into each
// other's reports. An Rpt's fields are this module's alone.
#ifndef REPORT_H
#define REPORT_H

#include <cstddef>
#include <cstdio>

#include "hms.h"

constexpr int MAXTIMES = 256; // filling the last slot aborts the run

// The largest report of one list, with --hours and CR LF line ends.
constexpr size_t RPTSIZE = 32 + size_t{MAXTIMES - 1} * (ROWSIZE + HRSSIZE + 1);
// The most the report file takes of a run of every list (--all), kept in
// memory to be written at once.
constexpr size_t RPTMAX = size_t{64} << 20;

struct Rpt {
    bool out;  // written to standard output as well (not with --json)
    FILE *fil; // none: nothing is mirrored
    const char *name;
    char *buf; // RPTSIZE bytes, or more of the heap's (--all)
    size_t len, cap;
    bool big;  // it would have passed RPTMAX, and is not written
    bool said; // a failure to write it has been reported
};

// Open the file nam (nullptr: none) to append the report to, keeping it in
// buf; out: the report goes to standard output too. 0, or 1 after a message.
int OpnRpt(const char *nam, char *buf, bool out, Rpt *rpt);

// Write the report of the cnt intervals at ent; returns the total.
Hms PutRpt(const Hms *ent, int cnt, bool borrow, bool hours, Rpt *rpt);

// The empty line after a list's report (--all).
void PutGap(Rpt *rpt);

// Each list's total, kept for the block of lists (--all) in the order the
// lists came: the first TOTMEM in memory, the rest in a temporary file, so
// that a run of any number of lists keeps its memory bounded (on the heap
// where the system gives no temporary file). Its fields are this module's.
constexpr long TOTMEM = 1024;
struct Tots {
    Hms mem[TOTMEM];
    long n;
    FILE *tmp;
    Hms *more; // (no temporary file)
    long cap;
};

// Keep a list's total: 0, or 1 after a message.
int AddTot(Tots *tots, const Hms &tot);

// The totals of every list, in rows as a list's intervals are (--all):
// each list's total beside the running total of them all. 0, with that
// total in *all; or 1 after a message, when it would pass 2^62 seconds or
// the totals could not be read back.
int PutLsts(Tots *tots, bool borrow, bool hours, Rpt *rpt, Hms *all);

// Empty tots, its temporary file and heap included.
void ClrTots(Tots *tots);

// Append what the report file is to get to it, under its lock, all of it or
// nothing: 0, or 1 after a message.
int SavRpt(Rpt *rpt);

// Close the report file: 0, or 1 after a message when the system did not
// keep what it was given.
int ClsRpt(Rpt *rpt);

#endif
