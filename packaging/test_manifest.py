# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""Tests of packaging/manifest.py: what each package holds, read once."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import manifest  # noqa: E402


class Manifest(unittest.TestCase):
    def test_the_program_is_in_every_package_and_executable(self):
        for kind, path in (("tgz", "bin/spantally"), ("deb", "usr/bin/spantally"),
                           ("rpm", "/usr/bin/spantally"), ("win", "spantally.exe")):
            self.assertIn(path, manifest.paths(kind))
        self.assertIn("-rwxr-xr-x /usr/bin/spantally", manifest.paths("rpm", "", True))

    def test_documents_and_licences_land_in_the_rpm_folders(self):
        rpm = manifest.paths("rpm")
        self.assertIn("/usr/share/doc/spantally/README.md", rpm)
        self.assertIn("/usr/share/licenses/spantally/LICENSE", rpm)
        self.assertEqual(len(rpm), len(set(rpm)))
        self.assertIn("%license LICENSE THIRD-PARTY-NOTICES\n", manifest.rpm("/t"))

    def test_the_installer_has_a_component_of_its_own_for_each_file(self):
        w = manifest.wxs()
        self.assertNotIn("<!-- @FILES@ -->", w)
        self.assertNotIn("<!-- @REFS@ -->", w)
        for name in manifest.paths("win"):
            self.assertIn('Name="%s" Source="%s"' % (name.rpartition("/")[2], name), w)
        # (a file in a folder, in a Directory of that name)
        self.assertIn('<Directory Id="D_completions" Name="completions">', w)
        guids = [r["guid"] for r in manifest.rows() if r["win"] != "-"]
        self.assertEqual(len(guids), len(set(guids)))
        self.assertIn('Id="C_spantally.exe"', w)  # the PATH entry's component

    def test_documents_name_the_tree_file_they_hold(self):
        # Each package's copy of a file of the tree names it, and only those:
        # the notices and the manual as text, which the release makes, are
        # not among them.
        top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        for kind, doc in (("tgz", "README.md share/doc/spantally/README.md"),
                          ("deb", "man/spantally.1 usr/share/man/man1/spantally.1.gz"),
                          ("rpm", "LICENSE /usr/share/licenses/spantally/LICENSE"),
                          ("win", "CHANGELOG.md CHANGELOG.txt")):
            with self.subTest(kind):
                got = manifest.docs(kind).splitlines()
                self.assertIn(doc, got)
                self.assertEqual(len(got), len(set(got)))
                for line in got:
                    tree, path = line.split()
                    self.assertTrue(os.path.isfile(os.path.join(top, tree)), tree)
                self.assertNotIn("THIRD-PARTY-NOTICES", manifest.docs(kind))
                self.assertNotIn("MANUAL.txt", manifest.docs(kind))

    def test_rpm_entries_carry_the_flags_rpmbuild_gives_them(self):
        got = {p: (m, f) for m, f, p in manifest.rpmentries()}
        self.assertEqual(got["/usr/share/licenses/spantally/LICENSE"], (0o100644, "%license"))
        self.assertEqual(got["/usr/share/man/man1/spantally.1.gz"], (0o100644, "%doc"))
        self.assertEqual(got["/usr/share/doc/spantally"], (0o40755, ""))
        self.assertEqual(got["/usr/bin/spantally"], (0o100755, ""))

    def test_a_line_of_the_wrong_shape_is_refused(self):
        with tempfile.NamedTemporaryFile("w", suffix=".manifest", delete=False) as f:
            f.write("bin/x cmake bin/x\n")
        try:
            with self.assertRaises(ValueError):
                manifest.rows(f.name)
        finally:
            os.unlink(f.name)

    def test_perms_read_as_ls_shows_them(self):
        self.assertEqual(manifest.perms("0755"), "-rwxr-xr-x")
        self.assertEqual(manifest.perms("0644"), "-rw-r--r--")


if __name__ == "__main__":
    unittest.main()
