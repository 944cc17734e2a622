// Intervals in, report out: the sums, the carries and which lines are taken.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "runprg.h"

namespace {

struct Case {
    std::string in;
    int prompts;
    std::string rows;
    std::string err;
};

void Check(const Case &c)
{
    SCOPED_TRACE(c.in);
    Res r = RunPrg(MkDir(), {}, c.in);
    EXPECT_EQ(r.out, Report(c.prompts, c.rows));
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.sts, 0);
}

// The notes on what was read only in part, or ended the list, or was taken
// in two signs; and on the total.
const std::string PART = "?W- Read in part, a field is not a whole number: >";
const std::string MORE = "?W- Read in part, fields after the third are left out: >";
const std::string ENDS =
    "?W- The list ends here, at a line too short for an interval; any lines after it are not "
    "read: >";
const std::string HRS = "?W- The minus makes only the hours negative: >";
const std::string MINS = "?W- The minus makes only the minutes negative: >";
const std::string NEG = " to make the whole interval negative)\n";
const std::string CAN = "?W- The signs cancel, a minus in front and one on a later field: >";
// The lines after a note that say how the line is written.
const std::string FORMS = "    write h+m+s, as 1+30+0, or m+s, as 45+30\n";
std::string Hint(const std::string &hms)
{
    return "    write " + hms + " (h+m+s, or --units)\n";
}
// The list ended at line n, an empty line or not, before more lines that
// were not read; exactly so many, or at least.
std::string Unread(bool empty, const std::string &lin, int n, int more, bool exact)
{
    return "?W- The list ends here, at " +
           std::string(empty ? "an empty line" : "a line too short for an interval") + "; " +
           (exact ? "" : "at least ") + std::to_string(more) +
           (more == 1 ? " line after it is" : " lines after it are") + " not read: >" + lin +
           "< (line " + std::to_string(n) + ")\n";
}

std::string Total(const std::string &shown, const std::string &one)
{
    return "?I- The total " + shown + " is " + one + " in one sign (see --borrow)\n";
}

std::string Zeros(size_t n)
{
    return std::string(n, '0');
}

std::string Repeat(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

// UTF-8 text as UTF-16, little- or big-endian.
std::string U16(const std::string &u8, bool big)
{
    std::string r;
    auto put = [&](unsigned u) {
        char lo = static_cast<char>(u & 0xFF);
        char hi = static_cast<char>(u >> 8);
        r += big ? std::string{hi, lo} : std::string{lo, hi};
    };
    for (size_t i = 0; i < u8.size();) {
        auto c = static_cast<unsigned char>(u8[i]);
        size_t n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        unsigned cp = n == 0 ? c : c & (0x3Fu >> n);
        for (size_t k = 1; k <= n; k++)
            cp = cp << 6 | (static_cast<unsigned char>(u8[i + k]) & 0x3Fu);
        i += n + 1;
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            cp = 0xDC00 + (cp & 0x3FF);
        }
        put(cp);
    }
    return r;
}

} // namespace

