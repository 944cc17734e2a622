// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
#include "input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "putu8.h"
#include "sys.h"

namespace {

constexpr int RD_ERR = -2; // the input could not be read
constexpr int RD_ODD = -3; // UTF-16 that ends after half a unit
constexpr long NO_UNIT = -100;
constexpr long long AHDSIZE = 1 << 20; // how far the look ahead reads a file

// Take more of standard input into the buffer; false when none comes.
bool FilInp(Inp *in)
{
    if (in->eof || in->err || !in->wait || (in->lim >= 0 && in->got >= in->lim))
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
    in->got += n;
    return n > 0;
}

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

bool IsBlk(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Does more than blanks wait in a pipe, beyond what was read? (UTF-16's
// zero bytes are blank too.)
bool Waits(const Inp *in)
{
    char buf[INSIZE];
    long n = PekIn(buf, sizeof buf);
    for (long i = 0; i < n; i++)
        if (!IsBlk(buf[i]) && !(buf[i] == '\0' && in->enc != ENC_U8))
            return true;
    return false;
}

} // namespace

void OpnInp(Inp *in)
{
    in->pos = in->end = 0;
    in->off = in->got = 0;
    in->lim = -1;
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

// A line end is "\n" or "\r\n"; a carriage return elsewhere is part of the
// line. A line that does not fit is still read to its end, so that its rest
// is never taken for further lines.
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

int InpErr(const Inp *in)
{
    return in->errn;
}

long long MrkInp(const Inp *in)
{
    return in->off;
}

bool LokAhd(Inp *in, long long *more, bool *all)
{
    Lin ln;
    bool eol;
    bool txt = false;

    in->wait = in->reg;
    // (a file of hundreds of megabytes is not read to its end to count it)
    in->lim = in->got + AHDSIZE;
    *more = 0;
    for (;;) {
        LinSts st = GetLin(in, &ln, &eol);
        if (st == LIN_EOF || st == LIN_ERR)
            break;
        ++*more;
        txt = txt || st != LIN_OK || ln.txt[strspn(ln.txt, " \t\r\f\v")] != '\0';
    }
    *all = in->eof;
    if (!txt && !in->reg && !in->eof && !in->err && Waits(in)) {
        *more = -1;
        return true;
    }
    return txt || (in->reg && !in->eof && !in->err);
}

int PutBck(const Inp *in, long long mrk)
{
    errno = 0;
    if (!in->reg || SekIn(in->org + mrk))
        return 0;
    return errno != 0 ? errno : EIO;
}
