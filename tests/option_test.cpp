// /oFILE and -oFILE: the report appended to a file, and the messages when not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "runprg.h"

namespace {

const std::string IN = "1+30+0\n45+30\n\n";
const std::string ROWS = " 1:30:00\t01:30:00\n 0:45:30\t02:15:30\n";
const std::string NAME63(63, 'n');
const std::string NAME200(200, 'n');
const std::string HINT = "\n    spantally --help lists the options\n";
// Each argument that plays no part in the run gets a note.
std::string Unused(const std::string &arg)
{
    return "?W- Argument not used, only the first one counts: >" + arg + "<\n";
}
std::string NAMEYO = [] {
    std::string n;
    for (int i = 0; i < 63; i++)
        n += "ё";
    return n;
}();

bool Exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

} // namespace

TEST(Option, AppendsTheReportToTheNamedFile)
{
    struct Case {
        std::vector<std::string> args;
        std::string file; // where the report goes, in the run's directory
        std::string was;  // what the file held before; empty: no file
        std::string err = "";
    };
    std::vector<Case> cases = {
        {{"/oreport.txt"}, "report.txt", ""},
        {{"-oreport.txt"}, "report.txt", ""},
        {{"/Oreport.txt"}, "report.txt", ""},
        {{"-Oreport.txt"}, "report.txt", ""},
        {{"-o times.log"}, " times.log", ""}, // the name is taken verbatim
        {{"/otimes.log", "/x", "-oother"}, "times.log", "", Unused("/x") + Unused("-oother")},
        {{"/otimes.log"}, "times.log", "earlier report\n"},
        {{"/o" + NAME63}, NAME63, ""},
        {{"/o" + NAME200}, NAME200, ""},
        {{"/o" + NAMEYO}, NAMEYO, ""},
        {{"/o日本.log"}, "日本.log", ""},
        {{"-oотчёт.log"}, "отчёт.log", ""},
        // long options anywhere; the first other argument names the file
        {{"--strict", "/otimes.log"}, "times.log", ""},
        {{"--quiet", "-otimes.log", "--quiet", "/oother"}, "times.log", "", Unused("/oother")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::string dir = MkDir();
        if (!c.was.empty())
            WrFile(dir + "/" + c.file, c.was);
        Res r = RunPrg(dir, c.args, IN);
        EXPECT_EQ(r.out, c.args[0] == "--quiet" ? HEADER + ROWS : Report(3, ROWS));
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.sts, 0);
        EXPECT_EQ(RdFile(dir + "/" + c.file), c.was + HEADER + ROWS);
    }
}

TEST(Option, TwoRunsLeaveTwoReports)
{
    std::string dir = MkDir();
    EXPECT_EQ(RunPrg(dir, {"/otimes.log"}, "1+0+0\n").sts, 0);
    EXPECT_EQ(RunPrg(dir, {"-otimes.log"}, "0+0+5\n").sts, 0);
    EXPECT_EQ(RdFile(dir + "/times.log"),
              HEADER + " 1:00:00\t01:00:00\n" + HEADER + " 0:00:05\t00:00:05\n");
}

// Long options change what is shown, never the report or its file.
TEST(Option, LongOptions)
{
    const std::string unknown = "\n?W- UNKNOWN ARGUMENT >";
    const struct {
        std::vector<std::string> args;
        std::string out, err;
        int sts;
        bool file; // times.log holds the report
    } cases[] = {
        {{"--quiet"}, HEADER + ROWS, "", 0, false},
        {{"--quiet", "/otimes.log"}, HEADER + ROWS, "", 0, true},
        {{"/otimes.log", "--strict", "--quiet"}, HEADER + ROWS, "", 0, true},
        {{"--strict"}, Report(3, ROWS), "", 0, false},
        {{"--quiet", "--frobnicate", "/otimes.log"},
         "",
         unknown + "--frobnicate<" + HINT,
         1,
         false},
        {{"/x", "--quiet"}, "", unknown + "/x<" + HINT, 1, false},
        {{"--Quiet"}, BANNER, unknown + "--Quiet<" + HINT, 1, false},
        {{"--quiet=yes"}, BANNER, unknown + "--quiet=yes<" + HINT, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        std::string dir = MkDir();
        Res r = RunPrg(dir, c.args, IN);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.sts, c.sts);
        EXPECT_EQ(Exists(dir + "/times.log"), c.file);
        if (c.file) {
            EXPECT_EQ(RdFile(dir + "/times.log"), HEADER + ROWS);
        }
    }
}

