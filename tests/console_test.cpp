// What a person at a terminal, or a script sharing one stream, gets to see.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "runprg.h"

namespace {

std::string Crlf(const std::string &s)
{
    std::string t;
    for (char c : s)
        t += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return t;
}

// Read the terminal until it shows want in full, or nothing more comes.
std::string Screen(int fd, const std::string &want, std::string screen)
{
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (screen.size() < want.size() && poll(&p, 1, 5000) == 1) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        screen.append(buf, static_cast<size_t>(n));
    }
    return screen;
}

// Starts the program with args on a new terminal, whose other end is *fd.
pid_t OnTty(const std::vector<std::string> &args, int *fd)
{
    std::vector<char *> argv = PrgArgv(args);
    pid_t pid = forkpty(fd, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The program with args on a new terminal, given the bursts typed or pasted
// there gap ms apart; then what a shell reading the terminal next would
// get. The screen, which ends "status N, left BYTES".
std::string Typed(const std::vector<std::string> &args, const std::vector<std::string> &bursts,
                  int gap)
{
    std::vector<char *> argv = PrgArgv(args);
    int fd = -1;
    pid_t pid = forkpty(&fd, nullptr, nullptr, nullptr);
    if (pid == 0) {
        // The program, then what a shell would read from the terminal next.
        pid_t prg = fork();
        if (prg == 0) {
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int ws = 0;
        waitpid(prg, &ws, 0);
        char buf[8192];
        pollfd p{0, POLLIN, 0};
        ssize_t left = 0;
        while (poll(&p, 1, 500) == 1) {
            ssize_t n = read(0, buf, sizeof buf);
            if (n <= 0)
                break;
            left += n;
        }
        printf("\nstatus %d, left %zd\n", WIFEXITED(ws) ? WEXITSTATUS(ws) : -1, left);
        fflush(stdout);
        _exit(0);
    }
    if (pid < 0)
        return "forkpty failed";
    std::string screen;
    for (const auto &b : bursts) {
        if (write(fd, b.data(), b.size()) != static_cast<ssize_t>(b.size()))
            return "a burst was not written";
        // (the screen read meanwhile, so that the program never waits to write)
        auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(gap);
        pollfd p{fd, POLLIN, 0};
        char buf[4096];
        while (std::chrono::steady_clock::now() < at && poll(&p, 1, 10) >= 0) {
            ssize_t n = (p.revents & POLLIN) != 0 ? read(fd, buf, sizeof buf) : 0;
            if (n > 0)
                screen.append(buf, static_cast<size_t>(n));
        }
    }
    for (size_t was = 0; screen.find(", left ") == std::string::npos;) {
        was = screen.size();
        screen = Screen(fd, screen + "more", screen);
        if (screen.size() == was)
            break;
    }
    int ws = 0;
    waitpid(pid, &ws, 0);
    close(fd);
    return screen;
}
} // namespace

// Each prompt must be on the screen before the program waits for the line,
// and the report must start a line of its own however the list ends: an
// empty line is echoed, Ctrl-D (the end of input) is not, nor is the line
// end of a line typed up to Ctrl-D.
TEST(Console, TerminalShowsBannerAndEachPromptBeforeReading)
{
    SKIP_ON_WINDOWS("wine draws a Windows console of its own on a terminal, cursor escapes and "
                    "all, so the screen does not hold the program's bytes");
    const std::string rows = " 1:30:00\t01:30:00\n 0:45:30\t02:15:30\n";
    const struct {
        const char *how;
        std::vector<std::string> args;
        std::string end;  // typed to end the list
        std::string tail; // what the screen shows from there on
    } ends[] = {
        {"empty line", {}, "\n", "\n" + HEADER + rows},
        {"Ctrl-D", {}, "\x04", "\n" + HEADER + rows},
        {"Ctrl-D twice after 2+0+0",
         {},
         "2+0+0\x04\x04",
         "2+0+0\n > \n" + HEADER + rows + " 2:00:00\t04:15:30\n"},
        {"Ctrl-D twice after 12",
         {},
         "12\x04\x04",
         "12\n?W- The list ends here, at a line too short for an interval; any lines after it "
         "are not read: >12< (line 3)\n    write h+m+s, as 1+30+0, or m+s, as 45+30\n" +
             HEADER + rows},
        {"--quiet, Ctrl-D", {"--quiet"}, "\x04", HEADER + rows},
        {"--quiet, Ctrl-D twice after 2+0+0",
         {"--quiet"},
         "2+0+0\x04\x04",
         "2+0+0\n" + HEADER + rows + " 2:00:00\t04:15:30\n"},
    };
    for (const auto &e : ends) {
        SCOPED_TRACE(e.how);
        bool quiet = !e.args.empty();
        int fd = -1;
        pid_t pid = OnTty(e.args, &fd);
        ASSERT_GE(pid, 0);
        std::string want = quiet ? "" : Crlf(BANNER + " > ");
        std::string screen = Screen(fd, want, "");
        EXPECT_EQ(screen, want);
        for (const char *line : {"1+30+0\n", "45+30\n"}) {
            ASSERT_EQ(write(fd, line, strlen(line)), static_cast<ssize_t>(strlen(line)));
            want += Crlf(line + std::string(quiet ? "" : " > "));
            screen = Screen(fd, want, screen);
            EXPECT_EQ(screen, want);
        }
        // (each Ctrl-D ends a read of its own)
        for (char c : e.end) {
            ASSERT_EQ(write(fd, &c, 1), 1);
            if (c == '\x04')
                usleep(100000);
        }
        want += Crlf(e.tail);
        EXPECT_EQ(Screen(fd, want, screen), want);

        int ws = 0;
        waitpid(pid, &ws, 0);
        close(fd);
        EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
    }
}

// The two messages that end a run are followed by a line that says why, so
// that the shell's prompt does not land on them.
TEST(Console, TerminalMessagesEndTheirLine)
{
    SKIP_ON_WINDOWS("wine draws a Windows console of its own on a terminal");
    const struct {
        std::string arg, err;
    } cases[] = {
        {"/x", "\n?W- UNKNOWN ARGUMENT >/x<\n    spantally --help lists the options\n"},
        {"/o", "\n?E- Could not open file \n    The name must follow /o directly, as in "
               "/otimes.log\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arg);
        int fd = -1;
        pid_t pid = OnTty({c.arg}, &fd);
        ASSERT_GE(pid, 0);
        std::string want = Crlf(BANNER + c.err);
        std::string screen = Screen(fd, want + "more", "");
        EXPECT_EQ(screen, want);
        int ws = 0;
        waitpid(pid, &ws, 0);
        close(fd);
        EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 1);
    }
}

TEST(Console, WarningsComeInOrderOnASharedStream)
{
    Res r = RunPrg(MkDir(), {}, "100\n\n", {.merge = true});
    EXPECT_EQ(r.out, BANNER +
                         " > ?W- Ignored, not h+m+s or m+s: >100< (line 1)\n"
                         "    write h+m+s, as 1+30+0, or m+s, as 45+30\n > " +
                         HEADER);
    EXPECT_EQ(r.sts, 0);
}

TEST(Console, UnwritableOutputFails)
{
    const std::string lost = "\n?E- Could not write standard output\n    No space left on device\n";
    const struct {
        const char *in;
        std::string err;
        std::vector<std::string> args;
    } cases[] = {
        {"", lost, {}},
        {"1+2+3\n\n", lost, {}},
        {"100\n\n",
         "?W- Ignored, not h+m+s or m+s: >100< (line 1)\n    write h+m+s, as 1+30+0, or m+s, "
         "as 45+30\n" +
             lost,
         {}},
        {"1+2+3\n\n", lost, {"--quiet"}},
        {"", lost, {"--help"}},
        {"", lost, {"--version"}},
    };
    for (const auto &c : cases) {
        Res r = RunPrg(MkDir(), c.args, c.in, {.outPath = "/dev/full"});
        EXPECT_EQ(r.err, c.err) << c.in;
        EXPECT_EQ(r.sts, 1) << c.in;
    }
}

// A closed standard stream is never taken over by the report file: it holds
// the report alone, while the closed stream fails as it would have.
TEST(Console, ClosedStreamsLeaveTheReportFileAlone)
{
    SKIP_ON_WASI("Node.js opens a closed standard stream anew before the program starts");
    const std::string rows = " 1:30:00\t01:30:00\n";
    const std::string note = "?W- Ignored, not h+m+s or m+s: >100< (line 1)\n"
                             "    write h+m+s, as 1+30+0, or m+s, as 45+30\n";
    const struct {
        const char *how;
        int closed;
        std::string out, err;
        int sts;
        std::string file;
    } cases[] = {
        {"standard error", 1 << 2, Report(3, rows), "", 2, HEADER + rows},
        {"standard output", 1 << 1, "",
         note + "\n?E- Could not write standard output\n    Bad file descriptor\n", 1,
         HEADER + rows},
        {"standard input", 1 << 0, Report(1, ""),
         std::string("?W- Could not read standard input: ") +
             (WinPrg() ? "Invalid argument" : "Bad file descriptor") + " (line 1)\n",
         1, HEADER},
        {"all three", 7, "", "", 1, HEADER},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // (wine itself then takes descriptors 0 to 2 for its own connections)
        if (WinPrg() && c.closed == 7)
            continue;
        std::string dir = MkDir();
        Res r = RunPrg(dir, {"/ologs.txt", "--strict"}, "100\n1+30+0\n\n", {.closed = c.closed});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.sts, c.sts);
        EXPECT_EQ(RdFile(dir + "/logs.txt"), c.file);
    }
}

// A reader that stops early: the report file still gets the report, and
// the run ends by the pipe signal, silently, as a pipeline's writer does.
// Standard input left non-blocking by the program that started this one
// is waited for: the rest of the input comes a moment later.
TEST(Console, NonBlockingInputIsWaitedFor)
{
    SKIP_ON_WINDOWS("a Windows program's pipe has no non-blocking mode a parent leaves set");
    Job j = StrPrg(MkDir(), {"--quiet"}, "1+0+0\n", {.hold = true, .nonblock = true});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // (a program that gave up has closed the pipe: a failure, not a signal)
    signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(write(j.gate, "2+0+0\n", 6), 6);
    signal(SIGPIPE, SIG_DFL);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    close(j.gate);
    Res r = EndPrg(j);
    EXPECT_EQ(r.out, HEADER + " 1:00:00\t01:00:00\n 2:00:00\t03:00:00\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.sts, 0);
}

TEST(Console, AReaderThatHasGoneCostsNothing)
{
    SKIP_ON_WINDOWS("Windows has no pipe signal: the program says it could not write");
    SKIP_ON_WASI("WASI has no pipe signal: the program says it could not write");
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"/obp.log"}, {"--quiet", "--hours", "/obp.log"}}) {
        SCOPED_TRACE(args.size());
        std::string dir = MkDir();
        Res r = RunPrg(dir, args, "1+30+0\n45+30\n\n", {.gone = true});
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.sts, 128 + SIGPIPE);
        std::string want = args.size() == 1 ? HEADER + " 1:30:00\t01:30:00\n 0:45:30\t02:15:30\n"
                                            : " Time\t\tCumulative\tHours\n"
                                              " 1:30:00\t01:30:00\t1.50\n"
                                              " 0:45:30\t02:15:30\t2.26\n";
        EXPECT_EQ(RdFile(dir + "/bp.log"), want);
    }
}

