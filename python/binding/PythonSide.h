#pragma once
// Where the module meets Python: the exceptions of the package raised with lr51's words,
// the readings of a run as the package's Readings over NumPy arrays, saturation as a
// warning, and the wait for a run's next part, which lets go of the GIL and answers the
// thread's signals between short slices.

#include <pybind11/pybind11.h>

#include "python/binding/InstrumentSession.h"
#include "python/binding/Problem.h"
#include "python/binding/ReadingRun.h"

namespace lr51::script {

// Raises the exception of lumenrider51 that tells `problem`, carrying `readings`.
[[noreturn]] void Raise(const Problem& problem,
                        const pybind11::object& readings = pybind11::none());

// lumenrider51.Readings over the columns, whose memory the arrays take over.
pybind11::object ReadingsObject(ReadingColumns& columns, const PreparedRun& run);

// Sets `readings` on an exception raised during a run, where it takes attributes.
void AttachReadings(const pybind11::object& error, const pybind11::object& readings);

// lumenrider51.SaturatedWarning with lr51's note.
void WarnSaturated(const std::string& note);

// ReadingRun::Take until a part comes or the run ends, with the GIL let go of; between
// slices of 50 ms the signal handlers run (PyErr_CheckSignals), and an exception one of
// them raises (KeyboardInterrupt) is thrown as error_already_set.
ReadingRun::Next AwaitPart(ReadingRun& run, ReadingColumns& part);

}  // namespace lr51::script
