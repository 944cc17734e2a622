// --json: the run as one document, valid against the schema, agreeing with
// the report file and standard error of the same run, and saying what each
// list, total and note is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "runprg.h"

namespace {

void Put(const std::string &path, const std::string &txt)
{
    std::ofstream(path, std::ios::binary) << txt;
}

// What tests/jsonok.py says of the run r in dir, after judging it.
std::string Judge(const std::string &dir, const Res &r)
{
    Put(dir + "/out", r.out);
    Put(dir + "/err", r.err);
    std::string cmd = "python3 " SPANTALLY_TESTS "/jsonok.py " SPANTALLY_SCHEMA " '" + dir + "' " +
                      std::to_string(r.sts);
    int sts;
    std::string said = Shell(cmd, &sts);
    EXPECT_EQ(sts, 0) << said;
    return said;
}

} // namespace

TEST(Json, TheRunAsOneDocument)
{
    const struct {
        std::vector<std::string> args;
        std::string in;
        std::string said; // jsonok.py's account of the document
        int sts;
    } cases[] = {
        // one list: its lines, its end, the lines not read after it
        {{},
         "1+30+0\n45+30\n\n2+0+0\n",
         "list 1-2 end 3: 2, 02:15:30\ntotal 02:15:30 2:15:30 8130 s 2.26 h\n"
         "note not-read 3 count 1\nlimit None status 0\n",
         0},
        // refused, read in part, signs: each note's kind and suggestions
        {{"--strict"},
         "3:45\n1h30m\n7.5+0+0\n-1+-30+0\n-30+15\n",
         "list 1-5 end None: 3, 06:00:15\ntotal 06:00:15 6:00:15 21615 s 6.00 h\n"
         "note refused 1 [3+45] [3+45+0]\nnote refused 2 [1+30+0]\n"
         "note read-in-part 3\nnote signs-cancel 4 [-1+30+0]\nnote one-field 5 [-0+30+15]\n"
         "limit None status 2\n",
         2},
        // a total in two signs, and what it is in one
        {{},
         "1+0+0\n-0+30+0\n",
         "list 1-2 end None: 2, 01:-30:00\ntotal 01:-30:00 0:30:00 1800 s 0.50 h\nnote total None\n"
         "limit None status 0\n",
         0},
        // the notations on request: no note
        {{"--colon=ms", "--units"},
         "3:45\n1h30m\n",
         "list 1-2 end None: 2, 01:33:45\ntotal 01:33:45 1:33:45 5625 s 1.56 h\nlimit None status "
         "0\n",
         0},
        // every list, a skipped line, a list of refusals, the total of all
        {{"--all", "--borrow"},
         "1+0+0\n\n5\nabc\n\n\n-0+30+0\n",
         "list 1-1 end 2: 1, 01:00:00\nlist 4-4 end 5: 0, 00:00:00\nlist 7-7 end None: 1, "
         "-0:30:00\n"
         "total 00:30:00 0:30:00 1800 s 0.50 h\nnote skipped 3\nnote refused 4\nlimit None status "
         "0\n",
         0},
        // an empty input: one empty list
        {{},
         "",
         "list None-None end None: 0, 00:00:00\ntotal 00:00:00 0:00:00 0 s 0.00 h\nlimit None "
         "status 0\n",
         0},
        // an argument not used, a line shown as notes show it
        {{"extra"},
         "1+0+0\x01\n",
         "list 1-1 end None: 1, 01:00:00\ntotal 01:00:00 1:00:00 3600 s 1.00 h\n"
         "note unused-argument None\nnote read-in-part 1\nlimit None status 0\n",
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        std::string dir = MkDir();
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--json", "/otimes.log"});
        Res r = RunPrg(dir, args, c.in);
        EXPECT_EQ(Judge(dir, r), c.said);
        EXPECT_EQ(r.sts, c.sts);
        // (the notes as without --json, and the report file as ever)
        std::vector<std::string> plain = args;
        plain[0] = "--quiet";
        std::string alone = MkDir();
        Res p = RunPrg(alone, plain, c.in);
        EXPECT_EQ(r.err, p.err);
        EXPECT_EQ(r.sts, p.sts);
        EXPECT_EQ(RdFile(dir + "/times.log"), RdFile(alone + "/times.log"));
    }
}

// The document gives the line as typed, with what would act on a terminal
// shown as notes show it, and valid JSON for any byte.
TEST(Json, AnyByteIsValidJson)
{
    std::string dir = MkDir();
    Res r = RunPrg(dir, {"--json"}, "\xEF\xBB\xBF 1+0+0 \"\\\t\x1B\xFF\n");
    std::string said = Judge(dir, r);
    EXPECT_NE(r.out.find("\"text\":\"<BOM> 1+0+0 \\\"\\\\\\t^[\\\\xFF\""), std::string::npos)
        << r.out;
    EXPECT_EQ(said.substr(0, said.find('\n')), "list 1-1 end None: 1, 01:00:00");
}

// Past the limit, the lists before it are in the document, and the line.
TEST(Json, TheLimit)
{
    std::string in;
    for (int i = 0; i < 300; i++)
        in += "0+0+1\n";
    std::string dir = MkDir();
    Res r = RunPrg(dir, {"--json", "--all"}, "1+0+0\n\n" + in);
    EXPECT_EQ(Judge(dir, r),
              "list 1-1 end 2: 1, 01:00:00\ntotal null\nnote limit 258\nlimit 258 status 1\n");
    EXPECT_EQ(r.sts, 1);
}

// Input waiting in a pipe after the list: counted as not read, how much not known.
TEST(Json, InputWaitingInAPipe)
{
    SKIP_ON_WINDOWS("wine's PeekNamedPipe does not look into a pipe");
    SKIP_ON_WASI("WASI cannot look at what waits in a pipe");
    // (the empty line is the 4096th byte: the end of the program's first read)
    std::string list;
    for (int i = 0; i < 64; i++)
        list += std::string(i == 63 ? 57 : 58, ' ') + "1+0+0\n";
    list += "\n";
    ASSERT_EQ(list.size(), 4096U);
    std::string dir = MkDir();
    Job j = StrPrg(dir, {"--json", "--strict"}, list + "2+0+0\n", {.hold = true});
    close(j.gate);
    Res r = EndPrg(j);
    EXPECT_EQ(Judge(dir, r),
              "list 1-64 end 65: 64, 64:00:00\ntotal 64:00:00 64:00:00 230400 s 64.00 h\n"
              "note not-read 65 waiting\nlimit None status 2\n");
}
