"""Every failure raises the exception of its case with the words lr51 has for the same
case, got from lr51 itself beside the script."""

import fcntl
import os

import pytest

import lumenrider51 as lr

# (the server's options or None for none, what the script does: open(serial) for a text
# or None, else a call on the instrument it opened; the exception, the lr51 command that
# meets the same case)
CASES = [
    (None, None, lr.InstrumentNotFound, ["info"]),
    ((), "1A2B3C4D", lr.InstrumentNotFound, ["--serial", "1A2B3C4D", "info"]),
    (("--instruments", 2), None, lr.InstrumentNotFound, ["info"]),
    (("--refuse", "stage"), lambda inst: setattr(inst, "stage", 3), lr.Refused, ["stage", 3]),
    (("--refuse-startup",), lambda inst: inst.set_startup_stage(3), lr.Refused,
     ["stage", 3, "--startup"]),
    (("--refuse", "stage"), lambda inst: inst.read(10, stage=2), lr.Refused,
     ["log", "--samples", 10, "--stage", 2]),
    (("--unanswered", "read-config"), lambda inst: inst.info, lr.InstrumentSilent, ["info"]),
    ((), lambda inst: inst.read(10, dark=True), lr.NoDarkRecord,
     ["log", "--samples", 10, "--dark"]),
    ((), lambda inst: inst.stats(10, auto_range=True, stage=1), ValueError, None),
]


@pytest.mark.parametrize("options, call, error, lr51", CASES)
def test_each_failure_raises_its_exception_in_lr51s_words(instrument, options, call, error, lr51):
    if options is not None:
        instrument.start(*options)
    if call is None or isinstance(call, str):
        with pytest.raises(error) as raised:
            lr.open(serial=call)
    else:
        with lr.open() as inst, pytest.raises(error) as raised:
            call(inst)
    if lr51 is not None:
        assert str(raised.value) == instrument.lr51_message(*lr51)
    else:
        assert str(raised.value) == "give stage or auto_range, not both"


def test_an_exchange_whose_lock_another_program_holds_raises_instrument_busy(instrument):
    instrument.start("--serial", "0001A2B3")
    folder = os.path.join(instrument.runtime, "lumenrider51")
    with lr.open() as inst, open(os.path.join(folder, "instrument-0001A2B3.lock"), "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        for exchange in (lambda: inst.info, lambda: setattr(inst, "stage", 2)):
            with pytest.raises(lr.InstrumentBusy) as busy:
                exchange()
            assert str(busy.value).startswith(
                "the instrument's lock cannot be had, so nothing was asked of it: ")
        lr51_said = instrument.lr51_message("info")
        assert str(busy.value) == lr51_said + "; nothing was set"
        # Let go of, the lock is the script's again.
        fcntl.flock(lock, fcntl.LOCK_UN)
        assert inst.info["serialNumber"] == "0001A2B3"
