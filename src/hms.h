// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// An interval as hours, minutes and seconds, each as it was written, and the
// texts the report and the notes make of numbers and intervals. Each Put
// routine writes at p and returns the end of what it wrote, unterminated,
// unless it says otherwise.
#ifndef HMS_H
#define HMS_H

#include <charconv>
#include <cstddef>
#include <cstring>

struct Hms {
    long long h, m, s;
};

constexpr int NUMSIZE = 20;              // a 64-bit number with its sign
constexpr int ROWSIZE = 6 * NUMSIZE + 6; // six numbers, four colons, a tab, a line end
constexpr int HRSSIZE = NUMSIZE + 4;     // a tab, a number, a point, two places

inline char *PutTxt(char *p, const char *txt, size_t len)
{
    memcpy(p, txt, len);
    return p + len;
}

// A signed decimal in at least two places, with pad in front of a lone
// digit: "%2d" with a blank, "%02d" with a zero; none with '\0'. (Inline:
// a report of 255 rows makes 1,530 of them.)
inline char *PutNum(char pad, char *p, long long v)
{
    if (v >= 0 && v < 10 && pad != '\0')
        *p++ = pad;
    return std::to_chars(p, p + NUMSIZE, v).ptr;
}

// Each field as it is, the hours padded with pad: " 1:-30:00".
char *PutHms(char pad, char *p, const Hms &v);

// In one sign: minutes and seconds below 60, the sign before the hours even
// when they are 0; zero has none: "-0:30:00".
char *PutOne(char pad, char *p, const Hms &v);

// In decimal hours, to two places, rounded half away from zero: "2.26".
char *PutDec(char *p, const Hms &v);

// An h+m+s line of the sizes of h, m and s, negative as a whole with neg;
// terminated.
void PutInt(char *p, bool neg, long long h, long long m, long long s);

// Does the interval have parts of both signs?
bool MixSgn(const Hms &v);

#endif
