# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""The SBOM's and the buildinfo's claims against their witnesses."""
import copy
import unittest

import witness

ROWS = [{"name": "x86_64", "deb": "amd64", "rpm": "x86_64"}, {"name": "aarch64", "deb": "arm64", "rpm": "aarch64"}]


def prog(cpu, os_):
    return {"type": "application", "name": "spantally", "version": "1.4",
            "properties": [{"name": "spantally:cpu", "value": cpu}, {"name": "spantally:os", "value": os_}]}


BOM = {"metadata": {"timestamp": "1970-01-01T00:01:40Z",
                    "component": {"version": "1.4", "purl": "pkg:generic/spantally@1.4"}},
       "components": [{"name": "spantally_1.4_arm64.deb", "components": [prog("aarch64", "linux")]},
                      {"name": "spantally-1.4-x86_64-windows.zip", "components": [prog("x86_64", "windows")]},
                      {"name": "spantally-1.4.html", "components": [prog("wasm32", "wasi")]},
                      {"name": "spantally-1.4.tar.gz"}]}
RECORDS = {"targets": [
    {"target": "x86_64", "kind": "linux", "links": [],
     "linked": [{"file": "/usr/lib/x86_64-linux-gnu/libc.a", "arch": "amd64"}]},
    {"target": "windows", "kind": "windows", "links": [{"src": "mingw-w64", "version": "10.0.0-3"},
                                                       {"src": "gcc-mingw-w64", "version": "25.2"}]},
    {"target": "wasm", "kind": "wasi", "links": [{"src": "wasi-libc", "version": "0.1-2"},
                                                 {"src": "llvm-toolchain-14", "version": "1:14.0.6-12"}]}]}
BUILDINFO = """Format: 1.0
Architecture: source amd64 arm64
Version: 1.4
Build-Distribution: bookworm (Debian 12.11)
Build-Architecture: amd64
Installed-Build-Depends:
 g++-mingw-w64-x86-64-win32 (= 12.2.0-14+deb12u1+25.2+b1),
 libc++-14-dev-wasm32 (= 1:14.0.6-12),
 mingw-w64-x86-64-dev (= 10.0.0-3),
 wasi-libc (= 0.1-2)
Environment:
 LC_ALL="C.UTF-8"
 SOURCE_DATE_EPOCH="100"
 TZ="UTC"
"""


class Sbom(unittest.TestCase):
    def test_as_the_commit_and_the_table_say(self):
        self.assertEqual(witness.sbom(BOM, "1.4", "100", ROWS), [])

    def test_each_claim_denied(self):
        def version(b):
            b["metadata"]["component"]["version"] = "1.5"
            b["components"][0]["components"][0]["version"] = "1.5"

        def os_(b):
            b["components"][1]["components"][0]["properties"][1]["value"] = "linux"

        def cpu(b):
            b["components"][0]["components"][0]["properties"][0]["value"] = "x86_64"

        def time(b):
            b["metadata"]["timestamp"] = "2030-01-01T00:00:00Z"
        for change in (version, os_, cpu, time):
            with self.subTest(change.__name__):
                b = copy.deepcopy(BOM)
                change(b)
                self.assertNotEqual(witness.sbom(b, "1.4", "100", ROWS), [])


class Buildinfo(unittest.TestCase):
    def test_as_its_witnesses_say(self):
        self.assertEqual(witness.buildinfo(BUILDINFO, RECORDS, "1.4", "100", "bookworm", ROWS), [])

    def test_each_claim_denied(self):
        for why, old, new in [("LD_PRELOAD", ' TZ="UTC"\n', ' TZ="UTC"\n LD_PRELOAD="/tmp/x.so"\n'),
                              ("another time", '"100"', '"101"'),
                              ("another build architecture", "Build-Architecture: amd64", "Build-Architecture: i386"),
                              ("another distribution", "bookworm (Debian", "trixie (Debian"),
                              ("another version", "Version: 1.4", "Version: 1.5"),
                              ("an architecture less", "source amd64 arm64", "source amd64")]:
            with self.subTest(why):
                self.assertNotEqual(witness.buildinfo(BUILDINFO.replace(old, new), RECORDS, "1.4", "100",
                                                      "bookworm", ROWS), [])


class Toolchains(unittest.TestCase):
    def test_at_the_versions_installed(self):
        self.assertEqual(witness.toolchains(RECORDS, BUILDINFO), [])

    def test_another_version_claimed(self):
        for src, ver in [("wasi-libc", "0.1-3"), ("mingw-w64", "10.0.0-4"), ("gcc-mingw-w64", "25.3"),
                         ("llvm-toolchain-14", "1:14.0.6-13")]:
            with self.subTest(src):
                r = copy.deepcopy(RECORDS)
                for t in r["targets"]:
                    for l in t["links"]:
                        if l["src"] == src:
                            l["version"] = ver
                self.assertEqual(len(witness.toolchains(r, BUILDINFO)), 1)


if __name__ == "__main__":
    unittest.main()
