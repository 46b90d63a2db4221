"""End-to-end harness: the built programs as separate processes in real X windows under
Xvfb, against a simulated instrument, driven with real input events through xdotool
(XTEST).

The instrument is reached one of two ways, the backend of the session (LR51_E2E_BACKEND):
"vbus", lr51-sim's virtual bus (the default), or "hidraw", lr51-hidraw-emu's emulated USB
bus, where the programs find it through hidapi, udev and /dev/hidrawN nodes as a
plugged-in instrument. One test runs on either: it names interfaces through
Sim.interface() and reads the server's lines through Sim's methods.

A Session owns everything it starts: a private runtime folder (mode 0700) that holds the
server's socket, its own Xvfb (a free display number, chosen by Xvfb itself), one
instrument server and the tools. Every child runs in a process group of its own and is
stopped by the session's end, also when a test fails or is interrupted. A session for
programs without windows (display=False) starts no Xvfb.
"""

import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77  # CTest's SKIP_RETURN_CODE for the e2e tests

TOOLS = ("Tallyscribe", "Monitor", "Derezarori", "Sensorsheet", "Gainpick")


def tool_program(tool):
    """A tool's program file, named as its desktop entry: lumenrider51-monitor."""
    return "lumenrider51-" + tool.lower()


# Where each tool's window is put, so that no window covers another: a screenshot of a
# window shows what is on the screen in its place.
SCREEN = "2400x1400x24"
WINDOW_PLACES = {"Monitor": (0, 0), "Derezarori": (1000, 0), "Tallyscribe": (0, 620),
                 "Sensorsheet": (900, 620), "Gainpick": (1360, 620)}
FRAME_TOOLS = ("Monitor", "Derezarori")
# The instrument servers of the two backends, and where each one's build puts it.
SERVERS = {"vbus": "lr51-sim", "hidraw": "lr51-hidraw-emu"}
PROGRAM_FOLDERS = {"lr51-sim": "sim/service", "lr51-hidraw-emu": "sim/hidraw", "lr51": "cli"}
# --stats of either server: an interface's reports made, delivered, dropped and read (where
# the server knows it), and of those read, how many by reads that did not wait (lr51-sim).
STATS_LINE = re.compile(r"^(?:lr51-sim|lr51-hidraw-emu): (.+): (\d+) reports made, (\d+) delivered, "
                        r"(\d+) dropped(?:, (\d+) read(?: \((\d+) without waiting\))?)?$")
PR_SET_TIMERSLACK = 29


class Failure(Exception):
    """A check of an end-to-end test that did not hold."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, timeout, what, interval=0.05):
    """Polls until predicate() gives a true value and returns it; fails after timeout s."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def wait_stable(look, timeout, what, interval=0.2):
    """Waits until look() gives the same value twice in a row, `interval` s apart, and
    returns it: a window that has finished painting."""
    last = [look()]

    def same():
        value = look()
        if value == last[0]:
            return (value,)
        last[0] = value
        return None
    return wait_until(same, timeout, what, interval)[0]


def hold(predicate, duration, what, interval=0.1):
    """Checks that predicate() stays true for `duration` s: what must not happen, watched
    for as long as the programs could take to do it."""
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        check(predicate(), what)
        time.sleep(interval)
    check(predicate(), what)