TEST(Report, SumsWithUpwardCarries)
{
    const Case cases[] = {
        {"\n", 1, "", ""},
        {"1+30+0\n45+30\n\n", 3, " 1:30:00\t01:30:00\n 0:45:30\t02:15:30\n", ""},
        {"0+59+59\n0+0+1\n\n", 3, " 0:59:59\t00:59:59\n 0:00:01\t01:00:00\n", ""},
        {"0+0+150\n\n", 2, " 0:00:150\t00:02:30\n", ""},
        {"0+90+0\n\n", 2, " 0:90:00\t01:30:00\n", ""},
        {"-1+30+0\n\n", 2, "-1:-30:00\t-1:-30:00\n", ""},
        {"-5+30\n\n", 2, " 0:-5:30\t00:-5:30\n",
         MINS + "-5+30< (line 1, taken as 0:-5:30, that is -0:04:30; write -0+5+30" + NEG +
             Total("00:-5:30", "-0:04:30")},
        {" -1+2+3\n\n", 2, "-1:02:03\t-1:02:03\n",
         HRS + " -1+2+3< (line 1, taken as -1:02:03, that is -0:57:57; write -1+2+3" + NEG +
             Total("-1:02:03", "-0:57:57")},
        {"1+0+0\n-0+30+0\n\n", 3, " 1:00:00\t01:00:00\n 0:-30:00\t01:-30:00\n",
         Total("01:-30:00", "0:30:00")},
        {"1+0+0\n-2+0+0\n0+30+0\n\n", 4,
         " 1:00:00\t01:00:00\n-2:00:00\t-1:00:00\n 0:30:00\t-1:30:00\n",
         Total("-1:30:00", "-0:30:00")},
        {"8+0+0\n-0+45+0\n\n", 3, " 8:00:00\t08:00:00\n 0:-45:00\t08:-45:00\n",
         Total("08:-45:00", "7:15:00")},
        {"1:30:00\n1:30+0\n1+2+3+4\n\n", 4,
         " 1:30:00\t01:30:00\n 0:01:30\t01:31:30\n 1:02:03\t02:33:33\n",
         MORE + "1:30+0< (line 2, taken as 0:01:30)\n" + MORE +
             "1+2+3+4< (line 3, taken as 1:02:03)\n"},
        // every line counts, refused ones too
        {"a+b+c\n100\n1x+ 2y+3z\n\n", 4, " 0:00:00\t00:00:00\n 1:02:03\t01:02:03\n",
         PART +
             "a+b+c< (line 1, taken as 0:00:00)\n?W- Ignored, not h+m+s or m+s: >100< (line "
             "2)\n" +
             FORMS + PART + "1x+ 2y+3z< (line 3, taken as 1:02:03)\n"},
        // a Ctrl-Z byte is a byte like any other, on Windows too
        {"1+0+0\n2\0320+0+0\n3+0+0\n\n", 4,
         " 1:00:00\t01:00:00\n 2:00:00\t03:00:00\n 3:00:00\t06:00:00\n",
         PART + "2^Z0+0+0< (line 2, taken as 2:00:00)\n"},
        {"2147483647+0+0\n2147483647+0+0\n-2147483647+0+0\n\n", 4,
         "2147483647:00:00\t2147483647:00:00\n2147483647:00:00\t4294967294:00:00\n"
         "-2147483647:00:00\t2147483647:00:00\n",
         ""},
        {"0+2147483647+2147483647\n\n", 2, " 0:2147483647:2147483647\t36387917:21:07\n", ""},
        {"0000000000002147483647+0+0\n\n", 2, "2147483647:00:00\t2147483647:00:00\n", ""},
        // a minus on a later field undoes the one in front
        {"8+0+0\n-0:-45:00\n\n", 3, " 8:00:00\t08:00:00\n 0:45:00\t08:45:00\n",
         CAN + "-0:-45:00< (line 2, taken as 0:45:00; write -0+45+0" + NEG},
        {"-1:-30:00\n\n", 2, "-1:30:00\t-1:30:00\n",
         CAN + "-1:-30:00< (line 1, taken as -1:30:00, that is -0:30:00; write -1+30+0" + NEG +
             Total("-1:30:00", "-0:30:00")},
        {"-0+ -0+-5\n\n", 2, " 0:00:05\t00:00:05\n",
         CAN + "-0+ -0+-5< (line 1, taken as 0:00:05; write -0+0+5" + NEG},
        {"-1+-0+0\n-0+0+-0\n\n", 3, "-1:00:00\t-1:00:00\n 0:00:00\t-1:00:00\n", ""},
        // in one sign, but minutes or seconds of 60 or more
        {"-1+30+0\n-1+30+0\n\n", 3, "-1:-30:00\t-1:-30:00\n-1:-30:00\t-2:-60:00\n",
         Total("-2:-60:00", "-3:00:00")},
        {"-0+0+45\n-0+0+45\n-0+0+45\n\n", 4,
         " 0:00:-45\t00:00:-45\n 0:00:-45\t00:00:-90\n 0:00:-45\t00:00:-135\n",
         Total("00:00:-135", "-0:02:15")},
        {"-0+59+0\n-0+0+59\n\n", 3, " 0:-59:00\t00:-59:00\n 0:00:-59\t00:-59:-59\n", ""},
    };
    for (const Case &c : cases)
        Check(c);
}

// The list ends at the first line shorter than three characters once an
// m+s line has had its 0 hours put in front; so do the end of input and an
// unreadable standard input.
TEST(Entry, EndOfList)
{
    const std::string one = " 1:00:00\t01:00:00\n";
    const Case cases[] = {
        {"", 1, "", ""},
        {"1+0+0\n12\n", 2, one, ENDS + "12< (line 2)\n" + FORMS},
        {"1+0+0\n12\n\n \t \n", 2, one, ENDS + "12< (line 2)\n" + FORMS},
        {"1+0+0\n5m\n", 2, one, ENDS + "5m< (line 2)\n" + Hint("0+5+0")},
        {"1+0+0\n++\n", 2, one, ""},
        {"1+0+0\n \n\n", 2, one, ""},
        {"1+0+0\n\n\r\n  \n\n", 2, one, ""},
        {"1+0+0\n", 2, one, ""},
        {"1+0+0", 2, one, ""},
        {"1+0+0\r\n\r\n", 2, one, ""},
        {"1+0+0\r", 2, one, ""},
    };
    for (const Case &c : cases)
        Check(c);
}

