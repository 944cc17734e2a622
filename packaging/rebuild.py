#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""What a release made again says of the release: which Debian packages put
bytes into which of its files, and, for the files that differ, whether each
such package was at the buildinfo's version when it was made again.

  rebuild.py verdict BUILDINFO AGAIN FILE...
      BUILDINFO: the release's; AGAIN: the buildinfo of the release made
      again here, which names this machine's packages. For each FILE that
      differs, the packages that put bytes into it at other versions here.
      Exit 1: none (the file was changed, or the release is not
      reproducible); 2: some (nothing can be decided here).
"""
import fnmatch
import re
import sys

# Each file of a release (a pattern of its name) and the packages (patterns
# of their names) whose bytes, or whose way of writing bytes, are in it.
# Every package not named here for a file puts none into it; those that put
# none into any file are in NOBYTES, with the reason.
LINUX = ["g++*", "gcc*", "cpp*", "binutils*", "libc6-dev*", "libstdc++*", "libgcc*",
         "linux-libc-dev*", "cmake*", "base-files", "python3*", "jq", "gzip", "tar"]
PUTS = [
    ("spantally-*-linux.tar.gz", LINUX),
    ("spantally_*.deb", LINUX + ["dpkg", "xz-utils", "coreutils"]),
    ("spantally-*.rpm", LINUX + ["rpm*", "coreutils"]),
    ("spantally-*-windows.zip", ["g++-mingw-w64*", "gcc-mingw-w64*", "binutils-mingw-w64*",
                                 "mingw-w64*", "cmake*", "zip", "python3*", "sed", "groff*"]),
    ("spantally-*-windows.msi", ["g++-mingw-w64*", "gcc-mingw-w64*", "binutils-mingw-w64*",
                                 "mingw-w64*", "cmake*", "wixl", "msitools", "faketime",
                                 "python3*", "coreutils", "groff*"]),
    ("spantally-*-wasi.wasm", ["clang*", "lld*", "wasi-libc", "libc++*", "libclang-rt*",
                               "cmake*"]),
    ("spantally-*-npm.tgz", ["clang*", "lld*", "wasi-libc", "libc++*", "libclang-rt*",
                             "cmake*", "tar", "gzip", "python3*"]),
    ("spantally-*.html", ["clang*", "lld*", "wasi-libc", "libc++*", "libclang-rt*", "cmake*",
                          "python3*"]),
    ("spantally-*-third-party-source.tar", ["tar", "apt", "libc6-dev*"]),
    ("spantally-[0-9]*.tar.gz", ["git", "gzip"]),
    # (the source packages and versions of what each program links)
    ("spantally-*-records.json", ["libc6-dev*", "libstdc++*", "libgcc*", "mingw-w64*",
                                  "gcc-mingw-w64*", "wasi-libc", "libc++*", "libclang-rt*",
                                  "python3*"]),
    # (they name every package, or every file's checksum)
    ("spantally-*.buildinfo", ["*"]),
    ("spantally-*.cdx.json", ["*"]),
    ("SHA256SUMS", ["*"]),
]
NOBYTES = {
    "qemu-user-static": "runs the tests of the other CPUs' programs",
    "wine": "runs the tests of the Windows program",
    "wine64": "runs the tests of the Windows program",
    "libgtest-dev": "builds the tests, which are not released",
    "chromium": "runs the web page's test",
    "chromium-driver": "runs the web page's test",
    "python3-selenium": "drives the web page's test",
}


def packages(text):
    """{package: version} of a buildinfo's Installed- and Fetched-Build-Depends."""
    got, inside = {}, False
    for line in text.splitlines():
        if not line.startswith(" "):
            inside = line in ("Installed-Build-Depends:", "Fetched-Build-Depends:")
            continue
        m = re.match(r" (\S+) \(= ([^)]+)\)", line)
        if inside and m:
            got[m.group(1)] = m.group(2)
    return got


def puts(name):
    """The package patterns that put bytes into the file name."""
    for pattern, pkgs in PUTS:
        if fnmatch.fnmatchcase(name, pattern):
            return pkgs
    raise ValueError("no package is known to put bytes into " + name)


def moved(name, was, now):
    """The packages that put bytes into file name and are at other versions
    (or missing) in now: "PACKAGE WAS -> NOW" each."""
    out, pats = [], puts(name)
    for pkg in sorted(set(was) | set(now)):
        base = pkg.split(":")[0]
        # (a file that names every package names those that put no bytes too)
        if (base in NOBYTES and pats != ["*"]) or not any(fnmatch.fnmatchcase(base, p)
                                                           for p in pats):
            continue
        if was.get(pkg) != now.get(pkg):
            out.append("%s %s -> %s" % (pkg, was.get(pkg, "(none)"), now.get(pkg, "(none)")))
    return out


def verdict(was, now, names):
    lines, undecided = [], False
    for name in names:
        m = moved(name, was, now)
        undecided = undecided or bool(m)
        lines.append("%s: %s" % (name, "; ".join(m) if m else
                                  "every package that puts bytes into it at the buildinfo's version"))
    return lines, 2 if undecided else 1


def main(argv):
    if len(argv) < 4 or argv[1] != "verdict":
        raise SystemExit(__doc__)
    with open(argv[2], encoding="utf-8") as f:
        was = packages(f.read())
    with open(argv[3], encoding="utf-8") as f:
        now = packages(f.read())
    lines, code = verdict(was, now, argv[4:])
    sys.stdout.write("".join(l + "\n" for l in lines))
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv))
