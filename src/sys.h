// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// What the program asks of the system beyond the C++ library. Each system
// has its module: POSIX (sysunx), WASI (syswas), Windows (winnam); the first
// two share what they do alike on descriptors (sysfd).
#ifndef SYS_H
#define SYS_H

#include <cstddef>
#include <cstdio>

// The arguments as UTF-8, whatever form the system hands them over in; they
// live as long as the run. nullptr: no storage for them.
char **GetArgs(int argc, char *argv[]);

// A name as the console shows it, and the file of that name opened for
// appending; whether a regular file of that name exists.
const char *ShwNam(const char *nam);
FILE *OpnNam(const char *nam);
bool FilExs(const char *nam);

// The quote a name as shown takes on this system's command line after "<":
// '"', or '\'' where double quotes would not keep it as it is.
char ShlQot(const char *shw);

bool IsTty(int fd);

// Does a terminal leave the cursor where the input ended? (Ctrl-D echoes no
// line end; a Windows console echoes the Enter that must follow Ctrl+Z.)
bool EofMid();

// Do text files end their lines with CR LF?
bool CrLf();

// Standard streams that were closed get the null device, opened so that
// using it fails as using the closed stream did; a file opened later never
// takes their place.
void FilStd();

// A pipe or file read as bytes; the Windows console keeps Ctrl+Z.
void SetBin();

// Read at most len bytes of standard input: the count, 0 at its end, -1
// (errno set) when it cannot be read.
long RdIn(char *buf, size_t len);

// Standard input as a regular file: its offset in *off; false when it is
// anything else. SekIn puts its offset back to off: false (errno set) when
// it cannot.
bool TelIn(long long *off);
bool SekIn(long long off);

// Up to len bytes of what is waiting in standard input, a pipe or a
// socket, without taking any of it and without waiting: the count, 0 for
// none, -1 when it cannot be looked at (a terminal, a file, a system
// without the means).
long PekIn(char *buf, size_t len);

// The report file's lock, against other runs appending to it at once.
enum LckSts {
    LCK_HELD, // this run holds it (or the system has none, and no other run can cut in)
    LCK_BUSY, // another program held it all the time asked for
    LCK_NONE, // not to be had (not a regular file, or the lock failed)
};

// Take the lock on f, waiting at most ms milliseconds for it (ms < 0: as
// long as it takes). *who: the process that holds it, where the system says
// (else 0).
LckSts LokFil(FILE *f, int ms, long long *who);
void UnlFil(FILE *f);

// Append len bytes to the report file, and when they do not all go in, cut
// the file back to its length before them where may_cut (the lock is held).
// Returns 0, or the errno of the failure; *put: the bytes written; *cut: 1
// the file is as it was (cut back, or nothing written to it), 0 not cut (not
// a regular file, or no lock), -1 the cut failed.
int AppFil(FILE *f, const char *buf, size_t len, bool may_cut, size_t *put, int *cut);

// A temporary file of the program's own, gone when it is closed or the
// program ends; nullptr where the system gives none (WASI).
FILE *TmpFil();

// The pipe signal is ignored until EndPip, which ends the process by it.
void IgnPip();
void EndPip();

// Drop what is typed or pasted ahead at a terminal, so that its shell
// never runs it: complete lines until the terminal has been quiet for
// DRPQUIET ms (waited for even when nothing is queued, since a paste's
// next burst may be on its way; DRPMAX ms at most), then the line still
// being typed. Returns how many of them held more than blanks. (Windows:
// only key presses that carry a character count; WASI: none to drop.)
constexpr int DRPQUIET = 500;
constexpr int DRPMAX = 3000;
long DrpTty();

#endif
