// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// Descriptors, as POSIX systems and WASI both have them: standard input
// (RdIn, TelIn and SekIn of sys.h) and the report file's writes (AppFil).
#ifndef SYSFD_H
#define SYSFD_H

#include <cstddef>

// Whether fd is a regular file, and its size then.
bool IsReg(int fd, long long *size);

// The quote for a name on a POSIX shell's command line (ShlQot).
char PsxQot(const char *shw);

#endif
