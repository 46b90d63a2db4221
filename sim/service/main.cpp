// lr51-sim: serves simulated instruments to every program of the suite, which find them
// as they find a real instrument. Runs in the foreground until interrupted.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "devicelib/vbus/BusConnection.h"
#include "sim/SimPlatform.h"
#include "sim/service/BusService.h"

namespace {

constexpr char kUsage[] = R"(Usage: lr51-sim [options]
       lr51-sim --unplug N | --plug N | --set-light L [--instrument N]

Serves simulated Lumenrider51-K7 instruments on a Unix socket in the user's runtime
folder ($XDG_RUNTIME_DIR/lumenrider51/bus.sock), where every program of the suite finds
them like an instrument on the USB bus. Runs until interrupted (Ctrl-C).

Options:
  --instruments N     number of instruments served (default 1; 1..16)
  --rate R            measurement reports per second of each instrument (default 1000; 1..20000)
  --light-level L     raw counts at stage 0 (default 20)
  --serial HEX        serial number of the first instrument (default 0001A2B3; the next count up)
  --unplugged         start with every instrument unplugged (plug them with --plug)
  --socket PATH       serve on PATH instead of the runtime folder's socket
  --stats             print for each interface opened for work the reports made while it
                      was open, delivered to its connection, dropped (its reader too slow)
                      and, once it closed, read by its reader, when the service ends
                      (SIGUSR1 prints the counts so far at any time, then "lr51-sim: counted")
  --log-writes        print every report written to an instrument, as it arrives

Faults (for tests):
  --no-answer         reports stop and commands go unanswered (reads time out)
  --short-reports     measurement reports of 6 bytes instead of 7
  --refuse-writes     every write to the instrument fails
  --refuse-startup    the start-up stage command is answered with status 1
  --parameter-first   list the parameter interface before the measurement interface
  --foreign-between   list a foreign USB device between the two interfaces
  --unknown-product   list an interface with the instrument's ids and another product name

Control of a running service (a second invocation; it exits at once):
  --unplug N          unplug instrument N (0 = the first)
  --plug N            plug instrument N in again (its arrival is reported)
  --set-light L       change the light level (raw counts at stage 0) of a served instrument
  --instrument N      the instrument --set-light changes (default 0)
)";

int gWakeFd = -1;
constexpr char kStopRequest = 1;
constexpr char kCountRequest = 2;

void OnSignal(int signal) {
  const char c = signal == SIGUSR1 ? kCountRequest : kStopRequest;
  [[maybe_unused]] ssize_t n = write(gWakeFd, &c, 1);
}

// One line per open interface; each printf is one whole line, so lines of the writes log
// printed meanwhile never cut into them.
void PrintStats(const lr51::vbus::BusService& service) {
  for (const auto& s : service.Stats()) {
    std::string read;
    if (s.read) read = ", " + std::to_string(*s.read) + " read";
    std::printf("lr51-sim: %s: %llu reports made, %llu delivered, %llu dropped%s\n", s.path.c_str(),
                static_cast<unsigned long long>(s.made),
                static_cast<unsigned long long>(s.delivered),
                static_cast<unsigned long long>(s.dropped), read.c_str());
  }
  std::fflush(stdout);
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "lr51-sim: %s\n", message.c_str());
  std::exit(2);
}

long Number(const char* option, const char* text, long low, long high) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high) {
    Fail(std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
         std::to_string(high) + ", not '" + text + "'");
  }
  return v;
}

