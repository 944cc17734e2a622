/*
 * Runs the program under test for the test files and reads back what it wrote. StrPrg forks a
 * child whose standard input is a file or a held pipe or socket and whose output and error go to
 * per-job files in the case's directory; EndPrg waits for it, reads those files and deletes them.
 * RunPrg joins the two and, under a launcher, tries a run up to three times, putting the directory
 * back from a snapshot between tries. RdFile and WrFile convert line ends when the program is a
 * .exe. Shell and Invalid hand JSON checks to python3.
 */
#include "runprg.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

// What the program prints before its first prompt; Report puts it ahead of the prompts and rows.
const std::string BANNER = "\n Prompt user for a list of time intervals of the"
                           "\n form h+m+s where h is hours, m is minutes, s is"
                           "\n seconds. Continue prompting until user ends input"
                           "\n with a blank line. Sum the entered intervals and"
                           "\n report the result. Intervals may be negative.\n"
                           "\n If the m or s is zero, the zero must be specified."
                           "\n Use /oFile.Ext to append to File.Ext"
                           "\n NOTE: the + sign must be used as the delimiter\n\n";
const std::string HEADER = " Time\t\tCumulative\n";

namespace {

// Removes every case directory once the suite is done.
struct Dirs {
    // Each directory MkDir made; the destructor runs at static destruction, after every test.
    std::vector<std::string> made;
    ~Dirs()
    {
        for (const std::string &d : made)
            std::filesystem::remove_all(d);
    }
} dirs;

} // namespace

std::string MkDir()
{
    const char *tmp = getenv("TMPDIR");
    // mkdtemp replaces the six X's in place, so tpl names the new directory afterwards; without
    // one no case can run, hence abort.
    std::string tpl = std::string(tmp != nullptr ? tmp : "/tmp") + "/spantally.XXXXXX";
    if (mkdtemp(tpl.data()) == nullptr)
        abort();
    dirs.made.push_back(tpl);
    return tpl;
}

const char *Program()
{
    const char *prg = getenv("SPANTALLY_TEST_PROGRAM");
    // An empty variable counts as unset, leaving the built binary.
    return prg != nullptr && *prg != '\0' ? prg : SPANTALLY_BIN;
}

const char *Launcher()
{
    const char *run = getenv("SPANTALLY_TEST_LAUNCHER");
    return run != nullptr && *run != '\0' ? run : nullptr;
}

