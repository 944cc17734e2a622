// The shell completions, as bash and fish complete a partial command line
// with them: the long options, the values of --colon=, and a report file's
// name right after /o.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "runprg.h"

namespace {

// What a command run in dir printed, each line up to a tab, sorted (a shell
// offers names in the order the folder lists them, which differs between
// file systems), joined by blanks.
std::string Said(const std::string &dir, const std::string &cmd)
{
    int sts;
    std::string out = Shell("cd '" + dir + "' && " + cmd, &sts);
    EXPECT_EQ(sts, 0) << cmd;
    std::vector<std::string> lines;
    for (size_t at = 0; at < out.size();) {
        size_t end = out.find('\n', at);
        std::string line = out.substr(at, end - at);
        lines.push_back(line.substr(0, line.find('\t')));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    std::sort(lines.begin(), lines.end());
    std::string words;
    for (const auto &w : lines) {
        if (!words.empty())
            words += ' ';
        words += w;
    }
    return words;
}

// A folder with two files and a folder in it, to complete names in.
std::string Files()
{
    std::string dir = MkDir();
    std::ofstream(dir + "/times.log") << "";
    std::ofstream(dir + "/tally.txt") << "";
    mkdir((dir + "/logs").c_str(), 0755);
    return dir;
}

struct Case {
    std::string line; // typed so far
    std::string bash, fish;
};

const Case CASES[] = {
    {"spantally --q", "--quiet", "--quiet"},
    {"spantally --co", "--colon=hm --colon=ms", "--colon"},
    {"spantally --colon=", "hm ms", "--colon=hm --colon=ms"},
    {"spantally --colon=h", "hm", "--colon=hm"},
    {"spantally --quiet --js", "--json", "--json"},
    {"spantally /ot", "/otally.txt /otimes.log", "/otally.txt /otimes.log"},
    {"spantally -Olo", "-Ologs/", "-Ologs/"},
    {"spantally /olog", "/ologs/", "/ologs/"},
    {"spantally --nothing", "", ""},
};

} // namespace

TEST(Completion, Bash)
{
    for (const auto &c : CASES) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Said(Files(), "bash -c 'source " SPANTALLY_COMPLETIONS "/spantally.bash; "
                                "COMP_LINE=$1; COMP_POINT=${#1}; _spantally; "
                                "printf \"%s\\n\" \"${COMPREPLY[@]}\" | sed /^$/d' _ '" +
                                    c.line + "'"),
                  c.bash);
    }
}

// CI installs fish, and asks for this test to run (SPANTALLY_REQUIRE_FISH).
TEST(Completion, Fish)
{
    if (system("command -v fish >/dev/null") != 0) {
        if (getenv("SPANTALLY_REQUIRE_FISH") != nullptr)
            FAIL() << "fish is not installed, and SPANTALLY_REQUIRE_FISH asks for this test";
        GTEST_SKIP() << "fish is not installed";
    }
    for (const auto &c : CASES) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Said(Files(), "fish -N -c 'source " SPANTALLY_COMPLETIONS
                                "/spantally.fish; complete -C \"" +
                                    c.line + "\"'"),
                  c.fish);
    }
}
