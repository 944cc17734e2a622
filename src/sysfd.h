// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// Descriptors, as POSIX systems and WASI both have them: standard input
// (RdIn, TelIn and SekIn of sys.h) and the report file's writes.
#ifndef SYSFD_H
#define SYSFD_H

#include <cstddef>

// Whether fd is a regular file, and its size then.
bool IsReg(int fd, long long *size);

// AppFil (sys.h) on a descriptor: may_cut, that no other run can append to
// the file while this one may cut it back (it holds the lock, or there is
// none to hold).
int AppFd(int fd, const char *buf, size_t len, bool may_cut, size_t *put, int *cut);

#endif
