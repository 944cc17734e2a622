#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""An RPM's header, read by tag number, against what the release makes.

rpm -q names only the tags this machine's rpm knows, and a scriptlet in a
language or a tag it does not know would pass unseen. So the header is read
here, every tag by its number: a tag the release does not make fails, and
each tag the release sets has exactly the value the release gives it.

  rpmhead.py check RPM RECORD VER ARCH ISA TIME ROOT
      ISA: how rpm names the CPU in a package's provides, "(x86-64)";
      ROOT: its payload, unpacked, whose files' sizes and digests it names
  rpmhead.py dump RPM       every tag of the header, by number
"""
import hashlib
import json
import os
import struct
import sys

import manifest
import records

MAGIC = b"\x8e\xad\xe8\x01"

# Tags rpmbuild writes from the files and the build itself; their values are
# checked elsewhere (rpm -K for digests and sizes) or are rpm's own.
MADE = {
    63: "HEADERIMMUTABLE", 100: "HEADERI18NTABLE", 1045: "FILEVERIFYFLAGS", 1048: "REQUIREFLAGS",
    1049: "REQUIRENAME", 1050: "REQUIREVERSION", 1064: "RPMVERSION", 1095: "FILEDEVICES",
    1096: "FILEINODES", 1097: "FILELANGS", 1122: "OPTFLAGS", 1132: "PLATFORM",
    1140: "FILECOLORS", 1141: "FILECLASS", 1142: "CLASSDICT", 1143: "FILEDEPENDSX",
    1144: "FILEDEPENDSN", 1145: "DEPENDSDICT", 5062: "ENCODING",
    5092: "PAYLOADDIGEST", 5093: "PAYLOADDIGESTALGO", 5097: "PAYLOADDIGESTALT",
}
FLAGS = {"": 0, "%doc": 2, "%license": 128}
RPMSENSE_EQUAL = 8


def header(data, at):
    """The header at offset at: {tag: value} and the offset after it."""
    if data[at:at + 4] != MAGIC:
        raise ValueError("no RPM header at byte %d" % at)
    n, size = struct.unpack(">II", data[at + 8:at + 16])
    store = at + 16 + 16 * n
    tags = {}
    for i in range(n):
        tag, kind, off, count = struct.unpack(">IIII", data[at + 16 + 16 * i:at + 32 + 16 * i])
        if tag in tags:
            raise ValueError("tag %d twice in the header" % tag)
        tags[tag] = value(data, store + off, kind, count)
    return tags, store + size


def value(data, at, kind, count):
    if kind in (6, 8, 9):  # strings, each ending in a NUL
        out = []
        for _ in range(count if kind != 6 else 1):
            end = data.index(b"\0", at)
            out.append(data[at:end].decode("utf-8", "replace"))
            at = end + 1
        return out[0] if kind == 6 else out
    width = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8}.get(kind)
    if width is None:  # binary, or a type rpm does not define
        return data[at:at + count]
    fmt = ">" + {1: "B", 2: "B", 3: "H", 4: "I", 5: "Q"}[kind] * count
    return list(struct.unpack(fmt, data[at:at + width * count]))


def read(path):
    """The main header of the RPM at path (past its lead and signature)."""
    with open(path, "rb") as f:
        data = f.read()
    _, end = header(data, 96)
    tags, _ = header(data, end + (-end) % 8)
    return tags


def payload(root, files):
    """The sizes and SHA-256 digests of the files under root, as the header
    names them (a folder: 0 and no digest)."""
    sizes, digests = [], []
    for mode, _, path in files:
        if mode & 0o40000:
            sizes.append(0)
            digests.append("")
            continue
        with open(os.path.join(root, path.lstrip("/")), "rb") as f:
            data = f.read()
        sizes.append(len(data))
        digests.append(hashlib.sha256(data).hexdigest())
    return sizes, digests


def expected(rec, ver, arch, isa, time, root):
    """The tags the release sets, each with its value; root: the payload."""
    f = records.rpmfields(rec, ver)
    files = sorted(manifest.rpmentries(), key=lambda x: x[2])
    dirs = sorted({p.rsplit("/", 1)[0] + "/" for _, _, p in files})
    provides = sorted([("bundled(%s)" % n, v) for n, v in f["provides"]]
                      + [("spantally", ver + "-1"), ("spantally" + isa, ver + "-1")])
    day = time - time % 86400 + 43200  # (rpm keeps a changelog's day at noon)
    sizes, digests = payload(root, files)
    return {
        1028: sizes, 1035: digests, 5011: [8], 1009: [sum(sizes)],
        1000: "spantally", 1001: ver, 1002: "1", 1004: [f["summary"]], 1005: [f["description"]],
        1006: [time], 1007: "reproducible", 1014: f["license"], 1015: f["packager"],
        1016: [f["group"]], 1021: "linux", 1022: arch, 1044: "spantally-%s-1.src.rpm" % ver,
        1030: [m for m, _, _ in files], 1033: [0] * len(files), 1034: [time] * len(files),
        1036: [""] * len(files), 1037: [FLAGS[fl] for _, fl, _ in files],
        1039: ["root"] * len(files), 1040: ["root"] * len(files),
        1047: [n for n, _ in provides], 1112: [RPMSENSE_EQUAL] * len(provides),
        1113: [v for _, v in provides],
        1080: [day], 1081: ["%s - %s-1" % (f["packager"], ver)],
        1082: [f["changelog"]],
        1116: [dirs.index(p.rsplit("/", 1)[0] + "/") for _, _, p in files],
        1117: [p.rsplit("/", 1)[1] for _, _, p in files], 1118: dirs,
        1124: "cpio", 1125: "gzip", 1126: "9",
    }


def check(tags, want):
    """What is wrong with the header tags against want, one line each."""
    bad = []
    for tag in sorted(tags):
        if tag in want:
            if tags[tag] != want[tag]:
                bad.append("tag %d: %r, not %r" % (tag, tags[tag], want[tag]))
        elif tag not in MADE:
            bad.append("tag %d: not one the release makes (%r)" % (tag, tags[tag]))
    bad.extend("tag %d: missing" % t for t in sorted(set(want) - set(tags)))
    # (rpmbuild's own requirements alone: a scriptlet's interpreter would be one)
    bad.extend("tag 1049: requires %s" % n for n in tags.get(1049, []) if not n.startswith("rpmlib("))
    return bad


def main(argv):
    if argv[1] == "dump":
        for tag, v in sorted(read(argv[2]).items()):
            print(tag, MADE.get(tag, ""), repr(v))
        return 0
    _, _, path, rec, ver, arch, isa, time, root = argv
    want = expected(json.loads(records.read(rec)), ver, arch, isa, int(time), root)
    bad = check(read(path), want)
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
