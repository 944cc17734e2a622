// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// spantally: add up a list of time intervals typed one per line.

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cntchr.h"
#include "putu8.h"
#include "sys.h"
#ifdef _WIN32
#include "winnam.h"
#endif

namespace {

constexpr int LINESIZE = 128;            // one line with its terminator
constexpr int MAXTIMES = 256;            // filling the last slot aborts the run
constexpr long long FLDMAX = 2147483647; // so that a negated field still fits
constexpr int NUMSIZE = 20;              // a 64-bit number with its sign
constexpr int ROWSIZE = 6 * NUMSIZE + 6; // six numbers, four colons, a tab, a line end
constexpr int HRSSIZE = NUMSIZE + 4;     // --hours: a tab, a number, a point, two places
constexpr char HEADER[] = " Time\t\tCumulative\n";
constexpr char HRSCOL[] = "\tHours\n"; // --hours: the header ends so instead
// The largest report, with --hours and CR LF line ends. The report file
// takes all of it in one write: runs logging to one file at once never cut
// into each other's reports.
constexpr size_t RPTSIZE =
    sizeof HEADER + sizeof HRSCOL + size_t{MAXTIMES - 1} * (ROWSIZE + HRSSIZE + 1);
constexpr int SHOWSIZE = 40; // how many characters of a line a warning repeats
constexpr int INSIZE = 4096; // standard input is read this much at a time
constexpr const char *SEPS = "+:";

enum LinSts { LIN_OK, LIN_EOF, LIN_ERR, LIN_LONG, LIN_NUL, LIN_BOM, LIN_BAD };
enum FldSts { FLD_OK, FLD_FEW, FLD_RANGE };
enum OptAct { ACT_RUN, ACT_HELP, ACT_VERS };
// Which field a minus after blanks, or in m+s, left negative alone; or
// whether a minus on a later field undid the one in front.
enum SgnNte { SGN_NONE, SGN_HRS, SGN_MIN, SGN_CAN };
// How standard input is encoded, once its first bytes are seen.
enum InEnc { ENC_UNK, ENC_U8, ENC_LE, ENC_BE };
// What made a line of UTF-16 input unreadable.
enum BadU16 { BAD_NONE, BAD_SUR, BAD_ODD };

// What the long options ask for, and the argument the run goes by.
struct Opts {
    OptAct act;
    bool quiet;      // no banner, no prompts
    bool strict;     // status 2 when some input was not read in full
    bool borrow;     // every interval and total shown in one sign
    bool hours;      // a column of the total in decimal hours
    const char *arg; // the first other argument, or the first unknown long option; or none
    const char *nxt; // the second other argument, or none
    int fst;         // where the first other argument stands; 0: none
};

struct Hms {
    long long h, m, s;
};

// A line as read, and where it stands in the input (from 1).
struct Lin {
    char txt[LINESIZE];
    int len;       // LINESIZE: it did not fit
    long long num; // (a script may pipe in more than 2^31 lines)
    bool bom;      // a byte-order mark came before it (not part of it)
    BadU16 bad;
};

// Accepted intervals, split and converted once, when they are taken.
struct Tbl {
    Hms ent[MAXTIMES];
    int cnt;
    int odd;    // lines refused, read in part, or ending the list with a digit; unused arguments
    bool rderr; // standard input could not be read to the end of the list
    bool ended; // the list ended at a line (end), not at the end of the input
    Lin end;
};

// Standard input, read in blocks of our own, so that what lies beyond the
// end of the list can be looked at and put back. UTF-16 is handed out as
// UTF-8, a byte at a time.
struct Inp {
    char buf[INSIZE];
    int pos, end;
    long long off; // bytes taken from the input so far
    long long org; // where a regular file stood at the start
    bool reg;      // a regular file: what was read ahead can be put back
    bool wait;     // false: take only what has been read already
    bool eof, err;
    int errn;
    InEnc enc;
    bool bom;             // the first line had a byte-order mark
    unsigned char chr[4]; // a decoded character's bytes not yet handed out
    int nchr, ichr;
    long held;  // a UTF-16 unit read after a lone high surrogate
    BadU16 bad; // for the line being read
};

// The report as the report file takes it, in one write at the end.
struct Rpt {
    FILE *fil; // none: nothing is mirrored
    const char *name;
    char *buf;
    size_t len;
};

// The first failure writing standard output (its errno), latched as it
// happens: stdio keeps only that there was one.
int OutErr;

void LchOut(bool bad)
{
    if (bad && OutErr == 0)
        OutErr = errno != 0 ? errno : EIO;
}

// Write pre, arg and post to standard error. Standard output goes first,
// so that on a shared stream a message never overtakes the banner or a prompt.
void PutErr(const char *pre, const char *arg, const char *post)
{
    LchOut(fflush(stdout) != 0);
    fputs(pre, stderr);
    fputs(arg, stderr);
    fputs(post, stderr);
}

// The line after a message that ends the run: why. The message keeps its
// bytes, and standard error always ends a line.
void PutWhy(const char *why)
{
    PutErr("\n    ", why, "\n");
}

void PutBnr()
{
    fputs("\n Prompt user for a list of time intervals of the"
          "\n form h+m+s where h is hours, m is minutes, s is"
          "\n seconds. Continue prompting until user ends input"
          "\n with a blank line. Sum the entered intervals and"
          "\n report the result. "
          "Intervals may be negative.\n"
          "\n If the m or s is zero, the zero must be specified."
          "\n Use /oFile.Ext to append to File.Ext"
          "\n NOTE: the + sign must be used as the delimiter\n\n",
          stdout);
}

// Take more of standard input into the buffer; false when none comes.
bool FilInp(Inp *in)
{
    if (in->eof || in->err || !in->wait)
        return false;
    if (in->pos == in->end)
        in->pos = in->end = 0;
    long n = RdIn(in->buf + in->end, static_cast<size_t>(INSIZE - in->end));
    if (n < 0) {
        in->err = true;
        in->errn = errno;
        return false;
    }
    in->eof = n == 0;
    in->end += static_cast<int>(n);
    return n > 0;
}

constexpr int RD_ERR = -2; // the input could not be read
constexpr int RD_ODD = -3; // UTF-16 that ends after half a unit
constexpr long NO_UNIT = -100;

int GetRaw(Inp *in)
{
    if (in->pos == in->end && !FilInp(in))
        return in->err ? RD_ERR : EOF;
    in->off++;
    return static_cast<unsigned char>(in->buf[in->pos++]);
}

// Do the n bytes at b begin the byte-order mark bom of size len?
bool BgnBom(const char *b, int n, const char *bom, int len)
{
    return n < len && memcmp(b, bom, static_cast<size_t>(n)) == 0;
}

// A byte-order mark at the very start says how the input is encoded and is
// no part of the first line. It may come in more than one read.
void GetEnc(Inp *in)
{
    static const struct {
        const char *bom;
        int len;
        InEnc enc;
    } boms[] = {{"\xEF\xBB\xBF", 3, ENC_U8}, {"\xFF\xFE", 2, ENC_LE}, {"\xFE\xFF", 2, ENC_BE}};
    bool more = true;
    while (more) {
        more = false;
        for (const auto &b : boms)
            more = more || BgnBom(in->buf + in->pos, in->end - in->pos, b.bom, b.len);
        more = more && FilInp(in);
    }
    in->enc = ENC_U8;
    for (const auto &b : boms) {
        if (in->end - in->pos >= b.len &&
            memcmp(in->buf + in->pos, b.bom, static_cast<size_t>(b.len)) == 0) {
            in->pos += b.len;
            in->off += b.len;
            in->bom = true;
            in->enc = b.enc;
            return;
        }
    }
}

// One UTF-16 unit, or EOF, RD_ERR or RD_ODD.
long GetUnt(Inp *in)
{
    if (in->held != NO_UNIT) {
        long u = in->held;
        in->held = NO_UNIT;
        return u;
    }
    int b1 = GetRaw(in);
    if (b1 < 0)
        return b1;
    int b2 = GetRaw(in);
    if (b2 < 0)
        return b2 == EOF ? RD_ODD : b2;
    return in->enc == ENC_LE ? b1 | b2 << 8 : b1 << 8 | b2;
}

// UTF-16 as UTF-8. A lone surrogate becomes its own three bytes (as WTF-8
// has it) and spoils its line; so does an odd last byte.
int GetU16(Inp *in)
{
    if (in->ichr < in->nchr)
        return in->chr[in->ichr++];
    long u = GetUnt(in);
    if (u == RD_ODD)
        in->bad = BAD_ODD;
    if (u < 0)
        return u == RD_ERR ? RD_ERR : EOF;
    unsigned long c = static_cast<unsigned long>(u);
    if (u >= 0xD800 && u < 0xDC00) {
        long v = GetUnt(in);
        if (v >= 0xDC00 && v < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + static_cast<unsigned long>(v - 0xDC00);
        else
            in->held = v;
    }
    if (c >= 0xD800 && c < 0xE000)
        in->bad = BAD_SUR;
    in->nchr = PutU8(c, in->chr);
    in->ichr = 1;
    return in->chr[0];
}

// The next byte of the input as UTF-8, or EOF, or RD_ERR.
int GetByt(Inp *in)
{
    if (in->enc == ENC_UNK)
        GetEnc(in);
    return in->enc == ENC_U8 ? GetRaw(in) : GetU16(in);
}

// (most input is UTF-8 already in the buffer: taken here without a call)
inline int NxtByt(Inp *in)
{
    if (in->enc != ENC_U8 || in->pos == in->end)
        return GetByt(in);
    in->off++;
    return static_cast<unsigned char>(in->buf[in->pos++]);
}

void OpnInp(Inp *in)
{
    in->pos = in->end = 0;
    in->off = 0;
    in->reg = TelIn(&in->org);
    in->wait = true;
    in->eof = in->err = false;
    in->errn = 0;
    in->enc = ENC_UNK;
    in->bom = false;
    in->nchr = in->ichr = 0;
    in->held = NO_UNIT;
    in->bad = BAD_NONE;
}

// Read one line without its line end ("\n", or "\r\n") into ln. A line that
// does not fit is still read to its end, so that its rest is never taken for
// further lines. *eol: the line had its line end.
LinSts GetLin(Inp *in, Lin *ln, bool *eol)
{
    int len = 0;
    bool lng = false;
    bool nul = false;

    in->bad = BAD_NONE;
    int c = NxtByt(in);
    ln->bom = in->bom;
    in->bom = false;
    while (c >= 0 && c != '\n') {
        int nxt = NxtByt(in);
        if (c == '\r' && nxt == '\n') {
            c = nxt;
            break;
        }
        if (c == '\0')
            nul = true;
        if (len < LINESIZE - 1)
            ln->txt[len++] = static_cast<char>(c);
        else
            lng = true;
        c = nxt;
    }
    ln->txt[len] = '\0';
    ln->len = lng ? LINESIZE : len;
    ln->bad = in->bad;
    *eol = c == '\n';
    if (c == RD_ERR)
        return LIN_ERR;
    if (lng)
        return LIN_LONG;
    if (ln->bad != BAD_NONE)
        return LIN_BAD;
    if (len == 0)
        return ln->bom ? LIN_BOM : c == EOF ? LIN_EOF : LIN_OK;
    return nul ? LIN_NUL : LIN_OK;
}

// What was read ahead of the line that ended the list (off bytes into the
// input) goes back, for whoever reads the same file next.
void PutBck(const Inp *in, long long off)
{
    if (in->reg)
        SekIn(in->org + off);
}

// A signed decimal in at least two places, with pad in front of a lone
// digit: "%2d" with a blank, "%02d" with a zero; none with '\0'.
char *PutNum(char pad, char *p, long long v)
{
    if (v >= 0 && v < 10 && pad != '\0')
        *p++ = pad;
    return std::to_chars(p, p + NUMSIZE, v).ptr;
}

// An interval as the report shows it by default: each field as it is.
char *PutHms(char pad, char *p, const Hms &v)
{
    p = PutNum(pad, p, v.h);
    *p++ = ':';
    p = PutNum('0', p, v.m);
    *p++ = ':';
    return PutNum('0', p, v.s);
}

// An interval in one sign: minutes and seconds below 60, the sign before the
// hours even when they are 0; zero has none.
char *PutOne(char pad, char *p, const Hms &v)
{
    long long t = v.h * 3600 + v.m * 60 + v.s;
    if (t < 0) {
        *p++ = '-';
        t = -t;
        pad = '\0'; // "-0" fills two places already
    }
    return PutHms(pad, p, {t / 3600, t / 60 % 60, t % 60});
}

// Does the interval have parts of both signs?
bool MixSgn(const Hms &v)
{
    return (v.h > 0 || v.m > 0 || v.s > 0) && (v.h < 0 || v.m < 0 || v.s < 0);
}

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

void PutHex(unsigned char c)
{
    static const char dgt[] = "0123456789ABCDEF";
    char hex[] = {'\\', 'x', dgt[c >> 4], dgt[c & 0xF], '\0'};
    fputs(hex, stderr);
}

// Repeat at most SHOWSIZE characters of a text as they were typed, so that
// nothing in it can act on the terminal: control characters in caret
// notation, a byte-order mark as <BOM>, bytes that are not UTF-8 as \xNN.
void PutShw(const char *txt, int len, bool bom)
{
    auto t = reinterpret_cast<const unsigned char *>(txt);
    int end = len < LINESIZE - 1 ? len : LINESIZE - 1;
    int shown = 0;
    int i = 0;

    if (bom) {
        fputs("<BOM>", stderr);
        shown++;
    }
    for (; i < end && shown < SHOWSIZE; shown++) {
        int n = t[i] < 0x80 ? 1 : U8Len(t + i, end - i);
        if (t[i] == 0x7F) {
            fputs("^?", stderr);
        } else if (t[i] < 0x20 && t[i] != '\t') {
            putc('^', stderr);
            putc(t[i] + '@', stderr);
        } else if (n == 3 && memcmp(t + i, "\xEF\xBB\xBF", 3) == 0) {
            fputs("<BOM>", stderr);
        } else if (n == 0 || (n == 2 && t[i] == 0xC2 && t[i + 1] < 0xA0)) {
            // (a C1 control, U+0080 to U+009F, acts on some terminals too)
            for (int k = 0; k < (n == 0 ? 1 : 2); k++)
                PutHex(t[i + k]);
            n = n == 0 ? 1 : 2;
        } else {
            fwrite(t + i, 1, static_cast<size_t>(n), stderr);
        }
        i += n;
    }
    if (i < len)
        fputs("...", stderr);
}

// " (line N" on a note; the caller closes the parenthesis.
void PutLno(long long num)
{
    char buf[NUMSIZE + 1];

    *PutNum('\0', buf, num) = '\0';
    fputs(" (line ", stderr);
    fputs(buf, stderr);
}

// Warn about a line ("Ignored, ..." when it was not taken) and say where it
// stands; for a stored line, how it was taken; with fix, that it is not in
// one sign and how to write it negative as a whole. Each such line counts
// against --strict.
void WrnLin(const char *what, const Lin &ln, const Hms *iv, const char *fix, Tbl *tbl)
{
    PutErr("?W- ", what, ": >");
    PutShw(ln.txt, ln.len, ln.bom);
    fputs("<", stderr);
    PutLno(ln.num);
    if (iv != nullptr) {
        char buf[3 * ROWSIZE];
        char *p = PutHms('\0', buf, *iv);
        if (fix != nullptr && MixSgn(*iv)) {
            memcpy(p, ", that is ", 10);
            p = PutOne('\0', p + 10, *iv);
        }
        *p = '\0';
        PutErr(", taken as ", buf, "");
    }
    if (fix != nullptr) {
        fputs("; write ", stderr);
        PutShw(fix, static_cast<int>(strlen(fix)), false);
        fputs(" to make the whole interval negative", stderr);
    }
    fputs(")\n", stderr);
    tbl->odd++;
}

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
// makes the whole interval negative, even when its hours are 0. *prt says
// what of the entry was left unread, or is nullptr when nothing was. *sgn
// names a field whose minus, after blanks or as the minutes of m+s (ms),
// stays its own while a later field counts the other way; or a minus on the
// minutes or seconds that the one in front turns back to plus.
FldSts SplInt(const char *ent, bool ms, Hms *iv, const char **prt, SgnNte *sgn)
{
    long long v[3];
    bool neg = false;
    bool bmin[3] = {false, false, false}; // the field's number starts with a minus

    *prt = nullptr;
    for (int i = 0; i < 3; i++) {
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
        if (*prt == nullptr && !whl)
            *prt = "Read in part, a field is not a whole number";
        ent += len;
    }
    if (*prt == nullptr && *ent != '\0' && ent[strspn(ent, SEPS)] != '\0')
        *prt = "Read in part, fields after the third are left out";
    *iv = {v[0], neg ? -v[1] : v[1], neg ? -v[2] : v[2]};
    *sgn = SGN_NONE;
    if (!neg && !ms && bmin[0] && (v[1] > 0 || v[2] > 0))
        *sgn = SGN_HRS;
    if (ms && bmin[1] && v[2] > 0)
        *sgn = SGN_MIN;
    if (neg && ((bmin[1] && v[1] != 0) || (bmin[2] && v[2] != 0)))
        *sgn = SGN_CAN;
    return FLD_OK;
}

char *PutTxt(char *p, const char *txt, size_t len)
{
    memcpy(p, txt, len);
    return p + len;
}

// An h+m+s line of the sizes of h, m and s, negative as a whole with neg.
void PutInt(char *p, bool neg, long long h, long long m, long long s)
{
    const long long v[] = {h, m, s};
    p = PutTxt(p, "-", neg ? 1 : 0);
    for (int i = 0; i < 3; i++) {
        p = PutTxt(p, "+", i > 0 ? 1 : 0);
        p = PutNum('\0', p, v[i] < 0 ? -v[i] : v[i]);
    }
    *p = '\0';
}

// The line that makes the interval negative as a whole: "-1+30+0" for
// " -1+30+0" (a minus before the hours) and for "-1:-30:00" (signs that
// cancel), "-0+5+30" for "-5+30" (before the minutes of m+s).
void FixSgn(const char *lin, SgnNte sgn, const Hms &iv, char *fix)
{
    const char *mns = strchr(lin, '-');
    size_t pre = static_cast<size_t>(mns - lin);
    if (sgn == SGN_HRS) {
        while (pre > 0 && isspace(static_cast<unsigned char>(lin[pre - 1])) != 0)
            pre--;
        memcpy(fix, lin, pre);
        strcpy(fix + pre, mns);
    } else if (sgn == SGN_MIN) {
        strcpy(fix, "-0+");
        strcpy(fix + 3, mns + 1);
    } else {
        PutInt(fix, true, iv.h, iv.m, iv.s);
    }
}

constexpr const char *DIGITS = "0123456789";

// "3:45", "-3:45": two numbers joined by a colon, in its two readings, as
// m+s (ms) and as h+m+s (hms).
bool ClnFrm(const char *t, char *ms, char *hms)
{
    t += strspn(t, " \t");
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

// "1h30m", "2h 5m 10s", "90m", "-1.5h": a line written with units, as the
// h+m+s line it means. Returns 1 so, -1 when that is no whole number of
// seconds, 0 when the line is not one of units.
int UntFrm(const char *t, char *hms)
{
    static const long long sec[] = {3600, 60, 1};
    long long v[3] = {0, 0, 0};
    long long frc = 0; // millionths of a second
    int nxt = 0;       // units come in the order h, m, s

    t += strspn(t, " \t");
    bool neg = *t == '-';
    t += neg ? 1 : 0;
    if (*t == '\0')
        return 0;
    while (*t != '\0') {
        Qty q;
        int u = GetQty(&t, &q);
        if (u < nxt)
            return 0;
        nxt = u + 1;
        v[u] = q.whl;
        frc += q.frc * sec[u];
        t += strspn(t, " \t+:,");
    }
    if (frc % 1000000 != 0)
        return -1;
    PutInt(hms, neg, v[0], v[1] + frc / 1000000 / 60, v[2] + frc / 1000000 % 60);
    return 1;
}

// The line after a note on a line that was likely meant otherwise: how to
// write it. any: a line that was no interval gets the two forms at least.
void PutHnt(const char *txt, bool any)
{
    char a[2 * LINESIZE];
    char b[2 * LINESIZE];

    if (any && ClnFrm(txt, a, b)) {
        PutErr("    write ", a, " for minutes and seconds, or ");
        PutErr("", b, " for hours and minutes\n");
        return;
    }
    int unt = UntFrm(txt, a);
    if (unt > 0)
        PutErr("    write ", a, " (h+m+s)\n");
    else if (any || unt < 0)
        PutErr("    write h+m+s, as 1+30+0, or m+s, as 45+30", "", "\n");
}

// A terminal echoes no line end for the Ctrl-D that ends the input, so what
// comes next would land on that line. A Windows console echoes the Enter
// that must follow Ctrl+Z, and a pipe or file must keep its bytes.
void EndTty()
{
#ifndef _WIN32
    if (IsTty(0) && IsTty(1))
        fputs("\n", stdout);
#endif
}

// A line that ends the list while it holds a digit was most likely meant as
// an interval.
bool HasDgt(const char *lin)
{
    return strpbrk(lin, DIGITS) != nullptr;
}

// Take one line read in full: store it in tbl, or refuse it. Returns 0 when
// the line ends the list, else 1.
int PutEnt(const Lin &ln, Tbl *tbl)
{
    char wrk[LINESIZE];
    const char *prt;
    SgnNte sgn;

    // One plus sign means m+s: read it as 0 hours.
    // Only such a line can outgrow the working copy.
    int pfx = CntChr(ln.txt, '+') == 1 ? 2 : 0;
    if (ln.len + pfx >= LINESIZE) {
        WrnLin("Ignored, longer than 125 characters with one plus sign", ln, nullptr, nullptr, tbl);
        return 1;
    }
    memcpy(wrk, "0+", static_cast<size_t>(pfx));
    memcpy(wrk + pfx, ln.txt, static_cast<size_t>(ln.len) + 1);
    if (ln.len + pfx < 3)
        return 0;
    Hms *iv = &tbl->ent[tbl->cnt];
    switch (SplInt(wrk, pfx != 0, iv, &prt, &sgn)) {
    case FLD_FEW:
        WrnLin("Ignored, not h+m+s or m+s", ln, nullptr, nullptr, tbl);
        PutHnt(ln.txt, true);
        return 1;
    case FLD_RANGE:
        WrnLin("Ignored, a value out of range", ln, nullptr, nullptr, tbl);
        return 1;
    case FLD_OK:
        break;
    }
    if (prt != nullptr) {
        WrnLin(prt, ln, iv, nullptr, tbl);
        PutHnt(ln.txt, false);
    }
    if (sgn != SGN_NONE) {
        static const char *const what[] = {
            nullptr, "The minus makes only the hours negative",
            "The minus makes only the minutes negative",
            "The signs cancel, a minus in front and one on a later field"};
        char fix[LINESIZE + 3 * NUMSIZE];
        FixSgn(ln.txt, sgn, *iv, fix);
        WrnLin(what[sgn], ln, iv, fix, tbl);
    }
    tbl->cnt++;
    return 1;
}

// The note on the line that ended the list: that it held a digit, or that
// more lines came after it (more of them, exactly so when all).
void NteEnd(Tbl *tbl, long long more, bool all)
{
    const Lin &ln = tbl->end;
    bool dgt = HasDgt(ln.txt);
    char what[160];

    if (more == 0 && !dgt)
        return;
    char *p = PutTxt(what, "The list ends here, at ", 23);
    const char *at = ln.len == 0 ? "an empty line; " : "a line too short for an interval; ";
    p = PutTxt(p, at, strlen(at));
    if (more == 0) {
        strcpy(p, "any lines after it are not read");
    } else {
        p = PutTxt(p, "at least ", all ? 0 : 9);
        p = PutNum('\0', p, more);
        strcpy(p, more == 1 ? " line after it is not read" : " lines after it are not read");
    }
    WrnLin(what, ln, nullptr, nullptr, tbl);
    if (dgt)
        PutHnt(ln.txt, true);
}

// After the report: whether the input holds more than blanks after the line
// that ended the list, without ever waiting for it: a regular file to its
// end, anything else only as far as it has been read. *more: the lines
// there; *all: that is all of them.
bool LokAhd(Inp *in, long long *more, bool *all)
{
    Lin ln;
    bool eol;
    bool txt = false;

    in->wait = in->reg;
    *more = 0;
    for (;;) {
        LinSts st = GetLin(in, &ln, &eol);
        if (st == LIN_EOF || st == LIN_ERR)
            break;
        ++*more;
        txt = txt || st != LIN_OK || ln.txt[strspn(ln.txt, " \t\r\f\v")] != '\0';
    }
    *all = in->eof;
    return txt;
}

// The 256th interval ends the run. Lines pasted at a terminal after it
// must not reach the shell that reads the terminal next.
void EndFul(const Opts *opt)
{
    // (under --quiet standard output holds nothing but the report)
    const char *msg = "Exceeding MAXTIMES limit, aborting.\n";

    if (IsTty(0))
        DrpTty();
    if (opt->quiet)
        PutErr("", msg, "");
    else
        fputs(msg, stdout);
    PutErr("    At most 255 intervals fit in one list: split it, and add up the totals", "", "\n");
}

// Prompt for intervals until the list ends and keep each one in tbl.
// Returns 1 when the table fills, which ends the run, else 0.
int GetInts(Inp *in, Tbl *tbl, const Opts *opt)
{
    Lin ln;

    ln.num = 0;
    for (;;) {
        bool eol;

        if (!opt->quiet)
            fputs(" > ", stdout);
        LchOut(fflush(stdout) != 0);
        LinSts st = GetLin(in, &ln, &eol);
        ln.num++;
        // (a line typed up to Ctrl-D: its note, the next prompt or the
        // report starts a line of its own)
        if (!eol && st != LIN_EOF && st != LIN_ERR)
            EndTty();
        switch (st) {
        case LIN_EOF:
            // (without prompts the cursor already starts a line)
            if (!opt->quiet)
                EndTty();
            return 0;
        case LIN_ERR:
            // (the line it could not read, after the reason as on every note)
            PutErr("?W- Could not read standard input: ", strerror(in->errn), "");
            PutLno(ln.num);
            fputs(")\n", stderr);
            tbl->odd++;
            tbl->rderr = true;
            return 0;
        case LIN_LONG:
            WrnLin("Ignored, longer than 127 characters", ln, nullptr, nullptr, tbl);
            continue;
        case LIN_NUL:
            WrnLin("Ignored, holds a NUL byte", ln, nullptr, nullptr, tbl);
            continue;
        case LIN_BOM:
            WrnLin("Ignored, a byte-order mark and nothing else", ln, nullptr, nullptr, tbl);
            continue;
        case LIN_BAD:
            WrnLin(ln.bad == BAD_SUR ? "Ignored, not UTF-16, a lone surrogate"
                                     : "Ignored, not UTF-16, half a character at the end",
                   ln, nullptr, nullptr, tbl);
            continue;
        case LIN_OK:
            break;
        }
        if (PutEnt(ln, tbl) == 0) {
            tbl->ended = true;
            tbl->end = ln;
            // (a person at a terminal reads it before the report)
            if (IsTty(0))
                NteEnd(tbl, 0, true);
            return 0;
        }
        if (tbl->cnt == MAXTIMES) {
            EndFul(opt);
            return 1;
        }
    }
}

// Long options (--name) may stand anywhere; the first other argument is the
// one the run goes by. The first of --help, --version and an unknown long
// option decides; an unknown one is refused as any unknown argument is.
bool IsLng(const char *a)
{
    return strncmp(a, "--", 2) == 0 && a[2] != '\0';
}

void GetOpts(int argc, const char *const argv[], Opts *opt)
{
    const char *bad = nullptr;

    *opt = {ACT_RUN, false, false, false, false, nullptr, nullptr, 0};
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!IsLng(a)) {
            if (opt->fst == 0)
                opt->fst = i;
            else if (opt->nxt == nullptr)
                opt->nxt = a;
        } else if (strcmp(a, "--quiet") == 0) {
            opt->quiet = true;
        } else if (strcmp(a, "--strict") == 0) {
            opt->strict = true;
        } else if (strcmp(a, "--borrow") == 0) {
            opt->borrow = true;
        } else if (strcmp(a, "--hours") == 0) {
            opt->hours = true;
        } else if (bad != nullptr || opt->act != ACT_RUN) {
            continue;
        } else if (strcmp(a, "--help") == 0) {
            opt->act = ACT_HELP;
        } else if (strcmp(a, "--version") == 0) {
            opt->act = ACT_VERS;
        } else {
            bad = a;
        }
    }
    opt->arg = bad != nullptr ? bad : opt->fst != 0 ? argv[opt->fst] : nullptr;
}

void PutUse()
{
    fputs("Usage: spantally [/oFILE] [--quiet] [--strict] [--borrow] [--hours]\n"
          "       spantally --help | --version\n"
          "\n"
          "Adds up time intervals typed one a line, until an empty line, and prints\n"
          "each one beside the running total.\n"
          "\n"
          "  h+m+s      hours, minutes and seconds, as 1+30+0 (or 1:30:0)\n"
          "  m+s        minutes and seconds, as 45+30\n"
          "  -h+m+s     a minus sign first makes the whole interval negative\n"
          "\n"
          "  /oFILE     append the report to FILE as well (-oFILE too)\n"
          "  --quiet    no banner and no prompts: the report alone on standard output\n"
          "  --strict   exit status 2 when a line was refused or read only in part,\n"
          "             or an argument was not used\n"
          "  --borrow   every interval and total in one sign, as -0:30:00\n"
          "  --hours    a third column: the running total in decimal hours, as 2.26\n"
          "  --help     show this text\n"
          "  --version  show the version\n"
          "\n"
          "Exit status: 0 the report was written; 1 an unknown option, a report file\n"
          "that could not be opened or written, more than 255 intervals, standard\n"
          "input that could not be read (after a report of the lines before), or\n"
          "standard output that could not be written; 2 with --strict, the report\n"
          "was written but some input was not read in full.\n",
          stdout);
}

void PutVer()
{
    fputs("spantally " SPANTALLY_VERSION "\n"
          "Copyright (c) 2026 The spantally authors\n"
          "MIT License: free to use, change and pass on; there is no warranty.\n",
          stdout);
}

// /oFILE or -oFILE (either case) appends the report to FILE; any other
// argument that starts with - or / is refused. Returns 1, after a message,
// when the run must end here.
int OpnRpt(const Opts *opt, Rpt *rpt)
{
    const char *arg = opt->arg;
    if (arg == nullptr || (arg[0] != '-' && arg[0] != '/'))
        return 0;
    if (toupper(static_cast<unsigned char>(arg[1])) != 'O') {
        PutErr("\n?W- UNKNOWN ARGUMENT >", ShwNam(arg), "<");
        PutWhy("spantally --help lists the options");
        return 1;
    }
    rpt->name = arg + 2;
    if (*rpt->name == '\0') {
        // (most tools take "-o NAME"; this one takes no blank)
        char o[3] = {arg[0], arg[1], '\0'};
        PutErr("\n?E- Could not open file \n    The name must follow ", o, " directly, as in ");
        PutErr(o, ShwNam(opt->nxt != nullptr ? opt->nxt : "times.log"), "\n");
        return 1;
    }
    rpt->fil = OpnNam(rpt->name);
    if (rpt->fil == nullptr) {
        int err = errno;
        PutErr("\n?E- Could not open file ", ShwNam(rpt->name), "");
        PutWhy(strerror(err));
        return 1;
    }
    return 0;
}

// A name as a shell takes it after "<": in double quotes, or in single ones
// where double quotes would not keep it as it is.
void PutQot(const char *nam)
{
    const char *shw = ShwNam(nam);
#ifdef _WIN32
    PutErr("\"", shw, "\"");
#else
    if (strpbrk(shw, "\"$`\\!") == nullptr) {
        PutErr("\"", shw, "\"");
        return;
    }
    putc('\'', stderr);
    for (; *shw != '\0'; shw++) {
        if (*shw == '\'')
            fputs("'\\'", stderr);
        putc(*shw, stderr);
    }
    putc('\'', stderr);
#endif
}

// Only the first argument other than a long option counts: say so of every
// other one, and of a first one that names no file for want of /o: the file
// it names is most likely the input, never to be appended to.
void NteArgs(int argc, const char *const argv[], const Opts *opt, Tbl *tbl)
{
    for (int i = opt->fst; i > 0 && i < argc; i++) {
        const char *a = argv[i];
        if (IsLng(a))
            continue;
        if (i > opt->fst) {
            PutErr("?W- Argument not used, only the first one counts: >", ShwNam(a), "<\n");
        } else if (a[0] != '-' && a[0] != '/' && FilExs(a)) {
            PutErr("?W- Argument not used: >", ShwNam(a), "< (to read it: spantally < ");
            PutQot(a);
            fputs(")\n", stderr);
        } else if (a[0] != '-' && a[0] != '/') {
            PutErr("?W- Argument not used: >", ShwNam(a), "< (to append the report to it: /o");
            PutErr("", ShwNam(a), ")\n");
        } else {
            continue;
        }
        tbl->odd++;
    }
}

// What a report that could not be written in full (put of its bytes; the
// file cut back or not, as AppFil says) left in its file.
void PutRst(char *p, int cut, const Rpt *rpt, size_t put)
{
    if (cut == 1) {
        p = PutTxt(p, "; the file was left as it was", 29);
    } else if (put == 0 && cut == 0) {
        p = PutTxt(p, "; nothing of the report was written", 35);
    } else {
        p = PutNum('\0', PutTxt(p, "; ", 2), static_cast<long long>(put));
        p = PutNum('\0', PutTxt(p, " of the report's ", 17), static_cast<long long>(rpt->len));
        p = PutTxt(p, " bytes were written", 19);
    }
    *p = '\0';
}

// A report file that did not take the whole report must not pass for
// success, nor keep a part of it that the next report would be glued to.
int ClsRpt(const Rpt *rpt)
{
    if (rpt->fil == nullptr)
        return 0;
    size_t put;
    int cut;
    char rst[4 * NUMSIZE + 40] = "";
    int err = AppFil(rpt->fil, rpt->buf, rpt->len, &put, &cut);
    if (err != 0)
        PutRst(rst, cut, rpt, put);
    errno = 0;
    // (all of the report was written, but the system did not keep it)
    if (fclose(rpt->fil) != 0 && err == 0)
        err = errno != 0 ? errno : EIO;
    if (err == 0)
        return 0;
    PutErr("\n?E- Could not write file ", ShwNam(rpt->name), "");
    PutErr("\n    ", strerror(err), rst);
    fputs("\n", stderr);
    return 1;
}

// Every report line goes to standard output, then the same to the report
// file's buffer, with the line ends of the system's text files.
void PutLin(const char *txt, size_t len, Rpt *rpt)
{
    LchOut(fwrite(txt, 1, len, stdout) != len);
    if (rpt->fil == nullptr)
        return;
    for (size_t i = 0; i < len; i++) {
#ifdef _WIN32
        if (txt[i] == '\n')
            rpt->buf[rpt->len++] = '\r';
#endif
        rpt->buf[rpt->len++] = txt[i];
    }
}

// The total in hours, to two places, rounded half away from zero, in whole
// numbers (54 seconds are 0.02); zero has no sign.
char *PutDec(char *p, const Hms &v)
{
    long long t = v.h * 3600 + v.m * 60 + v.s;
    auto a = static_cast<unsigned long long>(t < 0 ? -t : t);
    unsigned long long c = a / 36 + (a % 36 >= 18 ? 1 : 0); // hundredths
    if (t < 0 && c != 0)
        *p++ = '-';
    p = std::to_chars(p, p + NUMSIZE, c / 100).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + c / 10 % 10);
    *p++ = static_cast<char>('0' + c % 10);
    return p;
}

