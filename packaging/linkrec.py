#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""The link record of a Linux program: every file its link opened, as the
linker's own map names it, each traced to the Debian package it came from,
with that package's version and the source package that gave it. What the
release says a program links (Built-Using, the notices, the SBOM, the records
file) is made from this record, never from what this machine has installed.

  linkrec.py make MAP [LIBROOT DEB...]  the record (JSON) of the link whose map
                                        is MAP; a file under LIBROOT comes from
                                        one of the DEBs unpacked there, any
                                        other from a package installed here
  linkrec.py sources RECORD             its "SOURCE VERSION" lines, sorted
  linkrec.py check RECORDS              each Linux target of the release's
                                        records file links what its link record
                                        says, no more and no less
  linkrec.py packages RECORDS           the packages the link records name, one
                                        "PACKAGE:ARCH=VERSION" a line, to fetch
  linkrec.py against RECORDS DEB...     each file a link record names is, byte
                                        for byte, the one its package holds: the
                                        DEBs, as Debian's archive serves them
"""
import hashlib
import json
import os
import re
import subprocess
import sys

# Which source package's work a library package holds (a cross toolchain's
# copy is built from it, and names it in its Built-Using).
GIVES = (("libc6-dev", "glibc"), ("libstdc++-", "gcc-"), ("libgcc-", "gcc-"))
FIELDS = ("Package", "Architecture", "Version", "Source", "Built-Using")


class LinkError(Exception):
    pass


def loads(maptext):
    """The files the link opened, in order, once each: the map's LOAD lines
    that name a file by its full path (the program's own objects are named
    relative to the build)."""
    seen = []
    for line in maptext.splitlines():
        m = re.match(r"LOAD (/\S+)$", line)
        if m:
            p = os.path.normpath(m.group(1))
            if p not in seen:
                seen.append(p)
    if not seen:
        raise LinkError("the map names no file the link opened")
    return seen


def isof(name, src):
    """Is the source package name src's, or, for a prefix such as "gcc-",
    one of its major versions?"""
    return name == src or (src.endswith("-") and re.fullmatch(re.escape(src) + r"[0-9]+", name) is not None)


def origin(fields):
    """The source package and version that a library package's files are
    the work of, from its control fields."""
    pkg = fields["Package"]
    for prefix, src in GIVES:
        if pkg.startswith(prefix):
            break
    else:
        raise LinkError("a program links %s, which gives no known library" % pkg)
    srcfield = fields.get("Source") or pkg
    m = re.match(r"(\S+)(?: \((\S+)\))?$", srcfield)
    name, ver = m.group(1), m.group(2) or fields["Version"]
    if isof(name, src):
        return name, ver
    # (a cross toolchain's package: the source it was built from)
    used = re.findall(r"([a-z0-9.+-]+) \(= ([^)]+)\)", fields.get("Built-Using") or "")
    found = [(n, v) for n, v in used if isof(n, src)]
    if len(found) != 1:
        raise LinkError("%s names no one source of %s in Built-Using" % (pkg, src.rstrip("-")))
    return found[0]


def debfields(deb):
    out = subprocess.run(["dpkg-deb", "-f", deb] + list(FIELDS), capture_output=True, text=True, check=True).stdout
    return dict(re.findall(r"^([A-Za-z-]+): (.*)$", out, re.M))


def debfiles(deb):
    out = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True, check=True).stdout
    # (the name is the last field, "./usr/lib/...", but for a link's " -> ")
    return [os.path.normpath("/" + l.split(None, 5)[5].split(" -> ")[0].lstrip("./"))
            for l in out.splitlines() if l.strip()]


def installed(path):
    """The control fields of the package installed here that holds path."""
    for p in dict.fromkeys([path, os.path.realpath(path)]):
        for q in (p, re.sub(r"^/usr/(s?bin|lib)/", r"/\1/", p)):
            r = subprocess.run(["dpkg", "-S", q], capture_output=True, text=True)
            if r.returncode == 0:
                pkg = r.stdout.split(":")[0].split(",")[0].strip()
                out = subprocess.run(["dpkg-query", "-W", "-f=" + "".join("%s: ${%s}\\n" % (f, f) for f in FIELDS),
                                      pkg], capture_output=True, text=True, check=True).stdout
                return {k: v for k, v in re.findall(r"^([A-Za-z-]+): (.*)$", out, re.M)}
    raise LinkError("no package installed here holds %s" % path)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def make(maptext, libroot=None, debs=(), owner=installed, fields=debfields, files=debfiles):
    """The link record: one entry a file the link opened."""
    held = {}
    for deb in debs:
        f = fields(deb)
        for p in files(deb):
            held[p] = f
    rec = []
    for path in loads(maptext):
        if libroot and path.startswith(os.path.normpath(libroot) + "/"):
            name = path[len(os.path.normpath(libroot)):]
            if name not in held:
                raise LinkError("%s is in no package fetched for this link" % name)
            f = held[name]
        else:
            name, f = path, owner(path)
        src, srcver = origin(f)
        rec.append({"file": name, "sha256": sha256(path), "package": f["Package"],
                    "arch": f["Architecture"], "version": f["Version"], "src": src, "srcversion": srcver})
    return rec


def sources(rec):
    """What the program links, as "SOURCE VERSION" lines (records.py record)."""
    return "".join("%s %s\n" % sv for sv in sorted({(e["src"], e["srcversion"]) for e in rec}))


def check(records):
    """Each Linux target's links against its link record: the list of what
    did not agree (empty: all did)."""
    bad = []
    linux = [t for t in records["targets"] if t["kind"] == "linux"]
    if not linux:
        bad.append("no Linux target in the records file")
    for t in linux:
        want = sources(t.get("linked") or [])
        got = "".join("%s %s\n" % (l["src"], l["version"]) for l in sorted(t["links"], key=lambda l: (l["src"], l["version"])))
        if not want:
            bad.append("%s: no link record" % t["target"])
        elif got != want:
            bad.append("%s: links %s, but its link record says %s" % (t["target"], got.strip().replace("\n", ", "),
                                                                     want.strip().replace("\n", ", ")))
        else:
            print("%s: %s (%d files linked)" % (t["target"], want.strip().replace("\n", ", "), len(t["linked"])))
    return bad


def linux(records):
    return [t for t in records["targets"] if t["kind"] == "linux"]


def packages(records):
    """What to fetch from Debian's archive: "PACKAGE:ARCH=VERSION" lines."""
    got = {(e["package"], e["arch"], e["version"]) for t in linux(records) for e in t.get("linked", [])}
    return "".join("%s%s=%s\n" % (p, "" if a == "all" else ":" + a, v) for p, a, v in sorted(got))


