#!/usr/bin/env python3
"""Builds the page templates resources/pages/P1.htm .. P5.htm.

The sources are the UTF-8 files in resources/pages-src/ with plain LF line
ends. A placeholder {{kName}} stands for the address or number of that name in
src/common/maker.h, so the pages always carry the same addresses as the
program. The output is what the program embeds:

  * Windows-1251 bytes (converted with iconv);
  * lines end in CR LF, except the lines "<head>", "</head>" and "</body>",
    which end in a lone LF (the page loader has to cope with both);
  * no line break after the last line, and no NUL.

Run from anywhere: python3 resources/make_pages.py
With --out DIR the pages go to DIR instead of resources/pages; the test that
keeps the committed pages in step with their sources uses that.
"""
import argparse
import pathlib
import re
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
SOURCES = HERE / "pages-src"
OUTPUT = HERE / "pages"
MAKER_HEADER = HERE.parent / "src" / "common" / "maker.h"
PAGES = ["P1", "P2", "P3", "P4", "P5"]
LONE_LF_LINES = {"<head>", "</head>", "</body>"}


def maker_constants():
    text = MAKER_HEADER.read_text(encoding="utf-8")
    pairs = re.findall(r'constexpr const char\*\s+(k\w+)\s*=\s*"([^"]*)"', text)
    return dict(pairs)


def fill_placeholders(text, constants, page):
    def value(match):
        name = match.group(1)
        if name not in constants:
            sys.exit(f"{page}: unknown placeholder {{{{{name}}}}}")
        return constants[name]

    return re.sub(r"\{\{(\w+)\}\}", value, text)


def check(page, text):
    """Refuses a page the program could not show correctly."""
    problems = []
    if "p1" in text.lower():
        problems.append('contains "p1", which the page loader would rewrite')
    if len(re.findall(r'"im', text, re.IGNORECASE)) != 1:
        problems.append('needs exactly one double quote followed by "im" (the logo)')
    if "\0" in text:
        problems.append("contains NUL")
    expected_tokens = 0 if page == "P4" else 1
    if text.count("<OrbUser>") != expected_tokens:
        problems.append(f'needs "<OrbUser>" {expected_tokens} time(s)')
    if problems:
        sys.exit(f"{page}: " + "; ".join(problems))


def build(page, constants, output):
    source = (SOURCES / f"{page}.htm").read_text(encoding="utf-8")
    text = fill_placeholders(source, constants, page)
    check(page, text)
    lines = text.rstrip("\n").split("\n")
    pieces = []
    for index, line in enumerate(lines):
        pieces.append(line)
        if index + 1 < len(lines):
            pieces.append("\n" if line.strip() in LONE_LF_LINES else "\r\n")
    utf8 = "".join(pieces).encode("utf-8")
    cp1251 = subprocess.run(["iconv", "-f", "UTF-8", "-t", "WINDOWS-1251"],
                            input=utf8, capture_output=True, check=True).stdout
    (output / f"{page}.htm").write_bytes(cp1251)


def main():
    parser = argparse.ArgumentParser(description="Builds the page templates.")
    parser.add_argument("--out", type=pathlib.Path, default=OUTPUT,
                        help="folder for the pages (default: resources/pages)")
    output = parser.parse_args().out
    constants = maker_constants()
    output.mkdir(parents=True, exist_ok=True)
    for page in PAGES:
        build(page, constants, output)


if __name__ == "__main__":
    main()