// What comes after the line that ended the list is never taken, but a
// note says how much of it there was. From a file the program reads it all
// and puts it back; from a pipe it looks only at what it has read already.
TEST(Entry, LinesAfterTheEndGetANote)
{
    const std::string one = " 1:00:00\t01:00:00\n";
    const struct {
        std::string in;
        std::string err;     // from a file
        std::string pipeErr; // from a pipe, all of it read at once
    } cases[] = {
        {"1+0+0\n\n4+0+0\n5+0+0\n", Unread(true, "", 2, 2, true), Unread(true, "", 2, 2, false)},
        {"1+0+0\n\n\n4+0+0", Unread(true, "", 2, 2, true), Unread(true, "", 2, 2, false)},
        {"1+0+0\n12\n\n4+0+0\n", Unread(false, "12", 2, 2, true) + FORMS,
         Unread(false, "12", 2, 2, false) + FORMS},
        {"1+0+0\nq\nx\n", Unread(false, "q", 2, 1, true), Unread(false, "q", 2, 1, false)},
        {"1+0+0\n  \n\x1b\n", Unread(false, "  ", 2, 1, true), Unread(false, "  ", 2, 1, false)},
        {"1+0+0\n\n \n\t\n", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        for (bool pipe : {false, true}) {
            std::string dir = MkDir();
            // From the pipe the program has the whole input in its first read;
            // had it read again, it would have waited for the end of the
            // input, and known how many lines there were.
            Job j = StrPrg(dir, {"--quiet", "--strict", "/otimes.log"}, c.in, {.hold = pipe});
            if (pipe)
                close(j.gate);
            Res r = EndPrg(j);
            EXPECT_EQ(r.out, HEADER + one);
            EXPECT_EQ(r.err, pipe ? c.pipeErr : c.err);
            EXPECT_EQ(r.sts, c.err.empty() ? 0 : 2);
            EXPECT_EQ(RdFile(dir + "/times.log"), HEADER + one);
        }
    }
}

// From a pipe, the program reads no further than the list; where what it
// read ends at the line that ended it, it still looks (never waiting, never
// taking) at what is already waiting: more than blanks is noted, and counts
// for --strict.
TEST(Entry, InputWaitingInAPipeGetsANote)
{
    SKIP_ON_WINDOWS("wine's PeekNamedPipe does not look into a pipe");
    SKIP_ON_WASI("WASI cannot look at what waits in a pipe");
    // (the empty line is the 4096th byte: the end of the program's first read)
    std::string list;
    for (int i = 0; i < 63; i++)
        list += std::string(58, ' ') + "1+0+0\n";
    list += std::string(57, ' ') + "1+0+0\n\n";
    ASSERT_EQ(list.size(), 4096U);
    const struct {
        std::string rest, err;
        int sts;
    } cases[] = {
        {"2+0+0\n3+0+0\n",
         "?W- The list ends here, at an empty line; more input was waiting after it, and is not "
         "read: >< (line 65)\n",
         2},
        {"\n  \n\t\n", "", 0},
    };
    for (const auto &c : cases) {
        for (bool sock : {false, true}) {
            SCOPED_TRACE(c.rest + (sock ? " (a socket)" : " (a pipe)"));
            Job j = StrPrg(MkDir(), {"--quiet", "--strict"}, list + c.rest,
                           {.hold = true, .sock = sock});
            close(j.gate);
            Res r = EndPrg(j);
            EXPECT_EQ(r.out.substr(r.out.size() - 18), " 1:00:00\t64:00:00\n");
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.sts, c.sts);
        }
    }
}

// After the list the program reads a file about a MiB on, no further: more
// than that is "at least" so many lines, and --strict counts it even where
// what it read was blank.
TEST(Entry, TheLookAheadStopsAfterAMiB)
{
    constexpr long MIB = 1 << 20;
    for (const std::string &rest : {std::string("1+0+0\n"), std::string("\n")}) {
        SCOPED_TRACE(rest);
        std::string in = "1+0+0\n\n";
        long lines = 2 * MIB / static_cast<long>(rest.size());
        for (long i = 0; i < lines; i++)
            in += rest;
        Res r = RunPrg(MkDir(), {"--quiet", "--strict"}, in);
        EXPECT_EQ(r.out, HEADER + " 1:00:00\t01:00:00\n");
        const std::string pre = "?W- The list ends here, at an empty line; at least ";
        const std::string post = " lines after it are not read: >< (line 2)\n";
        ASSERT_EQ(r.err.substr(0, pre.size()), pre) << r.err;
        ASSERT_GT(r.err.size(), pre.size() + post.size());
        EXPECT_EQ(r.err.substr(r.err.size() - post.size()), post);
        long seen = std::stol(r.err.substr(pre.size()));
        long read = seen * static_cast<long>(rest.size());
        EXPECT_GE(read, MIB);
        EXPECT_LE(read, MIB + MIB / 16);
        EXPECT_EQ(r.sts, 2);
    }
}

// Another reader of the same file finds it just after the line that ended
// the list, however far the program read ahead.
TEST(Entry, TheRestOfAFileIsLeftForTheNextReader)
{
    std::string rest;
    for (int i = 0; i < 2000; i++)
        rest += std::to_string(i) + "+0+0\n";
    // (a shell that read a line first starts the program where it stopped)
    const struct {
        std::string head, end, first;
    } cases[] = {
        {"", "\n", ""},
        {"", "30\n", ""},
        {"a heading\n", "\n", "read -r h; "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.head + c.end);
        std::string dir = MkDir();
        WrFile(dir + "/in.txt", c.head + "1+0+0\n" + c.end + rest);
        std::string cmd;
        std::vector<std::string> args = {"--quiet"};
        for (char *a : PrgArgv(args))
            if (a != nullptr)
                cmd += std::string("'") + a + "' ";
        std::string sh = "{ " + c.first + cmd + "2>/dev/null; echo ==; cat; } < in.txt";
        int sts;
        std::string out = Shell("cd '" + dir + "' && " + sh, &sts);
        EXPECT_EQ(sts, 0);
        if (WinPrg())
            out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
        size_t at = out.find("==\n");
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.substr(0, at), HEADER + " 1:00:00\t01:00:00\n");
        EXPECT_EQ(out.substr(at + 3), rest);
    }
}

TEST(Entry, UnreadableInputEndsTheList)
{
    SKIP_ON_WINDOWS("a directory as standard input is how a read fails here; Windows cannot "
                    "redirect one, and the reason would be the C runtime's own text");
    Res r = RunPrg(MkDir(), {}, "", {.inPath = "/"});
    EXPECT_EQ(r.out, Report(1, ""));
    // (Node.js gives a directory no right to be read)
    EXPECT_EQ(r.err, std::string("?W- Could not read standard input: ") +
                         (WasiPrg() ? "Bad file descriptor" : "Is a directory") + " (line 1)\n");
    EXPECT_EQ(r.sts, 1);
}

