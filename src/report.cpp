// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
#include "report.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "notes.h"
#include "sys.h"

namespace {

constexpr char HEADER[] = " Time\t\tCumulative\n";
constexpr char HRSCOL[] = "\tHours\n"; // --hours: the header ends so instead
constexpr char LSTHDR[] = " Lists\t\tCumulative\n";
constexpr long long SECMAX = 1LL << 62; // the most seconds a total of all may be
constexpr int LCKWAIT = 1000;           // ms: a lock held longer is told of
static_assert(RPTSIZE >= sizeof HEADER + sizeof HRSCOL);

// Every report line goes to standard output, then the same to the report
// file's buffer, with the line ends of the system's text files.
// (a run of every list keeps its whole report in memory, up to RPTMAX)
bool Room(Rpt *rpt, size_t len)
{
    if (rpt->len + 2 * len <= rpt->cap)
        return true;
    size_t cap = rpt->cap;
    while (cap < rpt->len + 2 * len)
        cap *= 2;
    if (cap > RPTMAX)
        return false;
    // (the heap's own buffer grows in place where it can: a copy would
    // hold the report twice at once)
    bool heap = rpt->cap > RPTSIZE;
    auto buf = static_cast<char *>(heap ? realloc(rpt->buf, cap) : malloc(cap));
    if (buf == nullptr)
        return false;
    if (!heap)
        memcpy(buf, rpt->buf, rpt->len);
    rpt->buf = buf;
    rpt->cap = cap;
    return true;
}

// (out of line: PutLin, small, is inlined into every row's writing)
[[gnu::noinline]] void PutFil(const char *txt, size_t len, Rpt *rpt)
{
    if (rpt->big)
        return;
    if (!Room(rpt, len)) {
        rpt->big = true;
        return;
    }
    bool crlf = CrLf();
    for (size_t i = 0; i < len; i++) {
        if (txt[i] == '\n' && crlf)
            rpt->buf[rpt->len++] = '\r';
        rpt->buf[rpt->len++] = txt[i];
    }
}

// (small, so that a report's rows write standard output without a call more)
void PutLin(const char *txt, size_t len, Rpt *rpt)
{
    if (rpt->out)
        PutOut(txt, len);
    if (rpt->fil != nullptr)
        PutFil(txt, len, rpt);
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

// why: the system's reason, or the program's; rst: what became of the file.
void PutFal(Rpt *rpt, const char *why, const char *rst)
{
    PutNam("\n?E- Could not write file ", rpt->name, "");
    PutErr("\n    ", why, rst);
    fputs("\n", stderr);
    rpt->said = true;
}

} // namespace

int OpnRpt(const char *nam, char *buf, bool out, Rpt *rpt)
{
    *rpt = {out, nullptr, nam, buf, 0, RPTSIZE, false, false};
    if (nam == nullptr)
        return 0;
    rpt->fil = OpnNam(nam);
    if (rpt->fil == nullptr) {
        int err = errno;
        PutNam("\n?E- Could not open file ", nam, "");
        PutWhy(strerror(err));
        return 1;
    }
    return 0;
}

namespace {

// A header, and with --hours its third column.
void PutHdr(const char *hdr, size_t len, bool hours, Rpt *rpt)
{
    PutLin(hdr, len - (hours ? 1 : 0), rpt);
    if (hours)
        PutLin(HRSCOL, sizeof HRSCOL - 1, rpt);
}

// Add iv to the running total. Carries go upward only: a negative total of
// minutes or seconds is never borrowed.
void AddInt(Hms *tot, const Hms &iv)
{
    tot->h += iv.h;
    tot->m += iv.m;
    tot->s += iv.s;
    if (tot->s >= 60) {
        tot->m += tot->s / 60;
        tot->s %= 60;
    }
    if (tot->m >= 60) {
        tot->h += tot->m / 60;
        tot->m %= 60;
    }
}

constexpr int ROWBUF = ROWSIZE + HRSSIZE;

// " h:mm:ss\thh:mm:ss\n": the interval's hours alone are blank-filled. The
// caller's row of ROWBUF bytes, so that a row costs no stack check of its own.
void PutRow(char *row, const Hms &iv, const Hms *tot, bool borrow, bool hours, Rpt *rpt)
{
    auto put = borrow ? PutOne : PutHms;
    char *p = put(' ', row, iv);
    *p++ = '\t';
    p = put('0', p, *tot);
    if (hours) {
        *p++ = '\t';
        p = PutDec(p, *tot);
    }
    *p++ = '\n';
    PutLin(row, static_cast<size_t>(p - row), rpt);
}

} // namespace

Hms PutRpt(const Hms *ent, int cnt, bool borrow, bool hours, Rpt *rpt)
{
    Hms tot = {0, 0, 0};
    char row[ROWBUF];

    PutHdr(HEADER, sizeof HEADER - 1, hours, rpt);
    for (int i = 0; i < cnt; i++) {
        AddInt(&tot, ent[i]);
        PutRow(row, ent[i], &tot, borrow, hours, rpt);
    }
    return tot;
}

void PutGap(Rpt *rpt)
{
    PutLin("\n", 1, rpt);
}

int AddTot(Tots *tots, const Hms &tot)
{
    long i = tots->n - TOTMEM;
    if (i < 0) {
        tots->mem[tots->n++] = tot;
        return 0;
    }
    if (i == 0)
        tots->tmp = TmpFil();
    if (tots->tmp != nullptr) {
        if (fwrite(&tot, sizeof tot, 1, tots->tmp) != 1) {
            PutErr("\n?E- Could not keep the lists' totals in a temporary file", "", "\n");
            PutWhy(strerror(errno != 0 ? errno : EIO));
            return 1;
        }
    } else {
        if (i == tots->cap) {
            tots->cap = tots->cap == 0 ? TOTMEM : 2 * tots->cap;
            auto more = static_cast<Hms *>(
                realloc(tots->more, static_cast<size_t>(tots->cap) * sizeof *tots->more));
            if (more == nullptr) {
                PutErr("\n?E- Out of memory", "", "\n");
                return 1;
            }
            tots->more = more;
        }
        tots->more[i] = tot;
    }
    tots->n++;
    return 0;
}

namespace {

// The ith total (i counting from 0, in order): true, or false after a message.
bool GetTot(Tots *tots, long i, Hms *tot)
{
    if (i < TOTMEM) {
        *tot = tots->mem[i];
    } else if (tots->tmp == nullptr) {
        *tot = tots->more[i - TOTMEM];
    } else if ((i == TOTMEM && fseek(tots->tmp, 0, SEEK_SET) != 0) ||
               fread(tot, sizeof *tot, 1, tots->tmp) != 1) {
        PutErr("\n?E- Could not read back the lists' totals from a temporary file", "", "\n");
        return false;
    }
    return true;
}

} // namespace

// (a total's hours beyond this many are more than 2^62 seconds)
int PutLsts(Tots *tots, bool borrow, bool hours, Rpt *rpt, Hms *all)
{
    char row[ROWBUF];

    *all = {0, 0, 0};
    PutHdr(LSTHDR, sizeof LSTHDR - 1, hours, rpt);
    for (long i = 0; i < tots->n; i++) {
        Hms tot;
        if (!GetTot(tots, i, &tot))
            return 1;
        AddInt(all, tot);
        if (all->h > SECMAX / 3600 - 1 || all->h < -(SECMAX / 3600 - 1)) {
            PutErr("\n?E- The total of all lists passes 2^62 seconds: it cannot be shown", "",
                   "\n");
            return 1;
        }
        PutRow(row, tot, all, borrow, hours, rpt);
    }
    return 0;
}

void ClrTots(Tots *tots)
{
    if (tots->tmp != nullptr)
        fclose(tots->tmp);
    free(tots->more);
    tots->tmp = nullptr;
    tots->more = nullptr;
    tots->n = tots->cap = 0;
}

// A report file that did not take the whole report must not pass for
// success, nor keep a part of it that the next report would be glued to;
// unlocked, cutting it back could take another run's report with it.
int SavRpt(Rpt *rpt)
{
    if (rpt->fil == nullptr)
        return 0;
    if (rpt->big) {
        PutFal(rpt, "The report is larger than 64 MiB", "; nothing of it was written");
        return 1;
    }
    long long who = 0;
    LckSts lck = LokFil(rpt->fil, LCKWAIT, &who);
    if (lck == LCK_BUSY) {
        NteLck(rpt->name, who);
        lck = LokFil(rpt->fil, -1, &who);
    }
    size_t put;
    int cut;
    int err = AppFil(rpt->fil, rpt->buf, rpt->len, lck == LCK_HELD, &put, &cut);
    if (lck == LCK_HELD)
        UnlFil(rpt->fil);
    if (err == 0)
        return 0;
    char rst[4 * NUMSIZE + 40];
    PutRst(rst, cut, rpt, put);
    PutFal(rpt, strerror(err), rst);
    return 1;
}

// (all of the report was written, but the system did not keep it)
int ClsRpt(Rpt *rpt)
{
    if (rpt->fil == nullptr)
        return 0;
    if (rpt->cap > RPTSIZE)
        free(rpt->buf);
    errno = 0;
    int bad = fclose(rpt->fil);
    rpt->fil = nullptr;
    if (bad == 0 || rpt->said)
        return 0;
    PutFal(rpt, strerror(errno != 0 ? errno : EIO), "");
    return 1;
}
