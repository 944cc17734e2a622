#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""The web page, opened from disk in headless Chromium.

  check_page.py answers PAGE PROGRAM
      each text of the table typed (or pasted) into the page, with each set
      of options, must give the report and notes that PROGRAM (the native
      program) prints for the same text as standard input, with --quiet and
      those options.
  check_page.py use PAGE PROGRAM AXE SHOTS
      as a person uses it: the marks beside the line numbers and their
      words, a suggestion taken, no mark while a line is typed, every list
      or one, the layout at three sizes, dark, printed, by keyboard alone, the copy's
      feedback, the text kept over a reload, the speed of an update, the
      page's size; axe-core (AXE, its
      axe.min.js) finds nothing in each state; screenshots into SHOTS.

Exits 1, naming each failure."""
import contextlib
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

# What a person types (Enter is a line end; the page's text area takes no
# tab, which moves on to the next control).
TEXTS = [
    "1+30+0\n45+30\n",
    "1+30+0\n45+30\n\n4+0+0\n",
    "12+0",
    "8+0+0\n-0:-45:00\n-5+30\n 1+2+3\n",
    "3:45\n1h30m\n100\n1.5h\n7.5+0+0\n1+2+3+4\n",
    "-1+30+0\n-1+30+0\n",
    "0+0+54\n2147483647+0+0\n1+0+0\n95\n",
    "日本+0+0\n",
    "8+0+0\n\n7+30+0\n5\n\n\n-1+0+0\n",
]
OPTIONS = [[], ["--borrow"], ["--hours"], ["--all"], ["--all", "--borrow", "--hours"], ["--colon=ms"],
           ["--colon=hm", "--units", "--all"]]
# What a person pastes, at once: long texts (the limit, in one list and
# in the second of several).
PASTED = [
    ("0+1\n" * 300, [[], ["--all"]]),
    ("1+0+0\n\n" + "0+1\n" * 256 + "\n2+0+0\n", [[], ["--all", "--hours"]]),
    ("".join("%d+%d\n" % (i % 60, i % 7) + ("\n" if i % 250 == 249 else "") for i in range(1000)),
     [["--all", "--hours"]]),
]
LIMIT = 120 * 1024  # the page's size, at most


@contextlib.contextmanager
def browser():
    """Headless Chromium with a profile of its own, gone after it."""
    with tempfile.TemporaryDirectory() as profile:
        opts = webdriver.ChromeOptions()
        opts.binary_location = "/usr/bin/chromium"
        for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
                     "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--hide-scrollbars",
                     "--window-size=1280,800", "--user-data-dir=" + profile):
            opts.add_argument(flag)
        opts.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)
        try:
            yield driver
        finally:
            driver.quit()


def native(program, text, opts):
    # (standard input a file, as the page gives it)
    with tempfile.TemporaryFile() as f:
        f.write(text.encode())
        f.seek(0)
        r = subprocess.run([program, "--quiet"] + opts, stdin=f, capture_output=True, check=False)
    return r.stdout.decode(), r.stderr.decode()


def js(driver, script, *args):
    return driver.execute_script(script, *args)


def text_of(driver, ident):
    return js(driver, "return document.getElementById(arguments[0]).textContent;", ident)


def choose(driver, opts):
    """The page's controls as opts say (the page starts with every list)."""
    for box in ("borrow", "hours", "units", "all"):
        el = driver.find_element(By.ID, box)
        if el.is_selected() != ("--" + box in opts):
            el.click()
    colon = [o.split("=")[1] for o in opts if o.startswith("--colon=")]
    Select(driver.find_element(By.ID, "colon")).select_by_value(colon[0] if colon else "")


def paste(driver, text):
    js(driver, "const i = document.getElementById('input'); i.focus(); i.value = arguments[0];"
               "i.setSelectionRange(i.value.length, i.value.length);"
               "i.dispatchEvent(new InputEvent('input', {inputType: 'insertFromPaste'}));", text)


def settle(driver, want, seconds=3.0):
    """The report and notes once they equal want, or as they are after seconds."""
    got = None

    def same(d):
        nonlocal got
        got = (text_of(d, "report"), text_of(d, "notes"))
        return got == want
    try:
        WebDriverWait(driver, seconds, 0.05).until(same)
    except TimeoutException:
        pass
    return got


