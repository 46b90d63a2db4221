#include "sim/service/SimOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "cmdline/CommandLine.h"
#include "cmdline/HexNumber.h"
#include "sim/SimConfigFields.h"

namespace lr51::vbus {
namespace {

constexpr char kUsage[] = R"(Usage: lr51-sim [options]
       lr51-sim --unplug N | --plug N | --set-light L [--instrument N]
       lr51-sim --arrive-foreign VVVV:PPPP

Serves simulated Lumenrider51-K7 instruments on a Unix socket in the user's runtime
folder ($XDG_RUNTIME_DIR/lumenrider51/bus.sock), where every program of the suite finds
them like an instrument on the USB bus. Runs until interrupted (Ctrl-C).

Options:
  --instruments N     number of instruments served (default 1; 1..16)
  --rate R            measurement reports per second of each instrument (default 1000; 1..20000)
  --light-level L     raw counts at stage 0 (default 20)
  --serial HEX        serial number of the first instrument, the next count up (default
                      FFFF0001: numbers from FFFF0000 up are kept for simulated instruments,
                      so none is mistaken for a real one)
  --unplugged         start with every instrument unplugged (plug them with --plug)
  --socket PATH       serve on PATH instead of the runtime folder's socket
  --stats             print for each interface opened for work the reports made while it
                      was open, delivered to its connection, dropped (its reader too slow)
                      and read by its reader (of them, how many by reads that did not
                      wait: dropped before a command or a run), when the service ends
                      (SIGUSR1 prints the counts so far at any time, then "lr51-sim: counted");
                      of the interfaces closed, the 4096 that read the most have a line of
                      their own, and the others are summed in one line for each path
  --log-writes        print every report written to an instrument, as it arrives
  -h, --help          this help
  -V, --version       the version of lr51-sim

Faults (for tests):
  --no-answer         reports stop and commands go unanswered (reads time out)
  --short-reports     measurement reports of 6 bytes instead of 7
  --refuse-writes     every write to the instrument fails
  --refuse-startup    the start-up stage command is answered with status 1
  --parameter-first   list the parameter interface before the measurement interface
  --foreign-between   list a foreign USB device between the two interfaces
  --unknown-product   list an interface with the instrument's ids and another product name
  --refuse WHAT       the write of WHAT fails: stage (the set-amplification report),
                      read-config, store-startup (the parameter commands 0 and 2), or
                      every write to measurement or parameter (the interface); a list
                      with commas, or the option again
  --unanswered WHAT   WHAT (stage, read-config, store-startup) is written and goes
                      unanswered: no answer comes, and a stage does not change

Configuration answer (what the parameter interface answers to command 0):
  --config-bytes HEX  these 65 bytes, as 130 hexadecimal digits (spaces and colons are
                      ignored), in place of each instrument's own
  --config FIELDS     these fields set over it, NAME=VALUE with commas between, or the
                      option again; numbers decimal or 0x-hexadecimal:
                        serial=HEX erase-count=N erase-parameter=N word0=N .. word4=N
                        date=N (seconds since 1970 UTC; -1: no date)
                        photodiode=HEX (packed), or type=N spectrum=N (tens of nm)
                        efficiency=N (%) size=U.T (mm2) material=N
                        stage0=CODE .. stage5=CODE (the code listed for each stage)

Control of a running service (a second invocation; it exits at once):
  --unplug N          unplug instrument N (0 = the first)
  --plug N            plug instrument N in again (its arrival is reported)
  --set-light L       change the light level (raw counts at stage 0) of a served instrument
  --instrument N      the instrument --set-light changes (default 0)
  --arrive-foreign VVVV:PPPP  a device of another maker (vendor and product id in
                      hexadecimal) is plugged in: it is listed and its arrival reported
  --socket PATH       the service on PATH instead of the runtime folder's

Exit status: 0 when the service was stopped or the control carried out; 2 for a command
line that cannot be carried out or a service that cannot start.
)";

constexpr char kSeeHelp[] = " (see lr51-sim --help)";

struct Switch {
  const char* names;
  bool SimOptions::*field;
};

constexpr Switch kSwitches[] = {
    {"-h,--help", &SimOptions::help},
    {"-V,--version", &SimOptions::version},
    {"--unplugged", &SimOptions::unplugged},
    {"--stats", &SimOptions::stats},
    {"--log-writes", &SimOptions::logWrites},
    {"--no-answer", &SimOptions::noAnswer},
    {"--short-reports", &SimOptions::shortReports},
    {"--refuse-writes", &SimOptions::refuseWrites},
    {"--refuse-startup", &SimOptions::refuseStartup},
    {"--parameter-first", &SimOptions::parameterFirst},
    {"--foreign-between", &SimOptions::foreignBetween},
    {"--unknown-product", &SimOptions::unknownProduct},
};

struct Whole {
  const char* name;
  long low;
  long high;
  long SimOptions::*field;
};

constexpr Whole kWholes[] = {
    {"--instruments", 1, 16, &SimOptions::instruments},
    {"--unplug", 0, 15, &SimOptions::controlUnplug},
    {"--plug", 0, 15, &SimOptions::controlPlug},
    {"--instrument", 0, 15, &SimOptions::controlInstrument},
};

struct Real {
  const char* name;
  double low;
  double high;
  double SimOptions::*field;
};

constexpr Real kReals[] = {
    {"--rate", 1, 20000, &SimOptions::rate},
    {"--light-level", 0, 65535, &SimOptions::light},
    {"--set-light", 0, 65535, &SimOptions::controlLight},
};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::optional<long> WholeOf(const std::string& text, long low, long high) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0' || v < low || v > high) return {};
  return v;
}