// --help and --version answer and end the run: no banner, no prompt, no file.
TEST(Option, HelpAndVersion)
{
    const std::string version = "spantally " SPANTALLY_VERSION "\n";
    const struct {
        std::vector<std::string> args;
        bool help;
    } cases[] = {
        {{"--help"}, true},
        {{"/otimes.log", "--help", "--frobnicate"}, true},
        {{"--quiet", "--help", "--version"}, true},
        {{"--version"}, false},
        {{"/x", "--version", "--help"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        std::string dir = MkDir();
        Res r = RunPrg(dir, c.args, IN);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.sts, 0);
        EXPECT_FALSE(Exists(dir + "/times.log"));
        if (c.help) {
            EXPECT_EQ(r.out.rfind("Usage: spantally", 0), 0U) << r.out;
            for (const char *w : {"h+m+s", "m+s", "/oFILE", "--quiet", "--strict", "--borrow",
                                  "--hours", "--version", "Exit status", " 2 "})
                EXPECT_NE(r.out.find(w), std::string::npos) << w;
        } else {
            EXPECT_EQ(r.out.substr(0, version.size()), version);
        }
    }
}

// An argument that plays no part changes nothing but a note, which
// --strict counts; a first one without a leading - or / names no file.
TEST(Option, UnusedArgumentsGetANote)
{
    const std::string plain = "?W- Argument not used: >report.txt< (to append the report to it: "
                              "/oreport.txt)\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"report.txt"}, plain},
        {{"report.txt", "-oother.txt"}, plain + Unused("-oother.txt")},
        {{"--quiet", "report.txt", "--borrow", "/oother.txt", "x"},
         plain + Unused("/oother.txt") + Unused("x")},
        // a file that exists is most likely the input: never to be appended to
        {{"times.txt"},
         "?W- Argument not used: >times.txt< (to read it: spantally < \"times.txt\")\n"},
        // (a name is shown as a line is: nothing in it acts on the terminal)
        {{"a\x1b]0;TITLE\x07.txt", "\x9b"},
         "?W- Argument not used: >a^[]0;TITLE^G.txt< (to append the report to it: "
         "/oa^[]0;TITLE^G.txt)\n" +
             // (Windows hands over a byte not UTF-8 as "?", Node.js as U+FFFD)
             Unused(WinPrg()    ? "?"
                    : WasiPrg() ? "\xef\xbf\xbd"
                                : "\\x9B")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.back());
        std::string dir = MkDir();
        WrFile(dir + "/times.txt", "1+0+0\n");
        Res r = RunPrg(dir, c.args, IN);
        std::vector<std::string> strict = c.args;
        strict.push_back("--strict");
        Res s = RunPrg(dir, strict, IN);
        EXPECT_EQ(r.out.substr(r.out.find(HEADER)), HEADER + ROWS);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(s.err, c.err);
        EXPECT_EQ(r.sts, 0);
        EXPECT_EQ(s.sts, 2);
        EXPECT_FALSE(Exists(dir + "/report.txt"));
        EXPECT_FALSE(Exists(dir + "/other.txt"));
        EXPECT_EQ(RdFile(dir + "/times.txt"), "1+0+0\n");
    }
}