double Real(const char* option, const char* text, double low, double high) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v >= low && v <= high)) {
    Fail(std::string(option) + " takes a number from " + std::to_string(low) + " to " +
         std::to_string(high) + ", not '" + text + "'");
  }
  return v;
}

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
  long instruments = 1;
  double rate = lr51::kSimDefaultRate;
  double light = -1;
  unsigned long serial = 0x0001A2B3;
  bool unplugged = false, stats = false, noAnswer = false, shortReports = false,
       refuseWrites = false, refuseStartup = false, logWrites = false, parameterFirst = false,
       foreignBetween = false, unknownProduct = false;
  long controlUnplug = -1, controlPlug = -1, controlInstrument = 0;
  double controlLight = -1;
  std::string socketPath = lr51::vbus::BusSocketPath();

  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Fail(a + " needs a value");
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--instruments") {
      instruments = Number("--instruments", value(), 1, 16);
    } else if (a == "--rate") {
      rate = Real("--rate", value(), 1, 20000);
    } else if (a == "--light-level") {
      light = Real("--light-level", value(), 0, 65535);
    } else if (a == "--serial") {
      const char* v = value();
      char* end = nullptr;
      serial = std::strtoul(v, &end, 16);
      if (end == v || *end != '\0' || serial > 0xFFFFFFFFul)
        Fail("--serial takes up to 8 hexadecimal digits");
    } else if (a == "--unplugged") {
      unplugged = true;
    } else if (a == "--socket") {
      socketPath = value();
    } else if (a == "--log-writes") {
      logWrites = true;
    } else if (a == "--stats") {
      stats = true;
    } else if (a == "--no-answer") {
      noAnswer = true;
    } else if (a == "--short-reports") {
      shortReports = true;
    } else if (a == "--refuse-writes") {
      refuseWrites = true;
    } else if (a == "--refuse-startup") {
      refuseStartup = true;
    } else if (a == "--parameter-first") {
      parameterFirst = true;
    } else if (a == "--foreign-between") {
      foreignBetween = true;
    } else if (a == "--unknown-product") {
      unknownProduct = true;
    } else if (a == "--unplug") {
      controlUnplug = Number("--unplug", value(), 0, 15);
    } else if (a == "--plug") {
      controlPlug = Number("--plug", value(), 0, 15);
    } else if (a == "--set-light") {
      controlLight = Real("--set-light", value(), 0, 65535);
    } else if (a == "--instrument") {
      controlInstrument = Number("--instrument", value(), 0, 15);
    } else {
      Fail("unknown option '" + a + "' (see --help)");
    }
  }

  // A second invocation that tells the running service what to do.
  if (controlUnplug >= 0 || controlPlug >= 0 || controlLight >= 0) {
    using lr51::vbus::ControlOp;
    bool ok = true;
    if (controlUnplug >= 0)
      ok = lr51::vbus::SendControl(socketPath, static_cast<std::uint8_t>(ControlOp::kUnplug),
                                   static_cast<std::uint8_t>(controlUnplug), 0);
    else if (controlPlug >= 0)
      ok = lr51::vbus::SendControl(socketPath, static_cast<std::uint8_t>(ControlOp::kPlug),
                                   static_cast<std::uint8_t>(controlPlug), 0);
    else
      ok = lr51::vbus::SendControl(socketPath, static_cast<std::uint8_t>(ControlOp::kLightLevel),
                                   static_cast<std::uint8_t>(controlInstrument),
                                   static_cast<std::int32_t>(controlLight * 1000));
    if (!ok) Fail("no running lr51-sim on " + socketPath + " carried that out");
    return 0;
  }

  lr51::SimPlatform platform;
  std::string serials;
  for (long k = 0; k < instruments; ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lX",
                  (serial + static_cast<unsigned long>(k)) & 0xFFFFFFFFul);
    lr51::SimInstrument& instrument = platform.AddInstrument(
        Widen(text), parameterFirst ? lr51::SimListingOrder::kParameterFirst
                                    : lr51::SimListingOrder::kMeasurementFirst);
    instrument.SetPacing(lr51::SimPacing::kDriven, rate);
    if (light >= 0) instrument.SetLightLevel(light);
    instrument.SetNoAnswer(noAnswer);
    if (shortReports) instrument.SetReportLength(6);
    instrument.SetRefuseWrites(refuseWrites);
    if (refuseStartup) instrument.SetStartupStatus(1);
    serials += (k ? ", " : "") + std::string(text);
  }
  if (foreignBetween) platform.InsertForeignDevice(1);
  if (unknownProduct)
    platform.InsertUnknownProductInterface(2 * static_cast<std::size_t>(instruments));
  if (unplugged) {
    for (std::size_t k = 0; k < platform.InstrumentCount(); ++k)
      platform.Unplug(platform.Instrument(k));
  }

  lr51::vbus::BusService service(platform, socketPath);
  service.SetLogWrites(logWrites);
  std::string error;
  if (!service.Start(error)) Fail(error);

  int wake[2];
  if (pipe(wake) != 0) Fail("pipe failed");
  gWakeFd = wake[1];
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGUSR1, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // Counts are asked for while the service runs (a test waits on them); anything else
  // that comes through the pipe stops it.
  std::thread stopper([&] {
    for (;;) {
      char c = kStopRequest;
      if (read(wake[0], &c, 1) < 0 && errno == EINTR) continue;
      if (c != kCountRequest) break;
      PrintStats(service);
      std::printf("lr51-sim: counted\n");
      std::fflush(stdout);
    }
    service.Stop();
  });

  std::printf("lr51-sim: ready, serving %ld instrument%s (serial %s) at %g reports/s on %s%s\n",
              instruments, instruments == 1 ? "" : "s", serials.c_str(), rate, socketPath.c_str(),
              unplugged ? " (unplugged)" : "");
  std::fflush(stdout);

  service.Run();
  OnSignal(0);
  stopper.join();
  if (stats) PrintStats(service);
  std::printf("lr51-sim: stopped\n");
  return 0;
}