// The pointers point into args and the environment, so args must outlive the result. A launcher
// goes first, so execvp starts it with the program as its first argument; execvp needs the closing
// nullptr.
std::vector<char *> PrgArgv(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    if (Launcher() != nullptr)
        argv.push_back(const_cast<char *>(Launcher()));
    argv.push_back(const_cast<char *>(Program()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

bool WinPrg()
{
    std::string prg = Program();
    // Only the suffix decides: "a.exe" matches, ".exe" alone is too short.
    return prg.size() > 4 && prg.compare(prg.size() - 4, 4, ".exe") == 0;
}

bool WasiPrg()
{
    std::error_code err;
    // canonical follows links, so a link to a .js file counts; on error the path is empty and the
    // answer is false.
    std::string prg = std::filesystem::canonical(Program(), err).string();
    return prg.size() > 3 && prg.compare(prg.size() - 3, 3, ".js") == 0;
}

// No launcher or status 0 is never a failure; a nonzero status with nothing written is a failed
// start; 127 with ld.so's line is a failure at exit after all output.
WineHow WineFailed(int sts, const std::string &out, const std::string &err)
{
    if (Launcher() == nullptr || sts == 0)
        return WINE_NONE;
    if (out.empty() && err.empty())
        return WINE_START;
    if (sts == 127 && err.find("Inconsistency detected by ld.so") != std::string::npos)
        return WINE_EXIT;
    return WINE_NONE;
}

namespace {

std::string RawFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

std::string RdFile(const std::string &path)
{
    std::string raw = RawFile(path);
    if (!WinPrg())
        return raw;
    std::string txt;
    bool bare = false;
    for (char c : raw) {
        if (c == '\n' && !txt.empty() && txt.back() == '\r') {
            txt.pop_back();
        } else if (c == '\n' && !bare) {
            ADD_FAILURE() << path << ": a bare LF ends line "
                          << std::count(txt.begin(), txt.end(), '\n') + 1;
            bare = true;
        }
        txt += c;
    }
    return txt;
}

// Each LF is written as CRLF for a .exe, so input reads as it would on Windows.
void WrFile(const std::string &path, const std::string &txt)
{
    std::ofstream f(path, std::ios::binary);
    bool win = WinPrg();
    for (char c : txt)
        f << (c == '\n' && win ? "\r\n" : std::string(1, c));
}

std::string Prompts(int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += " > ";
    return s;
}

std::string Report(int prompts, const std::string &rows)
{
    return BANNER + Prompts(prompts) + HEADER + rows;
}

Job StrPrg(const std::string &dir, const std::vector<std::string> &args, const std::string &in,
           const Opt &opt)
{
    // The counter's tag keeps jobs sharing a directory apart: .in0, .out0, then .in1.
    static int seq = 0; // jobs sharing a directory keep their streams apart
    std::string tag = std::to_string(seq++);
    Job job{-1,
            -1,
            opt.inPath != nullptr ? opt.inPath : dir + "/.in" + tag,
            opt.outPath != nullptr ? opt.outPath : dir + "/.out" + tag,
            dir + "/.err" + tag,
            opt};
    int fds[2] = {-1, -1};
    if (opt.hold) {
        // The input waits in a pipe (or a socket); the program sees its end
        // only when the gate closes.
        int made = opt.sock ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds)
                            : pipe2(fds, O_CLOEXEC);
        // The whole input is in the pipe before the child starts; the write end stays open as the
        // gate, so the program reads to the last byte and then waits for the end of input until
        // the gate is closed.
        if (made != 0 || write(fds[1], in.data(), in.size()) != ssize_t(in.size()))
            abort();
        job.gate = fds[1];
    } else if (opt.inPath == nullptr) {
        std::ofstream(job.in, std::ios::binary) << in;
    }

    std::vector<char *> argv = PrgArgv(args);
    job.pid = fork();
    if (job.pid == 0) {
        // Under the sanitizers a report must not pass for the program's own status 1.
        setenv("ASAN_OPTIONS", "exitcode=86", 0);
        setenv("UBSAN_OPTIONS", "exitcode=87:print_stacktrace=1", 0);
        int fin = opt.hold ? fds[0] : open(job.in.c_str(), O_RDONLY);
        int fout = open(job.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // With merge both streams share one descriptor and offset, so the file holds them in the
        // order written.
        int ferr = opt.merge ? fout : open(job.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int gone[2] = {-1, -1};
        // With the read end closed, every write to standard output fails as on a broken pipe; the
        // out file is still created but stays empty.
        if (opt.gone && pipe(gone) == 0) {
            close(gone[0]);
            fout = gone[1];
        }
        // Any failure before exec ends the child with 127, the status WineFailed takes for a
        // failed start.
        if (fin < 0 || fout < 0 || ferr < 0 || chdir(dir.c_str()) != 0 || dup2(fin, 0) < 0 ||
            dup2(fout, 1) < 0 || dup2(ferr, 2) < 0)
            _exit(127);
        // Bit fd of closed closes that stream: closed = 4 closes standard error.
        for (int fd = 0; fd <= 2; fd++)
            if ((opt.closed & 1 << fd) != 0)
                close(fd);
        // Without O_NONBLOCK, the gate would make the program's reads wait until it closes.
        if (opt.nonblock && fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK) != 0)
            _exit(127);
        // (the case's folder is the program's until here; a folder of its own
        // to start in, then gone)
        if (opt.nocwd) {
            std::string was = dir + "/gone";
            // After rmdir the process sits in a deleted directory, so a relative name fails with
            // No such file or directory.
            if (mkdir(was.c_str(), 0700) != 0 || chdir(was.c_str()) != 0 || rmdir(was.c_str()) != 0)
                _exit(127);
        }
        if (opt.fsize > 0) {
            // (a write past it then fails as on a full disk, not by a signal)
            signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limits alike, so the program cannot raise its own.
            rlimit lim{static_cast<rlim_t>(opt.fsize), static_cast<rlim_t>(opt.fsize)};
            setrlimit(RLIMIT_FSIZE, &lim);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent drops its read end, leaving the child the only reader.
    if (opt.hold)
        close(fds[0]);
    return job;
}

namespace {

int WaitPrg(const Job &job)
{
    int ws = 0;
    waitpid(job.pid, &ws, 0);
    // A signal maps to 128 plus its number, so SIGSEGV (11) gives 139; anything else gives -1.
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : WIFSIGNALED(ws) ? 128 + WTERMSIG(ws) : -1;
}

void Clean(const Job &job)
{
    // Only files StrPrg made are removed: a caller's named files stay, and held input had no file.
    if (job.opt.inPath == nullptr && !job.opt.hold)
        unlink(job.in.c_str());
    if (job.opt.outPath == nullptr)
        unlink(job.out.c_str());
    unlink(job.err.c_str());
}

Res Collect(const Job &job, int sts)
{
    // With outPath or gone there is nothing of this job's to read, so out is empty.
    Res r{job.opt.outPath != nullptr || job.opt.gone ? "" : RdFile(job.out), RdFile(job.err), sts};
    Clean(job);
    return r;
}

// Wine now and then fails a program it runs, and the failure is wine's: it
// fails to start it (status 127 or 1, nothing written; the program itself
// always writes something before it fails), or its loader trips glibc's
// assertion in _dl_fini as the program exits, after it has written all it
// will (status 127 and ld.so's line). Read before the text is checked, so
// that only the run kept is judged.
bool WineFail(const Job &job, int sts)
{
    return WineFailed(sts, job.opt.outPath != nullptr ? "" : RawFile(job.out), RawFile(job.err)) !=
           WINE_NONE;
}

// Every file under a case's directory, with its bytes, so that a run tried
// again finds the report files as the first try did.
using Snap = std::map<std::string, std::string>;

Snap TakSnap(const std::string &dir)
{
    Snap snap;
    // Keys are full paths; taken before StrPrg, so the job's stream files are not in it.
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            snap[e.path()] = RawFile(e.path());
    return snap;
}

void PutSnap(const std::string &dir, const Snap &snap)
{
    // Files the failed try added are removed and changed ones get their bytes back.
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file())
            continue;
        auto was = snap.find(e.path());
        if (was == snap.end())
            std::filesystem::remove(e.path());
        else if (RawFile(e.path()) != was->second)
            std::ofstream(e.path(), std::ios::binary) << was->second;
    }
}

} // namespace

Res EndPrg(const Job &job)
{
    return Collect(job, WaitPrg(job));
}

Res RunPrg(const std::string &dir, const std::vector<std::string> &args, const std::string &in,
           const Opt &opt)
{
    // A snapshot is needed only with a launcher, the only case that is retried.
    Snap snap = Launcher() != nullptr ? TakSnap(dir) : Snap();
    for (int i = 0;; i++) {
        Job job = StrPrg(dir, args, in, opt);
        int sts = WaitPrg(job);
        // The third try (i == 2) is kept whatever its result.
        if (i == 2 || !WineFail(job, sts))
            return Collect(job, sts);
        fprintf(stderr, "wine failed to run the program (status %d); running it again\n", sts);
        Clean(job);
        PutSnap(dir, snap);
    }
}

std::string Shell(const std::string &cmd, int *sts)
{
    // pclose returns a wait status, so *sts is 0 only when the command exits 0; if popen fails,
    // *sts is -1 and the output is empty.
    FILE *p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while (p != nullptr && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *sts = p != nullptr ? pclose(p) : -1;
    return out;
}

// Returns an empty string when doc is valid against the schema, otherwise python3's messages (2>&1
// puts the validator's error on the captured output).
std::string Invalid(const std::string &doc)
{
    std::string path = MkDir() + "/doc.json";
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr || fwrite(doc.data(), 1, doc.size(), f) != doc.size() || fclose(f) != 0)
        return "the document could not be written to " + path;
    int sts;
    std::string said =
        Shell("python3 -c 'import json, jsonschema, sys; jsonschema.validate(json.load("
              "open(sys.argv[1])), json.load(open(sys.argv[2])), "
              "cls=jsonschema.Draft202012Validator)' '" +
                  path + "' " SPANTALLY_SCHEMA " 2>&1",
              &sts);
    // A nonzero status with nothing printed is taken to mean python3 itself did not run.
    return sts == 0 ? "" : said.empty() ? "python3 could not be run" : said;
}
