// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// Windows only: names from the command line, as Windows hands them over,
// shown on its console and opened as files; and the rest of the system
// layer (sys.h).
#ifndef WINNAM_H
#define WINNAM_H

#include <cwchar>

#include "sys.h"

// The UTF-16 command line as UTF-8 arguments, for the run; nullptr: no storage.
char **GetArgs(int argc, wchar_t *wargv[]);

#endif
