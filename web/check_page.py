#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""web/check_page.py PAGE PROGRAM: the web page, opened from disk in headless
Chromium, with each text of the table below typed into it, must show what
PROGRAM (the native program) prints for the same text piped into
"spantally --quiet", with and without --borrow and --hours: its report and
its notes. Exits 1, naming each difference."""
import pathlib
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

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
]
OPTIONS = [[], ["--borrow"], ["--hours"], ["--borrow", "--hours"]]


def browser(profile):
    opts = webdriver.ChromeOptions()
    opts.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile):
        opts.add_argument(flag)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)


def native(program, text, opts):
    r = subprocess.run([program, "--quiet"] + opts, input=text.encode(), capture_output=True,
                       check=False)
    return r.stdout.decode(), r.stderr.decode()


def shown(driver, url, text, opts):
    driver.get(url)
    for box in ("borrow", "hours"):
        if "--" + box in opts:
            driver.find_element(By.ID, box).click()
    driver.find_element(By.ID, "input").send_keys(text)
    got = [driver.execute_script("return document.getElementById(arguments[0]).textContent;", i)
           for i in ("report", "notes")]
    return got[0], got[1]


def main(page, program):
    url = pathlib.Path(page).resolve().as_uri()
    bad = 0
    with tempfile.TemporaryDirectory() as profile:
        driver = browser(profile)
        try:
            for text in TEXTS:
                for opts in OPTIONS:
                    want = native(program, text, opts)
                    got = shown(driver, url, text, opts)
                    if got != want:
                        bad += 1
                        print("differs: %r %s\n  page:   %r\n  native: %r"
                              % (text, " ".join(opts), got, want))
            # (no request leaves the page: it is one file)
            logs = driver.execute_script(
                "return performance.getEntriesByType('resource').map(e => e.name);")
            if logs:
                bad += 1
                print("the page fetched %s" % logs)
        finally:
            driver.quit()
    n = len(TEXTS) * len(OPTIONS)
    print("the page: %d of %d texts as the program prints them" % (n - bad, n))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
