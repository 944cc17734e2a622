// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
#include "notes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "options.h"
#include "sys.h"

namespace {

constexpr int SHOWSIZE = 40; // how many characters of a line a note repeats

// How many bytes the UTF-8 character at t (of n bytes) has; 0: not one.
int U8Len(const unsigned char *t, int n)
{
    int len = t[0] < 0xC2 ? 0 : t[0] < 0xE0 ? 2 : t[0] < 0xF0 ? 3 : t[0] < 0xF5 ? 4 : 0;
    if (len == 0 || len > n)
        return 0;
    // (no overlong form, surrogate or character beyond U+10FFFF)
    unsigned lo = t[0] == 0xE0 ? 0xA0 : t[0] == 0xF0 ? 0x90 : 0x80;
    unsigned hi = t[0] == 0xED ? 0x9F : t[0] == 0xF4 ? 0x8F : 0xBF;
    if (t[1] < lo || t[1] > hi)
        return 0;
    for (int i = 2; i < len; i++)
        if ((t[i] & 0xC0) != 0x80)
            return 0;
    return len;
}

char *PutHex(char *p, unsigned char c)
{
    static const char dgt[] = "0123456789ABCDEF";
    *p++ = '\\';
    *p++ = 'x';
    *p++ = dgt[c >> 4];
    *p++ = dgt[c & 0xF];
    return p;
}

constexpr int ESCSIZE = 8; // one character as a note shows it, at the most

// The character at t (of n bytes) as a note shows it, at p, so that nothing
// in it can act on the terminal: a control character in caret notation, a
// byte-order mark as <BOM>, what is not UTF-8 (or is a C1 control, U+0080
// to U+009F, which acts on some terminals too) as \xNN. *used: its bytes.
char *EscChr(const unsigned char *t, int n, char *p, int *used)
{
    int len = t[0] < 0x80 ? 1 : U8Len(t, n);
    *used = len == 0 ? 1 : len;
    if (t[0] == 0x7F)
        return PutTxt(p, "^?", 2);
    if (t[0] < 0x20 && t[0] != '\t') {
        *p++ = '^';
        *p++ = static_cast<char>(t[0] + '@');
        return p;
    }
    if (len == 3 && memcmp(t, "\xEF\xBB\xBF", 3) == 0)
        return PutTxt(p, "<BOM>", 5);
    if (len == 0)
        return PutHex(p, t[0]);
    if (len == 2 && t[0] == 0xC2 && t[1] < 0xA0)
        return PutHex(PutHex(p, t[0]), t[1]);
    return PutTxt(p, reinterpret_cast<const char *>(t), static_cast<size_t>(len));
}

// A name from the command line, every character as a note shows it; in
// storage of its own, to be freed (nullptr: none to be had).
char *EscNam(const char *nam)
{
    auto t = reinterpret_cast<const unsigned char *>(nam);
    size_t len = strlen(nam);
    auto esc = static_cast<char *>(malloc(len * ESCSIZE + 1));
    char *p = esc;
    for (size_t i = 0; esc != nullptr && i < len;) {
        int n;
        int left = len - i < 4 ? static_cast<int>(len - i) : 4;
        p = EscChr(t + i, left, p, &n);
        i += static_cast<size_t>(n);
    }
    if (esc != nullptr)
        *p = '\0';
    return esc;
}

// A note as it is made: written to standard error in one piece, and
// kept for the JSON document.
constexpr size_t TXTSIZE = 2048; // the longest note, with its hint, fits
struct Txt {
    char b[TXTSIZE];
    size_t n;
};

void Add(Txt *t, const char *s, size_t n)
{
    if (t->n + n < TXTSIZE) {
        memcpy(t->b + t->n, s, n);
        t->n += n;
    }
}

void AddS(Txt *t, const char *s)
{
    Add(t, s, strlen(s));
}

// The lines a hint suggests.
struct Sug {
    char a[2 * LINESIZE];
    char b[2 * LINESIZE];
    const char *lin[2];
    int n;
};

// Write the note, keep it for the document, and count it for --strict
// (odd: it counts).
void Say(Txt *t, Nts *nts, NteKnd knd, long long line, const Sug *sug, long long more, bool odd)
{
    t->b[t->n] = '\0';
    PutErr("", t->b, "");
    if (nts->jsn != nullptr)
        JsnNte(nts->jsn, {knd, line, t->b, t->n, sug != nullptr ? sug->lin : nullptr,
                          sug != nullptr ? sug->n : 0, more});
    if (odd)
        nts->odd++;
}

// Repeat at most SHOWSIZE characters of a text as they were typed (max:
// -1, all of them).
void PutShw(Txt *out, const char *txt, int len, bool bom, int max = SHOWSIZE)
{
    auto t = reinterpret_cast<const unsigned char *>(txt);
    int end = len < LINESIZE - 1 ? len : LINESIZE - 1;
    int shown = 0;
    int i = 0;

    if (bom) {
        AddS(out, "<BOM>");
        shown++;
    }
    for (; i < end && (max < 0 || shown < max); shown++) {
        char buf[ESCSIZE];
        int n;
        char *p = EscChr(t + i, end - i, buf, &n);
        Add(out, buf, static_cast<size_t>(p - buf));
        i += n;
    }
    if (i < len)
        AddS(out, "...");
}

// " (line N" on a note; the caller closes the parenthesis.
void PutLno(Txt *t, long long num)
{
    char buf[NUMSIZE + 1];

    *PutNum('\0', buf, num) = '\0';
    AddS(t, " (line ");
    AddS(t, buf);
}

// A warning about a line ("Ignored, ..." when it was not taken) and where
// it stands; for a stored line, how it was taken; with fix, that it is not
// in one sign and how to write it negative as a whole.
void WrnLin(Txt *t, const char *what, const Lin &ln, const Hms *iv, const char *fix)
{
    AddS(t, "?W- ");
    AddS(t, what);
    AddS(t, ": >");
    PutShw(t, ln.txt, ln.len, ln.bom);
    AddS(t, "<");
    PutLno(t, ln.num);
    if (iv != nullptr) {
        char buf[3 * ROWSIZE];
        char *p = PutHms('\0', buf, *iv);
        if (fix != nullptr && MixSgn(*iv)) {
            memcpy(p, ", that is ", 10);
            p = PutOne('\0', p + 10, *iv);
        }
        *p = '\0';
        AddS(t, ", taken as ");
        AddS(t, buf);
    }
    if (fix != nullptr) {
        AddS(t, "; write ");
        PutShw(t, fix, static_cast<int>(strlen(fix)), false);
        AddS(t, " to make the whole interval negative");
    }
    AddS(t, ")\n");
}

// The line after a note on a line that was likely meant otherwise: how to
// write it, and the lines it suggests. any: a line that was no interval
// gets the two forms at least.
void PutHnt(Txt *t, const char *txt, bool any, Sug *sug)
{
    sug->n = 0;
    if (any && ClnFrm(txt, sug->a, sug->b)) {
        sug->lin[0] = sug->a;
        sug->lin[1] = sug->b;
        sug->n = 2;
        AddS(t, "    write ");
        AddS(t, sug->a);
        AddS(t, " for minutes and seconds, or ");
        AddS(t, sug->b);
        AddS(t, " for hours and minutes (or --colon=ms, --colon=hm)\n");
        return;
    }
    UntSts unt = UntFrm(txt, sug->a);
    if (unt == UNT_OK) {
        sug->lin[0] = sug->a;
        sug->n = 1;
        AddS(t, "    write ");
        AddS(t, sug->a);
        AddS(t, " (h+m+s, or --units)\n");
    } else if (any || unt == UNT_FRAC) {
        AddS(t, "    write h+m+s, as 1+30+0, or m+s, as 45+30\n");
    }
}

// A name as a shell takes it after "<": in double quotes, or in single ones
// where double quotes would not keep it as it is.
void PutQot(Txt *t, const char *nam)
{
    char *esc = EscNam(nam);
    const char *shw = ShwNam(esc != nullptr ? esc : nam);
    char q = ShlQot(shw) == '"' ? '"' : '\'';
    Add(t, &q, 1);
    for (; *shw != '\0'; shw++) {
        if (*shw == '\'' && q == '\'')
            AddS(t, "'\\'");
        Add(t, shw, 1);
    }
    Add(t, &q, 1);
    free(esc);
}

// A name from the command line as notes show it.
void AddNam(Txt *t, const char *nam)
{
    char *esc = EscNam(nam);
    AddS(t, ShwNam(esc != nullptr ? esc : nam));
    free(esc);
}

} // namespace

