// _lumenrider51: the device library and lr51's code, shown to Python. The package
// lumenrider51 (its Python files beside this) is what scripts use; this module gives it
// the instrument session, the runs and the exceptions' texts. Readings reach Python as
// NumPy arrays over the columns the reading thread filled, never as an object each.
// Every call that waits (a run, an exchange, a listing) lets go of the GIL meanwhile;
// a run's caller answers its signals (Ctrl-C) every 50 ms while it waits.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "cli/shared/StatsDocument.h"
#include "cmdline/HexNumber.h"
#include "devicelib/ShownForms.h"
#include "python/binding/InstrumentSession.h"
#include "python/binding/PythonSide.h"
#include "python/binding/ReadingRun.h"
#include "python/binding/RunEnding.h"

namespace py = pybind11;

namespace lr51::script {
namespace {

// A stream's parts waiting for the script: some 17 minutes at 8000 readings a second,
// 168 MB of columns. A script that falls further behind ends its stream, told why, rather
// than losing readings or the machine's memory.
constexpr std::size_t kStreamBacklog = std::size_t{1} << 23;

// Every part of the run until it ends; the last one kept. Ctrl-C (any exception a signal
// handler raises) stops the run, which ends within one read bound, and is raised with
// what the run read as its `readings` where `attach`.
ReadingColumns AwaitEnd(ReadingRun& run, bool attach) {
  ReadingColumns kept;
  ReadingColumns part;
  try {
    while (AwaitPart(run, part) == ReadingRun::Next::kPart) kept = std::move(part);
  } catch (py::error_already_set& error) {
    {
      py::gil_scoped_release nogil;
      run.Stop();
      for (;;) {
        const ReadingRun::Next next = run.Take(std::chrono::milliseconds(100), part);
        if (next == ReadingRun::Next::kEnded) break;
        if (next == ReadingRun::Next::kPart) kept = std::move(part);
      }
    }
    if (attach) AttachReadings(error.value(), ReadingsObject(kept, run.Prepared()));
    throw;
  }
  return kept;
}

void Release(std::unique_ptr<ReadingRun>& run) {
  py::gil_scoped_release nogil;
  run.reset();  // its thread has ended or ends now, within one read bound
}

cli::RunLimit LimitOf(std::optional<std::uint64_t> samples, std::optional<double> seconds) {
  cli::RunLimit limit;
  if (samples) {
    limit.kind = cli::LimitKind::kSamples;
    limit.samples = *samples;
  } else if (seconds) {
    limit.kind = cli::LimitKind::kTime;
    limit.time = std::chrono::microseconds(static_cast<std::int64_t>(*seconds * 1e6 + 0.5));
  } else {
    limit.kind = cli::LimitKind::kContinuous;
  }
  return limit;
}

RunRequest RequestOf(cli::RunLimit limit, int stage, bool autoRange, bool dark) {
  RunRequest request;
  request.limit = limit;
  request.stage = stage;
  request.autoRange = autoRange;
  request.dark = dark;
  return request;
}

using Session = std::shared_ptr<InstrumentSession>;

PreparedRun Prepare(const Session& session, const RunRequest& request) {
  PreparedRun prepared;
  Problem problem;
  {
    py::gil_scoped_release nogil;
    problem = session->Prepare(request, prepared);
  }
  if (problem) Raise(problem);
  return prepared;
}

// What a run's end means for its caller, once its thread is gone: the notes as warnings,
// then its problem raised; a run stopped by another thread's close as the instrument
// closed.
void Conclude(std::unique_ptr<ReadingRun>& run, const py::object& readings) {
  const RunEnding ending = EndingOf(*run);
  const bool limited = run->Prepared().settings.limit.kind != cli::LimitKind::kContinuous;
  const std::uint64_t read = run->Outcome().readings;
  Release(run);
  for (const std::string& note : ending.notes) WarnSaturated(note);
  if (ending.problem) Raise(ending.problem, readings);
  if (ending.stopped && limited) {
    Raise({ProblemKind::kClosed, "the instrument was closed during the run; stopped after " +
                                     std::to_string(read) + " readings"},
          readings);
  }
}

py::object Read(const Session& session, std::optional<std::uint64_t> samples,
                std::optional<double> seconds, int stage, bool autoRange, bool dark) {
  const PreparedRun prepared =
      Prepare(session, RequestOf(LimitOf(samples, seconds), stage, autoRange, dark));
  auto run = std::make_unique<ReadingRun>(session, prepared, 0);
  ReadingColumns part;
  try {
    part = AwaitEnd(*run, true);
  } catch (...) {
    Release(run);
    throw;
  }
  const py::object readings = ReadingsObject(part, prepared);
  Conclude(run, readings);
  return readings;
}

std::string Stats(const Session& session, std::optional<std::uint64_t> samples,
                  std::optional<double> seconds, int stage, bool autoRange, bool dark) {
  const PreparedRun prepared =
      Prepare(session, RequestOf(LimitOf(samples, seconds), stage, autoRange, dark));
  auto run = std::make_unique<ReadingRun>(session, prepared, 0, 0, true);
  try {
    AwaitEnd(*run, false);
  } catch (...) {
    Release(run);
    throw;
  }
  std::optional<cli::StatsDark> darkRows;
  if (prepared.format.dark) darkRows = cli::StatsDarkOf(*prepared.format.dark);
  std::string json = cli::StatsJson(prepared.serialNumber, run->Figures(),
                                    darkRows ? &*darkRows : nullptr, nullptr);
  Conclude(run, py::none());
  return json;
}

// A stream's run, part after part, until the script lets go of it or the run ends.
class ScriptStream {
 public:
  ScriptStream(const Session& session, std::size_t chunk, int stage, bool autoRange, bool dark)
      : run_(std::make_unique<ReadingRun>(
            session, Prepare(session, RequestOf(LimitOf({}, {}), stage, autoRange, dark)), chunk,
            kStreamBacklog)) {}
  ~ScriptStream() {
    // At the interpreter's end the GIL must not be let go of; the run ends all the same.
    if (_Py_IsFinalizing()) {
      run_.reset();
    } else {
      Close();
    }
  }

