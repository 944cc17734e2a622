// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
#ifndef PUTU8_H
#define PUTU8_H

// Write the UTF-8 bytes of code point c (a lone surrogate as its own three
// bytes, as WTF-8 has it) at p, at most 4; returns how many.
int PutU8(unsigned long c, unsigned char *p);

#endif
