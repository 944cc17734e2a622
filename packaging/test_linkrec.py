# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""The link record: the files a link opened, traced to their packages."""
import os
import tempfile
import unittest

import linkrec

MAP = """Archive member included to satisfy reference by file (symbol)

%(root)s/usr/lib/aarch64-linux-gnu/libc.a(printf.o)  CMakeFiles/x.o (printf)

LOAD %(root)s/usr/lib/aarch64-linux-gnu/rcrt1.o
LOAD CMakeFiles/spantally.dir/src/spantally.cpp.o
LOAD %(root)s/usr/lib/gcc/aarch64-linux-gnu/12/../../../../lib/aarch64-linux-gnu/../aarch64-linux-gnu/libc.a
LOAD %(root)s/usr/lib/gcc/aarch64-linux-gnu/12/libstdc++.a
LOAD linker stubs
LOAD %(root)s/usr/lib/aarch64-linux-gnu/libc.a
"""
LIBC = {"Package": "libc6-dev", "Architecture": "arm64", "Version": "2.36-9+deb12u14", "Source": "glibc"}
STDCXX = {"Package": "libstdc++-12-dev", "Architecture": "arm64", "Version": "12.2.0-14+deb12u1",
          "Source": "gcc-12"}
CROSS = {"Package": "libc6-dev-riscv64-cross", "Architecture": "all", "Version": "2.36-8cross1",
         "Source": "cross-toolchain-base-ports",
         "Built-Using": "binutils (= 2.40-2), linux (= 6.1.4-1), gcc-12 (= 12.2.0-14), glibc (= 2.36-8)"}


class Loads(unittest.TestCase):
    def test_the_files_the_link_opened_once_each(self):
        got = linkrec.loads(MAP % {"root": "/r"})
        self.assertEqual(got, ["/r/usr/lib/aarch64-linux-gnu/rcrt1.o", "/r/usr/lib/aarch64-linux-gnu/libc.a",
                               "/r/usr/lib/gcc/aarch64-linux-gnu/12/libstdc++.a"])

    def test_a_map_with_no_file_is_refused(self):
        with self.assertRaises(linkrec.LinkError):
            linkrec.loads("LOAD CMakeFiles/x.o\n")


class Origin(unittest.TestCase):
    def test_the_source_it_is_the_work_of(self):
        self.assertEqual(linkrec.origin(LIBC), ("glibc", "2.36-9+deb12u14"))
        self.assertEqual(linkrec.origin(STDCXX), ("gcc-12", "12.2.0-14+deb12u1"))
        # (a binNMU names its source's own version)
        self.assertEqual(linkrec.origin(dict(LIBC, Source="glibc (2.36-9)", Version="2.36-9+b1")),
                         ("glibc", "2.36-9"))
        # (a cross toolchain's copy: the one source of it its Built-Using names)
        self.assertEqual(linkrec.origin(CROSS), ("glibc", "2.36-8"))

    def test_refused(self):
        for why, f in {"a package of no known library": dict(LIBC, Package="libfoo-dev", Source="foo"),
                       "a cross copy that names no source": dict(CROSS, **{"Built-Using": "linux (= 6.1)"}),
                       "one that names two": dict(CROSS, **{"Built-Using": "glibc (= 1), glibc (= 2)"})}.items():
            with self.subTest(why), self.assertRaises(linkrec.LinkError):
                linkrec.origin(f)


