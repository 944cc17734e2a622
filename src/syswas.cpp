// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// WebAssembly (WASI) only: the system layer under a WASI host such as
// Node.js. The host's launcher preopens the root of the file system (each
// drive as /c, /d, ... on Windows) and tells the current folder as PWD, in
// the host's own form; report file names are taken as the host's.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sys.h"
#include "sysfd.h"

namespace {

constexpr size_t NAMSIZE = 4096;

bool WinHst; // the host names files as Windows does: C:\dir\file

bool IsDrv(const char *nam)
{
    return isalpha(static_cast<unsigned char>(nam[0])) != 0 && nam[1] == ':';
}

// A Windows name as the launcher's preopens have it: C:\dir\x as /c/dir/x,
// \dir\x on the current folder's drive, dir\x as dir/x.
void CnvNam(const char *nam, char *wsi, char drv)
{
    size_t n = 0;
    if (IsDrv(nam) && (nam[2] == '\\' || nam[2] == '/')) {
        wsi[n++] = '/';
        wsi[n++] = static_cast<char>(tolower(static_cast<unsigned char>(nam[0])));
        nam += 2;
    } else if (drv != '\0' && (nam[0] == '\\' || nam[0] == '/')) {
        wsi[n++] = '/';
        wsi[n++] = drv;
    }
    for (; *nam != '\0' && n < NAMSIZE - 1; nam++)
        wsi[n++] = *nam == '\\' ? '/' : *nam;
    wsi[n] = '\0';
}

// The first time a name is needed: go to the folder the launcher names, so
// that relative names are relative to it. Where that fails, a relative name
// is refused (nullptr, errno set): it would name a file elsewhere.
const char *GetNam(const char *nam)
{
    static bool done;
    static char drv;
    static char buf[NAMSIZE];
    static int cwderr;
    if (!done) {
        done = true;
        const char *pwd = getenv("PWD");
        WinHst = pwd != nullptr && IsDrv(pwd);
        if (WinHst) {
            CnvNam(pwd, buf, '\0');
            drv = buf[1];
            pwd = buf;
        }
        // (an empty one: the launcher's folder was deleted)
        if (pwd != nullptr && *pwd == '\0')
            cwderr = ENOENT;
        else if (pwd != nullptr && chdir(pwd) != 0)
            cwderr = errno != 0 ? errno : ENOENT;
    }
    const char *wsi = nam;
    if (WinHst) {
        CnvNam(nam, buf, drv);
        wsi = buf;
    }
    if (cwderr != 0 && wsi[0] != '/') {
        errno = cwderr;
        return nullptr;
    }
    return wsi;
}

} // namespace

char **GetArgs(int, char *argv[])
{
    return argv;
}

const char *ShwNam(const char *nam)
{
    return nam;
}

// (the host's shell is not known: a POSIX one's quotes)
char ShlQot(const char *shw)
{
    return PsxQot(shw);
}

FILE *OpnNam(const char *nam)
{
    const char *wsi = GetNam(nam);
    return wsi != nullptr ? fopen(wsi, "a") : nullptr;
}

bool FilExs(const char *nam)
{
    struct stat st;
    const char *wsi = GetNam(nam);
    return wsi != nullptr && stat(wsi, &st) == 0 && S_ISREG(st.st_mode);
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

// (a WASI host hands over what it has; Node opens a closed one anew)
void FilStd()
{
}

void SetBin()
{
}

// (WASI has no way to look at what waits without taking it)
long PekIn(char *, size_t)
{
    return -1;
}

// WASI has no locks: what does not fit is cut back all the same.
LckSts LokFil(FILE *, int, long long *)
{
    return LCK_HELD;
}

void UnlFil(FILE *)
{
}

// (WASI has no signals; a WASI host ignores the pipe signal itself)
void IgnPip()
{
}

void EndPip()
{
}

// (WASI has no temporary files)
FILE *TmpFil()
{
    return nullptr;
}

// (nor a terminal's input queue)
long DrpTty()
{
    return 0;
}
