// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// Windows only: the system layer (sys.h). Names from the command line come
// as Windows hands them over, in UTF-16, and are shown on its console and
// opened as files as such.
#include "sys.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "putu8.h"

namespace {

// Windows hands over its command line as UTF-16. The program carries it as
// UTF-8, with a lone surrogate kept as its own three bytes (as WTF-8 does),
// so that every name Windows allows comes back to it unchanged. Plain C
// storage: the C++ containers would bring the runtime's exception handling
// into a program that has no use for it (seven times its size).
char *CnvWid(const wchar_t *w)
{
    // (at most three bytes a UTF-16 unit)
    auto s = static_cast<char *>(malloc(wcslen(w) * 3 + 1));
    char *p = s;
    for (; s != nullptr && *w != L'\0'; w++) {
        unsigned long c = static_cast<unsigned short>(*w);
        unsigned long nxt = static_cast<unsigned short>(w[1]);
        if (c >= 0xD800 && c < 0xDC00 && nxt >= 0xDC00 && nxt < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (nxt - 0xDC00);
            w++;
        }
        p += PutU8(c, reinterpret_cast<unsigned char *>(p));
    }
    if (s != nullptr)
        *p = '\0';
    return s;
}

wchar_t *CnvNar(const char *s)
{
    // (at most one UTF-16 unit a byte)
    auto w = static_cast<wchar_t *>(malloc((strlen(s) + 1) * sizeof(wchar_t)));
    wchar_t *q = w;
    for (auto p = reinterpret_cast<const unsigned char *>(s); w != nullptr && *p != 0;) {
        unsigned long c = *p++;
        int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= 0x7FUL >> n;
        for (; n > 0 && (*p & 0xC0) == 0x80; n--)
            c = c << 6 | (*p++ & 0x3FUL);
        if (c >= 0x10000) {
            *q++ = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            c = 0xDC00 + (c & 0x3FF);
        }
        *q++ = static_cast<wchar_t>(c);
    }
    if (w != nullptr)
        *q = L'\0';
    return w;
}

} // namespace

// The C runtime's own reader of the UTF-16 command line, as its wide entry
// uses it (no wildcards expanded); the narrow arguments are in the console's
// code page and lose what it lacks.
extern "C" {
struct WinSti {
    int newmode; // cppcheck-suppress unusedStructMember
};
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the runtime's name
__declspec(dllimport) int __wgetmainargs(int *argc, wchar_t ***argv, wchar_t ***env, int glob,
                                         WinSti *si);
}

// The arguments live as long as the run.
char **GetArgs(int argc, char *[])
{
    int wargc = 0;
    wchar_t **wargv = nullptr;
    wchar_t **wenv = nullptr;
    WinSti si = {0};
    if (__wgetmainargs(&wargc, &wargv, &wenv, 0, &si) < 0 || wargc != argc)
        return nullptr;
    auto argv = static_cast<char **>(malloc((static_cast<size_t>(argc) + 1) * sizeof(char *)));
    for (int i = 0; argv != nullptr && i < argc; i++)
        if ((argv[i] = CnvWid(wargv[i])) == nullptr)
            return nullptr;
    if (argv != nullptr)
        argv[argc] = nullptr;
    return argv;
}

// In the console's code page, with a ? for each character the code page
// lacks. Valid until the next call.
const char *ShwNam(const char *nam)
{
    static char *shw;
    wchar_t *w = CnvNar(nam);
    free(shw);
    shw = w == nullptr ? nullptr : static_cast<char *>(malloc(wcslen(w) * MB_LEN_MAX + 1));
    if (shw == nullptr) {
        free(w);
        return nam;
    }
    char *p = shw;
    setlocale(LC_CTYPE, "");
    for (const wchar_t *c = w; *c != L'\0'; c++) {
        std::mbstate_t st{};
        size_t n = std::wcrtomb(p, *c, &st);
        if (n == static_cast<size_t>(-1))
            *p++ = '?';
        else
            p += n;
    }
    setlocale(LC_CTYPE, "C");
    *p = '\0';
    free(w);
    return shw;
}