def opened(driver, url, opts=None, pasted=None):
    """The page loaded, with opts chosen and the text pasted, when given."""
    driver.get(url)
    WebDriverWait(driver, 10).until(lambda d: text_of(d, "total") != "")
    if opts is not None:
        choose(driver, opts)
    if pasted is not None:
        paste(driver, pasted)


def answers(page, program):
    url = pathlib.Path(page).resolve().as_uri()
    cases = [(t, o, False) for t in TEXTS for o in OPTIONS]
    cases += [(t, o, True) for t, opts in PASTED for o in opts]
    bad = 0
    with browser() as driver:
        for text, opts, pasted in cases:
            opened(driver, url, opts, text if pasted else None)
            if not pasted:
                driver.find_element(By.ID, "input").send_keys(text)
            want = native(program, text, opts)
            got = settle(driver, want)
            if got != want:
                bad += 1
                print("differs: %r %s\n  page:   %r\n  native: %r"
                      % (text[:60], " ".join(opts), got, want))
        bad += quiet_page(driver)
    print("the page: %d of %d texts as the program prints them" % (len(cases) - bad, len(cases)))
    return 1 if bad else 0


def quiet_page(driver):
    """No request left the page, and it said nothing on the console."""
    bad = 0
    got = js(driver, "return performance.getEntriesByType('resource').map(e => e.name);")
    if got:
        bad += 1
        print("the page fetched %s" % got)
    logs = [e for e in driver.get_log("browser") if e["level"] in ("SEVERE", "WARNING")]
    if logs:
        bad += 1
        print("the page's console: %s" % logs)
    return bad


# The marks: a text, every list or not, the word beside each line number
# that must have one (no other line has one), the total, and each list's
# (shown when there are several).
WEEK = "8+0+0\n0+30+0\n\n7+30+0\n\n6+0+0\n1+0+0\n\n8+15+0\n\n4+0+0\n"
MARKS = [
    ("1+30+0\n3:45\n5+0+0+1\n\n2+0+0\n1+0+0\n", False,
     {2: "not counted", 3: "in part", 4: "list ends", 5: "not read", 6: "not read"}, "6:30:00", []),
    ("1+30+0\n3:45\n5+0+0+1\n\n2+0+0\n1+0+0\n", True, {2: "not counted", 3: "in part"}, "9:30:00",
     ["6:30:00", "3:00:00"]),
    ("1+0+0\n5\n2+0+0\n", True, {2: "list ends"}, "3:00:00", ["1:00:00", "2:00:00"]),
    ("1+0+0\n5\n2+0+0\n", False, {2: "list ends", 3: "not read"}, "1:00:00", []),
    ("-1+-30+0\n1+0+0\n", True, {1: "sign"}, "0:30:00", []),
    ("\n5\n1+0+0\n", True, {2: "skipped"}, "1:00:00", []),
    (WEEK, True, {}, "35:15:00", ["8:30:00", "7:30:00", "7:00:00", "8:15:00", "4:00:00"]),
    (WEEK, False, {3: "list ends", **{n: "not read" for n in range(4, 12)}}, "8:30:00", []),
    ("0+1\n" * 256, True, {256: "too many"}, "–", []),
]
# Why a line is marked (every list or not), in the words a mark's panel gives.
WHY = [
    ("1+0+0\n3:45\n", True, 2, ["Line 2: This line is not counted", "Write 3+45 instead",
                                "Write 3+45+0 instead"]),
    ("1+0+0\n5+0+0+1\n", True, 2, ["Only part of this line is counted", "counted as 5 h 0 min 0 s"]),
    ("1+0+0\n\n2+0+0\n3+0+0\n", False, 2, ["The list ends at this empty line",
                                            "2 lines after it are not read"]),
    ("1+0+0\n\n2+0+0\n3+0+0\n", False, 4, ["Not read", "The list ended at line 2"]),
    ("0+1\n" * 256, True, 256, ["at most 255 intervals", "empty line before this line"]),
]
def marks(driver):
    return {int(b.get_attribute("data-line")): b.text.partition(" ")[2]
            for b in driver.find_elements(By.CSS_SELECTOR, "#gutter .mark")}