def hashes(tar, names):
    """The SHA-256 of each of names in a package's data (a link followed), or
    None for one it does not hold."""
    import tarfile
    with tarfile.open(fileobj=tar) as t:
        m = {x.name.lstrip("."): x for x in t.getmembers()}
        out = {}
        for name in names:
            x = m.get(name)
            for _ in range(8):
                if x is None or not x.issym():
                    break
                x = m.get(os.path.normpath(os.path.join(os.path.dirname(x.name.lstrip(".")), x.linkname)))
            out[name] = hashlib.sha256(t.extractfile(x).read()).hexdigest() if x is not None and x.isfile() else None
        return out


def against(records, debs, fields=debfields):
    """Each linked file against its package's: the list of what differs."""
    import io
    have = {}
    for d in debs:
        f = fields(d)
        have[(f["Package"], f["Architecture"], f["Version"])] = d
    want = {}
    for t in linux(records):
        for e in t.get("linked", []):
            want.setdefault((e["package"], e["arch"], e["version"]), []).append((t["target"], e))
    bad, n = [], 0
    for key, entries in sorted(want.items()):
        d = have.get(key)
        if d is None:
            bad.append("no package %s %s %s to compare %s with" % (key + (entries[0][1]["file"],)))
            continue
        data = subprocess.run(["dpkg-deb", "--fsys-tarfile", d], capture_output=True, check=True).stdout
        got = hashes(io.BytesIO(data), {e["file"] for _, e in entries})
        for target, e in entries:
            n += 1
            if got[e["file"]] != e["sha256"]:
                bad.append("%s: %s is not the file %s %s holds (SHA-256 %s, not %s)" % (
                    target, e["file"], key[0], key[2], got[e["file"]] or "(no such file)", e["sha256"]))
    print("%d files linked, each compared with its package's" % n)
    return bad


def main(argv):
    try:
        if argv[1:2] == ["make"] and len(argv) >= 3:
            with open(argv[2], encoding="utf-8") as f:
                out = make(f.read(), argv[3] if len(argv) > 3 else None, argv[4:])
            sys.stdout.write(json.dumps(out, indent=2) + "\n")
        elif argv[1:2] == ["sources"] and len(argv) == 3:
            with open(argv[2], encoding="utf-8") as f:
                sys.stdout.write(sources(json.load(f)))
        elif argv[1:2] == ["packages"] and len(argv) == 3:
            with open(argv[2], encoding="utf-8") as f:
                sys.stdout.write(packages(json.load(f)))
        elif argv[1:2] == ["against"] and len(argv) >= 3:
            with open(argv[2], encoding="utf-8") as f:
                bad = against(json.load(f), argv[3:])
            for b in bad:
                print(b)
            sys.exit(1 if bad else 0)
        elif argv[1:2] == ["check"] and len(argv) == 3:
            with open(argv[2], encoding="utf-8") as f:
                bad = check(json.load(f))
            for b in bad:
                print(b)
            sys.exit(1 if bad else 0)
        else:
            sys.exit(__doc__)
    except LinkError as e:
        sys.exit("linkrec.py: %s" % e)


if __name__ == "__main__":
    main(sys.argv)