// lr51-sim sets no locale: the C library reads a decimal point.
std::optional<double> RealOf(const std::string& text, double low, double high) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !(v >= low && v <= high)) return {};
  return v;
}

// Every option lr51-sim knows, declared on its command line.
struct Declared {
  std::vector<CLI::Option*> switches;  // those of kSwitches, in their order
  std::vector<CLI::Option*> wholes;    // kWholes
  std::vector<CLI::Option*> reals;     // kReals
  CLI::Option* serial = nullptr;
  CLI::Option* socket = nullptr;
  CLI::Option* refuse = nullptr;
  CLI::Option* unanswered = nullptr;
  CLI::Option* configBytes = nullptr;
  CLI::Option* config = nullptr;
  CLI::Option* foreign = nullptr;
};

Declared Declare(CommandLine& line) {
  CLI::App& top = line.Top();
  Declared d;
  for (const Switch& s : kSwitches) d.switches.push_back(CommandLine::AddSwitch(top, s.names));
  for (const Whole& w : kWholes) d.wholes.push_back(CommandLine::AddValue(top, w.name));
  for (const Real& r : kReals) d.reals.push_back(CommandLine::AddValue(top, r.name));
  d.serial = CommandLine::AddValue(top, "--serial");
  d.socket = CommandLine::AddValue(top, "--socket");
  d.refuse = CommandLine::AddValue(top, "--refuse");
  d.unanswered = CommandLine::AddValue(top, "--unanswered");
  d.configBytes = CommandLine::AddValue(top, "--config-bytes");
  d.config = CommandLine::AddValue(top, "--config");
  d.foreign = CommandLine::AddValue(top, "--arrive-foreign");
  return d;
}

std::string ReadSwitches(const Declared& d, SimOptions& options) {
  for (std::size_t i = 0; i < d.switches.size(); ++i) {
    if (CommandLine::ValueGiven(d.switches[i])) {
      return d.switches[i]->get_name() + " takes no value" + kSeeHelp;
    }
    options.*kSwitches[i].field = CommandLine::Given(d.switches[i]);
  }
  return {};
}

// What CLI11 leaves to the program: an option without its value, an option or a word
// lr51-sim does not take.
std::string CheckShapes(const CommandLine& line, const Declared& d) {
  std::vector<CLI::Option*> values = d.wholes;
  values.insert(values.end(), d.reals.begin(), d.reals.end());
  values.insert(values.end(),
                {d.serial, d.socket, d.refuse, d.unanswered, d.configBytes, d.config, d.foreign});
  for (const CLI::Option* v : values) {
    if (CommandLine::ValueMissing(v)) return v->get_name() + " needs a value" + kSeeHelp;
  }
  if (const auto unknown = line.Unknown(); !unknown.empty()) {
    return "unknown option " + Quoted(unknown.front()) + kSeeHelp;
  }
  if (const auto stray = line.Operands(&line.Top()); !stray.empty()) {
    return "unexpected argument " + Quoted(stray.front()) + kSeeHelp;
  }
  return {};
}