def use_marks(driver, url, axe):
    bad = []
    for text, every, *want in MARKS:
        opened(driver, url, ["--all"] if every else [], text)
        got = [marks(driver), total_of(driver),
               js(driver, "return [...document.querySelectorAll('#total li')].map(e => e.textContent.split(' ')[0]);")]
        if got != want:
            bad.append("%r%s: marks, total and lists %s, not %s"
                       % (text[:40], " (every list)" if every else "", got, want))
        bad += audit(driver, axe, "marks")
    for text, every, line, words in WHY:
        opened(driver, url, ["--all"] if every else [], text)
        driver.find_element(By.CSS_SELECTOR, '#gutter .mark[data-line="%d"]' % line).click()
        said = text_of(driver, "why")
        bad += ["line %d of %r: %r not in %r" % (line, text[:30], w, said) for w in words if w not in said]
    bad += audit(driver, axe, "a mark's reason")
    return bad


def total_of(driver):
    return js(driver, "return document.querySelector('#total .big').textContent;")


def use_suggestion(driver, url, axe):
    opened(driver, url, pasted="1+0+0\n3:45\n2+0+0\n")
    before = total_of(driver)
    driver.find_element(By.CSS_SELECTOR, '#gutter .mark[data-line="2"]').click()
    btn = [b for b in driver.find_elements(By.CSS_SELECTOR, "#why .suggest") if "3+45+0" in b.text]
    if not btn:
        return ["no suggestion 3+45+0 for 3:45"]
    btn[0].click()
    got = (js(driver, "return document.getElementById('input').value;"), before, total_of(driver), marks(driver))
    want = ("1+0+0\n3+45+0\n2+0+0\n", "3:00:00", "6:45:00", {})
    return ([] if got == want else ["a suggestion taken: %r, not %r" % (got, want)]) + audit(driver, axe, "a suggestion taken")


def use_typing(driver, url, axe):
    """Typed key by key, a line is never marked nor refused while it is typed."""
    opened(driver, url)
    box = driver.find_element(By.ID, "input")
    box.send_keys("2+0+0\n")
    bad = []
    for key in "1+30+0":
        box.send_keys(key)
        got = (marks(driver), text_of(driver, "notes"), total_of(driver))
        if got != ({}, "", "2:00:00"):
            bad.append("after %r typed: marks %s, notes %r, total %s" % (key, got[0], got[1], got[2]))
    try:
        WebDriverWait(driver, 3, 0.05).until(lambda d: total_of(d) == "3:30:00")
    except TimeoutException:
        bad.append("the typed line not counted once done: total %s" % total_of(driver))
    return bad


SIZES = [(1280, 800), (390, 844), (360, 740)]
TEN = "1+30+0\n45+30\n3:45\n8+0+0\n-0+15+0\n2+0+0\n\n1+0+0\n0+59+59\n12+0+1\n"
LAYOUT = r"""
const over = document.documentElement.scrollWidth > document.documentElement.clientWidth;
// (each match of pattern in the text under the elements sel names, that
// lies on more than one line)
const split = (sel, pattern) => {
    const found = [], r = document.createRange();
    for (const el of document.querySelectorAll(sel))
        for (let w = document.createTreeWalker(el, NodeFilter.SHOW_TEXT), n = w.nextNode(); n; n = w.nextNode())
            for (const m of n.textContent.matchAll(pattern)) {
                r.setStart(n, m.index);
                r.setEnd(n, m.index + m[0].length);
                if (new Set([...r.getClientRects()].map(b => Math.round(b.top))).size > 1)
                    found.push(m[0]);
            }
    return found;
};
const wrapped = split('#report', /[^\n]+/g);
const broken = split('label, .opt, button, summary, legend', /\S+/g);
const t = document.getElementById('total').getBoundingClientRect();
return {over, wrapped, broken, totalShown: t.top >= 0 && t.bottom <= innerHeight};
"""


def use_layout(driver, url, axe, shots):
    bad = []
    for w, h in SIZES:
        # (a phone's screen, as DevTools gives it: a window cannot be so narrow)
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": w, "height": h, "deviceScaleFactor": 1, "mobile": w < 900})
        opened(driver, url, ["--all", "--hours"])
        driver.find_element(By.ID, "input").send_keys(TEN)
        driver.find_element(By.ID, "input").send_keys(Keys.CONTROL, Keys.HOME)
        js(driver, "window.scrollTo(0, 0);")
        got = js(driver, LAYOUT)
        inner = js(driver, "return [innerWidth, innerHeight];")
        name = "%dx%d" % (w, h)
        if got["over"]:
            bad.append("%s (%dx%d inside): the page is wider than the screen" % (name, inner[0], inner[1]))
        if got["wrapped"]:
            bad.append("%s: report rows on more than one line: %s" % (name, got["wrapped"]))
        if got["broken"]:
            bad.append("%s: words broken across lines: %s" % (name, got["broken"]))
        if (w, h) == SIZES[0] and not got["totalShown"]:
            bad.append("%s: the total is not in the first screen" % name)
        driver.save_screenshot(os.path.join(shots, "page-%s.png" % name))
        bad += audit(driver, axe, name)
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    return bad