// Refused before the first prompt: the banner alone on standard output, the
// message, and a line that says why.
TEST(Option, RefusedArgumentsEndTheRun)
{
    const std::string open = "\n?E- Could not open file ";
    const std::string unknown = "\n?W- UNKNOWN ARGUMENT >";
    const std::string NAME256(256, 'n');
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    std::vector<Case> cases = {
        {{"/x"}, unknown + "/x<" + HINT},
        {{"-"}, unknown + "-<" + HINT},
        {{"/"}, unknown + "/<" + HINT},
        {{"-h"}, unknown + "-h<" + HINT},
        {{"/?"}, unknown + "/?<" + HINT},
        {{"--"}, unknown + "--<" + HINT},
        {{"--frobnicate", "/otimes.log"}, unknown + "--frobnicate<" + HINT},
        {{"/otimes.log", "--frobnicate"}, unknown + "--frobnicate<" + HINT},
        {{"--frobnicate", "--help"}, unknown + "--frobnicate<" + HINT},
        {{"/o", "report.txt"},
         open + "\n    The name must follow /o directly, as in /oreport.txt\n"},
        {{"--quiet", "-O"}, open + "\n    The name must follow -O directly, as in -Otimes.log\n"},
        {{"/onodir/report.txt"}, open + "nodir/report.txt\n    No such file or directory\n"},
        {{"-o."}, open + ".\n    " + (WinPrg() ? "Permission denied" : "Is a directory") + "\n"},
        {{"/x\x1b[2J\x7f"}, unknown + "/x^[[2J^?<" + HINT},
    };
    if (!WinPrg()) {
        cases.push_back({{"/o" + NAME256},
                         open + NAME256 + "\n    " +
                             (WasiPrg() ? "Filename too long" : "File name too long") + "\n"});
        cases.push_back({{"/onodir\x07\xc2\x85/r.txt"},
                         open + "nodir^G\\xC2\\x85/r.txt\n    No such file or directory\n"});
        if (geteuid() != 0) // (root may write anywhere)
            cases.push_back({{"/oro/report.txt"}, open + "ro/report.txt\n    Permission denied\n"});
    }
    // Names Windows refuses. They must reach it as typed: a runtime that
    // expanded patterns would find the decoy below and open times.log.
    if (WinPrg())
        cases.insert(cases.end(), {{{"-o*.log"}, open + "*.log\n    Invalid argument\n"},
                                   {{"-otime?.log"}, open + "time?.log\n    Invalid argument\n"}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.back());
        std::string dir = MkDir();
        WrFile(dir + "/-otimes.log", "");
        mkdir((dir + "/ro").c_str(), 0555);
        Res r = RunPrg(dir, c.args, IN);
        EXPECT_EQ(r.out, c.args[0] == "--quiet" ? "" : BANNER);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.sts, 1);
        EXPECT_FALSE(Exists(dir + "/report.txt"));
        EXPECT_FALSE(Exists(dir + "/times.log"));
        EXPECT_FALSE(Exists(dir + "/ro/report.txt"));
    }
    Res r = RunPrg(MkDir(), {"/x"}, IN, {.merge = true});
    EXPECT_EQ(r.out, BANNER + "\n?W- UNKNOWN ARGUMENT >/x<" + HINT);
}

TEST(Option, MaxTimesLeavesTheFileAsItWas)
{
    std::string in;
    for (int i = 0; i < 256; i++)
        in += "1+0+0\n";
    for (const std::string was : {"", "earlier report\n"}) {
        std::string dir = MkDir();
        if (!was.empty())
            WrFile(dir + "/times.log", was);
        Res r = RunPrg(dir, {"/otimes.log"}, in);
        EXPECT_EQ(r.sts, 1);
        EXPECT_TRUE(Exists(dir + "/times.log"));
        EXPECT_EQ(RdFile(dir + "/times.log"), was);
    }
}

// Runs with the inputs ins and the options opt, each alone and then all of
// them at once, rounds times, logging to one file: each report lands whole.
void AtOnce(const std::vector<std::string> &ins, const std::vector<std::string> &opt, int rounds)
{
    const size_t runs = ins.size();
    std::string dir = MkDir();
    std::vector<std::string> alone; // each report as a run alone writes it
    for (size_t k = 0; k < runs; k++) {
        std::string one = "alone" + std::to_string(k) + ".log";
        std::vector<std::string> args = opt;
        args.push_back("/o" + one);
        ASSERT_EQ(RunPrg(dir, args, ins[k]).sts, 0);
        alone.push_back(RdFile(dir + "/" + one));
    }
    for (int round = 0; round < rounds; round++) {
        SCOPED_TRACE(round);
        std::string log = "times" + std::to_string(round) + ".log";
        std::vector<std::string> args = opt;
        args.push_back("/o" + log);
        std::vector<Job> jobs;
        // All hold at the last line; the end of input releases them together.
        for (const std::string &in : ins)
            jobs.push_back(StrPrg(dir, args, in, {.hold = true}));
        for (const Job &j : jobs)
            close(j.gate);
        // (a run that wine fails to start writes nothing: a run alone is
        // tried again, one of these cannot be)
        size_t ran = runs;
        for (const Job &j : jobs) {
            Res r = EndPrg(j);
            WineHow how = WinPrg() ? WineFailed(r.sts, r.out, r.err) : WINE_NONE;
            if (how == WINE_START) {
                fprintf(stderr, "wine failed to run the program (status %d)\n", r.sts);
                ran--;
                continue;
            }
            EXPECT_EQ(how == WINE_EXIT ? 0 : r.sts, 0) << r.err;
        }

        // The file must be the reports one after another, in any order.
        std::string all = RdFile(dir + "/" + log);
        std::vector<bool> seen(runs);
        size_t at = 0;
        while (at < all.size()) {
            size_t k = 0;
            while (k < runs && (seen[k] || all.compare(at, alone[k].size(), alone[k]) != 0))
                k++;
            ASSERT_LT(k, runs) << "a report is cut at byte " << at;
            seen[k] = true;
            at += alone[k].size();
        }
        EXPECT_EQ(static_cast<size_t>(std::count(seen.begin(), seen.end(), true)), ran);
    }
}