void PutNam(const char *pre, const char *nam, const char *post)
{
    char *esc = EscNam(nam);
    PutErr(pre, ShwNam(esc != nullptr ? esc : nam), post);
    free(esc);
}

void EscLin(const Lin &ln, char *esc)
{
    Txt t{};
    PutShw(&t, ln.txt, ln.len, ln.bom, -1);
    memcpy(esc, t.b, t.n);
    esc[t.n] = '\0';
}

void NteLin(LinSts st, const Lin &ln, Nts *nts)
{
    Txt t{};
    const char *what = "Ignored, longer than 127 characters";
    if (st == LIN_NUL)
        what = "Ignored, holds a NUL byte";
    else if (st == LIN_BOM)
        what = "Ignored, a byte-order mark and nothing else";
    else if (st == LIN_BAD && ln.bad == BAD_SUR)
        what = "Ignored, not UTF-16, a lone surrogate";
    else if (st == LIN_BAD)
        what = "Ignored, not UTF-16, half a character at the end";
    WrnLin(&t, what, ln, nullptr, nullptr);
    Say(&t, nts, NK_REFUSED, ln.num, nullptr, 0, true);
}

void NteOdd(IntSts st, const IntRd &rd, const Lin &ln, Nts *nts)
{
    static const char *const sgn[] = {
        nullptr, "The minus makes only the hours negative",
        "The minus makes only the minutes negative",
        "The signs cancel, a minus in front and one on a later field"};
    Txt t{};
    Sug sug;

    switch (st) {
    case INT_END:
        return;
    case INT_LONG:
        WrnLin(&t, "Ignored, longer than 125 characters with one plus sign", ln, nullptr, nullptr);
        Say(&t, nts, NK_REFUSED, ln.num, nullptr, 0, true);
        return;
    case INT_FEW:
        WrnLin(&t, "Ignored, not h+m+s or m+s", ln, nullptr, nullptr);
        PutHnt(&t, ln.txt, true, &sug);
        Say(&t, nts, NK_REFUSED, ln.num, &sug, 0, true);
        return;
    case INT_RANGE:
        WrnLin(&t, "Ignored, a value out of range", ln, nullptr, nullptr);
        Say(&t, nts, NK_REFUSED, ln.num, nullptr, 0, true);
        return;
    case INT_OK:
        break;
    }
    if (rd.prt != nullptr) {
        WrnLin(&t, rd.prt, ln, &rd.iv, nullptr);
        PutHnt(&t, ln.txt, false, &sug);
        Say(&t, nts, NK_PART, ln.num, &sug, 0, true);
    }
    if (rd.sgn != SGN_NONE) {
        char fix[LINESIZE + 3 * NUMSIZE];
        FixSgn(ln.txt, rd.sgn, rd.iv, fix);
        t.n = 0;
        WrnLin(&t, sgn[rd.sgn], ln, &rd.iv, fix);
        sug.lin[0] = fix;
        sug.n = 1;
        Say(&t, nts, rd.sgn == SGN_CAN ? NK_CANCEL : NK_ONEFLD, ln.num, &sug, 0, true);
    }
}