def use_dark(driver, url, axe):
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                           {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
    try:
        opened(driver, url, pasted=TEN)
        bg = js(driver, "return getComputedStyle(document.body).backgroundColor;")
        rgb = [int(x) for x in bg[bg.index("(") + 1:bg.index(")")].split(",")[:3]]
        bad = [] if max(rgb) < 64 else ["dark: the page's background is %s" % bg]
        return bad + audit(driver, axe, "dark")
    finally:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})


def use_print(driver, url):
    """Printed: the total and the report alone."""
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
    try:
        opened(driver, url, pasted=TEN)
        shown = js(driver, "return ['h1', '#input', '#all', '#total', '#report', '#copy', '#notes', '#notices']"
                           ".filter(s => document.querySelector(s).getClientRects().length > 0);")
        return [] if shown == ["#total", "#report"] else ["printed: %s" % shown]
    finally:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})


# Every control, reached by Tab alone, each with a visible focus.
CONTROLS = ["input", "mark", "all", "colon", "units", "borrow", "hours", "keep", "report", "copy",
            "download", "notes-box", "licences"]


def use_keyboard(driver, url, axe):
    opened(driver, url, pasted="1+0+0\n3:45\n")
    reached, seen, unseen = ["input"], [driver.switch_to.active_element], []
    for _ in range(40):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        el = driver.switch_to.active_element
        # (past the last control, the browser's own)
        if el in seen or el.tag_name == "body":
            break
        seen.append(el)
        ident = js(driver, "const e = arguments[0]; return e.id || e.className ||"
                           " (e.tagName === 'SUMMARY' ? e.parentElement.id || 'licences' : e.tagName);", el)
        reached.append(ident)
        if js(driver, "const s = getComputedStyle(arguments[0]); return s.outlineStyle === 'none' ||"
                      " parseFloat(s.outlineWidth) < 2;", el):
            unseen.append(ident)
    bad = ["not reached by Tab: %s" % c for c in CONTROLS if c not in reached]
    bad += ["no visible focus on %s" % c for c in unseen]
    return bad + audit(driver, axe, "keyboard")


def use_copy(driver, url, program, axe):
    bad = []
    for ok, want in ((True, "Copied the report."), (False, "Not copied: the browser refused")):
        opened(driver, url, [])
        js(driver, "window.copied = null; navigator.clipboard.writeText = t => arguments[0] ?"
                   " (window.copied = t, Promise.resolve()) : Promise.reject(new Error('denied'));", ok)
        driver.find_element(By.ID, "input").send_keys("1+30+0\n45")
        driver.find_element(By.ID, "copy").click()
        try:
            WebDriverWait(driver, 2).until(lambda d: text_of(d, "said") != "")
        except TimeoutException:
            pass
        said = text_of(driver, "said")
        if not said.startswith(want):
            bad.append("copy%s: it said %r" % ("" if ok else " refused", said))
        # (the line still being typed is in what was copied)
        copied = js(driver, "return window.copied;")
        if ok and copied != native(program, "1+30+0\n45", [])[0]:
            bad.append("copy: it copied %r" % copied)
    return bad + audit(driver, axe, "copied")


# (the text area's own layout of the edit is the browser's, before the
# update: what is timed is the page's run and what it shows, to its layout)
SPEED = r"""
const i = document.getElementById('input'), lines = i.value.split('\n'), t = [];
for (let k = 0; k < 20; k++) {
    lines[37 * k] = '1+' + k + '+0';
    i.value = lines.join('\n');
    document.body.offsetHeight;
    const s = performance.now();
    i.dispatchEvent(new InputEvent('input', {inputType: 'insertText'}));
    document.body.offsetHeight;
    t.push(performance.now() - s);
}
return t;
"""


