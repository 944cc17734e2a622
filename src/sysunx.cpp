// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "sys.h"

// A name is bytes: shown and opened as typed.
const char *ShwNam(const char *nam)
{
    return nam;
}

FILE *OpnNam(const char *nam)
{
    return fopen(nam, "a");
}

bool FilExs(const char *nam)
{
    struct stat st;
    return stat(nam, &st) == 0 && S_ISREG(st.st_mode);
}

bool IsTty(int fd)
{
    return isatty(fd) != 0;
}

void FilStd()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // (the lowest free descriptor: this one)
        int nul = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (nul != fd && nul >= 0) {
            dup2(nul, fd);
            close(nul);
        }
    }
}

void SetBin()
{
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
    struct stat st;
    if (fstat(0, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *off = lseek(0, 0, SEEK_CUR);
    return *off >= 0;
}

bool SekIn(long long off)
{
    return lseek(0, static_cast<off_t>(off), SEEK_SET) == off;
}

namespace {

bool LckFil(int fd, bool on)
{
    struct flock lk = {};
    lk.l_type = on ? F_WRLCK : F_UNLCK;
    lk.l_whence = SEEK_SET;
    int r;
    while ((r = fcntl(fd, F_SETLKW, &lk)) != 0 && errno == EINTR)
        ;
    return r == 0;
}

} // namespace

int AppFil(FILE *f, const char *buf, size_t len, size_t *put, int *cut)
{
    int fd = fileno(f);
    struct stat st;
    bool reg = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Unlocked, a cut could take another run's report with it.
    bool lck = reg && LckFil(fd, true);
    if (lck && fstat(fd, &st) != 0)
        lck = false;
    int err = 0;

    *put = 0;
    *cut = 0;
    while (*put < len) {
        ssize_t n = write(fd, buf + *put, len - *put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        *put += static_cast<size_t>(n);
    }
    if (err != 0 && *put == 0 && reg)
        *cut = 1;
    else if (err != 0 && lck)
        *cut = ftruncate(fd, st.st_size) == 0 ? 1 : -1;
    if (lck)
        LckFil(fd, false);
    return err;
}

void IgnPip()
{
    signal(SIGPIPE, SIG_IGN);
}

void EndPip()
{
    signal(SIGPIPE, SIG_DFL);
    raise(SIGPIPE);
}

void DrpTty()
{
    // (a key held down never goes quiet: give up after some seconds)
    pollfd p{0, POLLIN, 0};
    for (int i = 0; i < 30; i++) {
        tcflush(0, TCIFLUSH);
        if (poll(&p, 1, 100) <= 0)
            return;
    }
}