def cpu_seconds(pid):
    """The CPU time a process has used so far, utime + stime from /proc/<pid>/stat."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def missing_programs(needs=(), display=True):
    every = ("Xvfb", "xdotool", "import") if display else ()
    return [p for p in every + tuple(needs) if shutil.which(p) is None]


def _stop_group(proc, sig=signal.SIGTERM, grace=5.0):
    """Stops the process group led by proc: sig first, SIGKILL after grace seconds."""
    if proc is None or proc.poll() is not None:
        try:
            os.killpg(proc.pid, signal.SIGKILL)  # anything the leader left behind
        except (ProcessLookupError, PermissionError, AttributeError):
            pass
        return
    try:
        os.killpg(proc.pid, sig)
    except ProcessLookupError:
        return
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()


class Image:
    """A screenshot as raw RGB rows (from ImageMagick's PPM output)."""

    def __init__(self, data):
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not m:
            raise Failure("import gave no PPM image")
        self.width, self.height = int(m.group(1)), int(m.group(2))
        self.bpp = 3 if int(m.group(3)) < 256 else 6  # bytes per pixel
        self.pixels = data[m.end():]

    def region(self, x, y, w, h):
        rows = []
        for row in range(max(0, y), min(self.height, y + h)):
            start = (row * self.width + max(0, x)) * self.bpp
            end = (row * self.width + min(self.width, x + w)) * self.bpp
            rows.append(self.pixels[start:end])
        return b"".join(rows)

    def rows_where(self, x, y, w, h, predicate):
        """The row (from the region's top) of every pixel whose (r, g, b) satisfies the
        predicate; 8-bit images only."""
        check(self.bpp == 3, "rows_where needs an 8-bit image")
        rows = []
        for row in range(max(0, y), min(self.height, y + h)):
            start = (row * self.width + max(0, x)) * 3
            line = self.pixels[start:start + 3 * (min(self.width, x + w) - max(0, x))]
            rows.extend(row - y for i in range(0, len(line), 3)
                        if predicate(line[i], line[i + 1], line[i + 2]))
        return rows

    def colours(self, x, y, w, h):
        """How many different colours the region shows (1 for a blank area)."""
        data = self.region(x, y, w, h)
        return len({data[i:i + self.bpp] for i in range(0, len(data), self.bpp)})


class Sim:
    """The session's instrument server (lr51-sim or lr51-hidraw-emu, as its backend says)
    in the foreground of its own process group; its output is collected line by line, with
    the moment each line was seen. On the hidraw backend the session's environment is that
    of the emulation from here on (instrument_env): the programs under test started
    afterwards find its instruments; the helpers (xdotool, import) keep env."""

    def __init__(self, session, args):
        self.session = session
        self.program = SERVERS[session.backend]
        self.lines = []  # (monotonic time, text)
        self._ended = False  # how it ended was checked
        self._cond = threading.Condition()
        self.proc = subprocess.Popen(
            [session.program(self.program), "--socket", session.socket] + [str(a) for a in args],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=session.env,
            start_new_session=True, text=True, bufsize=1)
        session.sim = self  # stopped by the session from here on, whatever follows
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        ready = self.wait_line(r"^%s: ready" % self.program, 30, "the ready line of " + self.program)
        self.ready_line = ready
        self.nodes = []
        if session.backend == "hidraw":
            m = re.search(r" on ((?:/dev/hidraw\d+ ?)*) in UMOCKDEV_DIR=(\S+) ", ready[1])
            check(m, "the ready line names no nodes and testbed: %s" % ready[1])
            self.nodes = m.group(1).split()
            env = session.instrument_env
            preload = "libumockdev-preload.so.0"
            given = env.get("LD_PRELOAD")
            env["LD_PRELOAD"] = preload + (":" + given if given else "")
            env["UMOCKDEV_DIR"] = m.group(2)
            if "ASAN_OPTIONS" in env:
                # The preload comes before AddressSanitizer's runtime in the programs.
                env["ASAN_OPTIONS"] += ":verify_asan_link_order=0"

    def interface(self, instrument=0, number=0):
        """The name under which the server tells of interface MI_0<number> (0 measurement,
        1 parameter) of an instrument: sim:0:MI_00, or the node /dev/hidraw0."""
        if self.nodes:
            return self.nodes[2 * instrument + number]
        return "sim:%d:MI_%02d" % (instrument, number)

    def write_pattern(self, instrument=0, number=0):
        """The start of the line that tells of a report written to that interface (with
        --log-writes), as a regular expression."""
        return r"write %s: " % re.escape(self.interface(instrument, number))

    def _read(self):
        log = open(os.path.join(self.session.artifacts, self.program + ".log"), "w")
        for line in self.proc.stdout:
            line = line.rstrip("\n")
            log.write(line + "\n")
            log.flush()
            with self._cond:
                self.lines.append((time.monotonic(), line))
                self._cond.notify_all()
        log.close()
        with self._cond:
            self._cond.notify_all()

    def mark(self):
        """A place in the output: later searches may start from here."""
        with self._cond:
            return len(self.lines)

    def find(self, pattern, start=0):
        """Every (time, line) from `start` on whose text matches."""
        rx = re.compile(pattern)
        with self._cond:
            return [(t, l) for t, l in self.lines[start:] if rx.search(l)]

    def wait_line(self, pattern, timeout, what, start=0):
        rx = re.compile(pattern)
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                for t, line in self.lines[start:]:
                    if rx.search(line):
                        return t, line
                left = deadline - time.monotonic()
                if left <= 0 or (self.proc.poll() is not None and not self._reader.is_alive()):
                    raise Failure("%s never printed %s (wanted /%s/)" % (self.program, what, pattern))
                self._cond.wait(min(left, 0.2))

    def control(self, *args):
        """A second invocation that tells the running service what to do."""
        r = subprocess.run([self.session.program(self.program), "--socket", self.session.socket] +
                           [str(a) for a in args], env=self.session.env, capture_output=True,
                           text=True, timeout=30)
        check(r.returncode == 0, "%s %s failed: %s" % (self.program, " ".join(map(str, args)),
                                                         r.stderr))

    def counts(self, timeout=30):
        """What the running service has sent so far: {interface path: [reports read by
        each opener]} (SIGUSR1 has it print its counts)."""
        mark = self.mark()
        self.proc.send_signal(signal.SIGUSR1)
        self.wait_line(r"^%s: counted$" % self.program, timeout, "its counts", mark)
        return self._stats(mark)

    def read_by(self, path, timeout=30):
        """The most reports any one opener of `path` has read so far."""
        return max(self.counts(timeout).get(path, [0]))

    def stop(self, check_end=True):
        """Interrupts the service; gives {interface path: [reports read by each opener]}.
        With `check_end`, a service that does not end on the interrupt, or ends with
        another status than it gives for one (0, or 128 + SIGINT), fails the test: a
        sanitizer that found a fault or a leak at its exit says so only in that status and
        in the service's log."""
        mark = self.mark()
        status = self.proc.poll()
        if status is None:
            self.proc.send_signal(signal.SIGINT)
            try:
                status = self.proc.wait(15)
            except subprocess.TimeoutExpired:
                pass
        _stop_group(self.proc)
        self._reader.join(5)
        if check_end and not self._ended:
            self._ended = True
            check(status in (0, 128 + signal.SIGINT),
                  "%s %s (its output is in %s.log)" % (
                      self.program, "did not end within 15 s of SIGINT" if status is None
                      else "ended with status %d" % status, self.program))
        return self._stats(mark)

    def _stats(self, start):
        """The first block of count lines from `start` on: for each opener the reports it
        read (the service counts them as the reader takes them), or else those delivered."""
        stats = {}
        for _, line in self.find(r"^%s: (.+: \d+ reports made, .*|counted|stopped)$" % self.program,
                                 start):
            m = STATS_LINE.match(line)
            if not m:
                break
            read = m.group(5) if m.group(5) is not None else m.group(3)
            stats.setdefault(m.group(1), []).append(int(read))
        return stats


class Tool:
    """One running program and its main window."""

    def __init__(self, session, name):
        self.session = session
        self.name = name
        self.log_path = os.path.join(session.artifacts, name + ".log")
        self._log = open(self.log_path, "w")
        self.proc = subprocess.Popen([session.program(name)], stdout=self._log,
                                     stderr=subprocess.STDOUT, env=session.instrument_env,
                                     start_new_session=True)
        session.tools.append(self)  # stopped by the session from here on
        self.places = session.places(name)
        self.window = wait_until(self._main_window, 60, "the window of " + name, 0.1)
        geometry = wait_until(lambda: self._geometry_if_size(self.window), 30,
                              "%s's window at its laid-out size %dx%d" % ((name,) + self.places.size))
        self.x, self.y = geometry[0], geometry[1]
        if name in WINDOW_PLACES:
            self.move(*WINDOW_PLACES[name])

    def move(self, x, y):
        """Puts the window at x, y of the screen (there is no window manager to do it)."""
        self.session.xdotool("windowmove", "--sync", self.window, x, y)
        wait_until(lambda: self.session.geometry(self.window)[:2] == (x, y), 30,
                   "%s's window to move" % self.name)
        self.x, self.y = x, y

    # --- windows of the process
    def windows(self):
        """(window id, title) of every visible top-level window of the program."""
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)],
                           env=self.session.env, capture_output=True, text=True)
        found = []
        for wid in r.stdout.split():
            name = subprocess.run(["xdotool", "getwindowname", wid], env=self.session.env,
                                  capture_output=True, text=True).stdout.rstrip("\n")
            found.append((wid, name))
        return found

    def _main_window(self):
        check(self.proc.poll() is None, "%s ended with %s before its window showed (see %s)" %
              (self.name, self.proc.returncode, self.log_path))
        for wid, title in self.windows():
            if self.session.geometry(wid)[2:] == self.places.size:
                return wid
        return None

    def _geometry_if_size(self, wid):
        g = self.session.geometry(wid)
        return g if g[2:] == self.places.size else None

    def box(self, title=None, timeout=30):
        """Waits for a window (a message box) titled `title`, or for any window besides
        the main one (also an open list or menu, each a window of its own), and gives its
        id."""
        what = "the '%s' box" % title if title else "a window besides the main one"
        def find():
            check(self.alive(), "%s ended while %s was awaited" % (self.name, what))
            for wid, name in self.windows():
                if (title is None or name == title) and wid != self.window:
                    return wid
            return None
        return wait_until(find, timeout, "%s of %s" % (what, self.name), 0.05)

    def box_gone(self, wid, timeout=30):
        wait_until(lambda: all(w != wid for w, _ in self.windows()), timeout,
                   "a box of %s to close" % self.name, 0.1)

    def dismiss(self, title, timeout=30):
        """Waits for the box titled `title` and closes it with Enter, as a user would."""
        wid = self.box(title, timeout)
        gx, gy, gw, gh = self.session.geometry(wid)
        # The keyboard follows the pointer; Enter presses the box's default button.
        self.session.xdotool("mousemove", "--sync", gx + 2, gy + 2)
        self.session.xdotool("windowfocus", "--sync", wid)
        self.session.xdotool("key", "Return")
        self.box_gone(wid)
        return wid

    # --- input
    def point(self, kind, ident):
        x, y, w, h = self.places.place(kind, ident)
        return self.x + x + w // 2, self.y + y + h // 2

    def click(self, control):
        """Clicks the middle of a numbered control."""
        self.session.xdotool("mousemove", "--sync", *self.point("control", control), "click", "1")

    def command(self, command):
        """Clicks the toolbar button of a numbered command."""
        self.session.xdotool("mousemove", "--sync", *self.point("command", command), "click", "1")

    def type_into(self, control, text):
        """Clicks into an edit field, selects what it holds and types `text` over it."""
        self.click(control)
        self.session.xdotool("key", "ctrl+a")
        self.session.xdotool("type", "--delay", "5", text)

    def key(self, *keys):
        """Presses keys in this window. With no window manager nobody gives the window
        the keyboard when the user turns to it, so the focus is set as one would."""
        self.session.xdotool("mousemove", "--sync", self.x + 1, self.y + 1)
        self.session.xdotool("windowfocus", "--sync", self.window)
        for k in keys:
            self.session.xdotool("key", k)

    def choose(self, control, index):
        """Opens a drop-down list with a click and picks item `index` (0 = first) by key,
        once the list shows (it takes the keys only then); gives back when it is closed."""
        self.click(control)
        popup = self.box()
        self.session.xdotool("key", "Home")
        for _ in range(index):
            self.session.xdotool("key", "Down")
        self.session.xdotool("key", "Return")
        self.box_gone(popup)

    # --- looking and ending
    def screenshot(self, path=None):
        """The window as it is shown; saved as PNG when a path is given."""
        if path:
            subprocess.run(["import", "-window", self.window, path], env=self.session.env,
                           check=True, timeout=30)
        data = subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"], env=self.session.env,
                              capture_output=True, check=True, timeout=30).stdout
        return Image(data)

    def region(self, control):
        """A control's rectangle inside the window, for the Image methods."""
        return self.places.place("control", control)

    def pixels(self, control):
        """What a control shows now, as raw pixels to compare."""
        return self.screenshot().region(*self.region(control))

    def wait_change(self, control, before, timeout=30, what=None):
        """Waits until a control shows something other than `before` (its pixels())."""
        return wait_until(lambda: self.pixels(control) != before, timeout,
                          what or "control %d of %s to change" % (control, self.name), 0.1)

    def close(self, timeout=60):
        """Closes the program as a user does and gives its exit code: Escape ends a
        dialog tool, File > Exit a frame tool."""
        if self.name in FRAME_TOOLS:
            self.key("alt+f")
            self.box()  # the File menu shows
            self.session.xdotool("key", "e")
        else:
            self.key("Escape")
        return self.wait_exit(timeout)

    def alive(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=30):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("%s did not end within %d s" % (self.name, timeout))

    def stop(self):
        _stop_group(self.proc)
        self._log.close()


