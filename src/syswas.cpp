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
// that relative names are relative to it.
const char *GetNam(const char *nam)
{
    static bool done;
    static char drv;
    static char buf[NAMSIZE];
    if (!done) {
        done = true;
        const char *pwd = getenv("PWD");
        WinHst = pwd != nullptr && IsDrv(pwd);
        if (WinHst) {
            CnvNam(pwd, buf, '\0');
            drv = buf[1];
            pwd = buf;
        }
        if (pwd != nullptr)
            chdir(pwd);
    }
    if (!WinHst)
        return nam;
    CnvNam(nam, buf, drv);
    return buf;
}

} // namespace

const char *ShwNam(const char *nam)
{
    return nam;
}

FILE *OpnNam(const char *nam)
{
    return fopen(GetNam(nam), "a");
}

bool FilExs(const char *nam)
{
    struct stat st;
    return stat(GetNam(nam), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsTty(int fd)
{
    return isatty(fd) != 0;
}

// (a WASI host hands over what it has; Node opens a closed one anew)
void FilStd()
{
}

void SetBin()
{
}

// WASI has no locks: what does not fit is cut back all the same.
int AppFil(FILE *f, const char *buf, size_t len, size_t *put, int *cut)
{
    return AppFd(fileno(f), buf, len, true, put, cut);
}

// (WASI has no signals; a WASI host ignores the pipe signal itself)
void IgnPip()
{
}

void EndPip()
{
}

// (nor a terminal's input queue)
void DrpTty()
{
}