def use_keep(driver, url):
    """Kept over a reload while ticked; unticked, nothing is kept."""
    opened(driver, url)
    driver.find_element(By.ID, "keep").click()
    driver.find_element(By.ID, "units").click()
    driver.find_element(By.ID, "input").send_keys("1h30m\n")
    state = ("return [document.getElementById('input').value, document.getElementById('keep').checked,"
             " document.getElementById('units').checked, document.querySelector('#total .big').textContent];")
    opened(driver, url)
    bad = []
    got = js(driver, state)
    if got != ["1h30m\n", True, True, "1:30:00"]:
        bad.append("kept, then reloaded: %s" % got)
    driver.find_element(By.ID, "keep").click()
    opened(driver, url)
    got = js(driver, state)
    if got != ["", False, False, "0:00:00"]:
        bad.append("no longer kept, then reloaded: %s" % got)
    return bad


def use_speed(driver, url):
    """Each of 20 updates a line changed, to its layout: within a frame."""
    opened(driver, url, ["--all", "--hours"])
    bad = []
    for name, refused, judged in (("5% refused", 20, True), ("all refused", 1, False)):
        paste(driver, "".join(("%d+%d\n" % (i % 60, i % 7) if i % refused else "%d:%d\n" % (i % 60, i % 7))
                              + ("\n" if i % 250 == 249 else "") for i in range(1000)))
        times = js(driver, SPEED)
        med = statistics.median(times)
        print("an update at 1,000 lines in 4 lists, %s: median %.1f ms (of 20; %.1f to %.1f)"
              % (name, med, min(times), max(times)))
        if judged and med > 16:
            bad.append("an update took %.1f ms, more than a frame" % med)
    return bad


def audit(driver, axe, state):
    """axe-core's WCAG 2.0 and 2.1 A and AA rules, and its landmark rules."""
    if not js(driver, "return typeof axe !== 'undefined';"):
        js(driver, axe)
    found = driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "const marks = axe.getRules().map(r => r.ruleId).filter(r => r.startsWith('landmark') ||"
        " r === 'region' || r === 'page-has-heading-one');"
        "axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']}})"
        ".then(w => axe.run(document, {runOnly: {type: 'rule', values: marks}}).then(l => [w, l]))"
        ".then(rs => done(rs.flatMap(r => r.violations).map(v => v.id + ': ' + v.help + ' ('"
        " + v.nodes.map(n => n.target.join(' ')).join(', ') + ')')), e => done(['axe: ' + e]));")
    return ["axe, %s: %s" % (state, v) for v in found]


def use(page, program, axe_path, shots):
    url = pathlib.Path(page).resolve().as_uri()
    axe = pathlib.Path(axe_path).read_text(encoding="utf-8")
    size = os.path.getsize(page)
    bad = [] if size <= LIMIT else ["the page is %d bytes, more than %d" % (size, LIMIT)]
    os.makedirs(shots, exist_ok=True)
    with browser() as driver:
        driver.set_script_timeout(60)
        checks = [("marks", lambda: use_marks(driver, url, axe)),
                  ("suggestion", lambda: use_suggestion(driver, url, axe)),
                  ("typing", lambda: use_typing(driver, url, axe)),
                  ("layout", lambda: use_layout(driver, url, axe, shots)),
                  ("dark", lambda: use_dark(driver, url, axe)),
                  ("print", lambda: use_print(driver, url)),
                  ("keyboard", lambda: use_keyboard(driver, url, axe)),
                  ("copy", lambda: use_copy(driver, url, program, axe)),
                  ("keep", lambda: use_keep(driver, url)),
                  ("speed", lambda: use_speed(driver, url))]
        for name, check in checks:
            start = time.monotonic()
            try:
                found = check()
            except Exception as e:  # (a check that stops fails, and the others still run)
                found = ["%s stopped: %s" % (name, str(e).splitlines()[0] if str(e) else repr(e))]
            print("%-10s %s (%.1f s)" % (name, "ok" if not found else "FAILED", time.monotonic() - start))
            bad += found
        bad += ["console or network: see above"] * quiet_page(driver)
    for b in bad:
        print("  " + b)
    print("the page in use: %s" % ("every check passed" if not bad else "%d failures" % len(bad)))
    return 1 if bad else 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "answers":
        sys.exit(answers(sys.argv[2], sys.argv[3]))
    if len(sys.argv) == 6 and sys.argv[1] == "use":
        sys.exit(use(*sys.argv[2:]))
    sys.exit(__doc__)
