#!/usr/bin/env python3
"""Each tool's window is tied to its menu entry: its X11 window class (WM_CLASS) is the
StartupWMClass of the tool's desktop entry, so that a dock or task switcher shows the
running tool with its entry and icon."""

import os
import re
import subprocess
import sys

import lr51e2e as e

APPLICATIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging",
                            "applications")


def startup_wm_class(tool):
    entry = os.path.join(APPLICATIONS, "lumenrider51-%s.desktop" % tool.lower())
    with open(entry, encoding="utf-8") as f:
        found = re.search(r"^StartupWMClass=(.*)$", f.read(), re.MULTILINE)
    e.check(found is not None, "%s has no StartupWMClass" % os.path.basename(entry))
    return found.group(1)


def test(build_dir):
    with e.Session(build_dir, "window_class", needs=("xprop",)) as s:
        s.start_sim()
        for name in e.TOOLS:
            t = s.start_tool(name)
            r = subprocess.run(["xprop", "-id", t.window, "WM_CLASS"], env=s.env,
                               capture_output=True, text=True)
            # WM_CLASS(STRING) = "Monitor", "Monitor": the instance, then the class.
            found = re.search(r'= "([^"]*)", "([^"]*)"', r.stdout)
            e.check(found is not None, "%s's window has no WM_CLASS: %s" % (name, r.stdout + r.stderr))
            e.check(found.group(2) == startup_wm_class(name),
                    "%s's window class is %s, its entry's StartupWMClass %s" %
                    (name, found.group(2), startup_wm_class(name)))
            e.check(t.close() == 0, "%s did not end cleanly" % name)


if __name__ == "__main__":
    sys.exit(e.main(test))
