#!/usr/bin/env python3
"""lr51 through the real instrument's path: hidapi, udev and /dev/hidrawN nodes, emulated
by lr51-hidraw-emu (no lr51-sim runs). Every reading of a run is checked against what the
emulation counts for the file lr51 read it from.

test_lr51_hidraw.py BUILD_DIR CASE, CASE one of: commands, runs, timed, reconnect,
two_programs, access."""

import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "e2e"))
import lr51e2e as e  # noqa: E402

RATE = 2000  # reports/s: well within what the emulated path serves on a loaded machine
QUEUE = 63   # reports hidraw holds for an open file
# What lr51 drops when a run begins: what waited in its queue, and what the instrument
# sent while it took those (a few batches of RATE/500).
MOST_DROPPED_BEFORE_RUN = QUEUE + 16
CSV_ROW = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z,\d+\.\d{6},\d+,(\d),(\d+),0$")


def lr51(s, *args, env=None, timeout=60):
    return subprocess.run([s.program("lr51")] + [str(a) for a in args], capture_output=True,
                          text=True, env=env or s.instrument_env, timeout=timeout)


def start_lr51(s, *args):
    return subprocess.Popen([s.program("lr51")] + [str(a) for a in args], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, env=s.instrument_env)


def rows(path):
    if not os.path.exists(path):
        return []
    return open(path).read().splitlines()[1:]


def reading_file(counts, node):
    """The counts of the file lr51 read its readings from: the one of `node` that read most."""
    files = counts.get(node, [])
    e.check(files, "no file of %s was counted: %s" % (node, counts))
    return max(files, key=lambda f: f["read"])


def figures(sim, final=None):
    """{node: [{made, delivered, dropped, read}, ...]} from the emulation, now or from the
    lines it printed when it stopped."""
    mark = sim.mark()
    if final is None:
        sim.proc.send_signal(signal.SIGUSR1)
        sim.wait_line(r"^lr51-hidraw-emu: counted$", 30, "its counts", mark)
    out = {}
    for _, line in sim.find(r"^lr51-hidraw-emu: (.+: \d+ reports made, .*|counted|stopped)$",
                            final if final is not None else mark):
        m = e.STATS_LINE.match(line)
        if not m:
            break
        made, delivered, dropped, read = (int(m.group(i)) for i in (2, 3, 4, 5))
        e.check(made == delivered + dropped,
                "%s: %d made is not %d delivered + %d dropped" % (line, made, delivered, dropped))
        e.check(read <= delivered, "%s: more read than delivered" % line)
        out.setdefault(m.group(1), []).append(
            {"made": made, "delivered": delivered, "dropped": dropped, "read": read})
    return out


def stop(sim):
    mark = sim.mark()
    sim.stop()
    return figures(sim, final=mark)


def expect(result, status, out=None, err=None, what=""):
    e.check(result.returncode == status, "%s: status %d, not %d: %s" %
            (what, result.returncode, status, result.stderr))
    if out is not None:
        e.check(re.search(out, result.stdout), "%s: output %r does not match %r" %
                (what, result.stdout[:400], out))
    if err is not None:
        e.check(re.search(err, result.stderr), "%s: errors %r do not match %r" %
                (what, result.stderr[:400], err))


def test_commands(s):
    """list, info, stage and stats find the instrument, switch it and read it; each report
    written reaches the interface it belongs to, whole."""
    sim = s.start_sim("--log-writes", "--stats", "--rate", RATE, "--light-level", "20")
    m, p = sim.write_pattern(0, 0), sim.write_pattern(0, 1)
    read_config = p + "00( 00){64}$"
    cases = [
        (["list"], 0, r"^FFFF0001  firmware 0102\n$", [], []),
        (["list", "--json"], 0, r'"serialNumber": "FFFF0001",\n\s+"accessible": true,', [], []),
        (["info"], 0, r"Serialnumber: FFFF0001\n(.|\n)*Actual: 10\^3\n", [read_config], []),
        (["info", "--json"], 0, r'"serialNumber": "FFFF0001"', [read_config], []),
        (["stage", "2"], 0, r"^$", [m + "00 02$"], []),
        (["stage", "3", "--startup"], 0, r"^Amplification set as startup value\n$",
         [m + "00 03$", p + "00 02 03( 00){62}$"], []),
        (["stats", "--samples", "100", "--stage", "1"], 0, r"\n1,100,\d+,\d+,(19\d|20\d)\.\d{3},", [m + "00 01$"], []),
        (["stage", "7"], 2, None, [], [m, p]),
    ]
    for args, status, out, writes, not_written in cases:
        mark = sim.mark()
        expect(lr51(s, *args), status, out, what="lr51 " + " ".join(args))
        for pattern in writes:
            e.check(sim.find(pattern, mark), "lr51 %s wrote no /%s/" % (" ".join(args), pattern))
        for pattern in not_written:
            e.check(not sim.find(pattern, mark), "lr51 %s wrote to /%s/" % (" ".join(args), pattern))
    # The instrument kept the start-up stage: a plug-in brings it back at stage 3.
    sim.control("--unplug", 0)
    sim.control("--plug", 0)
    expect(lr51(s, "info", "--json"), 0, r'"stage": 3', what="info after the plug")
    stop(sim)


