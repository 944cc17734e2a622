# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""jsonok.py SCHEMA DIR STATUS: judges what spantally --json left in DIR
(out: standard output, err: standard error, times.log: the report file, if
any) against the schema and against the run itself, and prints what the
document says, one line a list, note and total, for the test to compare.
Exit status 1, saying why, when it is not valid or does not agree."""
import json
import os
import sys

import jsonschema  # Debian's python3-jsonschema: without it, every --json test fails


def fail(why):
    print("jsonok: " + why)
    sys.exit(1)


def secs(t):
    return t["h"] * 3600 + t["m"] * 60 + t["s"]


def blocks(report):
    """The report file's blocks: each a header and its rows' columns."""
    out = []
    for line in report.replace("\r\n", "\n").split("\n"):
        if line.startswith((" Time\t", " Lists\t")):
            out.append((line.split("\t")[0].strip(), []))
        elif line and out:
            out[-1][1].append(line.split("\t"))
    return out


def main(schema, d, status):
    with open(schema, encoding="utf-8") as f:
        s = json.load(f)
    with open(os.path.join(d, "out"), encoding="utf-8") as f:
        text = f.read()
    if not text.endswith("}\n") or text.count("\n") != 1:
        fail("not one line of JSON: %r" % text[-80:])
    doc = json.loads(text)
    try:
        jsonschema.validate(doc, s, cls=jsonschema.Draft202012Validator)
    except jsonschema.ValidationError as e:
        fail("not valid: %s at %s" % (e.message, "/".join(map(str, e.absolute_path))))
    with open(os.path.join(d, "err"), encoding="utf-8") as f:
        err = f.read()
    if "".join(n["text"] for n in doc["notes"]) not in err:
        fail("the notes' texts are not standard error's:\n%s\n---\n%s" % (
            "".join(n["text"] for n in doc["notes"]), err))
    if doc["status"] != int(status):
        fail("status %d, and the run's was %s" % (doc["status"], status))
    for lst in doc["lists"]:
        for iv in lst["intervals"]:
            if iv["seconds"] != secs(iv):
                fail("line %d: seconds %d" % (iv["line"], iv["seconds"]))
    for t in [lst["total"] for lst in doc["lists"]] + ([doc["total"]] if doc["total"] else []):
        if int(t["seconds"]) != secs(t):
            fail("a total's seconds %s, its fields %d" % (t["seconds"], secs(t)))
    rep = os.path.join(d, "times.log")
    if os.path.exists(rep) and doc["lists"]:
        with open(rep, encoding="utf-8", newline="") as f:
            bs = blocks(f.read())
        lists = [b for b in bs if b[0] == "Time"]
        if len(lists) != len(doc["lists"]):
            fail("%d lists in the report, %d in the document" % (len(lists), len(doc["lists"])))
        for (_, rows), lst in zip(lists, doc["lists"]):
            if len(rows) != len(lst["intervals"]):
                fail("a list of %d rows in the report, %d intervals" % (len(rows), len(lst["intervals"])))
            if rows and rows[-1][1] != lst["total"]["report"]:
                fail("a list's total %s in the report, %s" % (rows[-1][1], lst["total"]["report"]))
        alls = [b for b in bs if b[0] == "Lists"]
        if alls and alls[0][1] and alls[0][1][-1][1] != doc["total"]["report"]:
            fail("the total of all %s in the report, %s" % (alls[0][1][-1][1], doc["total"]["report"]))
    for lst in doc["lists"]:
        print("list %s-%s end %s: %d, %s" % (lst["first"], lst["last"], lst["end"], len(lst["intervals"]),
                                             lst["total"]["report"]))
    t = doc["total"]
    print("total " + ("%s %s %s s %s h" % (t["report"], t["one_sign"], t["seconds"], t["hours"]) if t else "null"))
    for n in doc["notes"]:
        print("note %s %s%s%s%s" % (n["kind"], n["line"], " count %d" % n["count"] if "count" in n else "",
                                    " waiting" if n.get("waiting") else "",
                                    "".join(" [%s]" % x for x in n["suggest"])))
    print("limit %s status %d" % (doc["limit"], doc["status"]))


if __name__ == "__main__":
    main(*sys.argv[1:])
