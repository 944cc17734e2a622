// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
#include "hms.h"

#include <charconv>
#include <cstring>

char *PutHms(char pad, char *p, const Hms &v)
{
    p = PutNum(pad, p, v.h);
    *p++ = ':';
    // Minutes and seconds get a leading zero only when 0 to 9; a negative field such as -5 is
    // written "-5" with no pad.
    p = PutNum('0', p, v.m);
    *p++ = ':';
    return PutNum('0', p, v.s);
}

char *PutOne(char pad, char *p, const Hms &v)
{
    // Folds the fields into signed seconds and splits them again: {1,-30,0} is 1800, written
    // "0:30:00".
    long long t = v.h * 3600 + v.m * 60 + v.s;
    if (t < 0) {
        *p++ = '-';
        t = -t;
        pad = '\0'; // "-0" fills two places already
    }
    return PutHms(pad, p, {t / 3600, t / 60 % 60, t % 60});
}

// (in whole numbers: 54 seconds are 0.02; zero has no sign)
char *PutDec(char *p, const Hms &v)
{
    long long t = v.h * 3600 + v.m * 60 + v.s;
    auto a = static_cast<unsigned long long>(t < 0 ? -t : t);
    // Hundredths of an hour, as an hour is 3,600 seconds: 8,136 seconds give 226 with no
    // remainder, so "2.26"; a remainder of 18 or more rounds up.
    unsigned long long c = a / 36 + (a % 36 >= 18 ? 1 : 0); // hundredths
    if (t < 0 && c != 0)
        *p++ = '-';
    p = std::to_chars(p, p + NUMSIZE, c / 100).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + c / 10 % 10);
    *p++ = static_cast<char>('0' + c % 10);
    return p;
}

void PutInt(char *p, bool neg, long long h, long long m, long long s)
{
    const long long v[] = {h, m, s};
    // The fields' own signs are dropped, and only neg puts one minus in front.
    p = PutTxt(p, "-", neg ? 1 : 0);
    for (int i = 0; i < 3; i++) {
        p = PutTxt(p, "+", i > 0 ? 1 : 0);
        p = PutNum('\0', p, v[i] < 0 ? -v[i] : v[i]);
    }
    *p = '\0';
}

bool MixSgn(const Hms &v)
{
    return (v.h > 0 || v.m > 0 || v.s > 0) && (v.h < 0 || v.m < 0 || v.s < 0);
}
