"""The instrument a script opens, and how it finds one."""

import datetime
import json
import math
import numbers
import weakref

from . import _lumenrider51
from ._errors import InstrumentClosed

MOST_READINGS = 10 ** 15  # as lr51 log --samples takes them
STAGES = range(6)


def instruments():
    """The instruments this machine has, as ``lr51 list --json`` lists them: a list of
    dicts with ``serialNumber``, ``accessible`` (False where this user may not open it:
    the udev rule is missing), ``firmwareVersion`` (None where it could not be read) and
    ``simulated`` (True for one that lr51-sim serves). Real instruments come first.

    >>> lumenrider51.instruments()
    [{'serialNumber': '0001A2B3', 'accessible': True, 'firmwareVersion': '0100', 'simulated': False}]
    """
    return json.loads(_lumenrider51.list_json())["instruments"]


def open(serial=None):
    """Opens the instrument for a script: the only one connected, or the one whose serial
    number is ``serial`` (hexadecimal text, as ``lr51 list`` shows it: "0001A2B3").

    Use it in a ``with`` block, which closes the instrument at its end::

        with lumenrider51.open() as inst:
            r = inst.read(10_000)

    Raises InstrumentNotFound, with lr51's words, when there is no instrument, none with
    that serial number, several and no serial number, or one this user may not open.
    Several scripts and the suite's programs may open one instrument at once: each gets
    every reading, and their exchanges with it take turns (the instrument's lock).
    """
    if serial is not None and not isinstance(serial, str):
        raise TypeError("serial is the instrument's serial number as text, not %r" % (serial,))
    return Instrument(_lumenrider51.Session.open(serial))


def _limit(n, duration):
    """(samples, seconds) of a run asked for `n` readings or a `duration`."""
    if n is not None and duration is not None:
        raise ValueError("give n or duration, not both")
    if n is None and duration is None:
        raise ValueError("give n, the number of readings, or duration, the seconds of the run")
    if n is not None:
        if isinstance(n, bool) or not isinstance(n, numbers.Integral):
            raise TypeError("n is a whole number of readings, not %r" % (n,))
        if not 1 <= n <= MOST_READINGS:
            raise ValueError("n takes a whole number of readings from 1 to 10^15, not %d" % n)
        return int(n), None
    if isinstance(duration, datetime.timedelta):
        duration = duration.total_seconds()
    if isinstance(duration, bool) or not isinstance(duration, numbers.Real):
        raise TypeError("duration is a number of seconds or a timedelta, not %r" % (duration,))
    if not (math.isfinite(duration) and duration >= 1e-6):
        raise ValueError("duration takes seconds from 0.000001 on, not %r" % (duration,))
    return None, float(duration)


def _stage(stage, auto_range):
    """The stage a run switches to first, as the module's session takes it (-1: none)."""
    if stage is None:
        return -1
    if auto_range:
        raise ValueError("give stage or auto_range, not both")
    return _checked_stage(stage)


def _checked_stage(stage):
    if isinstance(stage, bool) or not isinstance(stage, numbers.Integral) or stage not in STAGES:
        raise ValueError("the stage is a number from 0 to 5, not %r" % (stage,))
    return int(stage)