  // The next part, or None once the stream has ended as asked.
  py::object Next() {
    if (!run_) return py::none();
    ReadingColumns part;
    ReadingRun::Next next = ReadingRun::Next::kEnded;
    try {
      next = AwaitPart(*run_, part);
    } catch (...) {
      Close();
      throw;
    }
    if (next == ReadingRun::Next::kPart) return ReadingsObject(part, run_->Prepared());
    std::unique_ptr<ReadingRun> ended = std::move(run_);
    Conclude(ended, py::none());
    return py::none();
  }

  void Close() {
    if (!run_) return;
    Release(run_);
  }

 private:
  std::unique_ptr<ReadingRun> run_;
};

Session Open(std::optional<std::string> serial) {
  std::optional<std::uint32_t> number;
  if (serial) {
    number = SerialNumberOption(*serial);
    if (!number) {
      throw py::value_error(
          "serial takes the instrument's serial number, 1 to 8 hexadecimal digits, not '" +
          *serial + "'");
    }
  }
  Problem problem;
  Session session;
  {
    py::gil_scoped_release nogil;
    session = InstrumentSession::Open(number, problem);
  }
  if (!session) Raise(problem);
  return session;
}

std::string ListJson() {
  py::gil_scoped_release nogil;
  return InstrumentSession::ListingJson();
}

// An exchange with the GIL let go; its problem raised.
template <typename Call>
void Exchange(Call call) {
  Problem problem;
  {
    py::gil_scoped_release nogil;
    problem = call();
  }
  if (problem) Raise(problem);
}

}  // namespace
}  // namespace lr51::script

PYBIND11_MODULE(_lumenrider51, m) {
  using namespace lr51::script;
  m.doc() =
      "The compiled part of lumenrider51: the instrument session over the suite's device "
      "library and lr51's code. Scripts use the package lumenrider51, not this module.";

  m.def("list_json", &ListJson,
        "The document of `lr51 list --json`: every instrument found, the hidraw nodes of the "
        "instrument this user may not open, and why the virtual bus could not be used.");

  py::class_<InstrumentSession, Session>(
      m, "Session",
      "The instrument a script opened: its interfaces for runs, and a table of its own for "
      "each exchange, as Gainpick's Set has.")
      .def_static("open", &Open, py::arg("serial") = py::none(),
                  "Finds the one instrument, or the one with this serial number (hexadecimal "
                  "text), as lr51 finds it; raises InstrumentNotFound with lr51's words.")
      .def_property_readonly(
          "serial",
          [](const InstrumentSession& s) { return lr51::SerialNumberText(s.SerialNumber()); },
          "The instrument's serial number, as lr51 shows it (eight hexadecimal digits).")
      .def(
          "info_json",
          [](InstrumentSession& s) {
            std::string json;
            Exchange([&] { return s.InfoJson(json); });
            return json;
          },
          "The document of `lr51 info --json`.")
      .def(
          "active_stage",
          [](InstrumentSession& s) -> py::object {
            int stage = -1;
            Exchange([&] { return s.ActiveStage(stage); });
            if (stage < 0) return py::none();
            return py::int_(stage);
          },
          "The stage of a report read now; None for a code that names no stage.")
      .def(
          "set_stage",
          [](InstrumentSession& s, int stage, bool startup) {
            Exchange([&] { return s.SetStage(stage, startup); });
          },
          py::arg("stage"), py::arg("startup"),
          "Gainpick's Set: the stage now and, with startup, as the start-up stage.")
      .def("read", &Read, py::arg("samples"), py::arg("seconds"), py::arg("stage"),
           py::arg("auto_range"), py::arg("dark"),
           "A run of lr51 log: `samples` readings, or those of `seconds`, as Readings.")
      .def("stats_json", &Stats, py::arg("samples"), py::arg("seconds"), py::arg("stage"),
           py::arg("auto_range"), py::arg("dark"), "A run of lr51 stats: its --json document.")
      .def(
          "stream",
          [](const Session& s, std::size_t chunk, int stage, bool autoRange, bool dark) {
            return std::make_unique<ScriptStream>(s, chunk, stage, autoRange, dark);
          },
          py::arg("chunk"), py::arg("stage"), py::arg("auto_range"), py::arg("dark"),
          "A run without a limit, handed over `chunk` readings at a time (Stream).")
      .def(
          "close",
          [](InstrumentSession& s) {
            py::gil_scoped_release nogil;
            s.Close();
          },
          "Ends a run of the session and lets go of its interfaces.");

  py::class_<ScriptStream>(m, "Stream", "The parts of a stream's run, as they come.")
      .def("next", &ScriptStream::Next,
           "The next part as Readings; None once the stream has ended. Raises how its run "
           "failed.")
      .def("close", &ScriptStream::Close, "Ends the run, within one read bound.");
}
