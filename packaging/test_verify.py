# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""packaging/verify's own parts: how a check is judged, when it cannot
decide, and the readers of listings and headers it judges by."""
import os
import subprocess
import tempfile
import types
import unittest

# (the verifier is a command, packaging/verify, with no .py to import it by)
HERE = os.path.dirname(os.path.abspath(__file__))
verify = types.ModuleType("verify")
verify.__file__ = os.path.join(HERE, "verify")
with open(verify.__file__, encoding="utf-8") as f:
    exec(compile(f.read(), verify.__file__, "exec"), verify.__dict__)


def dpkg_version(pkg):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg], stdout=subprocess.PIPE,
                          check=True).stdout.decode()


class Fake(verify.Release):
    """A release of nothing but its buildinfo's packages and a scratch folder."""

    def __init__(self, built):
        self.built, self.work = built, tempfile.mkdtemp()


class Judging(unittest.TestCase):
    def verdict(self, fn):
        r = Fake({})
        return verify.judge(r, verify.Check("a.check", "a check", fn, why="-"))

    def test_verdicts(self):
        def fails(r):
            raise verify.Failed("x differs")

        def cannot(r):
            raise verify.Cannot("a tool at another version")

        def slips(r):
            return {}["no such key"]
        for fn, want in ((lambda r: None, "ok"), (fails, "failed"), (cannot, "cannot"), (slips, "failed")):
            with self.subTest(fn=fn.__name__):
                self.assertEqual(self.verdict(fn), want)

    def test_bybytes(self):
        """The same bytes decide whatever the versions; other bytes fail only
        where every package is at the buildinfo's version here."""
        here = dpkg_version("dpkg")

        def differs(r):
            raise verify.Failed("bytes differ")
        cases = (
            ("same bytes, other version", {"dpkg": "0.1"}, lambda r: None, None),
            ("other bytes, the same version", {"dpkg": here}, differs, verify.Failed),
            ("other bytes, another version", {"dpkg": "0.1"}, differs, verify.Cannot),
            ("other bytes, not named", {}, differs, verify.Cannot),
        )
        for name, built, compare, raises in cases:
            with self.subTest(name):
                r = Fake(built)
                if raises is None:
                    r.bybytes(["dpkg"], compare)
                else:
                    self.assertRaises(raises, r.bybytes, ["dpkg"], compare)

    def test_cannot_names_both_versions(self):
        with self.assertRaises(verify.Cannot) as e:
            Fake({"dpkg": "0.1"}).atbuild(["dpkg"])
        self.assertIn("dpkg 0.1, here " + dpkg_version("dpkg"), str(e.exception))


class Readers(unittest.TestCase):
    def test_folders_of(self):
        cases = (
            (["-rwxr-xr-x ./usr/bin/spantally"], {"./", "./usr/", "./usr/bin/"}),
            (["-rw-r--r-- top/share/doc/x", "-rwxr-xr-x top/bin/y"],
             {"top/", "top/share/", "top/share/doc/", "top/bin/"}),
        )
        for paths, want in cases:
            self.assertEqual(verify.folders_of(paths), want)

    def test_exactly(self):
        verify.exactly(["b", "a"], ["a", "b"], "names")
        for got in (["a"], ["a", "b", "c"], ["a", "b", "b"]):
            with self.subTest(got=got):
                self.assertRaises(verify.Failed, verify.exactly, got, ["a", "b"], "names")

    def test_same_shows_the_difference(self):
        with self.assertRaises(verify.Failed) as e:
            verify.same(b"one\ntwo\n", b"one\nthree\n", "the notices")
        self.assertIn("the notices differs", str(e.exception))
        self.assertIn("-three", str(e.exception))
        self.assertIn("+two", str(e.exception))

    def test_elfid(self):
        cases = (
            (b"\x7fELF\x02\x01" + b"\0" * 12 + b"\x3e\x00", "64-LE-62"),
            (b"\x7fELF\x01\x02" + b"\0" * 12 + b"\x00\x16", "32-BE-22"),
            (b"MZ\x90\x00" + b"\0" * 16, "not ELF"),
        )
        for head, want in cases:
            with tempfile.NamedTemporaryFile() as f:
                f.write(head)
                f.flush()
                self.assertEqual(verify.elfid(f.name), want)

    def test_picks(self):
        cases = (
            ([], "aarch64.cpu", True),
            (["aarch64.*"], "aarch64.cpu", True),
            (["aarch64.*"], "x86_64.cpu", False),
            (["windows.manual"], "windows.manual", True),
            (["windows.manual"], "windows.manualx", False),
        )
        for patterns, id_, want in cases:
            self.assertEqual(bool(verify.picks(patterns, id_)), want, (patterns, id_))

    def test_field(self):
        t = "A: 1\nInstalled-Build-Depends:\n a (= 1),\n b (= 2)\nC: 3\n"
        self.assertEqual(verify.field("Installed-Build-Depends", t), [" a (= 1),", " b (= 2)"])
        self.assertEqual(verify.field("D", t), [])

    def test_entries(self):
        listing = ("drwxr-xr-x root/root         0 2026-12-13 07:00 ./usr/\n"
                   "-rwxr-xr-x root/root    760760 2026-12-13 07:00 ./usr/bin/spantally\n")
        self.assertEqual(verify.entries(listing), [("drwxr-xr-x", "root/root", "./usr/"),
                                                   ("-rwxr-xr-x", "root/root", "./usr/bin/spantally")])


if __name__ == "__main__":
    unittest.main()