// A line refused as not h+m+s or m+s is followed by how to write it: both
// readings of two numbers joined by a colon, the h+m+s line that a line
// with units means, or else the two forms.
TEST(Entry, RefusalsSayHowToWriteTheLine)
{
    const std::string few = "?W- Ignored, not h+m+s or m+s: >";
    const std::string both =
        "    write 3+45 for minutes and seconds, or 3+45+0 for hours and minutes (or --colon=ms, "
        "--colon=hm)\n";
    const struct {
        std::string line, hint;
    } cases[] = {
        {"3:45", both},
        {" 3:45 ", both},
        {"-3:45", "    write -0+3+45 for minutes and seconds, or -3+45+0 for hours and minutes (or "
                  "--colon=ms, --colon=hm)\n"},
        {"1:30", "    write 1+30 for minutes and seconds, or 1+30+0 for hours and minutes (or "
                 "--colon=ms, --colon=hm)\n"},
        {"1h30m", Hint("1+30+0")},
        {"2h 5m 10s", Hint("2+5+10")},
        {"2H5M10S", Hint("2+5+10")},
        {"90m", Hint("0+90+0")},
        {"45s", Hint("0+0+45")},
        {"1.5h", Hint("1+30+0")},
        {"-90m", Hint("-0+90+0")},
        {"0.75m", Hint("0+0+45")},
        {"1.01h", Hint("1+0+36")},
        {".5h", Hint("0+30+0")},
        {"1.5s", FORMS},
        {"1.3333h", FORMS},
        {"30m1h", FORMS},
        {"1h1h", FORMS},
        {"1hr", FORMS},
        {"3:45:", FORMS},
        {"a:b", FORMS},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        Res r = RunPrg(MkDir(), {"--quiet"}, c.line + "\n1+0+0\n\n");
        EXPECT_EQ(r.out, HEADER + " 1:00:00\t01:00:00\n");
        EXPECT_EQ(r.err, few + c.line + "< (line 1)\n" + c.hint);
        EXPECT_EQ(r.sts, 0);
    }
    Res r = RunPrg(MkDir(), {"--quiet"}, "1h+30m\n\n");
    EXPECT_EQ(r.out, HEADER + " 0:01:30\t00:01:30\n");
    EXPECT_EQ(r.err, PART + "1h+30m< (line 1, taken as 0:01:30)\n" + Hint("1+30+0"));
}

// The notations people write, read on request as the line they mean, the
// row showing the fields as stored; every other line as always.
TEST(Entry, NotationsOnRequest)
{
    const std::string few = "?W- Ignored, not h+m+s or m+s: >";
    const struct {
        std::vector<std::string> args;
        std::string in, rows, err;
        int sts = 0; // with --strict
    } cases[] = {
        {{"--colon=ms"}, "3:45\n -3:45 \n", " 0:03:45\t00:03:45\n 0:-3:-45\t00:00:00\n", ""},
        {{"--colon=ms"}, "1:30:00\n4:05\n", " 1:30:00\t01:30:00\n 0:04:05\t01:34:05\n", ""},
        {{"--colon=hm"}, "3:45\n-0:30\n", " 3:45:00\t03:45:00\n 0:-30:00\t03:15:00\n", ""},
        {{"--colon=hm"}, "7:50\n8:10\n", " 7:50:00\t07:50:00\n 8:10:00\t16:00:00\n", ""},
        {{"--units"},
         "1h30m\n2h 5m 10s\n45s\n",
         " 1:30:00\t01:30:00\n 2:05:10\t03:35:10\n 0:00:45\t03:35:55\n",
         ""},
        {{"--units"},
         "90m\n1.5h\n0.25h\n",
         " 0:90:00\t01:30:00\n 1:30:00\t03:00:00\n 0:15:00\t03:15:00\n",
         ""},
        {{"--units"},
         "-90m\n1h+30m\n5m\n2H\n",
         " 0:-90:00\t00:-90:00\n 1:30:00\t01:-60:00\n 0:05:00\t01:-55:00\n 2:00:00\t03:-55:00\n",
         "?I- The total 03:-55:00 is 2:05:00 in one sign (see --borrow)\n"},
        // (what is not a whole number of seconds, refused as always)
        {{"--units"},
         "2.5s\n0.001h\n1h\n",
         " 1:00:00\t01:00:00\n",
         few + "2.5s< (line 1)\n    write h+m+s, as 1+30+0, or m+s, as 45+30\n" + few +
             "0.001h< (line 2)\n    write h+m+s, as 1+30+0, or m+s, as 45+30\n",
         2},
        {{"--colon=ms", "--units"},
         "3:45\n1m\n1+0+0\n",
         " 0:03:45\t00:03:45\n 0:01:00\t00:04:45\n 1:00:00\t01:04:45\n",
         ""},
        // (a line of another notation than the one asked for: as always)
        {{"--colon=hm"},
         "1h\n",
         "",
         "?W- The list ends here, at a line too short for an interval; any lines after it are not "
         "read: "
         ">1h< (line 1)\n    write 1+0+0 (h+m+s, or --units)\n",
         2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.in);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--quiet", "--strict"});
        Res r = RunPrg(MkDir(), args, c.in + "\n");
        EXPECT_EQ(r.out, HEADER + c.rows);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.sts, c.sts);
    }
    // (the options are long options: refused as any unknown one when misspelt)
    Res r = RunPrg(MkDir(), {"--quiet", "--colon=sm"}, "3:45\n\n");
    EXPECT_EQ(r.err,
              "\n?W- UNKNOWN ARGUMENT >--colon=sm<\n    spantally --help lists the options\n");
    EXPECT_EQ(r.sts, 1);
}