class Instrument:
    """An instrument opened by :func:`open`; a context manager that closes it.

    Its runs (:meth:`read`, :meth:`stream`, :meth:`stats`) are those of ``lr51 log`` and
    ``lr51 stats``: the same reading loop, each beginning with the first report sent
    after it began. While one runs the call lets go of the GIL, so other threads go on,
    and Ctrl-C ends it within one read bound (1 s), the instrument still usable.
    Its exchanges (:attr:`info`, :attr:`stage`, :meth:`set_startup_stage`) are those of
    ``lr51 info`` and ``lr51 stage``, each on interfaces of its own, so they may be made
    while a stream runs. Failures raise the exceptions of lumenrider51 with lr51's words.
    """

    def __init__(self, session):
        """Instruments are made by :func:`lumenrider51.open`."""
        self._session = session
        self._serial = session.serial
        self._streams = weakref.WeakSet()  # the runs of streams not yet let go of
        self._closed = False

    # --- what it is
    @property
    def serial(self):
        """The instrument's serial number, eight hexadecimal digits ("0001A2B3")."""
        return self._serial

    @property
    def closed(self):
        """True once :meth:`close` was called (or the ``with`` block ended)."""
        return self._closed

    @property
    def info(self):
        """What the instrument stores about itself, as ``lr51 info --json`` gives it: a dict
        of the serial number, firmware version, production date, erase count, photodiode,
        the stage table (``stages``: code, exponent and factor of each), the active stage
        (``actual``, None where no report arrived) and ``simulated``. Read afresh at each
        use, holding the instrument's lock (InstrumentBusy when it cannot be had)."""
        self._check_open()
        return json.loads(self._session.info_json())

    @property
    def stage(self):
        """The active stage, 0 to 5, from a report read now (None for a code that names
        no stage). Setting it is Gainpick's Set: the configuration is read, then the stage
        set now; a refusal raises Refused with its designed message, "Error: Can not set
        amplification as actual value". The instrument starts at its start-up stage
        after each plug; :meth:`set_startup_stage` stores that one."""
        self._check_open()
        return self._session.active_stage()

    @stage.setter
    def stage(self, stage):
        self._check_open()
        self._session.set_stage(_checked_stage(stage), False)

    def set_startup_stage(self, stage):
        """Gainpick's Set with "Set as Startup": sets ``stage`` now and stores it as the
        stage the instrument starts with. Raises Refused with "Error: Can not set
        amplification as startup value" when the instrument does not store it; the stage
        set now stays set."""
        self._check_open()
        self._session.set_stage(_checked_stage(stage), True)

    # --- runs
    def read(self, n=None, *, duration=None, stage=None, auto_range=False, dark=False):
        """Reads ``n`` readings, or those of ``duration`` (seconds or a timedelta: at R
        readings a second, duration x R of them), and gives them as :class:`Readings`,
        NumPy arrays with no Python object per reading.

        Args:
            n: the number of readings, 1 to 10^15.
            duration: the length of the run, instead of ``n``.
            stage: switch to this stage (0 to 5) first, as ``lr51 log --stage``; the run
                begins with the first reading at that stage.
            auto_range: the auto-range of ``lr51 log --auto-range``: one stage down at a
                saturated reading, one up when every reading has stayed low for 0.25 s;
                ``Readings.level`` gives each reading's level on the instrument's stage
                table.
            dark: subtract the newest dark record of the instrument (``lr51 dark``
                measures one) stage by stage, into ``Readings.corrected``.

        Raises InstrumentGone (unplugged), InstrumentSilent (no reading within 1 s),
        Refused (a stage not set), ReadFailed or NoDarkRecord, each carrying what the run
        read before as ``readings``. Ctrl-C raises KeyboardInterrupt within one read bound,
        also carrying them. Saturated readings give a SaturatedWarning.
        """
        samples, seconds = _limit(n, duration)
        self._check_open()
        return self._session.read(samples, seconds, _stage(stage, auto_range), bool(auto_range),
                                  bool(dark))

    def stream(self, chunk=1000, *, stage=None, auto_range=False, dark=False):
        """Reads for as long as the loop over it goes on, handing the readings over as they
        come, ``chunk`` at a time, each part a :class:`Readings` (``first_index`` numbers
        it in the run)::

            for part in inst.stream(chunk=1000):
                if part.values.mean() > 3000:
                    break

        The reading goes on on a thread of its own while the loop's body runs, so no
        reading is lost; a loop that falls behind by more than 2^23 readings (some 17
        minutes at 8000 a second) ends with ReadFailed. Leaving the loop (or close())
        ends the run. ``stage``, ``auto_range`` and ``dark`` are those of :meth:`read`.
        """
        if isinstance(chunk, bool) or not isinstance(chunk, numbers.Integral) or \
                not 1 <= chunk <= 2 ** 22:
            raise ValueError("chunk takes a whole number of readings from 1 to %d, not %r" %
                             (2 ** 22, chunk))
        self._check_open()
        run = self._session.stream(int(chunk), _stage(stage, auto_range), bool(auto_range),
                                   bool(dark))
        # Its run reads from now on; close() ends it, also before the loop has begun.
        self._streams.add(run)
        return self._parts(run)

    def _parts(self, run):
        try:
            while True:
                part = run.next()
                if part is None:
                    return
                yield part
        finally:
            run.close()
            self._streams.discard(run)

    def stats(self, samples=None, *, duration=None, stage=None, auto_range=False, dark=False):
        """The figures of ``lr51 stats --json`` over ``samples`` readings (or ``duration``):
        a dict of ``serialNumber`` and ``stages``, a row per stage with ``stage``,
        ``count``, ``min``, ``max``, ``mean``, ``stddev`` (sample standard deviation, None
        below two readings), ``peakToPeak`` and ``saturated``; with ``dark=True`` also
        ``darkRecord`` and each row's ``dark``. The options are those of :meth:`read`."""
        limit = _limit(samples, duration)
        self._check_open()
        return json.loads(self._session.stats_json(limit[0], limit[1], _stage(stage, auto_range),
                                                   bool(auto_range), bool(dark)))

    # --- the end
    def close(self):
        """Ends a stream of the instrument and lets go of it; harmless twice."""
        if self._closed:
            return
        self._closed = True
        for run in list(self._streams):
            run.close()
        self._session.close()

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        self.close()
        return False

    def __repr__(self):
        return "<lumenrider51.Instrument %s%s>" % (self._serial, " (closed)" if self._closed else "")

    def _check_open(self):
        if self._closed:
            raise InstrumentClosed("the instrument %s was closed" % self._serial)
