// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// The options, one OPT(NAME, TAKES, HELP) each, in the order --help lists
// them: --help is made from this table, and so are the shell completions
// (packaging/completions.py reads this file, one OPT a line or more, its
// strings as written). TAKES: FLAG, the name alone; FILE, a file's name
// right after it. HELP: its lines in --help, after the name's column.
// Included where the table is wanted, with OPT defined there.

OPT("/oFILE", FILE, "append the report to FILE as well (-oFILE too)")
OPT("--quiet", FLAG, "no banner and no prompts: the report alone on standard output")
OPT("--strict", FLAG,
    "exit status 2 when some input was not taken in full: a line\n"
    "refused or read only in part, a minus on one part only or\n"
    "signs that cancel, a short line with a digit that ends the\n"
    "list, lines after the end of the list or typed ahead at a\n"
    "terminal, input that could not be left just after it, or an\n"
    "argument not used")
OPT("--borrow", FLAG, "every interval and total in one sign, as -0:30:00")
OPT("--hours", FLAG, "a third column: the running total in decimal hours, as 2.26")
OPT("--colon=ms", FLAG, "a line such as 3:45 is minutes and seconds (a track's length)")
OPT("--colon=hm", FLAG, "a line such as 3:45 is hours and minutes (a timesheet's)")
OPT("--units", FLAG, "a line such as 1h30m, 90m or 1.5h is read as the h+m+s it means")
OPT("--all", FLAG,
    "every list in the input, each ended by an empty line, reported\n"
    "as it ends, then the total of each list and of all")
OPT("--json", FLAG,
    "the run as one JSON document on standard output instead of the\n"
    "report: each list, interval and total, every note with its\n"
    "kind, the exit status (the report file still gets the report)")
OPT("--help", FLAG, "show this text")
OPT("--version", FLAG, "show the version")
