#!/usr/bin/env python3
"""The five programs answer their command line as lr51 does, without a display: -V and
--version print the version, an unknown option is refused in one line with status 2,
and with no display the program says so in one line and ends with 1 (Qt aborted with
134 after lines of its own). Each calls itself by the name of its file."""

import os
import re
import subprocess
import sys

import lr51e2e as e


def run(program, args, env):
    r = subprocess.run([program] + args, env=env, capture_output=True, text=True, timeout=60,
                       stdin=subprocess.DEVNULL)
    return r.returncode, r.stdout, r.stderr


def test(build_dir):
    s = e.Session(build_dir, "command_line")  # for the programs' places only: no display
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
    for tool in e.TOOLS:
        program = s.program(tool)
        name = os.path.basename(program)  # the program calls itself by its file's name
        for asked in ("-V", "--version"):
            status, out, err = run(program, [asked], env)
            e.check((status, err) == (0, "") and re.fullmatch(r"%s \d+\.\d+\.\d+\.\d+\n" % re.escape(name), out),
                    "%s %s: %d %r %r" % (name, asked, status, out, err))
        status, out, err = run(program, ["--bogus"], env)
        e.check((status, out, err) ==
                (2, "", "%s: unknown option '--bogus' (see %s --help)\n" % (name, name)),
                "%s --bogus: %d %r %r" % (name, status, out, err))
        status, out, err = run(program, [], env)
        e.check((status, out) == (1, "") and err ==
                "%s: cannot open the window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"
                % name, "%s without a display: %d %r %r" % (name, status, out, err))


if __name__ == "__main__":
    sys.exit(e.main(test))
