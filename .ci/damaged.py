#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""CI's damaged releases: each a copy of the signed release with tamperings
(.ci/damage.py), signed again where a careless or hostile signer would, and
the checks of packaging/verify it must fail, pass, or leave undecided, named
by their IDs. Every copy is verified at once, meanwhile; then each verdict
is judged, by ID, from the verdicts verify writes.

  damaged.py run DIST SCRATCH CLEAN
      DIST the signed release, SCRATCH a folder of CI's holding key.asc and
      other.asc (and $GNUPGHOME the signing key), the copies made in its
      folder damaged/; CLEAN the verdicts of verify on DIST. Every check verify passed on DIST must fail on some damaged
      copy (a CPU's checks counted once, as CPU.what).
"""
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(TOP, "packaging"))
import damage  # noqa: E402
import targets  # noqa: E402


class Copy:
    """NAME, its TAMPERINGS (damage.py kind and arguments each); the checks
    it must FAIL and PASS. With resign, its SHA256SUMS, the buildinfo's
    checksums, the SBOM's hashes and the signatures are made again, so that
    only the check named for a damage can see it. STATUS is verify's exit
    status; CANNOT the checks it must leave undecided; SAYS what verify must
    say; ALL, every check runs (not only those named)."""

    def __init__(self, name, tamperings, fail=(), pass_=(), resign=True, key="key.asc", status=1, cannot=(),
                 says=None, all_=False, why=""):
        self.name, self.tamperings, self.fail, self.pass_ = name, tamperings, list(fail), list(pass_)
        self.resign, self.key, self.status, self.cannot = resign, key, status, list(cannot)
        self.says, self.all, self.why = says, all_, why


V = "VER"  # (replaced by the release's version in file names)
TABLE = [
    Copy("bad", [("byte", "spantally_VER_s390x.deb", "5000"), ("remove", "spantally-VER-1.i686.rpm")],
         ["release.files", "release.sums", "release.signatures", "release.lintian", "sbom.files"],
         resign=False, key="other.asc",
         why="a changed byte, a missing file, and signatures checked against another key"),
    Copy("hidden", [("deb-field", "aarch64", "Built-Using"), ("tgz-owned", "aarch64"), ("deb-postinst", "s390x"),
                    ("tgz-notices", "x86_64"), ("zip-notices-empty",), ("src-extra",), ("third-nodsc",),
                    ("buildinfo-short",)],
         ["aarch64.agree", "aarch64.builtusing", "aarch64.contents", "s390x.control", "x86_64.agree",
          "windows.agree", "release.source", "thirdparty.debian", "thirdparty.whole", "buildinfo.fields"],
         ["release.sums", "release.signatures", "sbom.files"],
         why="damage that only the check named for it can catch, the rest signed again"),
    Copy("progs", [("tgz-prog", "x86_64", "execstack", "text:spantally VER=spantally VER0"),
                   ("tgz-prog", "i686", "text: Time= Tima"), ("tgz-other", "riscv64", "aarch64"),
                   ("rpm-as", "s390x", "ppc64le"),
                   ("zip-exe", "noaslr", "version", "text: Time= Tima", "text:spantally VER=spantally VER0"),
                   ("msi-noenv",), ("records-linked", "armv7")],
         ["armv7.builtusing", "records.linked", "i686.contents", "windows.contents", "riscv64.cpu",
          "x86_64.hardened", "x86_64.version", "i686.root", "s390x.rpmheader", "windows.pe", "windows.resource",
          "windows.version", "windows.session", "windows.unicode", "windows.install", "windows.installspaces"],
         why="programs damaged where only their own checks look"),
    Copy("wasmbad", [("wasm-patch", "text: Time= Tima"), ("npm-bad",), ("page-script",)],
         ["wasm.module", "wasm.npmcontents", "wasm.page", "wasm.agree", "wasm.npmsession"],
         why="the WebAssembly program's files, each damaged where only its own checks look"),
    Copy("whole", [("rpm-recipe", "armel", r"^Release: 1$", r"Release: 1\nEpoch: 9", r"^%changelog$",
                    r'%post -p <lua>\nprint("x")\n\n%changelog'),
                   ("msi-action",), ("deb-copyright", "mips64el"), ("npm-notice-line",), ("sbom-licence",),
                   ("buildinfo-fetched", "arm64"), ("zip-docs",), ("records-links", "aarch64"),
                   ("tgz-folder", "i686")],
         ["armel.rpmheader", "windows.msitables", "mips64el.notices", "wasm.notices", "sbom.whole",
          "buildinfo.fields", "windows.manual", "windows.notices", "windows.contents", "i686.contents",
          "records.linked", "records.whole"],
         ["armel.contents", "mips64el.control", "sbom.files", "release.sums", "wasm.agree", "windows.agree"],
         why="what the packages say of themselves, changed where only the check that makes it again whole looks"),
    Copy("readers1", [("zip-extra",), ("tgz-xattr", "aarch64"), ("src-gzip",), ("deb-gzip", "armv7"),
                      ("rpm-recipe", "s390x", r"^/usr/bin/spantally$", "%verify(not md5 size mtime) /usr/bin/spantally"),
                      ("msi-stream",), ("sbom-version",), ("buildinfo-env",), ("third-script",), ("wasi-version",)],
         ["windows.zipremade", "windows.msiremade", "aarch64.remade", "release.source", "armv7.remade",
          "s390x.remade", "sbom.witness", "buildinfo.witness", "thirdparty.whole", "toolchains.witness"],
         ["release.sums", "release.signatures", "i686.remade"],
         why="containers that hold more than their members; records that their witness denies"),
    Copy("readers2", [("zip-comment",), ("tgz-trailing", "i686"), ("deb-xattr", "ppc64le"),
                      ("rpm-recipe", "armel", r"^/usr/bin/spantally$", "%lang(zz) /usr/bin/spantally"),
                      ("sbom-os",), ("buildinfo-host",), ("third-patch",)],
         ["windows.zipremade", "i686.remade", "ppc64le.remade", "armel.remade", "sbom.witness",
          "buildinfo.witness", "thirdparty.debian"],
         ["release.sums", "thirdparty.whole", "windows.msiremade"],
         why="the same; the .dsc's checksums made to match, so that only Debian's index knows"),
    Copy("readers3", [("zip-trailing",), ("tgz-member", "x86_64", "i686"),
                      ("rpm-recipe", "riscv64", r"^AutoReqProv: no$",
                       r"AutoReqProv: no\nRequires: rpmlib(NoSuchFeature) <= 4.99-1"),
                      ("npm-member",), ("records-libc", "aarch64")],
         ["windows.zipremade", "x86_64.remade", "riscv64.remade", "wasm.npmremade", "records.libraries"],
         ["release.sums", "armel.remade", "records.linked"],
         why="the same; a link record whose C library is not the one its package holds"),
    Copy("readers4", [("zip-hidden",), ("rpm-signed", "mips64el", "else@spantally.example"), ("msi-cabfile",)],
         ["windows.zipremade", "mips64el.remade", "windows.msiremade"],
         ["release.sums", "windows.contents"],
         why="the same; an RPM signed by another key, a file in the installer's cabinet that no table names"),
    Copy("toolchain", [("mingw-version",)], ["toolchains.witness"],
         ["release.sums", "windows.zipremade", "windows.msiremade", "windows.agree", "windows.notices",
          "records.whole", "sbom.whole"],
         why="the mingw-w64 runtime's version said otherwise in every place that says it: only the packages the "
         "buildinfo installed deny it"),
    Copy("undecided", [("zip-docs",), ("buildinfo-at", "0.1", "groff-base")], status=2,
         cannot=["windows.manual"],
         says="CANNOT  windows.manual  windows: MANUAL.txt is the commit's manual page: not at the buildinfo's "
         "versions here: groff-base 0.1",
         why="the manual as text is not the one made here, and the buildinfo names another groff than this "
         "machine's, which it is rendered with: a check that cannot be made here says so (2)"),
    Copy("moved", [("buildinfo-at", "999:0", "chromium", "chromium-driver", "qemu-user-static", "wine", "wine64",
                    "python3-selenium")], status=0, all_=True,
         why="the release verified a week later, the test tools at other versions here: every check decides"),
    Copy("fifo", [("fifo", "SHA256SUMS.asc")], resign=False, says="holds what no release holds",
         why="a FIFO named as a release file would hang the reader"),
    Copy("newline", [("newline-name", "SHA256SUMS.asc", "spantally-VER.tar.gz.asc")], resign=False,
         says="holds what no release holds", why="a name with a line end would pass as the two names it shows"),
]


def resign(dist, ver):
    """The buildinfo's checksums, the SBOM's hash of each file, SHA256SUMS and
    the signatures, made again."""
    damage.sh(sys.executable, os.path.join(TOP, "packaging/records.py"), "rehash",
              os.path.join(dist, "spantally-%s.buildinfo" % ver))
    names = [line.split()[1] for line in open(os.path.join(dist, "SHA256SUMS")).read().splitlines()]

    def rehash(d):
        for c in d["components"]:
            if c.get("type") == "file" and c["name"] in names:
                c["hashes"][0]["content"] = damage.hashlib.sha256(damage.rd(os.path.join(dist, c["name"]))).hexdigest()
    damage.json_edit(os.path.join(dist, "spantally-%s.cdx.json" % ver), rehash)
    damage.wr(os.path.join(dist, "SHA256SUMS"), damage.sh("sha256sum", "--", *names, cwd=dist))
    damage.sh(os.path.join(TOP, "packaging/sign"), dist, "ci@spantally.example")


def start(d, dist, scratch, ver):
    """The copy made and signed, and verify started on it."""
    copy = os.path.join(scratch, "damaged", d.name)
    shutil.copytree(dist, copy, symlinks=True)
    for kind, *args in d.tamperings:
        damage.KINDS[kind](damage.Rel(copy), *(a.replace(V, ver) if a.startswith("spantally") else a for a in args))
    if d.resign:
        resign(copy, ver)
    cmd = [os.path.join(TOP, "packaging/verify"), "--key", os.path.join(scratch, d.key), "--verdicts",
           copy + ".json"]
    for c in ([] if d.all else d.fail + d.pass_ + d.cannot):
        cmd += ["--check", c]
    log = open(copy + ".log", "wb")
    return subprocess.Popen(cmd + [copy], stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)


def judge(d, status, copy):
    """What is wrong with verify's verdict on copy D, or nothing."""
    log = damage.rd(copy + ".log").decode("utf-8", "replace")
    said = json.loads(damage.rd(copy + ".json")) if os.path.exists(copy + ".json") else {}
    wrong = []
    if status != d.status:
        wrong.append("verify's status was %d, not %d" % (status, d.status))
    for ids_, want in ((d.fail, "failed"), (d.pass_, "ok"), (d.cannot, "cannot")):
        wrong += ["%s: %s, not %s" % (c, said.get(c, "not run"), want) for c in ids_ if said.get(c) != want]
    if d.all:
        wrong += ["%s: %s" % (c, v) for c, v in said.items() if v != "ok"]
        if not said:
            wrong.append("no check ran")
    if d.says and d.says not in log:
        wrong.append("verify did not say: " + d.says)
    return wrong, said, log


def percpu(id_, names):
    """A CPU's check as CPU.what: one for all CPUs."""
    head, _, rest = id_.partition(".")
    return "CPU." + rest if head in names else id_


def run(dist, scratch, clean):
    ver = damage.Rel(dist).ver
    jobs = []
    try:
        for d in TABLE:
            jobs.append((d, start(d, dist, scratch, ver)))
    except BaseException:
        for _, p in jobs:
            p.kill()
        raise
    # (an ID no check has fails verify, as a misspelt one in the table would)
    nocheck = subprocess.run([os.path.join(TOP, "packaging/verify"), "--check", "no.such.check", dist],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    bad, failing = 0, set()
    names = set(targets.read())
    for d, p in jobs:
        wrong, said, log = judge(d, p.wait(), os.path.join(scratch, "damaged", d.name))
        failing |= {percpu(c, names) for c, v in said.items() if v == "failed"}
        if wrong:
            bad += 1
            print("%s (%s): WRONG\n%s\n%s" % (d.name, d.why, "".join("  %s\n" % w for w in wrong),
                                              "".join("    " + line + "\n" for line in log.splitlines()[-25:])))
        else:
            print("%s: as it must be (%s)%s" % (d.name, d.why, "".join(
                "; failed " + " ".join(sorted(c for c, v in said.items() if v == "failed")) if d.fail else "")))
    if nocheck.returncode == 0 or b'no check has the ID "no.such.check"' not in nocheck.stdout:
        bad += 1
        print("verify --check no.such.check: status %d, %s" % (nocheck.returncode, nocheck.stdout.decode()[-300:]))
    else:
        print('verify --check no.such.check: fails, "no check has the ID"')
    # Every check verify made of the release is one a damaged release failed.
    made = {percpu(c, names) for c, v in json.loads(damage.rd(clean)).items() if v == "ok"}
    never = sorted(made - failing)
    if not made or never:
        bad += 1
        print("no damaged release fails the checks: " + " ".join(never or ["(none made)"]))
    else:
        print("each of the %d checks verify made (a CPU's counted once) fails on a damaged release" % len(made))
    return 1 if bad else 0


def main(argv):
    if len(argv) == 5 and argv[1] == "run":
        return run(*argv[2:])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
