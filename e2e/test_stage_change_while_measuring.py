#!/usr/bin/env python3
"""Monitor and Derezarori measure at 8000 reports/s (2000 on hidraw) on one instrument; a stage chosen in
either one's amplification box reaches the instrument within 50 ms (the service logs the
two bytes on the measurement interface), and the window answers at once afterwards (its
box opens again). Regression: the write waited for the worker's pending read, 0.02 to
3.6 s, and the window did not answer meanwhile."""

import sys
import time

import lr51e2e as e

# Each read through the emulated hidraw nodes is a round trip to lr51-hidraw-emu (about
# 100 us on a loaded machine): two readers at 8000/s would be more than it serves.
RATES = {"vbus": 8000, "hidraw": 2000}
LIMIT = 0.050  # s from the key that picks the stage to the write at the instrument
M_CONNECT, M_START, M_STOP, M_AMPLIFICATION = 32771, 32772, 32777, 1001
D_CONNECT, D_RUN, D_STOP, D_AMPLIFICATION = 32772, 32771, 32784, 1002


def click(s, tool, control):
    """Clicks a control. The pointer leaves it first: a move with --sync to where the
    pointer is already waits for a move that never comes."""
    s.xdotool("mousemove", tool.x + 1, tool.y + 1)
    tool.click(control)


def choose_and_time(s, sim, tool, box, stage):
    """Picks `stage` in the tool's box; the seconds from the picking key to the write, and
    from a click on the box afterwards to its list showing."""
    click(s, tool, box)
    popup = tool.box()
    s.xdotool("key", "Home")
    for _ in range(stage):
        s.xdotool("key", "Down")
    mark = sim.mark()
    pressed = time.monotonic()
    s.xdotool("key", "Return")
    arrived, _ = sim.wait_line(sim.write_pattern() + "00 %02X$" % stage, 30,
                               "%s's stage %d at the instrument" % (tool.name, stage), mark)
    tool.box_gone(popup)
    # The window answers: its box opens again at once.
    began = time.monotonic()
    click(s, tool, box)
    again = tool.box(timeout=30)
    answered = time.monotonic() - began
    s.xdotool("key", "Escape")
    tool.box_gone(again)
    return arrived - pressed, answered


def test(build_dir):
    with e.Session(build_dir, "stage_change_while_measuring") as s:
        rate = RATES[s.backend]
        sim = s.start_sim("--log-writes", "--stats", "--rate", str(rate))
        m = s.start_tool("Monitor")
        d = s.start_tool("Derezarori")
        m.command(M_CONNECT)
        m.command(M_START)
        d.command(D_CONNECT)
        d.command(D_RUN)
        e.wait_until(lambda: sorted(sim.counts().get(sim.interface(), [0]))[-2:][0] > 2 * rate, 60,
                     "both tools to measure for two seconds", 0.2)
        results = []
        for tool, box in ((m, M_AMPLIFICATION), (d, D_AMPLIFICATION)):
            for stage in (1, 3, 0):
                took, answered = choose_and_time(s, sim, tool, box, stage)
                results.append((tool.name, stage, took, answered))
                print("%s: stage %d reached the instrument %.1f ms after the key; the box "
                      "opened again after %.0f ms" % (tool.name, stage, 1000 * took, 1000 * answered))
        e.check(m.alive() and d.alive(), "a tool ended during the changes")
        m.command(M_STOP)
        d.command(D_STOP)
        e.check(m.close() == 0 and d.close() == 0, "a tool did not end cleanly")
        late = [r for r in results if r[2] > LIMIT]
        e.check(not late, "stage changes later than %d ms: %s" % (1000 * LIMIT, late))
        slow = [r for r in results if r[3] > 1.0]
        e.check(not slow, "the window did not answer within a second: %s" % slow)


if __name__ == "__main__":
    sys.exit(e.main(test))
