#!/usr/bin/env python3
"""Checks that the manual page of lr51 shows every command its --help lists as an entry of
its own: in the list of commands a heading that is the command's synopsis as --help prints
it, with its description below, and a section of the command's own help.

    check_command_entries.py LR51 PAGE     (PAGE: the page as help2man made it, or .gz)

help2man reads an indented line followed by a deeper one as a heading and its text; a
synopsis wrapped onto a second line becomes body text, and its second line a heading."""

import gzip
import re
import subprocess
import sys


def listed_commands(help_text):
    """(name, synopsis) of each command of the 'Commands:' block of lr51 --help."""
    block = re.search(r"^Commands:\n(.*?)(?:\n\n|\Z)", help_text, re.S | re.M)
    if not block:
        return []
    entries = []
    for line in block.group(1).split("\n"):
        found = re.match(r"^  ([a-z][a-z0-9-]*(?: \S.*?)?)(?: {2,}\S.*)?$", line)
        if found:
            entries.append((found.group(1).split(" ")[0], found.group(1)))
    return entries


def roff_text(line):
    """A line of roff as it reads: fonts and zero-width escapes gone, \\- a minus."""
    line = re.sub(r"\\f(?:[BIRP]|\(..|\[[^]]*\])", "", line)
    line = line.replace("\\/", "").replace("\\,", "").replace("\\&", "")
    return line.replace("\\-", "-").replace("\\e", "\\")


def page_entries(roff):
    """The headings of the .TP entries of the subsection 'Commands:', and the names of
    the sections of the section COMMANDS."""
    headings, sections = [], []
    part = None
    lines = roff.split("\n")
    for i, line in enumerate(lines):
        if line.startswith(".SH"):
            part = "commands" if line.strip() == ".SH COMMANDS" else None
        elif line.startswith(".SS"):
            name = line[3:].strip().strip('"')
            if part == "commands":
                sections.append(name)
            else:
                part = "list" if name == "Commands:" else None
        elif part == "list" and line.startswith(".TP") and i + 1 < len(lines):
            headings.append(roff_text(lines[i + 1]))
    return headings, sections


def main(argv):
    if len(argv) != 3:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    program, page = argv[1], argv[2]
    help_text = subprocess.run([program, "--help"], capture_output=True, text=True,
                               check=True).stdout
    opener = gzip.open if page.endswith(".gz") else open
    with opener(page, "rt", encoding="utf-8") as f:
        roff = f.read()
    commands = listed_commands(help_text)
    if not commands:
        print("%s --help lists no commands" % program, file=sys.stderr)
        return 1
    headings, sections = page_entries(roff)
    faults = []
    for name, synopsis in commands:
        if synopsis not in headings:
            faults.append("lr51 %s: no heading '%s' in the list of commands" % (name, synopsis))
        if name != "help" and name not in sections:
            faults.append("lr51 %s: no section of its help" % name)
    for heading in headings:
        if heading not in [s for _, s in commands]:
            faults.append("a heading of no command: '%s'" % heading)
    for fault in faults:
        print(fault, file=sys.stderr)
    if not faults:
        print("every command of lr51 --help (%s) has its heading and section" %
              ", ".join(n for n, _ in commands))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
