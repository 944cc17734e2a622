// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// The console's two streams. Standard output's first failure is latched as
// it happens, since stdio keeps only that there was one: this module's
// errno of it is the program's only file-scope state. Standard error is
// written only after standard output is flushed, so that on a shared stream
// a message never overtakes the banner or a prompt.
#ifndef CONSOLE_H
#define CONSOLE_H

#include <cstddef>

// Before anything is written.
void OpnCon();

void PutOut(const char *txt, size_t len);
void FlsOut();

// pre, arg and post on standard error, after standard output.
void PutErr(const char *pre, const char *arg, const char *post);

// The line after a message that ends the run: why. The message keeps its
// bytes, and standard error always ends a line.
void PutWhy(const char *why);

// The status to end with: sts, or 1 after a message when standard output
// could not take all of it (a reader that has gone ends the run as a
// pipeline's writer does).
int ChkOut(int sts);

#endif