class Make(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        for p in ("usr/lib/aarch64-linux-gnu/rcrt1.o", "usr/lib/aarch64-linux-gnu/libc.a",
                  "usr/lib/gcc/aarch64-linux-gnu/12/libstdc++.a"):
            os.makedirs(os.path.dirname(os.path.join(self.root, p)), exist_ok=True)
            with open(os.path.join(self.root, p), "w") as f:
                f.write(p)
        self.debs = {"libc6.deb": (LIBC, ["/usr/lib/aarch64-linux-gnu/rcrt1.o", "/usr/lib/aarch64-linux-gnu/libc.a"]),
                     "stdcxx.deb": (STDCXX, ["/usr/lib/gcc/aarch64-linux-gnu/12/libstdc++.a"])}

    def make(self, debs, owner=None):
        def nothere(path):
            raise linkrec.LinkError("no package installed here holds " + path)
        return linkrec.make(MAP % {"root": self.root}, self.root, debs, owner=owner or nothere,
                            fields=lambda d: self.debs[d][0], files=lambda d: self.debs[d][1])

    def test_each_file_with_its_package(self):
        rec = self.make(["libc6.deb", "stdcxx.deb"])
        self.assertEqual([(e["file"], e["package"], e["src"]) for e in rec],
                         [("/usr/lib/aarch64-linux-gnu/rcrt1.o", "libc6-dev", "glibc"),
                          ("/usr/lib/aarch64-linux-gnu/libc.a", "libc6-dev", "glibc"),
                          ("/usr/lib/gcc/aarch64-linux-gnu/12/libstdc++.a", "libstdc++-12-dev", "gcc-12")])
        self.assertEqual(len(rec[1]["sha256"]), 64)
        self.assertEqual(linkrec.sources(rec), "gcc-12 12.2.0-14+deb12u1\nglibc 2.36-9+deb12u14\n")

    def test_a_file_of_no_fetched_package_is_refused(self):
        with self.assertRaises(linkrec.LinkError):
            self.make(["libc6.deb"])

    def test_a_file_outside_the_folder_is_the_installed_package_s(self):
        other = tempfile.mkdtemp()
        with open(os.path.join(other, "libc.a"), "w") as f:
            f.write("x")
        asked = []
        rec = linkrec.make("LOAD %s/libc.a\n" % other, self.root, [],
                           owner=lambda p: asked.append(p) or dict(LIBC, Architecture="amd64"),
                           fields=None, files=None)
        self.assertEqual(asked, [other + "/libc.a"])
        self.assertEqual((rec[0]["file"], rec[0]["arch"]), (other + "/libc.a", "amd64"))


class Check(unittest.TestCase):
    REC = [{"file": "/usr/lib/x/libc.a", "sha256": "0" * 64, "package": "libc6-dev", "arch": "arm64",
            "version": "2.36-9+deb12u14", "src": "glibc", "srcversion": "2.36-9+deb12u14"}]

    def records(self, links, linked):
        return {"version": "1.4", "targets": [
            {"target": "aarch64", "kind": "linux", "links": links, "linked": linked},
            {"target": "windows", "kind": "windows", "links": [{"src": "mingw-w64", "version": "1"}]}]}

    def test_links_as_the_link_record_says(self):
        self.assertEqual(linkrec.check(self.records([{"src": "glibc", "version": "2.36-9+deb12u14"}], self.REC)), [])

    def test_another_claim_fails(self):
        for why, links, linked in [
                ("another version", [{"src": "glibc", "version": "2.36-9+deb12u99"}], self.REC),
                ("a library more", [{"src": "glibc", "version": "2.36-9+deb12u14"},
                                    {"src": "gcc-12", "version": "12"}], self.REC),
                ("no link record", [{"src": "glibc", "version": "2.36-9+deb12u14"}], None)]:
            with self.subTest(why):
                self.assertEqual(len(linkrec.check(self.records(links, linked))), 1)


if __name__ == "__main__":
    unittest.main()


class Against(unittest.TestCase):
    """Each linked file against the package it names, built here as Debian's
    archive would serve it."""

    def setUp(self):
        import subprocess
        self.dir = tempfile.mkdtemp()
        root = os.path.join(self.dir, "root")
        os.makedirs(os.path.join(root, "DEBIAN"))
        os.makedirs(os.path.join(root, "usr/lib/x"))
        with open(os.path.join(root, "usr/lib/x/libc.a"), "w") as f:
            f.write("the archive")
        os.symlink("libc.a", os.path.join(root, "usr/lib/x/libc-link.a"))
        with open(os.path.join(root, "DEBIAN/control"), "w") as f:
            f.write("Package: libc6-dev\nVersion: 2.36-9\nArchitecture: arm64\nMaintainer: x <x@example.org>\n"
                    "Description: x\n x\n")
        self.deb = os.path.join(self.dir, "libc6-dev.deb")
        subprocess.run(["dpkg-deb", "--root-owner-group", "-b", root, self.deb], capture_output=True, check=True)
        import hashlib
        self.sha = hashlib.sha256(b"the archive").hexdigest()

    def records(self, **change):
        e = {"file": "/usr/lib/x/libc.a", "sha256": self.sha, "package": "libc6-dev", "arch": "arm64",
             "version": "2.36-9", "src": "glibc", "srcversion": "2.36-9"}
        e.update(change)
        return {"targets": [{"target": "aarch64", "kind": "linux", "links": [], "linked": [e]}]}

    def test_the_package_s_file(self):
        self.assertEqual(linkrec.against(self.records(), [self.deb]), [])
        self.assertEqual(linkrec.against(self.records(file="/usr/lib/x/libc-link.a"), [self.deb]), [])
        self.assertEqual(linkrec.packages(self.records()), "libc6-dev:arm64=2.36-9\n")

    def test_another_file_or_package_fails(self):
        for why, change in {"another file": {"sha256": "0" * 64}, "a file it does not hold": {"file": "/usr/lib/x/y.a"},
                            "another version": {"version": "2.36-10"}}.items():
            with self.subTest(why):
                self.assertEqual(len(linkrec.against(self.records(**change), [self.deb])), 1)
