"""lumenrider51: the Lumenrider51-K7 photometer from Python.

Over the suite's own device library, with the code of ``lr51``: the same instrument, the
same readings, the same messages, and the same lock, so a script and the suite's
programs share one instrument::

    import lumenrider51 as lr

    lr.instruments()                  # what `lr51 list --json` lists
    with lr.open() as inst:           # the one instrument, or lr.open(serial="0001A2B3")
        inst.info                     # what `lr51 info --json` gives, as a dict
        inst.stage = 3                # Gainpick's Set
        r = inst.read(10_000)         # or inst.read(duration=2.0)
        r.values, r.stages, r.saturated, r.utc, r.elapsed    # NumPy arrays
        for part in inst.stream(chunk=1000):
            ...
        inst.stats(samples=8000)      # per stage, as `lr51 stats --json`

Readings arrive in bulk, as NumPy arrays; the calls that wait let go of the GIL, and
Ctrl-C ends a run within one read bound (1 s). Errors are the exceptions below, in lr51's
words. On a machine without an instrument, ``lr51-sim`` serves a simulated one.
"""

from ._errors import (Error, InstrumentBusy, InstrumentClosed, InstrumentGone,
                      InstrumentNotFound, InstrumentSilent, NoDarkRecord, ReadFailed, Refused,
                      SaturatedWarning)
from ._instrument import Instrument, instruments, open
from ._readings import Readings

__all__ = ["instruments", "open", "Instrument", "Readings", "Error", "InstrumentNotFound",
           "InstrumentGone", "InstrumentSilent", "Refused", "InstrumentBusy", "ReadFailed",
           "NoDarkRecord", "InstrumentClosed", "SaturatedWarning"]
