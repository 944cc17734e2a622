#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""The WebAssembly program's two packages, as packaging/release makes them
and packaging/verify makes them again to compare: the npm package and the
web page.

  wasm.py packagejson VER        the npm package's package.json
  wasm.py npmfiles               "SOURCE PATH MODE" for each file of the npm
                                 package but package.json: SOURCE is a file
                                 of the tree, @wasm (the module) or @notices
  wasm.py npmlist                "PERMS package/PATH" for each file of the
                                 packed package, as tar -tv shows it
  wasm.py page TEMPLATE WASM NOTICES VER
                                 the web page: TEMPLATE (web/spantally.html)
                                 with the module and the notices inlined
  wasm.py module PAGE            the module a page holds
"""
import base64
import gzip
import html
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import manifest  # noqa: E402

# (the package's own files, in the order npm lists them, with their modes)
NPMFILES = [
    ("npm/bin/spantally.js", "bin/spantally.js", "0755"),
    ("@wasm", "spantally.wasm", "0644"),
    ("man/spantally.1", "man/spantally.1", "0644"),
    ("README.md", "README.md", "0644"),
    ("LICENSE", "LICENSE", "0644"),
    ("@notices", "THIRD-PARTY-NOTICES", "0644"),
]


def packagejson(ver):
    """No dependencies and no scripts: what npm installs runs nothing."""
    pkg = {
        "name": "spantally",
        "version": ver,
        "description": "Add up a list of time intervals (the WebAssembly program, run by Node.js)",
        "keywords": ["time", "duration", "timesheet", "hours", "cli"],
        "license": "MIT",
        "author": "The spantally authors",
        "bin": {"spantally": "bin/spantally.js"},
        "man": ["man/spantally.1"],
        "files": [path for _, path, _ in NPMFILES],
        "engines": {"node": ">=20"},
    }
    return json.dumps(pkg, indent=2) + "\n"


def npmfiles():
    return "".join("%s %s %s\n" % f for f in NPMFILES)


def npmlist():
    files = [("package.json", "0644")] + [(path, mode) for _, path, mode in NPMFILES]
    return "".join("%s package/%s\n" % (manifest.perms(mode), path) for path, mode in files)


MARKS = ("@VERSION@", "@NOTICES@", "@WASM@")


def page(template, wasm, notices, ver):
    """One file that needs nothing else: the module gzipped, as base64 (a
    third of its size; the page unpacks it), the notices as text, each where
    the template marks it once."""
    for m in MARKS:
        if template.count(m) != (2 if m == "@VERSION@" else 1):
            raise ValueError("the page's template marks %s %d times" % (m, template.count(m)))
    return (template.replace("@VERSION@", html.escape(ver))
            .replace("@NOTICES@", html.escape(notices, quote=False))
            .replace("@WASM@", base64.b64encode(gzip.compress(wasm, 9, mtime=0)).decode("ascii")))


def module(text):
    m = re.search(r'<script id="module" type="application/gzip-base64">([A-Za-z0-9+/=]*)</script>',
                  text)
    if m is None:
        raise ValueError("the page holds no module")
    return gzip.decompress(base64.b64decode(m.group(1), validate=True))


def read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        return f.read()


def main(argv):
    cmd, args = argv[1], argv[2:]
    if cmd == "packagejson":
        sys.stdout.write(packagejson(args[0]))
    elif cmd == "npmfiles":
        sys.stdout.write(npmfiles())
    elif cmd == "npmlist":
        sys.stdout.write(npmlist())
    elif cmd == "page":
        sys.stdout.write(page(read(args[0]), read(args[1], "rb"), read(args[2]), args[3]))
    elif cmd == "module":
        sys.stdout.buffer.write(module(read(args[0])))
    else:
        raise SystemExit("wasm.py: no command " + cmd)


if __name__ == "__main__":
    main(sys.argv)