FILE *OpnNam(const char *nam)
{
    wchar_t *w = CnvNar(nam);
    if (w == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    FILE *f = _wfopen(w, L"a");
    int err = errno;
    free(w);
    errno = err;
    return f;
}

bool FilExs(const char *nam)
{
    wchar_t *w = CnvNar(nam);
    struct _stat64 st;
    bool reg = w != nullptr && _wstat64(w, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
    free(w);
    return reg;
}

// (cmd.exe takes everything but a double quote inside double quotes)
char ShlQot(const char *)
{
    return '"';
}

bool IsTty(int fd)
{
    return _isatty(fd) != 0;
}

bool EofMid()
{
    return false;
}

bool CrLf()
{
    return true;
}

void FilStd()
{
    for (int fd = 0; fd <= 2; fd++) {
        intptr_t h = _get_osfhandle(fd);
        if (h != -1 && h != -2 && h != 0)
            continue;
        int nul = _open("NUL", fd == 0 ? _O_WRONLY : _O_RDONLY);
        if (nul >= 0 && nul != fd) {
            // (should it fail, the stream stays closed: the run fails on it
            // as it would have, and the report file still cannot take it)
            (void)_dup2(nul, fd);
            _close(nul);
        }
    }
}

// In text mode the C runtime ends the input at a 0x1A byte and takes CR LF
// apart itself; the program reads both line ends anyway.
void SetBin()
{
    if (!IsTty(0))
        _setmode(0, _O_BINARY);
}

long RdIn(char *buf, size_t len)
{
    return _read(0, buf, static_cast<unsigned>(len < INT_MAX ? len : INT_MAX));
}

bool TelIn(long long *off)
{
    struct _stat64 st;
    if (_fstat64(0, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG)
        return false;
    *off = _lseeki64(0, 0, SEEK_CUR);
    return *off >= 0;
}

bool SekIn(long long off)
{
    return _lseeki64(0, off, SEEK_SET) == off;
}

namespace {

int WinErr()
{
    switch (GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    default:
        return EIO;
    }
}

bool PutPos(HANDLE h, LARGE_INTEGER at, DWORD how)
{
    return SetFilePointerEx(h, at, nullptr, how) != 0;
}

} // namespace

namespace {

// (the C runtime hands the handle over as a number)
HANDLE FilHnd(FILE *f)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
}

} // namespace

// Windows does not say who holds a lock.
LckSts LokFil(FILE *f, int ms, long long *who)
{
    HANDLE h = FilHnd(f);
    *who = 0;
    if (GetFileType(h) != FILE_TYPE_DISK)
        return LCK_NONE;
    DWORD how = LOCKFILE_EXCLUSIVE_LOCK | (ms < 0 ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    for (int i = 0;; i++) {
        OVERLAPPED ov = {};
        if (LockFileEx(h, how, 0, MAXDWORD, MAXDWORD, &ov) != 0)
            return LCK_HELD;
        if (GetLastError() != ERROR_LOCK_VIOLATION || ms < 0)
            return LCK_NONE;
        if (i * 50 >= ms)
            return LCK_BUSY;
        Sleep(50);
    }
}

void UnlFil(FILE *f)
{
    OVERLAPPED ov = {};
    // (should it fail, closing the file, next, lets the lock go all the same)
    (void)UnlockFileEx(FilHnd(f), 0, MAXDWORD, MAXDWORD, &ov);
}

// Written through the file's handle: the C runtime would write a text file
// in pieces as it turns LF into CR LF (the caller has done that already).
int AppFil(FILE *f, const char *buf, size_t len, bool may_cut, size_t *put, int *cut)
{
    HANDLE h = FilHnd(f);
    bool reg = GetFileType(h) == FILE_TYPE_DISK;
    LARGE_INTEGER was = {};
    if (may_cut && GetFileSizeEx(h, &was) == 0)
        may_cut = false;
    LARGE_INTEGER end = {};
    int err = reg && !PutPos(h, end, FILE_END) ? WinErr() : 0;

    *put = 0;
    *cut = 0;
    while (err == 0 && *put < len) {
        DWORD n = 0;
        DWORD want = static_cast<DWORD>(len - *put < MAXDWORD ? len - *put : MAXDWORD);
        if (WriteFile(h, buf + *put, want, &n, nullptr) == 0)
            err = WinErr();
        else if (n == 0)
            err = EIO;
        *put += n;
    }
    if (err != 0 && *put == 0 && reg)
        *cut = 1;
    else if (err != 0 && reg && may_cut)
        *cut = PutPos(h, was, FILE_BEGIN) && SetEndOfFile(h) != 0 ? 1 : -1;
    return err;
}

long PekIn(char *buf, size_t len)
{
    HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(len < MAXDWORD ? len : MAXDWORD);
    if (GetFileType(h) != FILE_TYPE_PIPE ||
        PeekNamedPipe(h, buf, want, &got, nullptr, nullptr) == 0)
        return -1;
    return static_cast<long>(got);
}

void IgnPip()
{
}

void EndPip()
{
}

// (the C runtime's makes it in the drive's root, which a user may not
// write: then the caller keeps what it would have put there on the heap)
FILE *TmpFil()
{
    return tmpfile();
}

// The console queues every key's press and release, and more: only a press
// that carries a character is typed input, and only it breaks the quiet
// (the Enter key's release stays queued after every line that was read).
long DrpTty()
{
    HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    INPUT_RECORD rec[64];
    long lines = 0;
    bool txt = false;
    ULONGLONG end = GetTickCount64() + DRPMAX;
    ULONGLONG quiet = GetTickCount64() + DRPQUIET;

    for (;;) {
        ULONGLONG now = GetTickCount64();
        ULONGLONG until = quiet < end ? quiet : end;
        if (now >= until)
            break;
        DWORD got = 0;
        if (WaitForSingleObject(h, static_cast<DWORD>(until - now)) != WAIT_OBJECT_0 ||
            ReadConsoleInputW(h, rec, 64, &got) == 0)
            break;
        for (DWORD i = 0; i < got; i++) {
            const KEY_EVENT_RECORD &k = rec[i].Event.KeyEvent;
            if (rec[i].EventType != KEY_EVENT || k.bKeyDown == 0 || k.uChar.UnicodeChar == 0)
                continue;
            quiet = GetTickCount64() + DRPQUIET;
            if (k.uChar.UnicodeChar == L'\r') {
                lines += txt ? 1 : 0;
                txt = false;
            } else if (k.uChar.UnicodeChar != L' ' && k.uChar.UnicodeChar != L'\t') {
                txt = true;
            }
        }
    }
    FlushConsoleInputBuffer(h);
    return lines + (txt ? 1 : 0);
}