class Places:
    """Where a tool's controls are, relative to its window's client area, in the screen's
    pixels: the places programs print logical pixels, which a scale factor (QT_SCALE_FACTOR)
    makes that many screen pixels each."""

    def __init__(self, text, scale=1.0):
        self.size = None
        self.items = {}
        for line in text.splitlines():
            parts = line.split()
            if parts and parts[0] == "window":
                self.size = tuple(int(round(int(p) * scale)) for p in parts[1:3])
            elif parts and parts[0] in ("control", "command"):
                self.items[(parts[0], int(parts[1]))] = tuple(int(round(int(p) * scale))
                                                              for p in parts[2:6])
        check(self.size is not None, "the places program printed no window size")

    def place(self, kind, ident):
        check((kind, ident) in self.items, "no visible %s %d in the window" % (kind, ident))
        return self.items[(kind, ident)]


class Session:
    """Runtime folder, Xvfb, lr51-sim and tools of one test; a context manager."""

    def __init__(self, build_dir, name, screen=SCREEN, display=None, artifacts=None,
                 backend=None, needs=()):
        """With `display`, the session uses that X display and the runtime folder of the
        environment (the demo made both) instead of its own; display=False starts none,
        for programs without windows. `backend` (default: LR51_E2E_BACKEND, else "vbus")
        is how the programs reach the instrument. `needs` names the programs the test runs
        beside those every session runs; without one the test skips."""
        self.backend = backend or os.environ.get("LR51_E2E_BACKEND") or "vbus"
        check(self.backend in SERVERS, "no backend %r (%s)" % (self.backend, ", ".join(SERVERS)))
        self.build_dir = os.path.abspath(build_dir)
        self.name = name
        self.screen = screen
        self.given_display = display
        # The two backends' runs of one test may run at once: each has its own folder.
        folder = name if self.backend == "vbus" else name + "." + self.backend
        self.artifacts = artifacts or os.path.join(self.build_dir, "e2e", "artifacts", folder)
        self.sim = None
        self.tools = []
        self.xvfb = None
        self.runtime = None
        self._places = {}
        self.needs = tuple(needs)

    def program(self, name):
        """The built program of a tool (by the tool's name, "Monitor"), of a server, of lr51
        or of a places_ program."""
        if name in TOOLS:
            path = os.path.join(self.build_dir, name, tool_program(name))
        elif name.startswith("places_"):
            path = os.path.join(self.build_dir, "e2e", name)
        else:
            path = os.path.join(self.build_dir, PROGRAM_FOLDERS.get(name, name), name)
        check(os.access(path, os.X_OK), "%s is not built (%s)" % (name, path))
        return path

    def __enter__(self):
        missing = missing_programs(self.needs, display=self.given_display is not False)
        if missing:
            print("SKIP: %s not installed (scripts/setup installs them)" % ", ".join(missing))
            sys.exit(SKIP)
        if self.backend == "hidraw":
            server = os.path.join(self.build_dir, PROGRAM_FOLDERS["lr51-hidraw-emu"], "lr51-hidraw-emu")
            if not os.access(server, os.X_OK):
                print("SKIP: lr51-hidraw-emu is not built: umockdev is not installed "
                      "(scripts/setup installs it)")
                sys.exit(SKIP)
            # umockdev's preload ends every emulated call with a sleep of no length, which
            # the default timer slack of 50 us stretches: the programs inherit a finer one.
            ctypes.CDLL(None, use_errno=True).prctl(PR_SET_TIMERSLACK, 1, 0, 0, 0)
        if self.given_display:
            os.makedirs(self.artifacts, exist_ok=True)
            self.socket = os.path.join(os.environ["XDG_RUNTIME_DIR"], "lumenrider51",
                                       self._socket_name())
            self._make_env(self.given_display, os.environ["XDG_RUNTIME_DIR"])
            return self
        shutil.rmtree(self.artifacts, ignore_errors=True)
        os.makedirs(self.artifacts)
        self.runtime = tempfile.mkdtemp(prefix="lr51-e2e-")
        os.chmod(self.runtime, 0o700)
        self.socket = os.path.join(self.runtime, "lumenrider51", self._socket_name())
        if self.given_display is False:
            self._make_env(None, self.runtime)
            return self
        try:
            self._start_xvfb()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _socket_name(self):
        return "bus.sock" if self.backend == "vbus" else "hidraw-emu.sock"

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.artifacts, "Xvfb.log"), "w"), start_new_session=True)
        os.close(write_end)
        text = b""
        deadline = time.monotonic() + 30
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            check(left > 0 and self.xvfb.poll() is None, "Xvfb did not start (see Xvfb.log)")
            if select.select([read_end], [], [], left)[0]:
                chunk = os.read(read_end, 16)
                check(chunk, "Xvfb ended before it named its display")
                text += chunk
        os.close(read_end)
        self._make_env(":" + text.decode().strip(), self.runtime)

    def _make_env(self, display, runtime):
        self.display = display
        env = dict(os.environ)
        for var in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER"):
            env.pop(var, None)
        env.update({"XDG_RUNTIME_DIR": runtime, "QT_QPA_PLATFORM": "xcb"})
        if display:
            env["DISPLAY"] = display
        if "ASAN_OPTIONS" in env or "LSAN_OPTIONS" in env:
            env["LSAN_OPTIONS"] = self._leak_options(env.get("LSAN_OPTIONS", ""))
        # The tools and the checks of their times agree on one time zone.
        os.environ.setdefault("TZ", "Europe/Berlin")
        time.tzset()
        env["TZ"] = os.environ["TZ"]
        self.env = env
        # What the programs under test run with: the helpers' environment, and on the
        # hidraw backend the emulation's (set by Sim).
        self.instrument_env = dict(env)

    def __exit__(self, kind, value, trace):
        try:
            for tool in self.tools:
                tool.stop()
            if self.sim is not None:
                # After a failure the failure is what the test reports.
                self.sim.stop(check_end=kind is None)
        finally:
            _stop_group(self.xvfb)
            if self.runtime:
                shutil.rmtree(self.runtime, ignore_errors=True)
        return False

    def _leak_options(self, options):
        """LSAN_OPTIONS whose suppressions are those given plus e2e/lsan.supp (the leaks of
        the X11 platform's libraries): LeakSanitizer reads one suppressions file only."""
        lines = []
        given = re.search(r"(?:^|:)suppressions=([^:]*)", options)
        if given and os.path.exists(given.group(1)):
            lines.append(open(given.group(1)).read())
        lines.append(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")).read())
        merged = os.path.join(self.artifacts, "lsan.supp")
        with open(merged, "w") as f:
            f.write("\n".join(lines))
        rest = re.sub(r"(?:^|:)suppressions=[^:]*", "", options).strip(":")
        return ":".join(p for p in (rest, "suppressions=" + merged) if p)

    # --- what a test starts
    def start_sim(self, *args):
        return Sim(self, args)

    def start_tool(self, name):
        return Tool(self, name)

    def places(self, name):
        if name not in self._places:
            r = subprocess.run([self.program("places_" + name)], env=self.env,
                               capture_output=True, text=True, timeout=120)
            check(r.returncode == 0, "places_%s failed: %s" % (name, r.stderr))
            self._places[name] = Places(r.stdout, float(self.env.get("QT_SCALE_FACTOR") or 1))
        return self._places[name]

    def xdotool(self, *args):
        r = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env,
                           capture_output=True, text=True, timeout=30)
        check(r.returncode == 0, "xdotool %s failed: %s" % (" ".join(map(str, args)), r.stderr))
        return r.stdout

    def geometry(self, wid):
        r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], env=self.env,
                           capture_output=True, text=True)
        v = dict(re.findall(r"^(\w+)=(\d+)$", r.stdout, re.M))
        if not all(k in v for k in ("X", "Y", "WIDTH", "HEIGHT")):
            return (0, 0, 0, 0)
        return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])


def measure_main(doc, measure, least, most, argv=None):
    """main() of a measuring script given `least` to `most` arguments: its usage (`doc`)
    and 2 for another number of them; 1 when `measure(args)` returns False or one of its
    checks failed; else 0."""
    argv = sys.argv[1:] if argv is None else argv
    if not least <= len(argv) <= most:
        print(doc)
        return 2
    try:
        held = measure(argv)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    return 1 if held is False else 0


def main(test, argv=None):
    """Runs `test(build_dir)` as a CTest case: 0 passed, 1 failed, SKIP skipped."""
    argv = sys.argv[1:] if argv is None else argv
    if len(argv) != 1:
        print("usage: %s BUILD_DIR" % sys.argv[0])
        return 2
    try:
        test(argv[0])
    except Failure as e:
        print("FAILED: %s" % e)
        return 1
    print("passed")
    return 0