def check_log_run(s, sim, limit, readings):
    """`lr51 log LIMIT -o FILE` gives `readings` rows, each a reading at stage 0, and no
    report is dropped by the emulation while lr51 reads: the rows are what the reading file
    read less what the run dropped first. Every other file lr51 opened is closed before the
    run and takes no report."""
    node = sim.interface(0, 0)
    path = os.path.join(s.artifacts, "run-%s.csv" % limit[0].lstrip("-"))
    run = start_lr51(s, "log", *limit, "-o", path)
    e.wait_until(lambda: len(rows(path)) > RATE // 2, 30, "the run to get under way")
    files_during = figures(sim)[node]
    during = reading_file({node: files_during}, node)
    out, err = run.communicate(timeout=60)
    what = "lr51 log " + " ".join(map(str, limit))
    e.check(run.returncode == 0, "%s: status %d: %s" % (what, run.returncode, err))
    got = rows(path)
    e.check(len(got) == readings, "%s: %d rows, not %d" % (what, len(got), readings))
    e.check(all(CSV_ROW.match(r) for r in got), "%s: a row is not a reading at stage 0" % what)
    files_after = figures(sim)[node]
    after = reading_file({node: files_after}, node)
    # A file the emulation kept after its close() took a copy of every report and kept the
    # node's wake-up byte in for good.
    closed = [(b, a) for b, a in zip(files_during, files_after) if b is not during]
    e.check(closed and all(a["made"] == b["made"] for b, a in closed),
            "%s: a file lr51 closed took reports: %s, then %s" % (what, files_during, files_after))
    e.check(after["dropped"] == during["dropped"],
            "%s: the emulation dropped %d reports of lr51's file while it read" %
            (what, after["dropped"] - during["dropped"]))
    e.check(readings <= after["read"] <= readings + MOST_DROPPED_BEFORE_RUN,
            "%s: lr51 read %d reports for %d rows" % (what, after["read"], readings))
    return got


def test_runs(s):
    """lr51 log and lr51 dark keep every report they read after the drop at the start of
    the run: none is dropped by the emulation while they read, and the rows are what the
    reading file read less what the run dropped first (and the reports that settle)."""
    sim = s.start_sim("--stats", "--rate", RATE, "--light-level", "20")
    node = sim.interface(0, 0)
    samples = 3 * RATE
    got = check_log_run(s, sim, ("--samples", samples), samples)
    elapsed = float(got[-1].split(",")[1])
    e.check(elapsed < (samples + 8) / RATE, "the run took %.3f s for %d readings at %d/s" %
            (elapsed, samples, RATE))

    # dark: six stages of 200 settling reports and N readings each.
    env = dict(s.instrument_env, XDG_CONFIG_HOME=os.path.join(s.artifacts, "config"))
    sim.control("--set-light", 0)  # the sensor covered
    opened = len(figures(sim).get(node, []))
    r = lr51(s, "dark", "--samples", 500, "--yes", env=env)
    expect(r, 0, what="lr51 dark")
    records = os.listdir(os.path.join(s.artifacts, "config", "lumenrider51"))
    e.check(len(records) == 1, "dark stored %s" % records)
    stages = json.load(open(os.path.join(s.artifacts, "config", "lumenrider51", records[0])))["stages"]
    e.check([x["count"] for x in stages] == [500] * 6, "dark counted %s" % stages)
    dark = reading_file({node: figures(sim)[node][opened:]}, node)
    e.check(dark["dropped"] == 0 or dark["read"] + dark["dropped"] <= dark["made"],
            "dark: %s" % dark)
    # Before each stage lr51 drops what waits and the reports still of the stage before.
    e.check(6 * (200 + 500) <= dark["read"] <= 6 * (200 + 500 + MOST_DROPPED_BEFORE_RUN),
            "dark read %d reports for 6 stages of 200 + 500" % dark["read"])
    stop(sim)


def test_timed(s):
    """lr51 log --time 2s holds the readings the instrument made in 2 s: the run counts
    them by their report period (the lower edge of their arrival times), and the
    emulation makes them by the same steady clock, so 2 x RATE exactly when none is
    dropped. (The elapsed_s column is when each reading arrived: on a loaded machine the
    last one may come some milliseconds after the run's 2 s, and still counts.)"""
    sim = s.start_sim("--stats", "--rate", RATE, "--light-level", "20")
    check_log_run(s, sim, ("--time", "2s"), 2 * RATE)
    stop(sim)


def test_reconnect(s):
    """An unplug ends a run with every reading kept; with --reconnect the run waits
    through the unplug and goes on after the plug, into the same file."""
    sim = s.start_sim("--stats", "--rate", RATE)
    node = sim.interface(0, 0)
    path = os.path.join(s.artifacts, "unplug.csv")
    run = start_lr51(s, "log", "--continuous", "-o", path)
    e.wait_until(lambda: len(rows(path)) > RATE // 2, 30, "the run to get under way")
    sim.control("--unplug", 0)
    out, err = run.communicate(timeout=30)
    got = rows(path)
    e.check(run.returncode == 1 and err == "lr51: the instrument went away after %d readings "
            "(kept in %s)\n" % (len(got), path), "after the unplug: status %d, %r" % (run.returncode, err))
    used = reading_file(figures(sim), node)
    e.check(len(got) <= used["read"] <= len(got) + MOST_DROPPED_BEFORE_RUN,
            "%d rows of %d reports read" % (len(got), used["read"]))
    sim.control("--plug", 0)

    path = os.path.join(s.artifacts, "night.csv")
    run = start_lr51(s, "log", "--continuous", "--reconnect", "-o", path)
    e.wait_until(lambda: len(rows(path)) > RATE // 2, 30, "the run to get under way")
    sim.control("--unplug", 0)
    before = len(rows(path))
    time.sleep(0.3)  # away for a while; nothing may be written meanwhile
    e.check(len(rows(path)) == before, "rows were written while the instrument was away")
    sim.control("--plug", 0)
    e.wait_until(lambda: len(rows(path)) > before + RATE // 2, 30, "rows after the plug")
    run.send_signal(signal.SIGINT)
    out, err = run.communicate(timeout=30)
    e.check(run.returncode == 0 and re.fullmatch(
        r"lr51: the instrument was away for \d+\.\d{3} s; going on\n", err),
        "lr51 log --reconnect: status %d, %r" % (run.returncode, err))
    lines = open(path).read().splitlines()
    e.check(lines[0].endswith(",gap_s"), "no gap column: %s" % lines[0])
    gaps = [i for i, l in enumerate(lines[1:]) if not l.endswith(",")]
    e.check(len(gaps) == 1, "%d rows carry a gap" % len(gaps))
    # The file opened after the plug: every report it read is a row, but the 200 that
    # settle and those waiting when the run went on.
    files = stop(sim).get(node, [])
    last = max(files[-4:], key=lambda f: f["read"])
    after_gap = len(lines) - 1 - gaps[0]
    e.check(after_gap + 200 <= last["read"] <= after_gap + 200 + MOST_DROPPED_BEFORE_RUN,
            "after the plug %d rows of %d reports read" % (after_gap, last["read"]))


def test_two_programs(s):
    """lr51 stage 3 --startup on a refusing instrument beside an lr51 info --json loop,
    both on the emulated nodes at once: every refusal is one, every info has the serial
    number (the instrument lock and the drop of waiting answers hold on hidraw)."""
    sim = s.start_sim("--refuse-startup", "--log-writes", "--rate", RATE)
    rounds = 100
    failures = []

    def stages():
        for _ in range(rounds):
            r = lr51(s, "stage", "3", "--startup")
            if r.returncode == 0 or "Can not set amplification as startup value" not in r.stderr:
                failures.append(("stage", r.returncode, r.stderr))

    def infos():
        for _ in range(rounds):
            r = lr51(s, "info", "--json")
            if r.returncode != 0 or json.loads(r.stdout or "{}").get("serialNumber") != "FFFF0001":
                failures.append(("info", r.returncode, r.stdout[:200], r.stderr))

    threads = [threading.Thread(target=stages), threading.Thread(target=infos)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    e.check(not failures, "%d of %d crossed or failed: %s" % (len(failures), 2 * rounds, failures[:3]))
    stored = sim.find(sim.write_pattern(0, 1) + "00 02 03 ")
    configs = sim.find(sim.write_pattern(0, 1) + "00( 00){64}$")
    e.check(len(stored) == rounds and len(configs) >= 2 * rounds,
            "%d start-up commands and %d configuration reads reached the instrument" %
            (len(stored), len(configs)))
    print("%d refusals and %d infos, none crossed" % (rounds, rounds))
    stop(sim)


TEST_USER = "lr51-hidraw-test"


def as_user(s, user, *args):
    """lr51 run as `user` (uid and group, no other groups), with a runtime folder of its own."""
    runtime = tempfile.mkdtemp(prefix="lr51-user-")
    os.chown(runtime, user.pw_uid, user.pw_gid)
    env = dict(s.instrument_env, XDG_RUNTIME_DIR=runtime, HOME=runtime)
    try:
        return subprocess.run(["setpriv", "--reuid", str(user.pw_uid), "--regid", str(user.pw_gid),
                               "--clear-groups", s.program("lr51")] + list(args),
                              capture_output=True, text=True, env=env, timeout=60)
    finally:
        shutil.rmtree(runtime, ignore_errors=True)


def test_access(s):
    """A user who may not open the nodes is told which ones and how to allow it; the same
    user given the nodes uses the instrument."""
    if os.geteuid() != 0 or not shutil.which("useradd") or not shutil.which("setpriv"):
        print("SKIP: the access case runs lr51 as a user it creates: it needs root, useradd "
              "and setpriv")
        sys.exit(e.SKIP)
    try:
        user = pwd.getpwnam(TEST_USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                        TEST_USER], check=True, capture_output=True)
        user = pwd.getpwnam(TEST_USER)
    # Root in a user namespace that maps no other user (a rootless container) cannot give
    # that user a folder, nor become it.
    probe = tempfile.mkdtemp(prefix="lr51-user-")
    try:
        os.chown(probe, user.pw_uid, user.pw_gid)
    except OSError as error:
        print("SKIP: the access case runs lr51 as another user, and root here cannot act as "
              "one: chown: %s" % error.strerror)
        sys.exit(e.SKIP)
    finally:
        shutil.rmtree(probe, ignore_errors=True)
    sim = s.start_sim()
    r = as_user(s, user, "list")
    nodes = "".join(r"not accessible: %s \(%s, serial FFFF0001\): Permission denied\n" % (n, p)
                    for n, p in zip(sim.nodes, ("Photometer", "LR51 Parameters")))
    expect(r, 1, r"^FFFF0001  not accessible\n" + nodes + "$",
           r"this user may not open the instrument: install the udev rule", "list without access")
    r = as_user(s, user, "list", "--json")
    e.check(r.returncode == 1, "list --json without access: status %d" % r.returncode)
    listed = json.loads(r.stdout)
    e.check([n["path"] for n in listed["inaccessibleNodes"]] == sim.nodes and
            listed["instruments"][0]["accessible"] is False, "list --json: %s" % r.stdout)
    stop(sim)

    sim = s.start_sim("--node-owner", TEST_USER)
    expect(as_user(s, user, "list"), 0, r"^FFFF0001  firmware 0102\n$", what="list as the owner")
    stop(sim)


CASES = {"commands": test_commands, "runs": test_runs, "timed": test_timed,
         "reconnect": test_reconnect,
         "two_programs": test_two_programs, "access": test_access}


def test(build_dir, case):
    with e.Session(build_dir, "lr51_" + case, display=False, backend="hidraw") as s:
        CASES[case](s)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print("usage: %s BUILD_DIR %s" % (sys.argv[0], "|".join(CASES)))
        sys.exit(2)
    sys.exit(e.main(lambda build: test(build, sys.argv[2]), sys.argv[1:2]))
