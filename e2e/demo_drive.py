#!/usr/bin/env python3
"""The headless half of scripts/demo: on the X display and runtime folder the demo made
(an Xvfb, a running lr51-sim), opens the tools side by side on the one simulated
instrument and drives each through its main job with real input events, then saves a
screenshot of every window, one of the whole screen, and Tallyscribe's log.

usage: demo_drive.py BUILD_DIR OUT_DIR TOOL...
"""

import os
import shutil
import subprocess
import sys
import time

import lr51e2e as e

# Monitor and Derezarori
M_CONNECT, M_START, M_STOP = 32771, 32772, 32777
D_CONNECT, D_RUN, D_STOP = 32772, 32771, 32784
M_ACTUAL, D_COUNT, S_TREE = 1002, 1006, 1002  # what shows each tool at work
LOG_NAME = "tallyscribe-log.csv"
RUNTIME_S = 3
STAGE = 1  # Gainpick sets it while the others measure; Tallyscribe logs at it


def step(text):
    print("demo: " + text, flush=True)


def drive(build_dir, out, names):
    with e.Session(build_dir, "demo", display=os.environ["DISPLAY"], artifacts=out) as s:
        tools = {}
        for name in e.TOOLS:
            if name in names:
                step("opening " + name)
                tools[name] = s.start_tool(name)
        m, d, t = tools.get("Monitor"), tools.get("Derezarori"), tools.get("Tallyscribe")
        ss, g = tools.get("Sensorsheet"), tools.get("Gainpick")

        at_work = []  # (tool, control, what it showed before): each changes once it works
        if m:
            step("Monitor: Connect, Start")
            at_work.append((m, M_ACTUAL, m.pixels(M_ACTUAL)))
            m.command(M_CONNECT)
            m.command(M_START)
        if d:
            step("Derezarori: Connect, Run")
            at_work.append((d, D_COUNT, d.pixels(D_COUNT)))
            d.command(D_CONNECT)
            d.command(D_RUN)
        if ss:
            step("Sensorsheet: Search")
            at_work.append((ss, S_TREE, ss.pixels(S_TREE)))
            ss.click(1001)
        for tool, control, before in at_work:
            tool.wait_change(control, before, 60, "%s to show its work" % tool.name)
        if g:
            step("Gainpick: Amp %d, Set (the others see the new stage)" % STAGE)
            g.choose(1001, STAGE)
            g.click(1000)
        if t:
            step("Tallyscribe: a %d s run at stage %d into %s" % (RUNTIME_S, STAGE, LOG_NAME))
            # A folder of the demo's own (in its private runtime folder, gone with it) rather
            # than out/ in the checkout, whose path would show in the screenshot; the log is
            # copied into out/ once Tallyscribe has closed it.
            logs = os.path.join(os.environ["XDG_RUNTIME_DIR"], "logs")
            os.makedirs(logs, exist_ok=True)
            t.type_into(1002, logs)
            t.type_into(1003, LOG_NAME)
            t.type_into(1006, str(RUNTIME_S))
            t.choose(1001, STAGE)
            t.click(1000)
            t.dismiss("Complete", timeout=60)
        else:
            time.sleep(RUNTIME_S)
        if d:
            step("Derezarori: Stop")
            d.command(D_STOP)
            e.wait_until(lambda: [w for w, _ in d.windows()] == [d.window], 60, "Derezarori's Stop")

        # Every window but Monitor's (which still measures) has come to rest.
        for name, tool in tools.items():
            if tool is not m:
                e.wait_stable(lambda: tool.screenshot().pixels, 30, name + "'s window to settle")
        for name, tool in tools.items():
            tool.screenshot(os.path.join(out, name + ".png"))
        s.xdotool("mousemove", "0", "0")
        import_root(s, os.path.join(out, "screen.png"))

        step("closing the tools")
        if m:
            m.command(M_STOP)
            e.wait_until(lambda: [w for w, _ in m.windows()] == [m.window], 60, "Monitor's Stop")
        failed = [name for name, tool in tools.items() if tool.close() != 0]
        e.check(not failed, "did not end cleanly: " + ", ".join(failed))
        if t:
            log = os.path.join(logs, LOG_NAME)
            e.check(os.path.exists(log) and os.path.getsize(log) > 0, "Tallyscribe wrote no log")
            shutil.copyfile(log, os.path.join(out, LOG_NAME))


def import_root(s, path):
    """The part of the screen the windows take (see e.WINDOW_PLACES)."""
    subprocess.run(["import", "-window", "root", "-crop", "2080x1040+0+0", path], env=s.env,
                   check=True, timeout=60)


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    build_dir, out, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    unknown = [n for n in names if n not in e.TOOLS]
    if unknown:
        print("demo: no tool named %s (the tools: %s)" % (", ".join(unknown), " ".join(e.TOOLS)))
        return 2
    try:
        drive(build_dir, out, names)
    except e.Failure as failure:
        print("demo: %s" % failure)
        return 1
    except KeyboardInterrupt:
        return 130  # the session has stopped the tools; the demo stops the rest
    return 0


if __name__ == "__main__":
    sys.exit(main())
