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
    long long size;
    // Unlocked, a cut could take another run's report with it.
    bool lck = IsReg(fd, &size) && LckFil(fd, true);
    int err = AppFd(fd, buf, len, lck, put, cut);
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