// Runs logging to one file at the same moment: each report lands whole.
TEST(Option, RunsAppendingAtOnceKeepTheirReportsWhole)
{
    std::vector<std::string> ins;
    for (size_t k = 0; k < 8; k++) {
        std::string in = std::to_string(k) + "+0+0\n"; // every report differs
        for (int i = 1; i < 255; i++)
            in += "-2147483647+2147483647+2147483647\n";
        ins.push_back(in);
    }
    AtOnce(ins, {}, 20);
}

// So do runs of every list (--all): each run's whole output in one piece.
TEST(Option, AllRunsAppendingAtOnceKeepTheirOutputWhole)
{
    std::vector<std::string> ins;
    for (size_t k = 0; k < 6; k++) {
        std::string in;
        for (int list = 0; list < 3; list++) {
            in += std::to_string(k) + "+0+0\n";
            for (int i = 1; i < 200; i++)
                in += "0+59+59\n";
            in += "\n";
        }
        ins.push_back(in);
    }
    AtOnce(ins, {"--all"}, 5);
}

// The console report is complete, but the lost file report is not success.
TEST(Option, UnwritableReportFileFails)
{
    Res r = RunPrg(MkDir(), {"-o/dev/full"}, IN);
    EXPECT_EQ(r.out, Report(3, ROWS));
    EXPECT_EQ(r.err, "\n?E- Could not write file /dev/full\n    No space left on device; nothing "
                     "of the report was written\n");
    EXPECT_EQ(r.sts, 1);
}

// A report that does not fit is taken back whole: the file is as it was,
// and the next report is not glued to half a one.
TEST(Option, AReportThatDoesNotFitIsTakenBack)
{
    const std::string was = std::string(1000, 'x') + "\n";
    std::string in;
    std::string rows;
    for (int i = 1; i <= 30; i++) {
        in += "1+0+0\n";
        rows += " 1:00:00\t" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00:00\n";
    }
    std::string dir = MkDir();
    WrFile(dir + "/times.log", was);
    // (room for the standard streams' files, but not for the report file's)
    Res r = RunPrg(dir, {"--quiet", "/otimes.log"}, in, {.fsize = 1200});
    EXPECT_EQ(r.out, HEADER + rows);
    // (wine reports the file size limit as a general failure)
    EXPECT_EQ(r.err, "\n?E- Could not write file times.log\n    " +
                         std::string(WinPrg() ? "Input/output error" : "File too large") +
                         "; the file was left as it was\n");
    EXPECT_EQ(r.sts, 1);
    EXPECT_EQ(RdFile(dir + "/times.log"), was);
    // A report that fits lands whole right after what was there.
    r = RunPrg(dir, {"--quiet", "/otimes.log"}, "1+0+0\n", {.fsize = 1200});
    EXPECT_EQ(r.sts, 0);
    EXPECT_EQ(RdFile(dir + "/times.log"), was + HEADER + " 1:00:00\t01:00:00\n");
}

