"""The exceptions of lumenrider51.

Each one's message is what ``lr51`` says for the same case, so a script and a terminal
tell a problem in the same words. An exception raised by a run (``read``, ``stream``,
``stats``) carries what the run read before it ended as ``readings`` (a
:class:`~lumenrider51.Readings`, for ``read``); every other one has ``readings = None``.
"""


class Error(Exception):
    """Anything the instrument, or a run of it, could not do.

    ``readings`` holds the readings a ``read`` took before it ended (None elsewhere).
    """

    def __init__(self, message, readings=None):
        super().__init__(message)
        self.readings = readings


class InstrumentNotFound(Error):
    """No instrument, none with the serial number asked for, several where one was
    meant, or one this user may not open (the message says which, and what to do)."""


class InstrumentGone(Error):
    """The instrument went away (unplugged). ``readings`` holds every reading of the run
    taken before it went; the instrument is found again by the next call once it is back."""


class InstrumentSilent(Error):
    """The instrument sent no reading, or no answer, within the read bound of 1 s."""


class Refused(Error):
    """The instrument refused what was asked: a stage, or a start-up stage."""


class InstrumentBusy(Error):
    """The instrument's lock could not be had within 1 s: another program holds it for an
    exchange with the instrument, so nothing was asked of it."""


class ReadFailed(Error):
    """A read failed, the instrument sent reports of a wrong length, or the script took
    a stream's readings too slowly."""


class NoDarkRecord(Error):
    """A run less the dark readings, and the instrument has no dark record (``lr51 dark``
    measures one)."""


class InstrumentClosed(Error):
    """The instrument was closed, before the call or during it."""


class SaturatedWarning(UserWarning):
    """A run holds readings at the top of the range (65535): the light is too bright for
    the stage. ``saturated`` marks them; a lower stage or ``auto_range=True`` helps."""


__all__ = ["Error", "InstrumentNotFound", "InstrumentGone", "InstrumentSilent", "Refused",
           "InstrumentBusy", "ReadFailed", "NoDarkRecord", "InstrumentClosed",
           "SaturatedWarning"]
