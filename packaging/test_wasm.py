# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""Tests of packaging/wasm.py: the npm package's package.json and the web page."""
import base64
import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wasm  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class PackageJson(unittest.TestCase):
    def test_runs_nothing_on_install_and_needs_nothing(self):
        pkg = json.loads(wasm.packagejson("1.3"))
        self.assertEqual((pkg["name"], pkg["version"], pkg["license"]), ("spantally", "1.3", "MIT"))
        for key in ("dependencies", "scripts", "optionalDependencies", "peerDependencies"):
            self.assertNotIn(key, pkg)
        self.assertEqual(pkg["bin"], {"spantally": "bin/spantally.js"})
        self.assertEqual(pkg["engines"], {"node": ">=20"})

    def test_names_each_file_it_holds_once(self):
        paths = [p for _, p, _ in wasm.NPMFILES]
        self.assertEqual(sorted(json.loads(wasm.packagejson("1.3"))["files"]), sorted(paths))
        self.assertEqual(len(set(paths)), len(paths))
        self.assertIn("man/spantally.1", json.loads(wasm.packagejson("1.3"))["man"])
        for src, _, _ in wasm.NPMFILES:
            if not src.startswith("@"):
                self.assertTrue(os.path.isfile(os.path.join(TOP, src)), src)
        self.assertEqual(wasm.npmfiles().splitlines()[1], "@wasm spantally.wasm 0644")
        listed = wasm.npmlist().splitlines()
        self.assertEqual(listed[0], "-rw-r--r-- package/package.json")
        self.assertIn("-rwxr-xr-x package/bin/spantally.js", listed)
        self.assertEqual(len(listed), len(paths) + 1)


class Page(unittest.TestCase):
    def template(self):
        return wasm.read(os.path.join(TOP, "web", "spantally.html"))

    def test_holds_the_module_and_the_notices_as_given(self):
        module = bytes(range(256)) + b"\0asm"
        page = wasm.page(self.template(), module, "A & B <c>\n", "1.3")
        self.assertEqual(wasm.module(page), module)
        # (no time in the gzip header: a release made again must match)
        packed = base64.b64decode(re.search(r'gzip-base64">([^<]*)<', page).group(1))
        self.assertEqual(packed[4:8], b"\0\0\0\0")
        self.assertIn("A &amp; B &lt;c&gt;\n</pre>", page)
        self.assertIn("<title>spantally 1.3: add up time intervals</title>", page)
        for mark in wasm.MARKS:
            self.assertNotIn(mark, page)

    def test_refuses_a_template_that_marks_a_place_twice_or_not_at_all(self):
        t = self.template()
        with self.assertRaises(ValueError):
            wasm.page(t.replace("@WASM@", "@WASM@@WASM@"), b"", "", "1.3")
        with self.assertRaises(ValueError):
            wasm.page(t.replace("@NOTICES@", ""), b"", "", "1.3")
        with self.assertRaises(ValueError):
            wasm.module("<html></html>")

    def test_loads_nothing_from_anywhere(self):
        t = self.template()
        self.assertNotIn(" src=", t)
        self.assertNotIn("http", t.replace("http-equiv", ""))
        self.assertIn("default-src 'none'", t)


if __name__ == "__main__":
    unittest.main()