void NteEnd(const Lin &end, long long more, bool all, Nts *nts)
{
    bool dgt = HasDgt(end.txt);
    char what[160];
    Txt t{};
    Sug sug;

    if (more == 0 && !dgt)
        return;
    char *p = PutTxt(what, "The list ends here, at ", 23);
    const char *at = end.len == 0 ? "an empty line; " : "a line too short for an interval; ";
    p = PutTxt(p, at, strlen(at));
    if (more == 0) {
        strcpy(p, "any lines after it are not read");
    } else if (more < 0) {
        strcpy(p, "more input was waiting after it, and is not read");
    } else {
        p = PutTxt(p, "at least ", all ? 0 : 9);
        p = PutNum('\0', p, more);
        strcpy(p, more == 1 ? " line after it is not read" : " lines after it are not read");
    }
    WrnLin(&t, what, end, nullptr, nullptr);
    sug.n = 0;
    if (dgt)
        PutHnt(&t, end.txt, true, &sug);
    Say(&t, nts, more != 0 ? NK_NOTREAD : NK_ENDED, end.num, &sug, more, true);
}

// (the lines after it are read: the note says nothing of them)
void NteCut(const Lin &end, bool skip, Nts *nts)
{
    Txt t{};
    Sug sug;

    if (!HasDgt(end.txt))
        return;
    WrnLin(&t,
           skip ? "Skipped, a line too short for an interval, with no list before it to end"
                : "The list ends here, at a line too short for an interval",
           end, nullptr, nullptr);
    PutHnt(&t, end.txt, true, &sug);
    Say(&t, nts, skip ? NK_SKIPPED : NK_ENDED, end.num, &sug, 0, true);
}

