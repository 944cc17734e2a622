// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// Descriptors, as POSIX systems and WASI both have them: standard input
// (RdIn, TelIn and SekIn of sys.h) and the report file's writes.
#ifndef SYSFD_H
#define SYSFD_H

#include <cstddef>

// Whether fd is a regular file, and its size then.
bool IsReg(int fd, long long *size);

// Write all of buf to fd: 0, or the errno of the write that failed; *put:
// the bytes written.
int PutAll(int fd, const char *buf, size_t len, size_t *put);

#endif
