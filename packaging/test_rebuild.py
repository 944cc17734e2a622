# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""Tests of packaging/rebuild.py: the verdict on a release made again."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rebuild  # noqa: E402

BUILDINFO = """Format: 1.0
Version: 1.3
Installed-Build-Depends:
 clang-14 (= 1:14.0.6-12),
 g++-12 (= 12.2.0-14+deb12u1),
 libc6-dev (= 2.36-9+deb12u14),
 qemu-user-static (= 1:7.2+dfsg-7+deb12u18),
 wasi-libc (= 0.0~git20220510.9886d3d-2),
 wine (= 8.0~repack-4)
Fetched-Build-Depends:
 libc6-dev:arm64 (= 2.36-9+deb12u14)
Environment:
 LC_ALL="C.UTF-8"
"""


def moved(text, old, new):
    return rebuild.packages(text.replace(old, new))


class Verdict(unittest.TestCase):
    def setUp(self):
        self.was = rebuild.packages(BUILDINFO)

    def test_reads_installed_and_fetched_packages(self):
        self.assertEqual(self.was["libc6-dev:arm64"], "2.36-9+deb12u14")
        self.assertEqual(self.was["wine"], "8.0~repack-4")
        self.assertEqual(len(self.was), 7)

    def test_a_file_that_differs_with_every_package_as_it_was_is_a_change(self):
        lines, code = rebuild.verdict(self.was, self.was, ["spantally_1.3_arm64.deb"])
        self.assertEqual(code, 1)
        self.assertIn("at the buildinfo's version", lines[0])

    def test_a_package_that_puts_bytes_into_it_at_another_version_leaves_it_undecided(self):
        now = moved(BUILDINFO, "libc6-dev:arm64 (= 2.36-9+deb12u14)",
                    "libc6-dev:arm64 (= 2.36-9+deb12u15)")
        lines, code = rebuild.verdict(self.was, now, ["spantally_1.3_arm64.deb"])
        self.assertEqual(code, 2)
        self.assertEqual(lines, ["spantally_1.3_arm64.deb: libc6-dev:arm64 "
                                 "2.36-9+deb12u14 -> 2.36-9+deb12u15"])

    def test_packages_that_put_no_bytes_or_not_into_that_file_change_nothing(self):
        wine = moved(BUILDINFO, "wine (= 8.0~repack-4)", "wine (= 9.0)")
        self.assertEqual(rebuild.verdict(self.was, wine, ["spantally_1.3_arm64.deb"])[1], 1)
        self.assertEqual(rebuild.verdict(self.was, wine, ["spantally-1.3-x86_64-windows.zip"])[1], 1)
        # (the buildinfo names every package, wine too)
        self.assertEqual(rebuild.verdict(self.was, wine, ["spantally-1.3.buildinfo"])[1], 2)
        clang = moved(BUILDINFO, "clang-14 (= 1:14.0.6-12)", "clang-14 (= 1:14.0.6-13)")
        self.assertEqual(rebuild.verdict(self.was, clang, ["spantally_1.3_arm64.deb"])[1], 1)
        self.assertEqual(rebuild.verdict(self.was, clang, ["spantally-1.3-wasi.wasm"])[1], 2)

    def test_a_missing_package_leaves_it_undecided(self):
        now = dict(self.was)
        del now["g++-12"]
        lines, code = rebuild.verdict(self.was, now, ["spantally-1.3-x86_64-linux.tar.gz"])
        self.assertEqual(code, 2)
        self.assertIn("g++-12 12.2.0-14+deb12u1 -> (none)", lines[0])

    def test_every_file_of_a_release_has_its_packages(self):
        for name in ("spantally-1.3-aarch64-linux.tar.gz", "spantally_1.3_armel.deb",
                     "spantally-1.3-1.mips64el.rpm", "spantally-1.3-x86_64-windows.zip",
                     "spantally-1.3-x86_64-windows.msi", "spantally-1.3-wasi.wasm",
                     "spantally-1.3-npm.tgz", "spantally-1.3.html", "spantally-1.3.tar.gz",
                     "spantally-1.3-third-party-source.tar", "spantally-1.3.buildinfo",
                     "spantally-1.3.cdx.json", "spantally-1.3-records.json", "SHA256SUMS"):
            self.assertTrue(rebuild.puts(name), name)
        self.assertIn("wasi-libc", rebuild.puts("spantally-1.3-records.json"))
        with self.assertRaises(ValueError):
            rebuild.puts("spantally-1.3.exe")
        self.assertEqual(rebuild.puts("spantally-1.3.tar.gz"), ["git", "gzip"])


if __name__ == "__main__":
    unittest.main()
