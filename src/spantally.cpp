// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// spantally: add up a list of time intervals typed one per line. main runs
// the phases in order; GetLst reads the list. What each phase offers is in
// its header: options.h, input.h, interval.h, report.h, notes.h, jsn.h;
// the system's part in sys.h.

#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "input.h"
#include "interval.h"
#include "jsn.h"
#include "notes.h"
#include "options.h"
#include "report.h"
#include "sys.h"

namespace {

// The list as it was taken.
struct Tbl {
    Hms ent[MAXTIMES];
    int cnt;
    Nts nts;
    bool rderr;         // standard input could not be read to the end of the list
    bool ended;         // the list ended at a line (end), not at the end of the input
    long long lno;      // lines read so far, of every list
    long long fst, lst; // the list's first and last lines that did not end it
                        // (taken, or refused); 0 while it has none
    Lin end;
};

// A line that belongs to the list (taken, or refused).
void Bgn(Tbl *tbl, long long num)
{
    if (tbl->fst == 0)
        tbl->fst = num;
    tbl->lst = num;
}

// A terminal echoes no line end for the Ctrl-D that ends the input, so what
// comes next would land on that line; a pipe or file must keep its bytes.
void EndTty()
{
    if (IsTty(0) && IsTty(1) && EofMid())
        fputs("\n", stdout);
}

// Lines typed or pasted at a terminal after the list (ful: after its 255th
// interval) must not reach the shell that reads the terminal next.
void DrpAft(bool ful, Nts *nts)
{
    long n = DrpTty();
    if (n > 0)
        NteDrp(n, ful, nts);
}

// The 256th interval ends the run.
void EndFul(const Opts *opt, long long line, Nts *nts)
{
    NteFul(opt->quiet, line, nts);
    if (IsTty(0))
        DrpAft(true, nts);
}

// Prompt for intervals until the list ends, and keep each one in tbl.
// Returns false when the table fills, which ends the run.
bool GetLst(Inp *in, Tbl *tbl, const Opts *opt)
{
    Lin ln;
    const Ntn ntn = {opt->colon, opt->units};

    for (;;) {
        bool eol;
        IntRd rd;

        if (!opt->quiet)
            fputs(" > ", stdout);
        FlsOut();
        LinSts st = GetLin(in, &ln, &eol);
        ln.num = ++tbl->lno;
        // (a line typed up to Ctrl-D: its note, the next prompt or the
        // report starts a line of its own)
        if (!eol && st != LIN_EOF && st != LIN_ERR)
            EndTty();
        if (st == LIN_EOF) {
            // (without prompts the cursor already starts a line)
            if (!opt->quiet)
                EndTty();
            return true;
        }
        if (st == LIN_ERR) {
            NteRdE(InpErr(in), ln, &tbl->nts);
            tbl->rderr = true;
            return true;
        }
        if (st != LIN_OK) {
            NteLin(st, ln, &tbl->nts);
            Bgn(tbl, ln.num);
            continue;
        }
        IntSts is = ntn.colon != 0 || ntn.units ? RdNtn(ln.txt, ln.len, ntn, &rd)
                                                : RdInt(ln.txt, ln.len, &rd);
        NteInt(is, rd, ln, &tbl->nts);
        if (is == INT_END) {
            tbl->ended = true;
            tbl->end = ln;
            // (a person at a terminal reads it before the report; with
            // --all, every note on it comes so)
            if (IsTty(0) && !opt->all)
                NteEnd(ln, 0, true, &tbl->nts);
            return true;
        }
        Bgn(tbl, ln.num);
        if (is != INT_OK)
            continue;
        tbl->ent[tbl->cnt++] = rd.iv;
        if (tbl->nts.jsn != nullptr) {
            char esc[ESCLINE];
            EscLin(ln, esc);
            JsnInt(tbl->nts.jsn, ln, esc, rd.iv);
        }
        if (tbl->cnt == MAXTIMES) {
            EndFul(opt, ln.num, &tbl->nts);
            return false;
        }
    }
}

// After the report: the note on the line that ended the list, and on what
// came after it (at a terminal the note came as the list ended).
void NteAft(Inp *in, Tbl *tbl)
{
    long long more;
    bool all;

    if (!tbl->ended || IsTty(0))
        return;
    if (!LokAhd(in, &more, &all))
        more = 0;
    NteEnd(tbl->end, more, all, &tbl->nts);
}

// A list's report, its note on a total in two signs, and its place in the
// JSON document; returns its total.
Hms PutLst(const Tbl *tbl, const Opts *opt, Rpt *rpt, Nts *nts)
{
    Hms tot = PutRpt(tbl->ent, tbl->cnt, opt->borrow, opt->hours, rpt);
    if (nts->jsn != nullptr)
        JsnLst(nts->jsn, tbl->fst, tbl->lst, tbl->ended ? tbl->end.num : 0, tot, opt->borrow);
    return tot;
}

// --all: every list to the end of the input, each reported as it ends,
// then the lists' totals (the total of all in *all). Returns 1 when the run
// ends before them (a list past MAXTIMES intervals, a total of all too
// large, no room to keep the totals), else 0; input that could not be read
// ends the lists, as tbl says.
int GetAll(Inp *in, Tbl *tbl, const Opts *opt, Rpt *rpt, Hms *all)
{
    static Tots tots; // (static: its first totals are kept in it, not on the stack)
    int sts = 0;

    for (;;) {
        tbl->cnt = 0;
        tbl->fst = tbl->lst = 0;
        tbl->ended = false;
        if (!GetLst(in, tbl, opt)) {
            sts = 1;
            break;
        }
        if (tbl->ended)
            NteCut(tbl->end, tbl->fst == 0, &tbl->nts);
        if (tbl->fst != 0) {
            Hms tot = PutLst(tbl, opt, rpt, &tbl->nts);
            if (!opt->borrow)
                NteTot(tot, &tbl->nts);
            PutGap(rpt);
            if (AddTot(&tots, tot) != 0) {
                sts = 1;
                break;
            }
        }
        if (!tbl->ended || tbl->rderr)
            break;
    }
    if (sts == 0)
        sts = PutLsts(&tots, opt->borrow, opt->hours, rpt, all);
    if (sts == 0 && !opt->borrow)
        NteTot(*all, &tbl->nts);
    ClrTots(&tots);
    return sts;
}

} // namespace

