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
#include "sim/service/SimOptions.h"
#include "sim/service/SimSetup.h"

namespace {

int gWakeFd = -1;
constexpr char kStopRequest = 1;
constexpr char kCountRequest = 2;

void OnSignal(int signal) {
  const char c = signal == SIGUSR1 ? kCountRequest : kStopRequest;
  [[maybe_unused]] ssize_t n = write(gWakeFd, &c, 1);
}

// One line per interface opened for work, and one for each path's closed interfaces whose
// figures were summed; each printf is one whole line, so lines of the writes log printed
// meanwhile never cut into them.
void PrintStats(const lr51::vbus::BusService& service) {
  for (const auto& s : service.Stats()) {
    std::string read;
    if (s.read) {
      read = ", " + std::to_string(*s.read) + " read (" + std::to_string(s.readWithoutWaiting) +
             " without waiting)";
    }
    std::string who = s.path;
    if (s.summed > 0) who += " (" + std::to_string(s.summed) + " closed, summed)";
    std::printf("lr51-sim: %s: %llu reports made, %llu delivered, %llu dropped%s\n", who.c_str(),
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

}  // namespace

int main(int argc, char** argv) {
  const auto parsed =
      lr51::vbus::ParseSimCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) Fail(parsed.error);
  const lr51::vbus::SimOptions& o = *parsed.options;
  if (o.help) {
    std::fputs(lr51::vbus::SimUsage().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::fputs("lr51-sim " LR51_VERSION_TEXT "\n", stdout);
    return 0;
  }
  const long instruments = o.instruments;
  const std::string socketPath = o.socketPath.empty() ? lr51::vbus::BusSocketPath() : o.socketPath;

  // A second invocation that tells the running service what to do.
  if (o.IsControl()) {
    using lr51::vbus::ControlOp;
    bool ok = true;
    if (o.controlUnplug >= 0)
      ok = lr51::vbus::SendControl(socketPath, static_cast<std::uint8_t>(ControlOp::kUnplug),
                                   static_cast<std::uint8_t>(o.controlUnplug), 0);
    else if (o.controlPlug >= 0)
      ok = lr51::vbus::SendControl(socketPath, static_cast<std::uint8_t>(ControlOp::kPlug),
                                   static_cast<std::uint8_t>(o.controlPlug), 0);
    else if (o.controlForeign)
      ok =
          lr51::vbus::SendControl(socketPath, static_cast<std::uint8_t>(ControlOp::kForeignArrival),
                                  0, static_cast<std::int32_t>(*o.controlForeign));
    else
      ok = lr51::vbus::SendControl(socketPath, static_cast<std::uint8_t>(ControlOp::kLightLevel),
                                   static_cast<std::uint8_t>(o.controlInstrument),
                                   static_cast<std::int32_t>(o.controlLight * 1000));
    if (!ok) Fail("no running lr51-sim on " + socketPath + " carried that out");
    return 0;
  }

  lr51::SimPlatform platform;
  const std::string serials = lr51::vbus::SetUpInstruments(o, platform);

  lr51::vbus::BusService service(platform, socketPath);
  service.SetLogWrites(o.logWrites);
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
              instruments, instruments == 1 ? "" : "s", serials.c_str(), o.rate, socketPath.c_str(),
              o.unplugged ? " (unplugged)" : "");
  std::fflush(stdout);

  service.Run();
  OnSignal(0);
  stopper.join();
  if (o.stats) PrintStats(service);
  std::printf("lr51-sim: stopped\n");
  return 0;
}