std::string ReadNumbers(const Declared& d, SimOptions& options) {
  for (std::size_t i = 0; i < d.wholes.size(); ++i) {
    if (!CommandLine::Given(d.wholes[i])) continue;
    const Whole& w = kWholes[i];
    const std::string text = CommandLine::LastValue(d.wholes[i]);
    const auto value = WholeOf(text, w.low, w.high);
    if (!value) {
      return std::string(w.name) + " takes a whole number from " + std::to_string(w.low) + " to " +
             std::to_string(w.high) + ", not " + Quoted(text);
    }
    options.*w.field = *value;
  }
  for (std::size_t i = 0; i < d.reals.size(); ++i) {
    if (!CommandLine::Given(d.reals[i])) continue;
    const Real& r = kReals[i];
    const std::string text = CommandLine::LastValue(d.reals[i]);
    const auto value = RealOf(text, r.low, r.high);
    if (!value) {
      return std::string(r.name) + " takes a number from " + Shown(r.low) + " to " + Shown(r.high) +
             ", not " + Quoted(text);
    }
    options.*r.field = *value;
  }
  return {};
}

std::string ReadInstrument(const Declared& d, SimOptions& options) {
  if (CommandLine::Given(d.serial)) {
    const std::string text = CommandLine::LastValue(d.serial);
    const auto value = SerialNumberOption(text);
    if (!value) return "--serial takes up to 8 hexadecimal digits, not " + Quoted(text);
    options.serial = *value;
  }
  options.socketPath = CommandLine::LastValue(d.socket);
  return {};
}

// --refuse and --unanswered, each a list or given again.
std::string ReadFaults(const Declared& d, SimOptions& options) {
  for (auto [option, fault] : {std::pair{d.refuse, SimCommandFault::kRefused},
                               std::pair{d.unanswered, SimCommandFault::kUnanswered}}) {
    for (const std::string& words : option->results()) {
      std::string unknown;
      const auto faults = FaultsOf(words, fault, unknown);
      if (!faults) return option->get_name() + " knows no " + Quoted(unknown) + kSeeHelp;
      options.faults.insert(options.faults.end(), faults->begin(), faults->end());
    }
  }
  return {};
}

// The configuration answer: its bytes, then the fields set over it.
std::string ReadConfigAnswer(const Declared& d, SimOptions& options) {
  if (CommandLine::Given(d.configBytes)) {
    options.configBytes = ConfigAnswerFromHex(CommandLine::LastValue(d.configBytes));
    if (!options.configBytes) {
      return "--config-bytes takes the 65 bytes of an answer, 130 hexadecimal digits";
    }
  }
  for (const std::string& text : d.config->results()) {
    std::string why;
    const auto fields = ConfigFieldsOf(text, why);
    if (!fields) return "--config: " + why + kSeeHelp;
    options.configFields.insert(options.configFields.end(), fields->begin(), fields->end());
  }
  return {};
}

std::string ReadForeign(const Declared& d, SimOptions& options) {
  if (!CommandLine::Given(d.foreign)) return {};
  options.controlForeign = DeviceIdsOf(CommandLine::LastValue(d.foreign));
  if (options.controlForeign) return {};
  return "--arrive-foreign takes VVVV:PPPP, vendor and product id in hexadecimal, not " +
         Quoted(CommandLine::LastValue(d.foreign));
}

}  // namespace

std::string SimUsage() { return kUsage; }

SimParseOutcome ParseSimCommandLine(const std::vector<std::string>& args) {
  SimParseOutcome outcome;
  CommandLine line;
  const Declared d = Declare(line);
  std::string& error = outcome.error;
  if (!line.Parse(args, error)) {
    error += kSeeHelp;
    return outcome;
  }
  SimOptions options;
  error = ReadSwitches(d, options);
  if (!error.empty()) return outcome;
  // Help and version are answered whatever else the line holds.
  if (options.help || options.version) {
    outcome.options = options;
    return outcome;
  }
  error = CheckShapes(line, d);
  if (!error.empty()) return outcome;
  using Step = std::string (*)(const Declared&, SimOptions&);
  for (const Step step : {ReadNumbers, ReadInstrument, ReadFaults, ReadConfigAnswer, ReadForeign}) {
    error = step(d, options);
    if (!error.empty()) return outcome;
  }
  outcome.options = options;
  return outcome;
}

}  // namespace lr51::vbus