// Each row shows the interval as typed beside the running total, or with
// --borrow each in one sign; with --hours the total in decimal hours as
// well. Carries go upward only: a negative total of minutes or seconds is
// never borrowed. Returns the total.
Hms PutRpt(const Tbl *tbl, Rpt *rpt, const Opts *opt)
{
    Hms tot = {0, 0, 0};
    char row[ROWSIZE + HRSSIZE];
    auto put = opt->borrow ? PutOne : PutHms;

    PutLin(HEADER, sizeof HEADER - (opt->hours ? 2 : 1), rpt);
    if (opt->hours)
        PutLin(HRSCOL, sizeof HRSCOL - 1, rpt);
    for (int i = 0; i < tbl->cnt; i++) {
        const Hms &iv = tbl->ent[i];
        tot.h += iv.h;
        tot.m += iv.m;
        tot.s += iv.s;
        if (tot.s >= 60) {
            tot.m += tot.s / 60;
            tot.s %= 60;
        }
        if (tot.m >= 60) {
            tot.h += tot.m / 60;
            tot.m %= 60;
        }
        // " h:mm:ss\thh:mm:ss\n": the interval's hours alone are blank-filled.
        char *p = put(' ', row, iv);
        *p++ = '\t';
        p = put('0', p, tot);
        if (opt->hours) {
            *p++ = '\t';
            p = PutDec(p, tot);
        }
        *p++ = '\n';
        PutLin(row, static_cast<size_t>(p - row), rpt);
    }
    return tot;
}

