# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""Tests of packaging/rpmhead.py: an RPM's header read by tag number, and
each damage a hostile packager could make to it found."""
import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
os.environ.setdefault("SPANTALLY_GCC", "12")
import manifest  # noqa: E402
import records  # noqa: E402
import rpmhead  # noqa: E402

REC = records.record("x86_64", "linux", "glibc 2.36-9+deb12u14\ngcc-12 12.2.0-14+deb12u1\n")
TIME = 1797102293
# (tag types as rpm numbers them, for the tags whose type is not plain)
I18N = {1004, 1005, 1016}


def pack(tags):
    """An RPM (lead, an empty signature, a header) holding tags."""
    index, store = b"", b""
    for tag, v in sorted(tags.items()):
        if isinstance(v, str):
            kind, data, count = 6, v.encode() + b"\0", 1
        elif isinstance(v, bytes):
            kind, data, count = 7, v, len(v)
        elif v and isinstance(v[0], str):
            kind, data, count = 9 if tag in I18N else 8, b"".join(x.encode() + b"\0" for x in v), len(v)
        else:
            kind, data, count = 4, struct.pack(">%dI" % len(v), *v), len(v)
            store += b"\0" * (-len(store) % 4)
        index += struct.pack(">IIII", tag, kind, len(store), count)
        store += data
    head = rpmhead.MAGIC + b"\0" * 4 + struct.pack(">II", len(tags), len(store)) + index + store
    sig = rpmhead.MAGIC + b"\0" * 4 + struct.pack(">II", 0, 0)
    return b"\xed\xab\xee\xdb" + b"\0" * 92 + sig + head


def payload(root):
    """A payload folder with every file the manifest puts in the RPM."""
    for mode, _, path in manifest.rpmentries():
        if not mode & 0o40000:
            os.makedirs(os.path.dirname(root + path), exist_ok=True)
            with open(root + path, "w") as f:
                f.write(path)
    return root


PAYLOAD = tempfile.TemporaryDirectory()
ROOT = payload(PAYLOAD.name)


def tearDownModule():
    PAYLOAD.cleanup()


def good():
    tags = rpmhead.expected(REC, "1.3", "x86_64", "(x86-64)", TIME, ROOT)
    tags.update({1049: ["rpmlib(CompressedFileNames)"], 1064: "4.18.0", 5062: "utf-8"})
    return tags


class Header(unittest.TestCase):
    def found(self, tags):
        with tempfile.NamedTemporaryFile(suffix=".rpm") as f:
            f.write(pack(tags))
            f.flush()
            return rpmhead.check(rpmhead.read(f.name),
                                 rpmhead.expected(REC, "1.3", "x86_64", "(x86-64)", TIME, ROOT))

    def test_the_release_header_passes(self):
        self.assertEqual(self.found(good()), [])

    def test_each_damage_is_found(self):
        for what, change, said in [
            ("a Lua %post scriptlet", {1024: "os.execute('id')", 1086: ["<lua>"]}, "tag 1024: not one"),
            ("an epoch", {1003: [9]}, "tag 1003: not one"),
            ("obsoletes sudo", {1090: ["sudo"]}, "tag 1090: not one"),
            ("a tag no rpm names", {1999: "x"}, "tag 1999: not one"),
            ("another version", {1001: "1.2"}, "tag 1001: '1.2'"),
            ("another licence", {1014: "MIT"}, "tag 1014: 'MIT'"),
            ("a folder open to all", {1030: [0o40777] + good()[1030][1:]}, "tag 1030:"),
            ("a file of nobody's", {1039: ["nobody"] + good()[1039][1:]}, "tag 1039:"),
            ("a file marked a config file", {1037: [1] + good()[1037][1:]}, "tag 1037:"),
            ("one more provide", {1047: good()[1047] + ["sudo"]}, "tag 1047:"),
            ("a shell required", {1049: ["rpmlib(X)", "/bin/sh"]}, "tag 1049: requires /bin/sh"),
            ("no name", {1000: None}, "tag 1000: missing"),
            ("a digest not the payload's", {1035: ["0" * 64] + good()[1035][1:]}, "tag 1035:"),
            ("a size not the payload's", {1028: [1] + good()[1028][1:]}, "tag 1028:"),
        ]:
            with self.subTest(what):
                tags = good()
                tags.update(change)
                tags = {t: v for t, v in tags.items() if v is not None}
                self.assertTrue(any(l.startswith(said) for l in self.found(tags)), self.found(tags))

    def test_a_tag_twice_is_refused(self):
        data = pack({1000: "spantally", 1001: "1.3"})
        data = data.replace(struct.pack(">I", 1001), struct.pack(">I", 1000), 1)
        with tempfile.NamedTemporaryFile(suffix=".rpm") as f:
            f.write(data)
            f.flush()
            with self.assertRaises(ValueError):
                rpmhead.read(f.name)

    def test_files_and_folders_as_the_manifest_says(self):
        want = good()
        names = list(zip(want[1116], want[1117]))
        self.assertIn((want[1118].index("/usr/bin/"), "spantally"), names)
        got = dict(zip(want[1117], want[1037]))
        self.assertEqual((got["LICENSE"], got["README.md"], got["spantally.1.gz"]), (128, 2, 2))
        self.assertEqual(sorted(m for m in want[1030] if m & 0o40000), [0o40755, 0o40755])


if __name__ == "__main__":
    unittest.main()
