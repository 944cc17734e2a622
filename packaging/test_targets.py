# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""The target table read by field name: what a row gives, what is refused."""
import os
import subprocess
import unittest

import targets

HEAD = "# name triplet deb rpm qemu cpu pie elf cflags libs\n"
ARM = "aarch64 aarch64-linux-gnu arm64 aarch64 qemu-aarch64-static - yes 64-LE-183 -mbranch-protection=standard debian\n"
RV = "riscv64 riscv64-linux-gnu riscv64 riscv64 qemu-riscv64-static - no 64-LE-243 - cross\n"


class Parse(unittest.TestCase):
    def test_fields_by_name(self):
        rows = targets.parse("# comment\n" + HEAD + ARM + "\n" + RV)
        self.assertEqual([r["name"] for r in rows], ["aarch64", "riscv64"])
        self.assertEqual(rows[0]["deb"], "arm64")
        self.assertEqual(rows[0]["libs"], "debian")
        self.assertEqual(rows[1]["cflags"], "-")

    def test_refused(self):
        cases = {
            "no heading": ARM,
            "a heading of other fields": "# name triplet rpm deb qemu cpu pie elf cflags libs\n" + ARM,
            "a field too few": HEAD + ARM.replace(" debian", ""),
            "a field too many": HEAD + ARM.replace("debian", "debian extra"),
            "a name twice": HEAD + ARM + ARM,
            "pie neither yes nor no": HEAD + ARM.replace(" yes ", " maybe "),
            "libs of no kind": HEAD + RV.replace(" cross", " other"),
            "no row": HEAD,
        }
        for why, text in cases.items():
            with self.subTest(why):
                with self.assertRaises(targets.TableError):
                    targets.parse(text)


class Shell(unittest.TestCase):
    def test_bash_reads_each_field_by_name(self):
        script = targets.bash(targets.parse(HEAD + ARM + RV))
        got = subprocess.run(["bash", "-euc", script + 'echo "${tnames[*]}|${T_deb[aarch64]}|${T_qemu[riscv64]}|${T_cflags[aarch64]}"'],
                             capture_output=True, text=True, check=True).stdout
        self.assertEqual(got, "aarch64 riscv64|arm64|qemu-riscv64-static|-mbranch-protection=standard\n")

    def test_a_field_misspelt_fails_the_script(self):
        script = targets.bash(targets.parse(HEAD + ARM))
        r = subprocess.run(["bash", "-euc", script + 'echo "${T_debb[aarch64]}"'], capture_output=True, text=True)
        self.assertNotEqual(r.returncode, 0)
        r = subprocess.run(["bash", "-euc", script + 'echo "${T_deb[arm64]}"'], capture_output=True, text=True)
        self.assertNotEqual(r.returncode, 0)

    def test_common_sh_declares_each_field(self):
        with open(os.path.join(os.path.dirname(targets.TABLE), "common.sh"), encoding="utf-8") as f:
            decl = [l.split()[2:] for l in f if l.startswith("declare -A T_")]
        self.assertEqual(decl, [["T_" + f for f in targets.FIELDS]])

    def test_the_release_table_parses(self):
        with open(targets.TABLE, encoding="utf-8") as f:
            rows = targets.parse(f.read())
        self.assertIn("x86_64", [r["name"] for r in rows])
        self.assertTrue(all(len(r) == len(targets.FIELDS) for r in rows))


if __name__ == "__main__":
    unittest.main()