// What is typed or pasted at a terminal after the list (or past its 255th
// interval) never reaches the shell that reads the terminal next: complete
// lines until the terminal is quiet for half a second, however a paste
// arrives, then the line still being typed; a note counts those that held
// more than blanks.
TEST(Console, WhatIsTypedAheadNeverReachesTheShell)
{
    SKIP_ON_WINDOWS("wine draws a Windows console of its own on a terminal");
    SKIP_ON_WASI("WASI has no terminal input queue to drop");
    const std::string drop = "?W- Dropped ";
    const std::string end = " typed or pasted after the end of the list, so that the shell does "
                            "not run them\r\n    spantally --all reads every list; or pipe the "
                            "text in: spantally < FILE\r\n";
    std::string limit;
    for (int i = 0; i < 270; i++)
        limit += "0+0+1\n";
    const struct {
        const char *how;
        std::vector<std::string> bursts; // a quarter of a second apart
        std::vector<std::string> args;
        std::vector<std::string> notes; // on the screen
        int sts;
    } cases[] = {
        {"a week, pasted",
         {"7+50+0\n\n8+10+0\n0+30+0\n\n6+0+0\n"},
         {"--strict"},
         {drop + "3 lines" + end},
         2},
        {"in two bursts", {"1+0+0\n\n2+0+0\n", "3+0+0\n"}, {}, {drop + "2 lines" + end}, 0},
        {"a line still being typed", {"1+0+0\n\n2+0+0"}, {}, {drop + "1 line" + end}, 0},
        {"empty lines alone", {"1+0+0\n\n\n  \n"}, {"--strict"}, {}, 0},
        {"nothing", {"1+0+0\n\n"}, {}, {}, 0},
        {"in the JSON document",
         {"1+0+0\n\n2+0+0\n"},
         {"--json"},
         {"{\"kind\":\"dropped\",\"line\":null,\"count\":1,\"text\":\"?W- Dropped 1 line"},
         0},
        {"past the limit, in two bursts",
         {limit, "0+0+1\n0+0+1\n"},
         {},
         {"Exceeding MAXTIMES limit, aborting.\r\n    At most 255 intervals fit in one list: "
          "split it, and add up the totals\r\n",
          drop + "16 lines typed or pasted after the list's 255th interval, so that the shell "
                 "does not run them\r\n    split the list, or pipe the text in"},
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--quiet");
        std::string screen = Typed(args, c.bursts, 250);
        std::string left = "status " + std::to_string(c.sts) + ", left 0\r\n";
        EXPECT_EQ(screen.substr(screen.size() - std::min(screen.size(), left.size())), left)
            << screen;
        if (c.notes.empty()) {
            EXPECT_EQ(screen.find(drop), std::string::npos) << screen;
        }
        for (const auto &n : c.notes)
            EXPECT_NE(screen.find(n), std::string::npos) << n << "\n" << screen;
        // (a JSON document on the screen is valid, as every one is)
        size_t doc = screen.find("{\"program\":");
        if (doc != std::string::npos) {
            EXPECT_EQ(Invalid(screen.substr(doc, screen.find("\r\n", doc) - doc)), "");
        }
    }
}
