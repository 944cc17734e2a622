# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""CI's tamperings and its table of damaged releases: each tampering does
what it says, and the table names only what exists."""
import os
import struct
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import damage  # noqa: E402
import damaged  # noqa: E402

# The groups of checks that are not a CPU's (verify --list).
GROUPS = {"release", "buildinfo", "thirdparty", "windows", "wasm", "sbom", "records", "toolchains"}


def cabinet(files):
    """A cabinet of one MSZIP folder holding FILES (name, data), as a
    packaging tool writes one."""
    data = b"".join(d for _, d in files)
    z = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = b"CK" + z.compress(data) + z.flush()
    entries, at = b"", 0
    for name, d in files:
        entries += struct.pack("<IIHHHH", len(d), at, 0, 0x5A21, 0, 0x20) + name.encode() + b"\0"
        at += len(d)
    files_at = 36 + 8
    data_at = files_at + len(entries)
    cab = bytearray(b"MSCF" + struct.pack("<IIIII", 0, 0, 0, files_at, 0) + bytes([3, 1]) +
                    struct.pack("<HHHHH", 1, len(files), 0, 0x1234, 0))
    cab += struct.pack("<IHH", data_at, 1, 1) + entries
    cab += struct.pack("<IHH", 0, len(block), len(data)) + block
    struct.pack_into("<I", cab, 8, len(cab))
    return bytes(cab)


def unpacked(cab):
    """Every file of a cabinet: name and data, by its folders (stored or MSZIP)."""
    nfolders, nfiles = struct.unpack_from("<HH", cab, 26)
    folders = []
    for i in range(nfolders):
        at, blocks, kind = struct.unpack_from("<IHH", cab, 36 + 8 * i)
        data = b""
        for _ in range(blocks):
            _, size, _ = struct.unpack_from("<IHH", cab, at)
            raw = cab[at + 8:at + 8 + size]
            data += zlib.decompress(raw[2:], -15) if kind == 1 else raw
            at += 8 + size
        folders.append(data)
    out, at = {}, struct.unpack_from("<I", cab, 16)[0]
    for _ in range(nfiles):
        size, off, folder = struct.unpack_from("<IIH", cab, at)
        end = cab.index(b"\0", at + 16)
        out[cab[at + 16:end].decode()] = folders[folder][off:off + size]
        at = end + 1
    return out


class Tamperings(unittest.TestCase):
    def test_cab_with(self):
        """The cabinet keeps its files and their compressed blocks, and holds one more."""
        files = [("spantally.exe", b"MZ" + bytes(range(256)) * 40), ("README.txt", b"read me\r\n")]
        cab = cabinet(files)
        self.assertEqual(unpacked(cab), dict(files))
        more = damage.cab_with(cab, "setup.bat", b"@echo off\r\n")
        self.assertEqual(unpacked(more), dict(files + [("setup.bat", b"@echo off\r\n")]))
        self.assertEqual(struct.unpack_from("<I", more, 8)[0], len(more))
        data_at = struct.unpack_from("<I", cab, 36)[0]
        self.assertIn(cab[data_at:], more)

    def test_binpatch(self):
        with tempfile.NamedTemporaryFile() as f:
            f.write(b"\0spantally 1.3\0 Time\0 Time\0")
            f.flush()
            damage.binpatch(f.name, "text:spantally 1.3=spantally 0.0", "text: Time= Tima")
            self.assertEqual(damage.rd(f.name), b"\0spantally 0.0\0 Tima\0 Time\0")

    def test_buildinfo_short(self):
        d = tempfile.mkdtemp()
        r = damage.Rel(d)
        damage.wr(r.named("binfo"), b"Format: 1.0\nInstalled-Build-Depends:\n apt (= 2.6),\n nodejs (= 18),\n"
                  b" zlib1g (= 1)\nEnvironment:\n LANG=C\n")
        damage.buildinfo_short(r)
        self.assertEqual(damage.rd(r.named("binfo")), b"Format: 1.0\nInstalled-Build-Depends:\n nodejs (= 18),\n"
                         b" zlib1g (= 1)\nEnvironment:\n LANG=C\n")

    def test_sub_refuses_a_missing_pattern(self):
        with tempfile.NamedTemporaryFile() as f:
            f.write(b"Build-Distribution: bookworm (Debian 12.11)\n")
            f.flush()
            damage.sub(f.name, r"^Build-Distribution: \w+", "Build-Distribution: trixie")
            self.assertEqual(damage.rd(f.name), b"Build-Distribution: trixie (Debian 12.11)\n")
            self.assertRaises(SystemExit, damage.sub, f.name, r"^Build-Architecture: amd64$", "x")


class Table(unittest.TestCase):
    def test_names_what_exists(self):
        names = set(damage.targets.read())
        seen = set()
        for d in damaged.TABLE:
            with self.subTest(d.name):
                self.assertNotIn(d.name, seen)
                seen.add(d.name)
                self.assertTrue(d.why)
                for kind, *_ in d.tamperings:
                    self.assertIn(kind, damage.KINDS)
                ids = d.fail + d.pass_ + d.cannot
                self.assertEqual(len(ids), len(set(ids)), "a check named twice")
                for i in ids:
                    group, _, what = i.partition(".")
                    self.assertTrue(group in GROUPS or group in names, i)
                    self.assertRegex(what, r"^[a-z]+$")
                for kind, *args in d.tamperings:
                    if kind.startswith(("tgz", "deb", "rpm", "records")):
                        self.assertIn(args[0], names, "%s: a CPU first" % kind)

    def test_each_damage_is_judged(self):
        """A copy that verify must not pass names a check it fails, or what it says."""
        for d in damaged.TABLE:
            if d.status != 0:
                self.assertTrue(d.fail or d.cannot or d.says, d.name)
            else:
                self.assertTrue(d.all and not d.fail, d.name)


if __name__ == "__main__":
    unittest.main()
