// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
#include "interval.h"

#include <cctype>
#include <cstring>

#include "cntchr.h"
#include "input.h"

namespace {

constexpr long long FLDMAX = 2147483647; // so that a negated field still fits
constexpr const char *SEPS = "+:";
constexpr const char *DIGITS = "0123456789";

enum FldSts { FLD_OK, FLD_FEW, FLD_RANGE };

// Convert a field as atoi does (blanks, a sign, then digits up to the first
// non-digit; no digits give 0), but refuse a magnitude beyond FLDMAX. *whl
// tells whether that took all of the field: digits, and only blanks after.
bool CnvFld(const char *fld, size_t len, long long *val, bool *whl)
{
    const char *end = fld + len;
    bool neg = false;
    long long v = 0;

    while (fld < end && isspace(static_cast<unsigned char>(*fld)) != 0)
        fld++;
    if (fld < end && (*fld == '+' || *fld == '-'))
        neg = *fld++ == '-';
    const char *dgt = fld;
    for (; fld < end && isdigit(static_cast<unsigned char>(*fld)) != 0; fld++) {
        v = v * 10 + (*fld - '0');
        if (v > FLDMAX)
            return false;
    }
    *whl = fld > dgt;
    for (; fld < end && *whl; fld++)
        *whl = isspace(static_cast<unsigned char>(*fld)) != 0;
    *val = neg ? -v : v;
    return true;
}

// Does the field's number start with a minus, blanks aside?
bool LedMin(const char *fld)
{
    while (isspace(static_cast<unsigned char>(*fld)) != 0)
        fld++;
    return *fld == '-';
}

// Split an entry at runs of plus signs and colons into h, m and s; fields
// after the third are ignored. A minus sign that starts the first field
// makes the whole interval negative, even when its hours are 0. ms: the
// entry is m+s, its hours 0 (as if "0+" stood in front).
FldSts SplInt(const char *ent, bool ms, IntRd *rd)
{
    long long v[3] = {0, 0, 0};
    bool neg = false;
    bool bmin[3] = {false, false, false}; // the field's number starts with a minus

    rd->prt = nullptr;
    for (int i = ms ? 1 : 0; i < 3; i++) {
        ent += strspn(ent, SEPS);
        size_t len = strcspn(ent, SEPS);
        if (len == 0)
            return FLD_FEW;
        if (i == 0)
            neg = *ent == '-';
        bmin[i] = LedMin(ent);
        bool whl;
        if (!CnvFld(ent, len, &v[i], &whl))
            return FLD_RANGE;
        if (rd->prt == nullptr && !whl)
            rd->prt = "Read in part, a field is not a whole number";
        ent += len;
    }
    if (rd->prt == nullptr && *ent != '\0' && ent[strspn(ent, SEPS)] != '\0')
        rd->prt = "Read in part, fields after the third are left out";
    rd->iv = {v[0], neg ? -v[1] : v[1], neg ? -v[2] : v[2]};
    rd->sgn = SGN_NONE;
    if (!neg && !ms && bmin[0] && (v[1] > 0 || v[2] > 0))
        rd->sgn = SGN_HRS;
    if (ms && bmin[1] && v[2] > 0)
        rd->sgn = SGN_MIN;
    if (neg && ((bmin[1] && v[1] != 0) || (bmin[2] && v[2] != 0)))
        rd->sgn = SGN_CAN;
    return FLD_OK;
}

// A number and its fraction in millionths, as 1.5 is 1 and 500000.
struct Qty {
    long long whl, frc;
};

// A number with a unit (h, m or s) at *tp, as "1.5h", in *q; the unit's
// index in "hms", or -1 for none.
int GetQty(const char **tp, Qty *q)
{
    const char *t = *tp;
    size_t n = strspn(t, DIGITS);
    size_t f = t[n] == '.' ? strspn(t + n + 1, DIGITS) : 0;
    if (n > 9 || f > 6 || n + f == 0)
        return -1;
    *q = {0, 0};
    for (size_t i = 0; i < n; i++)
        q->whl = q->whl * 10 + (t[i] - '0');
    t += n;
    if (*t == '.')
        t++;
    for (size_t i = 0; i < 6; i++)
        q->frc = q->frc * 10 + (i < f ? t[i] - '0' : 0);
    t += f;
    t += strspn(t, " \t");
    const char *u = *t != '\0' ? strchr("hms", tolower(static_cast<unsigned char>(*t))) : nullptr;
    *tp = t + 1;
    return u != nullptr ? static_cast<int>(u - "hms") : -1;
}

} // namespace

