#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""The release's Linux targets, packaging/targets, read here and nowhere else.

  targets.py bash    the table for a shell: tnames, the names in order, and
                     for each field an associative array T_FIELD by name
  targets.py json    the table as JSON: one object a target, fields by name

The table's column heading ("# name triplet ...") names its fields; it must
name those below, in their order, and every row must fill each of them.
"""
import json
import os
import shlex
import sys

FIELDS = ("name", "triplet", "deb", "rpm", "qemu", "cpu", "pie", "elf", "cflags", "libs")
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "targets")


class TableError(Exception):
    pass


def parse(text):
    """The targets of the table text, in order, each a dict by field name."""
    heading = None
    rows = []
    for num, line in enumerate(text.splitlines(), 1):
        words = line.split()
        if not words:
            continue
        if words[0] == "#":
            if words[1:2] == ["name"]:
                heading = tuple(words[1:])
            continue
        if words[0].startswith("#"):
            continue
        if heading != FIELDS:
            raise TableError("line %d: the column heading must be \"# %s\" before the first row, not %s"
                             % (num, " ".join(FIELDS), heading and "\"# " + " ".join(heading) + "\""))
        if len(words) != len(FIELDS):
            raise TableError("line %d: %d fields, not %d: %s" % (num, len(words), len(FIELDS), line))
        row = dict(zip(FIELDS, words))
        if any(r["name"] == row["name"] for r in rows):
            raise TableError("line %d: a second target named %s" % (num, row["name"]))
        if row["pie"] not in ("yes", "no") or row["libs"] not in ("host", "debian", "cross"):
            raise TableError("line %d: pie is yes or no, libs host, debian or cross: %s" % (num, line))
        rows.append(row)
    if not rows:
        raise TableError("no target in the table")
    return rows


def read(path=TABLE):
    """The table's targets, by name, in order."""
    with open(path, encoding="utf-8") as f:
        return {r["name"]: r for r in parse(f.read())}


def bash(rows):
    out = ["tnames=(%s)" % " ".join(shlex.quote(r["name"]) for r in rows)]
    for f in FIELDS:
        pairs = " ".join("[%s]=%s" % (shlex.quote(r["name"]), shlex.quote(r[f])) for r in rows)
        out.append("declare -gA T_%s=(%s)" % (f, pairs))
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 2 or argv[1] not in ("bash", "json"):
        sys.exit("usage: targets.py bash | json")
    try:
        rows = list(read().values())
    except (OSError, TableError) as e:
        sys.exit("packaging/targets: %s" % e)
    sys.stdout.write(bash(rows) if argv[1] == "bash" else json.dumps(rows, indent=2) + "\n")


if __name__ == "__main__":
    main(sys.argv)