int main(int argc, char *argv[])
{
    // (static: a report of 255 rows with --hours is too big for some stacks)
    // cppcheck-suppress variableScope
    static char rptbuf[RPTSIZE];
    Tbl tbl{};
    Opts opt;
    Rpt rpt{};
    Jsn jsn{};
    Hms all{};
    bool told = false; // a total of all is to be told
    Inp in;
    const char *nam;
    int sts;

    // Before anything is opened or written: a closed standard stream must
    // not be taken over by the report file, and a reader that has gone must
    // not end the run before the report file has the report.
    FilStd();
    IgnPip();
    OpnCon();
    SetBin();
    argv = GetArgs(argc, argv);
    if (argv == nullptr) {
        fputs("\n?E- Out of memory\n", stderr);
        return 1;
    }
    GetOpts(argc, argv, &opt);
    if (opt.act == ACT_HELP)
        PutUse();
    if (opt.act == ACT_VERS)
        PutVer();
    if (opt.act != ACT_RUN)
        return ChkOut(0);

    if (!opt.quiet)
        PutBnr();
    if (opt.json)
        tbl.nts.jsn = &jsn;
    sts = GetNam(&opt, &nam);
    if (sts == 0)
        sts = OpnRpt(nam, rptbuf, !opt.json, &rpt);
    if (sts == 0) {
        NteArgs(argc, argv, opt.fst, &tbl.nts);
        OpnInp(&in);
    }
    if (sts == 0 && opt.all) {
        sts = GetAll(&in, &tbl, &opt, &rpt, &all);
        told = sts == 0;
    } else if (sts == 0) {
        bool done = GetLst(&in, &tbl, &opt);
        long long mrk = MrkInp(&in);
        if (done) {
            all = PutLst(&tbl, &opt, &rpt, &tbl.nts);
            told = true;
            NteAft(&in, &tbl);
            if (!opt.borrow)
                NteTot(all, &tbl.nts);
            if (IsTty(0))
                DrpAft(false, &tbl.nts);
        }
        int err = PutBck(&in, mrk);
        if (err != 0)
            NteBck(err, &tbl.nts);
        sts = done ? 0 : 1;
    }
    // (a report of the lines before unreadable input is saved, and fails)
    if (sts == 0 && SavRpt(&rpt) != 0)
        sts = 1;
    if (tbl.rderr)
        sts = 1;
    if (ClsRpt(&rpt) != 0)
        sts = 1;
    // Status 2 only for a report that was written in full.
    if (sts == 0 && opt.strict && tbl.nts.odd > 0)
        sts = 2;
    if (opt.json && JsnPut(&jsn, told ? &all : nullptr, opt.borrow, sts) != 0)
        sts = 1;
    return ChkOut(sts);
}