// More lists than are kept in memory: the block of lists has every one, in
// order, each beside the running total.
TEST(Entry, ManyListsKeepTheirTotals)
{
    for (int lists : {1023, 1024, 1025, 3000}) {
        SCOPED_TRACE(lists);
        std::string in;
        std::string out;
        std::string rows;
        for (int i = 1; i <= lists; i++) {
            in += i % 2 == 0 ? "0+1+0\n\n" : "0+2+0\n\n\n";
            out += HEADER + (i % 2 == 0 ? " 0:01:00\t00:01:00\n\n" : " 0:02:00\t00:02:00\n\n");
            int min = i / 2 + 2 * ((i + 1) / 2);
            char row[64];
            snprintf(row, sizeof row, " 0:0%d:00\t%02d:%02d:00\n", i % 2 == 0 ? 1 : 2, min / 60,
                     min % 60);
            rows += row;
        }
        std::string dir = MkDir();
        Res r = RunPrg(dir, {"--quiet", "--all", "/otimes.log"}, in);
        EXPECT_EQ(r.out, out + " Lists\t\tCumulative\n" + rows);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.sts, 0);
        EXPECT_EQ(RdFile(dir + "/times.log"), r.out);
    }
}

// --all: every list in the input, an empty line (or a short line) ending
// each; a run of them makes no empty list; each list reported as always,
// then one row a list with the running total of them all.
TEST(Entry, EveryListWithAll)
{
    const std::string lists = " Lists\t\tCumulative\n";
    const std::string digit = "?W- The list ends here, at a line too short for an interval: >";
    const std::string skip =
        "?W- Skipped, a line too short for an interval, with no list before it to end: >";
    const struct {
        std::string in, out, err;
        int sts; // with --strict
    } cases[] = {
        // a week, empty lines between the days, and more than one at a time
        {"7+50+0\n\n8+10+0\n0+30+0\n\n\n\n6+0+0\n",
         HEADER + " 7:50:00\t07:50:00\n\n" + HEADER + " 8:10:00\t08:10:00\n 0:30:00\t08:40:00\n\n" +
             HEADER + " 6:00:00\t06:00:00\n\n" + lists +
             " 7:50:00\t07:50:00\n 8:40:00\t16:30:00\n" + " 6:00:00\t22:30:00\n",
         "", 0},
        // a short line ends a list; one where no list began is skipped; the
        // line numbers are the input's
        {"\n12\n1+0+0\n5\n2+0+0\n\n",
         HEADER + " 1:00:00\t01:00:00\n\n" + HEADER + " 2:00:00\t02:00:00\n\n" + lists +
             " 1:00:00\t01:00:00\n 2:00:00\t03:00:00\n",
         skip + "12< (line 2)\n" + FORMS + digit + "5< (line 4)\n" + FORMS, 2},
        // a list of refused lines keeps its place, with its header alone
        {"1+0+0\n\nabc\n\n0+30+0\n",
         HEADER + " 1:00:00\t01:00:00\n\n" + HEADER + "\n" + HEADER + " 0:30:00\t00:30:00\n\n" +
             lists + " 1:00:00\t01:00:00\n 0:00:00\t01:00:00\n 0:30:00\t01:30:00\n",
         "?W- Ignored, not h+m+s or m+s: >abc< (line 3)\n" + FORMS, 2},
        // each list's total in two signs, and the total of all, get the note
        {"1+0+0\n-0+30+0\n\n0+10+0\n",
         HEADER + " 1:00:00\t01:00:00\n 0:-30:00\t01:-30:00\n\n" + HEADER +
             " 0:10:00\t00:10:00\n\n" + lists + " 1:-30:00\t01:-30:00\n 0:10:00\t01:-20:00\n",
         Total("01:-30:00", "0:30:00") + Total("01:-20:00", "0:40:00"), 0},
        {"", lists, "", 0},
        {"\n\n", lists, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        std::string dir = MkDir();
        Res r = RunPrg(dir, {"--quiet", "--all", "--strict", "/otimes.log"}, c.in);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.sts, c.sts);
        EXPECT_EQ(RdFile(dir + "/times.log"), c.out);
    }
    // (--hours and --borrow as in any report: the lists' block too)
    Res r =
        RunPrg(MkDir(), {"--quiet", "--all", "--hours", "--borrow"}, "1+0+0\n-0+30+0\n\n0+10+0\n");
    EXPECT_EQ(r.out, HEADER.substr(0, HEADER.size() - 1) + "\tHours\n 1:00:00\t01:00:00\t1.00\n" +
                         "-0:30:00\t00:30:00\t0.50\n\n" + HEADER.substr(0, HEADER.size() - 1) +
                         "\tHours\n 0:10:00\t00:10:00\t0.17\n\n Lists\t\tCumulative\tHours\n" +
                         " 0:30:00\t00:30:00\t0.50\n 0:10:00\t00:40:00\t0.67\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.sts, 0);
}

// A list past 255 intervals ends a run of every list as it ends one list:
// the lists before it reported, the report file as it was.
TEST(Entry, AllEndsAtTheLimit)
{
    std::string past = "1+0+0\n\n";
    for (int i = 0; i < 256; i++)
        past += "0+0+1\n";
    // (2,400 lists of 255 intervals of 2^31-1 hours pass 2^62 seconds)
    std::string big;
    for (int i = 0; i < 255; i++)
        big += "2147483647+0+0\n";
    std::string huge;
    for (int i = 0; i < 2400; i++)
        huge += big + "\n";
    const struct {
        std::string in, outEnd, err;
    } cases[] = {
        {past + "\n2+0+0\n", HEADER + " 1:00:00\t01:00:00\n\n",
         "Exceeding MAXTIMES limit, aborting.\n    At most 255 intervals fit in one list: split "
         "it, "
         "and add up the totals\n"},
        {huge, "547608329985:00:00\t1280855883834915:00:00\n",
         "\n?E- The total of all lists passes 2^62 seconds: it cannot be shown\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.err);
        // (Node.js 20 here aborts, not yet understood, once the report kept
        // for the file passes about 8 MiB: this case keeps 22 MB)
        if (WasiPrg() && c.in.size() > 1000000)
            continue;
        std::string dir = MkDir();
        WrFile(dir + "/times.log", "was\n");
        Res r = RunPrg(dir, {"--quiet", "--all", "/otimes.log"}, c.in);
        ASSERT_GE(r.out.size(), c.outEnd.size());
        EXPECT_EQ(r.out.substr(r.out.size() - c.outEnd.size()), c.outEnd);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.sts, 1);
        EXPECT_EQ(RdFile(dir + "/times.log"), "was\n");
    }
}

// A refused line is named on standard error, stored nowhere, and the prompt
// comes again.
TEST(Entry, RefusesWhatCannotBeSummed)
{
    const std::string few = "?W- Ignored, not h+m+s or m+s: >";
    const std::string range = "?W- Ignored, a value out of range: >";
    const std::string lng = "?W- Ignored, longer than 127 characters: >";
    const std::string lng1 = "?W- Ignored, longer than 125 characters with one plus sign: >";
    const std::string nul("1+2+3\0x", 7);
    const std::string then = "1+0+0\n\n"; // read as before after a refusal
    const std::string one = " 1:00:00\t01:00:00\n";
    const Case cases[] = {
        {"100\n" + then, 3, one, few + "100< (line 1)\n" + FORMS},
        {"   \n" + then, 3, one, few + "   < (line 1)\n" + FORMS},
        {"1++5\n" + then, 3, one, few + "1++5< (line 1)\n" + FORMS},
        {"5+\n" + then, 3, one, few + "5+< (line 1)\n" + FORMS},
        {"+\n" + then, 3, one, few + "+< (line 1)\n" + FORMS},
        {"+++\n" + then, 3, one, few + "+++< (line 1)\n" + FORMS},
        {":::\n" + then, 3, one, few + ":::< (line 1)\n" + FORMS},
        {"2147483648+0+0\n" + then, 3, one, range + "2147483648+0+0< (line 1)\n"},
        {"1+-2147483648+0\n" + then, 3, one, range + "1+-2147483648+0< (line 1)\n"},
        {"-0+0+99999999999999999999999\n" + then, 3, one,
         range + "-0+0+99999999999999999999999< (line 1)\n"},
        {nul + "\n" + then, 3, one, "?W- Ignored, holds a NUL byte: >1+2+3^@x< (line 1)\n"},
        {"1+2+" + Zeros(124) + "\n" + then, 3, one, lng + "1+2+" + Zeros(36) + "...< (line 1)\n"},
        {"5+" + Zeros(124) + "\n" + then, 3, one, lng1 + "5+" + Zeros(38) + "...< (line 1)\n"},
        // the longest lines that fit, with and without their line end
        {"1+2+" + Zeros(123) + "\n" + then, 3, " 1:02:00\t01:02:00\n 1:00:00\t02:02:00\n", ""},
        {"1+2+" + Zeros(123) + "\r\n" + then, 3, " 1:02:00\t01:02:00\n 1:00:00\t02:02:00\n", ""},
        {"5+" + Zeros(123) + "\n" + then, 3, " 0:05:00\t00:05:00\n 1:00:00\t01:05:00\n", ""},
    };
    for (const Case &c : cases)
        Check(c);
}

// A line read only in part, ending the list while it holds a digit, or with
// a minus that leaves a later field positive gets a note; stdout stays as it
// was, and --strict turns the status to 2. Lines after the end are never read.
TEST(Entry, NotesWhatIsReadInPart)
{
    const struct {
        const char *line; // followed by 1+0+0 and an empty line
        int notes;
        int strict;  // the status with --strict
        int prompts; // 1: the line ended the list
    } cases[] = {
        {"7.5+0+0", 1, 2, 3},
        {"0:1:23.45", 1, 2, 3},
        {"a+b+c", 1, 2, 3},
        {"1+2+3+4", 1, 2, 3},
        {"2x+0+0", 1, 2, 3},
        {"0x10+0+0", 1, 2, 3},
        {"1e3+0+0", 1, 2, 3},
        {"1+ +3", 1, 2, 3},
        {"1:30+0", 1, 2, 3},
        {"7.5+1.5+2x+9", 1, 2, 3},
        {"1+3\r0+0", 1, 2, 3},
        {"30", 1, 2, 1},
        {"8h", 1, 2, 1},
        {" 1 + 2 + 3 ", 0, 0, 3},
        {"-1+2+3", 0, 0, 3},
        {"1+-2+3", 0, 0, 3},
        {"1+2+3+", 0, 0, 3},
        {"5+30", 0, 0, 3},
        {"-0:-45:00", 1, 2, 3},
        {"-1+-30+0", 1, 2, 3},
        {"-1+-0+0", 0, 0, 3},
        {"1h+30m", 1, 2, 3},
        {"-1+2+-3", 1, 2, 3},
        // lines after the end of the list: a note that they are not read
        {"q", 1, 2, 1},
        {".", 1, 2, 1},
        {"", 1, 2, 1},
        {"  ", 1, 2, 1},
        {"++", 1, 2, 1},
        {" -1+30+0", 1, 2, 3},
        {" -0+30+0", 1, 2, 3},
        {"-5+30", 1, 2, 3},
        {" -5+30", 1, 2, 3},
        {"-0+30", 1, 2, 3},
        {"-5.5+30", 2, 2, 3},
        {" -1+0+0", 0, 0, 3},
        {" -1+-30+0", 0, 0, 3},
        {"-5+0", 0, 0, 3},
        {"-5+-30", 0, 0, 3},
        {"100", 0, 2, 3},
        {"1h30m", 0, 2, 3}, // refused: a warning, not a note
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        std::string in = c.line + std::string("\n1+0+0\n\n");
        Res r = RunPrg(MkDir(), {}, in);
        Res s = RunPrg(MkDir(), {"--strict"}, in);
        Res q = RunPrg(MkDir(), {"--quiet"}, in);
        int notes = 0;
        for (size_t at = 0; (at = r.err.find("?W- ", at)) != std::string::npos; at++)
            notes += r.err.compare(at, 11, "?W- Ignored") != 0;
        EXPECT_EQ(notes, c.notes) << r.err;
        EXPECT_EQ(r.sts, 0);
        EXPECT_EQ(s.sts, c.strict);
        EXPECT_EQ(s.out, r.out);
        EXPECT_EQ(s.err, r.err);
        EXPECT_EQ(q.err, r.err);
        EXPECT_EQ(q.out.rfind(HEADER, 0), 0U);
        EXPECT_EQ(r.out, BANNER + Prompts(c.prompts) + q.out);
    }
}

// A note quotes the line as it was typed, so that nothing in it acts on the
// terminal: controls in caret notation, a byte-order mark as <BOM>, bytes
// that are not UTF-8 as \xNN; 40 characters at most, of any alphabet.
TEST(Entry, NotesQuoteWhatWasTyped)
{
    const std::string few = "?W- Ignored, not h+m+s or m+s: >";
    const std::string cyr = "один два три четыре пять шесть семь восемь"; // 42 characters
    const struct {
        std::string line, shown;
    } cases[] = {
        {"\x1b[A\x1b[B", "^[[A^[[B"},
        {"\x7f\x01\x1f\t|", "^?^A^_\t|"},
        {"\xef\xbb\xbf!!!", "<BOM>!!!"},
        {"x\xff\xfe\xc3(\xed\xa0\x80\xf4\x90\x80\x80",
         "x\\xFF\\xFE\\xC3(\\xED\\xA0\\x80\\xF4\\x90\\x80\\x80"},
        {"\xc2\x9b"
         "2J",
         "\\xC2\\x9B2J"},
        // (overlong forms of "/" and of ESC: each byte on its own)
        {"a\xc0\xaf\xe0\x80\xaf\xc1\x9b", "a\\xC0\\xAF\\xE0\\x80\\xAF\\xC1\\x9B"},
        {"\xf0\x80\x80\xaf!", "\\xF0\\x80\\x80\\xAF!"},
        // (a carriage return that ends no line is part of it)
        {"12\r34", "12^M34"},
        {"日本語の時間", "日本語の時間"},
        {cyr, cyr.substr(0, cyr.size() - 4) + "..."},
        {std::string(39, '\x1b') + "ab", Repeat("^[", 39) + "a..."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        Res r = RunPrg(MkDir(), {"--quiet"}, c.line + "\n\n");
        EXPECT_EQ(r.err, few + c.shown + "< (line 1)\n" + FORMS);
    }
}

// A byte-order mark is no part of the first line; UTF-16 input, marked so,
// is read as the text it holds, line by line.
TEST(Entry, ByteOrderMarksAndUTF16)
{
    const std::string rows = " 1:30:00\t01:30:00\n 0:45:30\t02:15:30\n";
    const std::string bom = "\xef\xbb\xbf";
    const struct {
        const char *how;
        std::string in, rows, err;
    } cases[] = {
        {"UTF-8", bom + "1+30+0\r\n45+30\r\n\r\n", rows, ""},
        {"UTF-8, a note", bom + "1+30+0+9\n\n", " 1:30:00\t01:30:00\n",
         MORE + "<BOM>1+30+0+9< (line 1, taken as 1:30:00)\n"},
        {"UTF-8, the mark alone", bom + "\n1+30+0\n45+30\n", rows,
         "?W- Ignored, a byte-order mark and nothing else: ><BOM>< (line 1)\n"},
        {"UTF-8, the mark alone at the end", bom, "",
         "?W- Ignored, a byte-order mark and nothing else: ><BOM>< (line 1)\n"},
        {"UTF-8, a second mark", bom + bom + "1+30+0\n", " 0:30:00\t00:30:00\n",
         PART + "<BOM><BOM>1+30+0< (line 1, taken as 0:30:00)\n"},
        {"UTF-16LE", U16("\ufeff1+30+0\r\n45+30\r\n\r\n", false), rows, ""},
        {"UTF-16BE", U16("\ufeff1+30+0\n45+30\n", true), rows, ""},
        {"UTF-16LE, other alphabets",
         U16("\ufeff1+30+0 \u00e9t\u00e9\n", false) + U16("\U0001F600+0+0\n", false),
         " 1:30:00\t01:30:00\n 0:00:00\t01:30:00\n",
         PART + "<BOM>1+30+0 été< (line 1, taken as 1:30:00)\n" + PART +
             "\U0001F600+0+0< (line 2, taken as 0:00:00)\n"},
        {"UTF-16LE, a NUL",
         U16("\ufeff1+30+0\n", false) + std::string("\0\0\n\0", 4) + U16("45+30\n", false), rows,
         "?W- Ignored, holds a NUL byte: >^@< (line 2)\n"},
        {"UTF-16LE, a lone surrogate",
         U16("\ufeff1+30+0\n4", false) + std::string("\x00\xd8", 2) + U16("\n45+30\n", false), rows,
         "?W- Ignored, not UTF-16, a lone surrogate: >4\\xED\\xA0\\x80< (line 2)\n"},
        {"UTF-16LE, an odd last byte", U16("\ufeff1+30+0\n45+30\n9", false) + "9", rows,
         "?W- Ignored, not UTF-16, half a character at the end: >9< (line 3)\n"},
        {"UTF-16LE, 127 bytes as UTF-8 and more",
         U16("\ufeff1+30+0\n1+2+" + Zeros(60) + Repeat("\u00e9", 32) + "\n45+30\n", false), rows,
         "?W- Ignored, longer than 127 characters: >1+2+" + Zeros(36) + "...< (line 2)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        std::string dir = MkDir();
        Res r = RunPrg(dir, {"--quiet", "/otimes.log"}, c.in);
        EXPECT_EQ(r.out, HEADER + c.rows);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(RdFile(dir + "/times.log"), HEADER + c.rows);
    }
}

// The entry that fills the last of the 256 slots aborts the run; refused
// lines take no slot.
TEST(Entry, MaxTimes)
{
    std::string in;
    std::string rows;
    for (int i = 1; i <= 255; i++) {
        in += "0+0+1\n";
        rows += " 0:00:01\t00:0" + std::to_string(i / 60) + ":" + (i % 60 < 10 ? "0" : "") +
                std::to_string(i % 60) + "\n";
    }
    Check({in + "100\n\n", 257, rows, "?W- Ignored, not h+m+s or m+s: >100< (line 256)\n" + FORMS});

    // Under --quiet standard output holds nothing but a report. Either way a
    // line on standard error says what to do.
    const std::string full = "Exceeding MAXTIMES limit, aborting.\n";
    const std::string split =
        "    At most 255 intervals fit in one list: split it, and add up the totals\n";
    for (bool quiet : {false, true}) {
        std::vector<std::string> args;
        if (quiet)
            args.push_back("--quiet");
        Res r = RunPrg(MkDir(), args, in + "0+0+1\n1+0+0\n");
        EXPECT_EQ(r.out, quiet ? "" : BANNER + Prompts(256) + full);
        EXPECT_EQ(r.err, quiet ? full + split : split);
        EXPECT_EQ(r.sts, 1);
    }
}

// --borrow: each interval and total in one sign, minutes and seconds below
// 60, on standard output and in the report file; the total needs no note.
TEST(Report, BorrowShowsOneSign)
{
    const struct {
        std::string in, rows;
    } cases[] = {
        {"1+30+0\n45+30\n", " 1:30:00\t01:30:00\n 0:45:30\t02:15:30\n"},
        {"0+90+0\n0+0+150\n", " 1:30:00\t01:30:00\n 0:02:30\t01:32:30\n"},
        {"-0+45+0\n-12+0+0\n", "-0:45:00\t-0:45:00\n-12:00:00\t-12:45:00\n"},
        {"1+0+0\n-2+0+0\n0+30+0\n", " 1:00:00\t01:00:00\n-2:00:00\t-1:00:00\n 0:30:00\t-0:30:00\n"},
        {"8+0+0\n-0+45+0\n", " 8:00:00\t08:00:00\n-0:45:00\t07:15:00\n"},
        {"1+-2+3\n-1+0+0\n-0+0+0\n",
         " 0:58:03\t00:58:03\n-1:00:00\t-0:01:57\n 0:00:00\t-0:01:57\n"},
        {"1+0+0\n-1+0+0\n", " 1:00:00\t01:00:00\n-1:00:00\t00:00:00\n"},
        {"-2147483647+2147483647+2147483647\n", "-2183871564:21:07\t-2183871564:21:07\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        std::string dir = MkDir();
        Res r = RunPrg(dir, {"--borrow", "--quiet", "--strict", "/otimes.log"}, c.in);
        EXPECT_EQ(r.out, HEADER + c.rows);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.sts, 0);
        EXPECT_EQ(RdFile(dir + "/times.log"), HEADER + c.rows);
    }
}
