// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// What the program asks of the system beyond the C++ library: one module
// for POSIX systems (sysunx), one for Windows (winnam).
#ifndef SYS_H
#define SYS_H

#include <cstddef>
#include <cstdio>

// A name as the console shows it, and the file of that name opened for
// appending; whether a regular file of that name exists.
const char *ShwNam(const char *nam);
FILE *OpnNam(const char *nam);
bool FilExs(const char *nam);

bool IsTty(int fd);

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
// anything else. SekIn puts its offset back to off.
bool TelIn(long long *off);
bool SekIn(long long off);

// Append len bytes to the report file under a lock, and when they do not
// all go in, cut the file back to its length before them. Returns 0, or
// the errno of the failure; *put: the bytes written; *cut: 1 the file is as
// it was (cut back, or nothing written to it), 0 not cut (not a regular
// file, or no lock), -1 the cut failed.
int AppFil(FILE *f, const char *buf, size_t len, size_t *put, int *cut);

// The pipe signal is ignored until EndPip, which ends the process by it.
void IgnPip();
void EndPip();

// Drop what is typed ahead at a terminal, until it has been quiet for a
// moment.
void DrpTty();

#endif
