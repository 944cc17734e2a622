// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
#include "sysfd.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sys.h"

bool IsReg(int fd, long long *size)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *size = st.st_size;
    return true;
}

// Standard input left non-blocking by whoever started the program is
// waited for, as a blocking one would be.
long RdIn(char *buf, size_t len)
{
    for (;;) {
        ssize_t n = read(0, buf, len);
        if (n >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return static_cast<long>(n);
        pollfd p{0, POLLIN, 0};
        if (errno != EINTR && poll(&p, 1, -1) < 0 && errno != EINTR)
            return -1;
    }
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

namespace {

// Write all of buf to fd: 0, or the errno of the write that failed; *put:
// the bytes written.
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

} // namespace

int AppFil(FILE *f, const char *buf, size_t len, bool may_cut, size_t *put, int *cut)
{
    int fd = fileno(f);
    long long was = 0;
    bool reg = IsReg(fd, &was);
    int err = PutAll(fd, buf, len, put);

    *cut = 0;
    if (err != 0 && *put == 0 && reg)
        *cut = 1;
    else if (err != 0 && reg && may_cut)
        *cut = ftruncate(fd, static_cast<off_t>(was)) == 0 ? 1 : -1;
    return err;
}

char PsxQot(const char *shw)
{
    return strpbrk(shw, "\"$`\\!") == nullptr ? '"' : '\'';
}
