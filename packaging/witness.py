#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""What the release's SBOM and buildinfo claim, each against a witness that
did not make the claim: the commit (its version, its time, the Debian
release its scripts build on), the target table, the Linux programs' link
records, and the packages the buildinfo says were installed.

  witness.py sbom SBOM VER TIME                  its version, time, and each program's CPU and system
  witness.py buildinfo BUILDINFO RECORDS VER TIME CODENAME
                                                 its version, environment, architectures, distribution
  witness.py toolchains RECORDS BUILDINFO        what the Windows and WebAssembly programs link,
                                                 at the versions of the packages installed
Each prints what it compared, and exits 1 naming each claim a witness
denies.
"""
import datetime
import json
import re
import sys

import targets

# The package installed to build the Windows or WebAssembly program that
# holds each component it links, and how that package's version gives the
# component's (the source package's) version.
HOLDS = {
    "mingw-w64": ("mingw-w64-x86-64-dev", r"(.+)"),
    # (GCC for mingw-w64 is versioned GCC's version + its own + a binNMU)
    "gcc-mingw-w64": ("g++-mingw-w64-x86-64-win32", r".+?\+([0-9.]+)(?:\+b[0-9]+)?"),
    "wasi-libc": ("wasi-libc", r"(.+)"),
    "llvm-toolchain-N": ("libc++-N-dev-wasm32", r"(.+)"),
}


def table():
    with open(targets.TABLE, encoding="utf-8") as f:
        return targets.parse(f.read())


def where(fname, ver, rows):
    """The CPU and system of the program in the release file fname."""
    for r in rows:
        if fname in ("spantally-%s-%s-linux.tar.gz" % (ver, r["name"]), "spantally_%s_%s.deb" % (ver, r["deb"]),
                     "spantally-%s-1.%s.rpm" % (ver, r["rpm"])):
            return r["name"], "linux"
    if fname.startswith("spantally-%s-x86_64-windows." % ver):
        return "x86_64", "windows"
    if fname in ("spantally-%s-wasi.wasm" % ver, "spantally-%s-npm.tgz" % ver, "spantally-%s.html" % ver):
        return "wasm32", "wasi"
    return None


def sbom(bom, ver, time, rows):
    bad = []
    meta = bom["metadata"]
    want = datetime.datetime.fromtimestamp(int(time), datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    for what, got, exp in [("its time", meta.get("timestamp"), want),
                           ("its version", meta["component"].get("version"), ver),
                           ("its package URL", meta["component"].get("purl"), "pkg:generic/spantally@" + ver)]:
        print("%s: %s" % (what, got))
        if got != exp:
            bad.append("the SBOM says %s is %s; the commit, %s" % (what, got, exp))
    n = 0
    for f in bom["components"]:
        for p in f.get("components", []):
            n += 1
            props = {q["name"]: q["value"] for q in p.get("properties", [])}
            got = (props.get("spantally:cpu"), props.get("spantally:os"))
            exp = where(f["name"], ver, rows)
            if p.get("version") != ver:
                bad.append("the SBOM says the program in %s is version %s" % (f["name"], p.get("version")))
            if got != exp:
                bad.append("the SBOM says the program in %s is for %s/%s; its file is for %s" % (
                    f["name"], got[0], got[1], exp and "/".join(exp)))
    print("%d programs, each of version %s, for the CPU and system its file is for" % (n, ver))
    if n == 0:
        bad.append("the SBOM names no program")
    return bad


def fields(text):
    """A Deb822 paragraph: each field's value, its lines joined."""
    out, name = {}, None
    for line in text.splitlines():
        if line.startswith(" ") and name:
            out[name] += "\n" + line.strip()
        elif ":" in line:
            name, _, v = line.partition(":")
            out[name] = v.strip()
    return out


def installed(binfo):
    """The buildinfo's Installed-Build-Depends, as {PACKAGE: VERSION}."""
    pkgs = re.findall(r"^(\S+) \(= ([^)]+)\),?$", fields(binfo).get("Installed-Build-Depends", ""), re.M)
    return dict(pkgs)


def buildinfo(binfo, records, ver, time, codename, rows):
    bad = []
    f = fields(binfo)
    env = dict(re.findall(r'^(\w+)="([^"]*)"$', f.get("Environment", ""), re.M))
    want_env = {"LC_ALL": "C.UTF-8", "SOURCE_DATE_EPOCH": str(time), "TZ": "UTC"}
    # (the architecture the building machine's own packages are for, as the
    # x86-64 program's link record has them)
    host = sorted({e["arch"] for t in records["targets"] if t["kind"] == "linux"
                   for e in t.get("linked", []) if e["file"].startswith("/usr/lib/x86_64-linux-gnu/")})
    checks = [
        ("Version", f.get("Version"), ver),
        ("Environment", env, want_env),
        ("Architecture", f.get("Architecture"), " ".join(["source"] + [r["deb"] for r in rows])),
        ("Build-Architecture", f.get("Build-Architecture"), host[0] if len(host) == 1 else "(one of %s)" % host),
        ("Build-Distribution", (f.get("Build-Distribution") or "").split(" ")[0], codename),
    ]
    for name, got, exp in checks:
        print("%s: %s" % (name, got))
        if got != exp:
            bad.append("the buildinfo's %s is %s, where its witness says %s" % (name, got, exp))
    return bad


def toolchains(records, binfo):
    bad = []
    have = installed(binfo)
    n = 0
    for t in records["targets"]:
        if t["kind"] == "linux":
            continue
        for link in t["links"]:
            key = re.sub(r"^(gcc|llvm-toolchain)-[0-9]+$", r"\1-N", link["src"])
            if key not in HOLDS:
                bad.append("%s links %s, which no installed package is known to hold" % (t["target"], link["src"]))
                continue
            pkg, form = HOLDS[key]
            pkg = pkg.replace("-N-", "-" + link["src"].rsplit("-", 1)[-1] + "-")
            got = have.get(pkg)
            m = re.fullmatch(form, got or "")
            print("%s: %s %s; the buildinfo installed %s %s" % (t["target"], link["src"], link["version"], pkg, got))
            n += 1
            if not m or m.group(1) != link["version"]:
                bad.append("%s: the records say %s %s, but the buildinfo installed %s %s" % (
                    t["target"], link["src"], link["version"], pkg, got))
    if n == 0:
        bad.append("no Windows or WebAssembly program in the records")
    return bad


def main(argv):
    def load(p):
        with open(p, encoding="utf-8") as f:
            return f.read()
    cmd, args = argv[1] if len(argv) > 1 else "", argv[2:]
    if cmd == "sbom" and len(args) == 3:
        bad = sbom(json.loads(load(args[0])), args[1], args[2], table())
    elif cmd == "buildinfo" and len(args) == 5:
        bad = buildinfo(load(args[0]), json.loads(load(args[1])), args[2], args[3], args[4], table())
    elif cmd == "toolchains" and len(args) == 2:
        bad = toolchains(json.loads(load(args[0])), load(args[1]))
    else:
        sys.exit(__doc__)
    for b in bad:
        print(b)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main(sys.argv)
