#!/usr/bin/env python3
"""The desktop's standard key for Exit, Ctrl+Q on X11, ends Monitor and Derezarori as
File > Exit does (exit status 0), pressed as a user presses it."""

import sys

import lr51e2e as e


def test(build_dir):
    with e.Session(build_dir, "desktop_keys") as s:
        s.start_sim()
        for name in e.FRAME_TOOLS:
            t = s.start_tool(name)
            t.key("ctrl+q")
            e.check(t.wait_exit(30) == 0, "%s did not end cleanly on Ctrl+Q" % name)


if __name__ == "__main__":
    sys.exit(e.main(test))
