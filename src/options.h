// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// The command line: the long options, which may stand anywhere; the first
// other argument, which the run goes by (/oFILE); the banner, usage and
// version texts.
#ifndef OPTIONS_H
#define OPTIONS_H

enum OptAct { ACT_RUN, ACT_HELP, ACT_VERS };

struct Opts {
    OptAct act;
    bool quiet;      // no banner, no prompts
    bool strict;     // status 2 when some input was not read in full
    bool borrow;     // every interval and total shown in one sign
    bool hours;      // a column of the total in decimal hours
    char colon;      // --colon=ms: 'm', --colon=hm: 'h'; else 0
    bool units;      // --units
    bool all;        // --all: every list in the input
    bool json;       // --json: the run as a JSON document (quiet too)
    const char *arg; // the first other argument, or the first unknown long option; or none
    const char *nxt; // the second other argument, or none
    int fst;         // where the first other argument stands; 0: none
};

void GetOpts(int argc, const char *const argv[], Opts *opt);

// Is the argument a long option (--name)?
bool IsLng(const char *a);

// The report file's name (*nam; nullptr: none) from /oFILE or -oFILE, either
// case: 0, or 1 after a message when the argument is refused.
int GetNam(const Opts *opt, const char **nam);

void PutBnr();
void PutUse();
void PutVer();

#endif
