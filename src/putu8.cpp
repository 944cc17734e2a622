// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
#include "putu8.h"

int PutU8(unsigned long c, unsigned char *p)
{
    static const unsigned long lead[] = {0, 0xC0, 0xE0, 0xF0};
    // n counts the continuation bytes: U+00E9 gives n 1, so the bytes are 0xC0|0x03 = 0xC3, then
    // 0x80|0x29 = 0xA9.
    int n = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    int len = n + 1;
    *p++ = static_cast<unsigned char>(lead[n] | c >> (6 * n));
    while (n-- > 0)
        *p++ = static_cast<unsigned char>(0x80 | (c >> (6 * n) & 0x3F));
    return len;
}
