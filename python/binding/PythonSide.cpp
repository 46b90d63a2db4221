#include "python/binding/PythonSide.h"

#include <pybind11/numpy.h>

#include <chrono>

#include "devicelib/ShownForms.h"

namespace py = pybind11;

namespace lr51::script {
namespace {

// Often enough for Ctrl-C to be answered well within a read bound; each wake costs the
// waiting thread some 50 us, at 20 ms slices a tenth of what a read at 8000/s cost.
constexpr std::chrono::milliseconds kSignalSlice{50};

const char* ErrorName(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kNotFound:
      return "InstrumentNotFound";
    case ProblemKind::kGone:
      return "InstrumentGone";
    case ProblemKind::kSilent:
      return "InstrumentSilent";
    case ProblemKind::kRefused:
      return "Refused";
    case ProblemKind::kBusy:
      return "InstrumentBusy";
    case ProblemKind::kReadFailed:
      return "ReadFailed";
    case ProblemKind::kNoDarkRecord:
      return "NoDarkRecord";
    case ProblemKind::kClosed:
      return "InstrumentClosed";
    case ProblemKind::kNone:
    case ProblemKind::kOther:
    case ProblemKind::kNoMemory:
    case ProblemKind::kInUse:
      break;
  }
  return "Error";
}

// The array shows the memory and unmaps it when it goes.
py::array ArrayOf(MappedMemory memory, const char* type) {
  const py::dtype dtype(type);
  if (memory.count == 0) {
    MappedMemory::Unmap(memory);
    return py::array(dtype, std::vector<py::ssize_t>{0});
  }
  auto* owned = new MappedMemory(memory);
  const py::capsule base(owned, [](void* p) {
    auto* m = static_cast<MappedMemory*>(p);
    MappedMemory::Unmap(*m);
    delete m;
  });
  return py::array(dtype, std::vector<py::ssize_t>{static_cast<py::ssize_t>(memory.count)},
                   std::vector<py::ssize_t>{dtype.itemsize()}, memory.data, base);
}

}  // namespace

void Raise(const Problem& problem, const py::object& readings) {
  if (problem.kind == ProblemKind::kNoMemory) {
    PyErr_SetString(PyExc_MemoryError, problem.message.c_str());
    throw py::error_already_set();
  }
  const py::object errors = py::module_::import("lumenrider51._errors");
  const py::object type = errors.attr(ErrorName(problem.kind));
  const py::object error = type(problem.message, py::arg("readings") = readings);
  PyErr_SetObject(type.ptr(), error.ptr());
  throw py::error_already_set();
}

py::object ReadingsObject(ReadingColumns& columns, const PreparedRun& run) {
  py::dict fields;
  fields["values"] = ArrayOf(columns.values.Release(), "uint16");
  fields["stages"] = ArrayOf(columns.stages.Release(), "int8");
  fields["saturated"] = ArrayOf(columns.saturated.Release(), "bool");
  fields["utc"] = ArrayOf(columns.utc.Release(), "datetime64[ns]");
  fields["elapsed"] = ArrayOf(columns.elapsed.Release(), "float64");
  fields["corrected"] =
      columns.corrected ? py::object(ArrayOf(columns.corrected->Release(), "float64")) : py::none();
  fields["level"] =
      columns.level ? py::object(ArrayOf(columns.level->Release(), "float64")) : py::none();
  fields["serial"] = SerialNumberText(run.serialNumber);
  fields["dark_record"] = run.format.dark ? py::object(py::str(run.format.dark->name)) : py::none();
  fields["first_index"] = columns.firstIndex;
  return py::module_::import("lumenrider51._readings").attr("Readings")(**fields);
}

void AttachReadings(const py::object& error, const py::object& readings) {
  if (PyObject_SetAttrString(error.ptr(), "readings", readings.ptr()) != 0) PyErr_Clear();
}

void WarnSaturated(const std::string& note) {
  const py::object type = py::module_::import("lumenrider51._errors").attr("SaturatedWarning");
  if (PyErr_WarnEx(type.ptr(), note.c_str(), 2) != 0) throw py::error_already_set();
}

ReadingRun::Next AwaitPart(ReadingRun& run, ReadingColumns& part) {
  for (;;) {
    ReadingRun::Next next;
    {
      py::gil_scoped_release nogil;
      next = run.Take(kSignalSlice, part);
    }
    if (next != ReadingRun::Next::kWaiting) return next;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
}

}  // namespace lr51::script
