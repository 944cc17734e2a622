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
#include "sysfd.h"

// Arguments are bytes, and taken as they come.
char **GetArgs(int, char *argv[])
{
    return argv;
}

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

char ShlQot(const char *shw)
{
    return PsxQot(shw);
}

bool IsTty(int fd)
{
    return isatty(fd) != 0;
}

bool EofMid()
{
    return true;
}

bool CrLf()
{
    return false;
}

void FilStd()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // (the lowest free descriptor: this one)
        int nul = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (nul != fd && nul >= 0) {
            // (should it fail, the stream stays closed: the run fails on it
            // as it would have, and the report file still cannot take it)
            (void)dup2(nul, fd);
            close(nul);
        }
    }
}

void SetBin()
{
}

namespace {

// The lock, waiting for it (F_SETLKW) or not (F_SETLK); false with *busy
// and *who when another process holds it.
bool SetLck(int fd, int cmd, long long *who, bool *busy)
{
    struct flock lk = {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    int r;
    while ((r = fcntl(fd, cmd, &lk)) != 0 && errno == EINTR)
        ;
    *busy = r != 0 && (errno == EAGAIN || errno == EACCES);
    if (!*busy)
        return r == 0;
    lk.l_type = F_WRLCK;
    *who = fcntl(fd, F_GETLK, &lk) == 0 && lk.l_type != F_UNLCK ? lk.l_pid : 0;
    return false;
}

} // namespace

// Polled while it may be given up, so that a wait that goes on is told of.
LckSts LokFil(FILE *f, int ms, long long *who)
{
    int fd = fileno(f);
    long long size;
    bool busy;
    if (!IsReg(fd, &size))
        return LCK_NONE;
    if (ms < 0)
        return SetLck(fd, F_SETLKW, who, &busy) ? LCK_HELD : LCK_NONE;
    for (int i = 0;; i++) {
        if (SetLck(fd, F_SETLK, who, &busy))
            return LCK_HELD;
        if (!busy || i * 50 >= ms)
            return busy ? LCK_BUSY : LCK_NONE;
        poll(nullptr, 0, 50);
    }
}

void UnlFil(FILE *f)
{
    struct flock lk = {};
    lk.l_type = F_UNLCK;
    lk.l_whence = SEEK_SET;
    // (should it fail, closing the file, next, lets the lock go all the same)
    (void)fcntl(fileno(f), F_SETLK, &lk);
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
