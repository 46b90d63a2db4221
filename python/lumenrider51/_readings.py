"""The readings of a run, as NumPy arrays."""


class Readings:
    """The readings of a run (or of one part of a stream), one array per figure, index i
    of every array being reading i.

    Attributes:
        values (numpy.ndarray of uint16): the raw reading, 0 to 65535.
        stages (numpy.ndarray of int8): the stage the report names, 0 to 5; -1 for a code
            that names none.
        saturated (numpy.ndarray of bool): True for a reading at the top of the range
            (65535), where the amplifier saturated.
        utc (numpy.ndarray of datetime64[ns]): when the reading arrived, in UTC.
        elapsed (numpy.ndarray of float64): seconds since the run's first reading, from a
            monotonic clock.
        corrected (numpy.ndarray of float64 or None): with ``dark=True``, the value less the
            dark reading of its stage (NaN without a stage).
        level (numpy.ndarray of float64 or None): with ``auto_range=True``, the value
            (corrected, with ``dark=True``) divided by its stage's factor: a light level
            relative to the instrument that runs on across the stages (NaN without a stage).
            No physical unit: the instrument has no calibration.
        serial (str): the instrument's serial number.
        dark_record (str or None): with ``dark=True``, the name of the dark record
            subtracted.
        first_index (int): the index in its run of the first reading (0 but for the later
            parts of a stream).

    These are the columns of ``lr51 log`` (with ``corrected`` and ``level`` as its
    ``--dark`` and ``--auto-range`` give them), computed by the same code.
    """

    __slots__ = ("values", "stages", "saturated", "utc", "elapsed", "corrected", "level",
                 "serial", "dark_record", "first_index")

    def __init__(self, values, stages, saturated, utc, elapsed, corrected=None, level=None,
                 serial="", dark_record=None, first_index=0):
        self.values = values
        self.stages = stages
        self.saturated = saturated
        self.utc = utc
        self.elapsed = elapsed
        self.corrected = corrected
        self.level = level
        self.serial = serial
        self.dark_record = dark_record
        self.first_index = first_index

    def __len__(self):
        return len(self.values)

    def __repr__(self):
        extra = "".join(", %s" % name for name in ("corrected", "level")
                        if getattr(self, name) is not None)
        span = ""
        if len(self):
            span = " over %.3f s" % (self.elapsed[-1] - self.elapsed[0])
        return "<Readings of %s: %d readings%s%s>" % (self.serial, len(self), span, extra)

    def to_pandas(self):
        """The readings as a pandas DataFrame, a row each, indexed by their index in the
        run: the columns of ``lr51 log`` (``utc_time``, ``elapsed_s``, ``stage``,
        ``value``, ``saturated``, and ``corrected`` and ``level`` where the run has them).
        A stage of -1 (a code that names none) is shown as missing (<NA>).

        Needs pandas, which lumenrider51 does not; raises ImportError without it.
        """
        import pandas

        stage = pandas.array(self.stages, dtype="Int8")
        stage[self.stages < 0] = pandas.NA
        columns = {
            "utc_time": pandas.to_datetime(self.utc, utc=True),
            "elapsed_s": self.elapsed,
            "stage": stage,
            "value": self.values,
            "saturated": self.saturated,
        }
        if self.corrected is not None:
            columns["corrected"] = self.corrected
        if self.level is not None:
            columns["level"] = self.level
        index = pandas.RangeIndex(self.first_index, self.first_index + len(self), name="index")
        return pandas.DataFrame(columns, index=index)