// A report file that another program keeps locked: the run says, after
// about a second, that it waits and for whom, and writes when it may.
TEST(Option, ALockedReportFileIsWaitedForAloud)
{
    SKIP_ON_WINDOWS("a Windows program's lock is not the POSIX lock held here");
    SKIP_ON_WASI("WASI has no locks");
    std::string dir = MkDir();
    std::string log = dir + "/times.log";
    int fd = open(log.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    struct flock lk = {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd, F_SETLK, &lk), 0);
    auto start = std::chrono::steady_clock::now();
    Job j = StrPrg(dir, {"--quiet", "/otimes.log"}, IN);
    std::string said;
    while (said.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        said = RdFile(j.err);
    }
    auto waited = std::chrono::steady_clock::now() - start;
    // (nothing written while the lock is held)
    EXPECT_EQ(RdFile(log), "");
    close(fd);
    Res r = EndPrg(j);
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_EQ(r.out, HEADER + ROWS);
    EXPECT_EQ(r.err, "?I- Waiting for file times.log: another program holds its lock (process " +
                         std::to_string(getpid()) + ")\n");
    EXPECT_EQ(r.sts, 0);
    EXPECT_EQ(RdFile(log), HEADER + ROWS);
}

// Started in a folder that has since been deleted: a report as anywhere, but
// a report file named relative to that folder is refused, never written
// elsewhere.
TEST(Option, AFolderThatWasDeleted)
{
    SKIP_ON_WINDOWS("Windows does not delete a folder a program is in");
    const std::string open = "\n?E- Could not open file times.log\n    No such file or directory\n";
    std::string dir = MkDir();
    Res r = RunPrg(dir, {"--quiet"}, IN, {.nocwd = true});
    EXPECT_EQ(r.out, HEADER + ROWS);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.sts, 0);
    r = RunPrg(dir, {"--quiet", "/otimes.log"}, IN, {.nocwd = true});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, open);
    EXPECT_EQ(r.sts, 1);
    EXPECT_FALSE(Exists(dir + "/times.log"));
    r = RunPrg(dir, {"--quiet", "/o" + dir + "/times.log"}, IN, {.nocwd = true});
    EXPECT_EQ(r.sts, 0) << r.err;
    EXPECT_EQ(RdFile(dir + "/times.log"), HEADER + ROWS);
}

// --hours: a third column, the running total in decimal hours to two places,
// halves away from zero, of the total itself, never of rounded rows.
TEST(Option, HoursShowTheTotalInDecimalHours)
{
    const std::string head = " Time\t\tCumulative\tHours\n";
    const struct {
        std::vector<std::string> args;
        std::string in, rows;
    } cases[] = {
        {{}, "1+30+0\n45+30\n", " 1:30:00\t01:30:00\t1.50\n 0:45:30\t02:15:30\t2.26\n"},
        {{},
         "0+0+54\n0+0+17\n0+0+18\n",
         " 0:00:54\t00:00:54\t0.02\n 0:00:17\t00:01:11\t0.02\n 0:00:18\t00:01:29\t0.02\n"},
        {{},
         "0+0+18\n-0+0+36\n-0+0+17\n",
         " 0:00:18\t00:00:18\t0.01\n 0:00:-36\t00:00:-18\t-0.01\n"
         " 0:00:-17\t00:00:-35\t-0.01\n"},
        {{}, "0+0+17\n-0+0+34\n", " 0:00:17\t00:00:17\t0.00\n 0:00:-34\t00:00:-17\t0.00\n"},
        {{}, "1+0+0\n-0+30+0\n", " 1:00:00\t01:00:00\t1.00\n 0:-30:00\t01:-30:00\t0.50\n"},
        {{"--borrow"}, "1+0+0\n-0+90+0\n", " 1:00:00\t01:00:00\t1.00\n-1:30:00\t-0:30:00\t-0.50\n"},
        {{},
         "2147483647+2147483647+2147483647\n",
         "2147483647:2147483647:2147483647\t2183871564:21:07\t2183871564.35\n"},
        {{}, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        std::string dir = MkDir();
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--hours", "/otimes.log", "--quiet"});
        Res r = RunPrg(dir, args, c.in);
        EXPECT_EQ(r.out, head + c.rows);
        EXPECT_EQ(RdFile(dir + "/times.log"), head + c.rows);
        EXPECT_EQ(r.sts, 0);
    }
    Res r = RunPrg(MkDir(), {"--hours"}, IN);
    EXPECT_EQ(r.out,
              BANNER + Prompts(3) + head + " 1:30:00\t01:30:00\t1.50\n 0:45:30\t02:15:30\t2.26\n");
}