// One plus sign means m+s, read as 0 hours: such a line is taken as if
// "0+" stood in front, and so may be too long for the working copy.
IntSts RdInt(const char *txt, int len, IntRd *rd)
{
    int pfx = CntChr(txt, '+') == 1 ? 2 : 0;
    if (len + pfx >= LINESIZE)
        return INT_LONG;
    if (len + pfx < 3)
        return INT_END;
    switch (SplInt(txt, pfx != 0, rd)) {
    case FLD_FEW:
        return INT_FEW;
    case FLD_RANGE:
        return INT_RANGE;
    case FLD_OK:
        break;
    }
    return INT_OK;
}

// (apart from RdInt: most runs read no notation, and most lines are none)
IntSts RdNtn(const char *txt, int len, const Ntn &ntn, IntRd *rd)
{
    char ms[2 * LINESIZE];
    char hms[2 * LINESIZE];

    if (ntn.units && UntFrm(txt, hms) == UNT_OK)
        return RdInt(hms, static_cast<int>(strlen(hms)), rd);
    if (ntn.colon != 0 && ClnFrm(txt, ms, hms)) {
        const char *as = ntn.colon == 'm' ? ms : hms;
        return RdInt(as, static_cast<int>(strlen(as)), rd);
    }
    return RdInt(txt, len, rd);
}

// "-1+30+0" for " -1+30+0" (a minus before the hours) and for "-1:-30:00"
// (signs that cancel), "-0+5+30" for "-5+30" (before the minutes of m+s).
void FixSgn(const char *txt, SgnNte sgn, const Hms &iv, char *fix)
{
    const char *mns = strchr(txt, '-');
    size_t pre = static_cast<size_t>(mns - txt);
    if (sgn == SGN_HRS) {
        while (pre > 0 && isspace(static_cast<unsigned char>(txt[pre - 1])) != 0)
            pre--;
        memcpy(fix, txt, pre);
        strcpy(fix + pre, mns);
    } else if (sgn == SGN_MIN) {
        strcpy(fix, "-0+");
        strcpy(fix + 3, mns + 1);
    } else {
        PutInt(fix, true, iv.h, iv.m, iv.s);
    }
}

bool ClnFrm(const char *txt, char *ms, char *hms)
{
    const char *t = txt + strspn(txt, " \t");
    bool neg = *t == '-';
    t += neg ? 1 : 0;
    size_t a = strspn(t, DIGITS);
    if (a == 0 || t[a] != ':')
        return false;
    const char *u = t + a + 1;
    size_t b = strspn(u, DIGITS);
    if (b == 0 || u[b + strspn(u + b, " \t")] != '\0')
        return false;
    char two[LINESIZE];
    *PutTxt(PutTxt(PutTxt(two, t, a), "+", 1), u, b) = '\0';
    strcpy(PutTxt(ms, "-0+", neg ? 3 : 0), two);
    strcpy(PutTxt(PutTxt(hms, "-", neg ? 1 : 0), two, a + 1 + b), "+0");
    return true;
}

UntSts UntFrm(const char *txt, char *hms)
{
    static const long long sec[] = {3600, 60, 1};
    long long v[3] = {0, 0, 0};
    long long frc = 0; // millionths of a second
    int nxt = 0;       // units come in the order h, m, s

    const char *t = txt + strspn(txt, " \t");
    bool neg = *t == '-';
    t += neg ? 1 : 0;
    if (*t == '\0')
        return UNT_NONE;
    while (*t != '\0') {
        Qty q;
        int u = GetQty(&t, &q);
        if (u < nxt)
            return UNT_NONE;
        nxt = u + 1;
        v[u] = q.whl;
        frc += q.frc * sec[u];
        t += strspn(t, " \t+:,");
    }
    if (frc % 1000000 != 0)
        return UNT_FRAC;
    PutInt(hms, neg, v[0], v[1] + frc / 1000000 / 60, v[2] + frc / 1000000 % 60);
    return UNT_OK;
}

bool HasDgt(const char *txt)
{
    return strpbrk(txt, DIGITS) != nullptr;
}
