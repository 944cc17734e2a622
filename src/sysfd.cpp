// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
#include "sysfd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "sys.h"

bool IsReg(int fd, long long *size)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *size = st.st_size;
    return true;
}

long RdIn(char *buf, size_t len)
{
    ssize_t n;
    while ((n = read(0, buf, len)) < 0 && errno == EINTR)
        ;
    return static_cast<long>(n);
}

bool TelIn(long long *off)
{
    long long size;
    if (!IsReg(0, &size))
        return false;
    *off = lseek(0, 0, SEEK_CUR);
    return *off >= 0;
}

bool SekIn(long long off)
{
    return lseek(0, static_cast<off_t>(off), SEEK_SET) == off;
}

int PutAll(int fd, const char *buf, size_t len, size_t *put)
{
    *put = 0;
    while (*put < len) {
        ssize_t n = write(fd, buf + *put, len - *put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        *put += static_cast<size_t>(n);
    }
    return 0;
}
