// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
#include "console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sys.h"

namespace {

// The first failure writing standard output (its errno).
int OutErr;

void LchOut(bool bad)
{
    if (bad && OutErr == 0)
        OutErr = errno != 0 ? errno : EIO;
}

} // namespace

void OpnCon()
{
    OutErr = 0;
    // Windows buffers standard error unless it is a console; a warning must
    // show when it happens, among the prompts, not at exit.
    setvbuf(stderr, nullptr, _IONBF, 0);
}

void PutOut(const char *txt, size_t len)
{
    LchOut(fwrite(txt, 1, len, stdout) != len);
}

void FlsOut()
{
    LchOut(fflush(stdout) != 0);
}

void PutErr(const char *pre, const char *arg, const char *post)
{
    FlsOut();
    fputs(pre, stderr);
    fputs(arg, stderr);
    fputs(post, stderr);
}

void PutWhy(const char *why)
{
    PutErr("\n    ", why, "\n");
}

int ChkOut(int sts)
{
    LchOut(fflush(stdout) != 0 || ferror(stdout) != 0);
    if (OutErr == 0)
        return sts;
    if (OutErr == EPIPE)
        EndPip();
    fputs("\n?E- Could not write standard output\n", stderr);
    PutErr("    ", strerror(OutErr), "\n");
    return 1;
}