// A total such as 01:-30:00 is read as more than it is, and one such as
// -2:-60:00 is hard to read: say what it is.
void NteTot(const Hms &tot)
{
    char buf[2 * ROWSIZE];

    if (!MixSgn(tot) && tot.m > -60 && tot.s > -60)
        return;
    char *p = PutHms('0', buf, tot);
    memcpy(p, " is ", 4);
    p = PutOne('\0', p + 4, tot);
    *p = '\0';
    PutErr("?I- The total ", buf, " in one sign (see --borrow)\n");
}

// A report that never reached standard output must not pass for success.
// When its reader has gone, the run ends as a pipeline's writer does then.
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

// The intervals of the list, and when it ended at a line, a note on what
// came after that line, or on the line itself; standard input is left just
// after it.
int GetLst(Inp *in, Tbl *tbl, const Opts *opt, Rpt *rpt)
{
    int sts = GetInts(in, tbl, opt);
    long long mrk = in->off;
    if (sts == 0) {
        Hms tot = PutRpt(tbl, rpt, opt);
        // (at a terminal the note came as the list ended)
        if (tbl->ended && !IsTty(0)) {
            long long more;
            bool all;
            if (!LokAhd(in, &more, &all))
                more = 0;
            NteEnd(tbl, more, all);
        }
        if (!opt->borrow)
            NteTot(tot);
    }
    PutBck(in, mrk);
    return sts != 0 || tbl->rderr ? 1 : 0;
}

} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t *wargv[])
{
    char **argv = GetArgs(argc, wargv);
    if (argv == nullptr) {
        fputs("\n?E- Out of memory\n", stderr);
        return 1;
    }
#else
int main(int argc, char *argv[])
{
#endif
    static char rptbuf[RPTSIZE];
    Tbl tbl{};
    Opts opt;
    Rpt rpt = {nullptr, nullptr, rptbuf, 0};
    Inp in;
    int sts;

    // Before anything is opened or written: a closed standard stream must
    // not be taken over by the report file, and a reader that has gone must
    // not end the run before the report file has the report.
    FilStd();
    IgnPip();
    OutErr = 0;
    // Windows buffers standard error unless it is a console; a warning must
    // show when it happens, among the prompts, not at exit.
    setvbuf(stderr, nullptr, _IONBF, 0);
    SetBin();
    GetOpts(argc, argv, &opt);
    if (opt.act == ACT_HELP)
        PutUse();
    if (opt.act == ACT_VERS)
        PutVer();
    if (opt.act != ACT_RUN)
        return ChkOut(0);

    if (!opt.quiet)
        PutBnr();
    sts = OpnRpt(&opt, &rpt);
    if (sts == 0) {
        NteArgs(argc, argv, &opt, &tbl);
        OpnInp(&in);
        sts = GetLst(&in, &tbl, &opt, &rpt);
    }
    if (ClsRpt(&rpt) != 0)
        sts = 1;
    // Status 2 only for a report that was written in full.
    if (sts == 0 && opt.strict && tbl.odd > 0)
        sts = 2;
    return ChkOut(sts);
}
