// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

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

long PekIn(char *buf, size_t len)
{
    struct stat st;
    if (fstat(0, &st) != 0)
        return -1;
    if (S_ISSOCK(st.st_mode)) {
        ssize_t n = recv(0, buf, len, MSG_PEEK | MSG_DONTWAIT);
        return n >= 0 ? static_cast<long>(n) : errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
#ifdef __linux__
    // (tee copies what a pipe holds into one of our own, and leaves it)
    int p[2];
    if (!S_ISFIFO(st.st_mode) || pipe2(p, O_NONBLOCK | O_CLOEXEC) != 0)
        return -1;
    ssize_t n = tee(0, p[1], len, SPLICE_F_NONBLOCK);
    // (nothing waiting: EAGAIN, before close can change errno)
    long got = n < 0 ? (errno == EAGAIN ? 0 : -1) : 0;
    if (n > 0)
        got = static_cast<long>(read(p[0], buf, static_cast<size_t>(n)));
    close(p[0]);
    close(p[1]);
    return got;
#else
    return -1;
#endif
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

FILE *TmpFil()
{
    return tmpfile();
}

namespace {

// Does the text hold more than blanks? (*txt: so far on the line; each
// line end that had some counts in *lines)
void CntLin(const char *buf, ssize_t n, bool *txt, long *lines)
{
    for (ssize_t i = 0; i < n; i++) {
        if (buf[i] == '\n') {
            *lines += *txt ? 1 : 0;
            *txt = false;
        } else if (buf[i] != ' ' && buf[i] != '\t' && buf[i] != '\r') {
            *txt = true;
        }
    }
}

long long NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace

long DrpTty()
{
    char buf[4096];
    long lines = 0;
    bool txt = false;
    pollfd p{0, POLLIN, 0};

    // Complete lines, as the terminal gives them, until it has been quiet
    // for DRPQUIET ms (at most DRPMAX in all: a key held down never stops).
    for (long long end = NowMs() + DRPMAX;;) {
        long long left = end - NowMs();
        if (left <= 0)
            break;
        int r = poll(&p, 1, static_cast<int>(left < DRPQUIET ? left : DRPQUIET));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        ssize_t n = read(0, buf, sizeof buf);
        if (n <= 0)
            break;
        CntLin(buf, n, &txt, &lines);
    }
    // Then the line still being typed, which only a read outside
    // canonical mode gives; the terminal's mode is put back before any
    // signal that would stop or end the program is let through.
    termios was{};
    if (tcgetattr(0, &was) == 0) {
        sigset_t sig;
        sigset_t old;
        sigemptyset(&sig);
        static const int stop[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU};
        for (int s : stop)
            sigaddset(&sig, s);
        sigprocmask(SIG_BLOCK, &sig, &old);
        termios raw = was;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(0, TCSANOW, &raw) == 0) {
            ssize_t n;
            while ((n = read(0, buf, sizeof buf)) > 0)
                CntLin(buf, n, &txt, &lines);
            tcsetattr(0, TCSANOW, &was);
        }
        sigprocmask(SIG_SETMASK, &old, nullptr);
    }
    tcflush(0, TCIFLUSH);
    return lines + (txt ? 1 : 0);
}
