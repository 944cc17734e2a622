// Runs the built program as a user would and collects what it left behind.
#ifndef RUNPRG_H
#define RUNPRG_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct Res {
    std::string out; // standard output (with standard error too when merged)
    std::string err;
    int sts; // exit status, or 128 and the signal that ended it, as a shell has it
};

struct Opt {
    const char *inPath = nullptr;  // read standard input from here instead
    const char *outPath = nullptr; // write standard output here instead
    bool merge = false;            // standard error onto standard output
    bool hold = false;             // standard input stays open until the caller closes Job::gate
    bool sock = false;             // with hold: standard input is a socket, not a pipe
    int closed = 0;                // these standard streams (1 << fd) start closed
    long fsize = 0;                // the largest file the program may write; 0: any
    bool gone = false;             // standard output is a pipe whose reader has gone
    bool nonblock = false;         // standard input is left non-blocking (O_NONBLOCK)
    bool nocwd = false;            // the program starts in a folder that was deleted
};

// The program under test is SPANTALLY_TEST_PROGRAM (else the one built
// here), started through SPANTALLY_TEST_LAUNCHER when that is set (wine, for
// spantally.exe). A Windows program writes text with CRLF line ends: the
// harness fails any bare LF it writes, then hands its text on with LF line
// ends, so that the same expectations hold for both.
const char *Program();
const char *Launcher(); // nullptr: the program starts by itself
bool WinPrg();
// The WebAssembly program under Node.js: its command is a script (.js).
bool WasiPrg();

// The command line that starts the program with args, for execvp: the
// launcher first when there is one. The strings stay args' own.
std::vector<char *> PrgArgv(const std::vector<std::string> &args);

// Skips the rest of a test that cannot apply to a Windows program, saying why.
#define SKIP_ON_WINDOWS(why)                                                                       \
    do {                                                                                           \
        if (WinPrg())                                                                              \
            GTEST_SKIP() << "not for a Windows program: " << (why);                                \
    } while (0)

// The same for a test that cannot apply to the WebAssembly program.
#define SKIP_ON_WASI(why)                                                                          \
    do {                                                                                           \
        if (WasiPrg())                                                                             \
            GTEST_SKIP() << "not for the WebAssembly program: " << (why);                          \
    } while (0)

// How wine, not the program, failed a run: WINE_START, it did not start it
// (nothing written); WINE_EXIT, its loader tripped as the program exited,
// all written; WINE_NONE, neither.
enum WineHow { WINE_NONE, WINE_START, WINE_EXIT };
WineHow WineFailed(int sts, const std::string &out, const std::string &err);

// A fresh empty directory for one case; the program runs inside it.
std::string MkDir();

Res RunPrg(const std::string &dir, const std::vector<std::string> &args, const std::string &in,
           const Opt &opt = {});

// A run started and not yet waited for, so that several can run at once.
struct Job {
    int pid;
    int gate; // with Opt::hold: closing it ends the job's standard input; else -1
    std::string in, out, err;
    Opt opt;
};

Job StrPrg(const std::string &dir, const std::vector<std::string> &args, const std::string &in,
           const Opt &opt = {});
Res EndPrg(const Job &job);

// Reads a text file the program wrote (see above for a Windows program).
std::string RdFile(const std::string &path);

// What the shell command cmd writes on standard output; its exit status in
// *sts (-1: it could not be started).
std::string Shell(const std::string &cmd, int *sts);

// What is wrong with doc as a --json document, against the schema (with
// Debian's python3-jsonschema); "" when it is valid.
std::string Invalid(const std::string &doc);

// Writes text as the program would find it left by an earlier run.
void WrFile(const std::string &path, const std::string &txt);

// n prompts in a row, as standard output holds them when input is piped in.
std::string Prompts(int n);

// What standard output holds after n prompts when the list ends normally.
std::string Report(int prompts, const std::string &rows);

extern const std::string BANNER;
extern const std::string HEADER;

#endif
