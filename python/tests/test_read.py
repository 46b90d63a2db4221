"""Reads and streams: every reading the server sent, once, in arrays of the designed
types (at 8000 a second on the virtual bus, 2000 on the emulated nodes); a duration of T holds T x R readings; an unplug raises InstrumentGone with the
readings before it; the GIL is let go while a run waits; Ctrl-C ends a run within one
read bound and leaves the instrument usable."""

import dis
import os
import signal
import sys
import threading
import time

import lr51e2e
import numpy
import pytest
from conftest import FAST_RATE, MOST_DROPPED_BEFORE_RUN

import lumenrider51 as lr


def test_a_read_holds_every_reading_the_server_sent_at_8000_a_second(instrument):
    instrument.start("--rate", FAST_RATE, "--light-level", 20)
    with lr.open() as inst:
        r = inst.read(3 * FAST_RATE)
    assert len(r) == 3 * FAST_RATE
    instrument.check_runs_hold(len(r))
    designed = {"values": numpy.uint16, "stages": numpy.int8, "saturated": numpy.bool_,
                "utc": numpy.dtype("datetime64[ns]"), "elapsed": numpy.float64}
    for name, dtype in designed.items():
        column = getattr(r, name)
        assert isinstance(column, numpy.ndarray) and column.dtype == dtype, name
        assert column.shape == (len(r),) and column.flags.c_contiguous, name
    assert r.level is None and r.corrected is None and r.first_index == 0
    assert (r.stages == 0).all() and not r.saturated.any()
    assert r.elapsed[0] == 0 and (numpy.diff(r.elapsed) >= 0).all()
    # 3 s at the rate, and the times of day those of this run.
    assert 2.9 < r.elapsed[-1] < 3.1
    assert abs((r.utc[-1] - r.utc[0]) / numpy.timedelta64(1, "s") - r.elapsed[-1]) < 0.05
    assert abs(r.utc[-1].astype("int64") / 1e9 - time.time()) < 5


@pytest.mark.parametrize("duration, held", [(1.0, 100), (0.5, 50)])
def test_a_duration_of_t_holds_t_times_r_readings(instrument, duration, held):
    instrument.start("--rate", 100)
    with lr.open() as inst:
        got = len(inst.read(duration=duration))
    # A reading's time is its arrival. On the emulated nodes, where every read is a round
    # trip to the emulator, one that comes a few ms late beside a loaded test run brings
    # the next ones early: the last period may hold one reading more or less.
    assert abs(got - held) <= (0 if instrument.backend == "vbus" else 1), got


def unplug_after(instrument, readings):
    """Unplugs the instrument once the service has handed out `readings` to a reader."""
    def unplug():
        lr51e2e.wait_until(lambda: instrument.readings_of_runs() >= readings, 30,
                           "%d readings" % readings)
        instrument.control("--unplug", 0)
    thread = threading.Thread(target=unplug)
    thread.start()
    return thread


@pytest.mark.parametrize("how", ["read", "stream"])
def test_an_unplug_raises_instrument_gone_with_every_reading_before_it(instrument, how):
    instrument.start("--rate", FAST_RATE)
    parts = []
    with lr.open() as inst:
        unplugging = unplug_after(instrument, FAST_RATE)
        with pytest.raises(lr.InstrumentGone) as gone:
            if how == "read":
                inst.read(10 ** 9)
            else:
                for part in inst.stream(chunk=1000):
                    parts.append(part)
        unplugging.join()
    taken = len(gone.value.readings) if how == "read" else sum(len(p) for p in parts)
    assert taken >= FAST_RATE - MOST_DROPPED_BEFORE_RUN
    instrument.check_runs_hold(taken)
    assert str(gone.value) == "the instrument went away after %d readings" % taken
    # Every part of the stream in its place in the run, none lost or twice.
    assert [p.first_index for p in parts] == [1000 * i for i in range(len(parts))]
    assert all(len(p) == 1000 for p in parts[:-1])


def test_a_run_lets_go_of_the_gil_while_it_waits(instrument):
    instrument.start("--rate", 1000)
    ticks = []
    done = threading.Event()

    def count():
        while not done.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.001)

    with lr.open() as inst:
        counter = threading.Thread(target=count)
        counter.start()
        began = time.monotonic()
        inst.read(duration=1.0)
        ended = time.monotonic()
        done.set()
        counter.join()
    # Held by the read, the GIL would let the other thread run not once meanwhile.
    during = [t for t in ticks if began + 0.1 < t < ended - 0.1]
    assert len(during) > 10, "the other thread ran %d times in %.1f s of reading" % (
        len(during), ended - began - 0.2)


def in_the_run(frame):
    """True while the frame of Instrument.read waits in its last call, the compiled run."""
    if frame.f_code.co_name != "read":
        return False
    calls = [i.offset for i in dis.get_instructions(frame.f_code) if i.opname.startswith("CALL")]
    return frame.f_lasti == max(calls)


def interrupt_once_reading(thread_id):
    """SIGINT to this process once the thread waits in a run; the moment it was sent."""
    sent = []

    def send():
        lr51e2e.wait_until(lambda: in_the_run(sys._current_frames()[thread_id]), 30,
                           "the read to begin", 0.001)
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)
    thread = threading.Thread(target=send)
    thread.start()
    return thread, sent


@pytest.mark.parametrize("options, talking", [(("--no-answer",), False), ((), True)])
def test_ctrl_c_ends_a_read_within_one_read_bound(instrument, options, talking):
    instrument.start("--rate", 1000, *options)
    with lr.open() as inst:
        sender, sent = interrupt_once_reading(threading.get_ident())
        with pytest.raises(KeyboardInterrupt) as interrupt:
            inst.read(10 ** 9)
        answered = time.monotonic()
        sender.join()
        assert answered - sent[0] < 1.5
        taken = interrupt.value.readings
        assert isinstance(taken, lr.Readings) and (len(taken) > 0) == talking
        if talking:
            # The instrument is as usable as before, and nothing of the first run stays.
            assert len(inst.read(100)) == 100
            instrument.check_runs_hold(len(taken) + 100, runs=2)
