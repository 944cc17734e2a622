// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
#include "options.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "notes.h"

// Reads the command line into Opts and writes the banner, usage and version texts. GetOpts walks
// every argument once: long options set their flags wherever they stand, while the first other
// argument's index and the second one's text are kept. The first of --help, --version or an
// unknown long option decides the action, and later ones of these are passed over. GetNam then
// reads opt->arg for a report file's name. PutUse lists the options from the same optlist.h table.
// Here a bare "--" is not a long option.
bool IsLng(const char *a)
{
    return strncmp(a, "--", 2) == 0 && a[2] != '\0';
}

// The first of --help, --version and an unknown long option decides; an
// unknown one is refused as any unknown argument is.
void GetOpts(int argc, const char *const argv[], Opts *opt)
{
    const char *bad = nullptr;

    *opt = {ACT_RUN, false, false, false, false, 0, false, false, false, nullptr, nullptr, 0};
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!IsLng(a)) {
            // For "spantally a b c", fst becomes 1 and nxt becomes "b"; "c" is not kept.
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
        } else if (strcmp(a, "--colon=ms") == 0 || strcmp(a, "--colon=hm") == 0) {
            // a[8] is the letter after "--colon=", so 'm' or 'h'; when both are given, the later
            // one wins.
            opt->colon = a[8];
        } else if (strcmp(a, "--units") == 0) {
            opt->units = true;
        } else if (strcmp(a, "--all") == 0) {
            opt->all = true;
        } else if (strcmp(a, "--json") == 0) {
            // --json implies --quiet, so no banner or prompts reach standard output beside the
            // document.
            opt->json = opt->quiet = true;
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
    // An unknown long option takes the place of the first other argument, and since it starts with
    // '-', GetNam refuses it.
    opt->arg = bad != nullptr ? bad : opt->fst != 0 ? argv[opt->fst] : nullptr;
}

// Any other argument that starts with - or / is refused; one that starts
// otherwise names no file.
int GetNam(const Opts *opt, const char **nam)
{
    const char *arg = opt->arg;
    *nam = nullptr;
    if (arg == nullptr || (arg[0] != '-' && arg[0] != '/'))
        return 0;
    // A lone "-" or "/" has '\0' here and is refused; "--x" never reaches this point, being a long
    // option.
    if (toupper(static_cast<unsigned char>(arg[1])) != 'O') {
        PutNam("\n?W- UNKNOWN ARGUMENT >", arg, "<");
        PutWhy("spantally --help lists the options");
        return 1;
    }
    // For "/o" with no name, the example uses the next argument, or "times.log" when there is
    // none.
    if (arg[2] == '\0') {
        // (most tools take "-o NAME"; this one takes no blank)
        char o[3] = {arg[0], arg[1], '\0'};
        PutErr("\n?E- Could not open file \n    The name must follow ", o, " directly, as in ");
        PutNam(o, opt->nxt != nullptr ? opt->nxt : "times.log", "\n");
        return 1;
    }
    *nam = arg + 2;
    return 0;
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

namespace {

struct OptDoc {
    const char *name;
    const char *help;
};

const OptDoc OPTDOCS[] = {
#define OPT(name, takes, help) {name, help},
#include "optlist.h"
#undef OPT
};

} // namespace

void PutUse()
{
    fputs("Usage: spantally [/oFILE] [--quiet] [--strict] [--borrow] [--hours]\n"
          "                 [--colon=ms | --colon=hm] [--units] [--all] [--json]\n"
          "       spantally --help | --version\n"
          "\n"
          "Adds up time intervals typed one a line, until an empty line, and prints\n"
          "each one beside the running total.\n"
          "\n"
          "  h+m+s      hours, minutes and seconds, as 1+30+0 (or 1:30:0)\n"
          "  m+s        minutes and seconds, as 45+30\n"
          "  -h+m+s     a minus sign first makes the whole interval negative\n"
          "\n",
          stdout);
    // (each name in a column of ten, its text's later lines under its first)
    for (const OptDoc &o : OPTDOCS) {
        // The name takes ten columns after two blanks and a space follows it; each newline in the
        // help is followed by 13 blanks, so later lines line up under the first.
        printf("  %-10s ", o.name);
        for (const char *h = o.help; *h != '\0'; h++) {
            putchar(*h);
            if (*h == '\n')
                fputs("             ", stdout);
        }
        putchar('\n');
    }
    fputs("\n"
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