// (the line it could not read, after the reason as on every note)
void NteRdE(int err, const Lin &ln, Nts *nts)
{
    Txt t{};
    AddS(&t, "?W- Could not read standard input: ");
    AddS(&t, strerror(err));
    PutLno(&t, ln.num);
    AddS(&t, ")\n");
    Say(&t, nts, NK_READERR, ln.num, nullptr, 0, true);
}

void NteBck(int err, Nts *nts)
{
    Txt t{};
    AddS(&t, "?W- Could not leave standard input just after the list: ");
    AddS(&t, strerror(err));
    AddS(&t, "\n    the next program to read it may read the list again\n");
    Say(&t, nts, NK_PUTBACK, 0, nullptr, 0, true);
}

void NteTot(const Hms &tot, Nts *nts)
{
    char buf[2 * ROWSIZE];
    Txt t{};

    if (!MixSgn(tot) && tot.m > -60 && tot.s > -60)
        return;
    char *p = PutHms('0', buf, tot);
    memcpy(p, " is ", 4);
    p = PutOne('\0', p + 4, tot);
    *p = '\0';
    AddS(&t, "?I- The total ");
    AddS(&t, buf);
    AddS(&t, " in one sign (see --borrow)\n");
    Say(&t, nts, NK_TOTAL, 0, nullptr, 0, false);
}

// A first argument that names no file for want of /o most likely names
// the input, never to be appended to.
void NteArgs(int argc, const char *const argv[], int fst, Nts *nts)
{
    for (int i = fst; i > 0 && i < argc; i++) {
        const char *a = argv[i];
        Txt t{};
        if (IsLng(a))
            continue;
        if (i > fst) {
            AddS(&t, "?W- Argument not used, only the first one counts: >");
            AddNam(&t, a);
            AddS(&t, "<\n");
        } else if (a[0] != '-' && a[0] != '/' && FilExs(a)) {
            AddS(&t, "?W- Argument not used: >");
            AddNam(&t, a);
            AddS(&t, "< (to read it: spantally < ");
            PutQot(&t, a);
            AddS(&t, ")\n");
        } else if (a[0] != '-' && a[0] != '/') {
            AddS(&t, "?W- Argument not used: >");
            AddNam(&t, a);
            AddS(&t, "< (to append the report to it: /o");
            AddNam(&t, a);
            AddS(&t, ")\n");
        } else {
            continue;
        }
        Say(&t, nts, NK_ARGUMENT, 0, nullptr, 0, true);
    }
}

void NteLck(const char *nam, long long who)
{
    PutNam("?I- Waiting for file ", nam, ": another program holds its lock");
    if (who > 0) {
        char buf[NUMSIZE + 1];
        *PutNum('\0', buf, who) = '\0';
        PutErr(" (process ", buf, ")");
    }
    fputs("\n", stderr);
}

void NteFul(bool quiet, long long line, Nts *nts)
{
    const char *msg = "Exceeding MAXTIMES limit, aborting.\n";
    const char *why =
        "    At most 255 intervals fit in one list: split it, and add up the totals\n";
    Txt t{};

    if (!quiet)
        fputs(msg, stdout);
    else
        AddS(&t, msg);
    AddS(&t, why);
    Say(&t, nts, NK_LIMIT, line, nullptr, 0, false);
    if (nts->jsn != nullptr)
        JsnLim(nts->jsn, line);
}

void NteDrp(long n, bool ful, Nts *nts)
{
    char num[NUMSIZE + 1];
    Txt t{};

    *PutNum('\0', num, n) = '\0';
    AddS(&t, "?W- Dropped ");
    AddS(&t, num);
    AddS(&t, n == 1 ? " line" : " lines");
    AddS(&t, ful ? " typed or pasted after the list's 255th interval"
                 : " typed or pasted after the end of the list");
    AddS(&t, ", so that the shell does not run them\n    ");
    AddS(&t, ful ? "split the list, or pipe the text in: spantally < FILE\n"
                 : "spantally --all reads every list; or pipe the text in: spantally < FILE\n");
    Say(&t, nts, NK_DROPPED, 0, nullptr, n, true);
}
