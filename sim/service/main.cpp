// lr51-sim: serves simulated instruments to every program of the suite, which find them
// as they find a real instrument. Runs in the foreground until interrupted.

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "devicelib/vbus/BusConnection.h"
#include "shell/process/StopSignals.h"
#include "sim/SimPlatform.h"
#include "sim/service/BusService.h"
#include "sim/service/SimControl.h"
#include "sim/service/SimOptions.h"
#include "sim/service/SimReportLines.h"
#include "sim/service/SimSetup.h"

namespace {

int gWakeFd = -1;
constexpr char kEndRequest = 1;
constexpr char kCountRequest = 2;

void OnSignal(int signal) {
  const char c = signal == SIGUSR1 ? kCountRequest : kEndRequest;
  [[maybe_unused]] ssize_t n = write(gWakeFd, &c, 1);
}

// One line per interface opened for work, and one for each path's closed interfaces whose
// figures were summed; each printf is one whole line, so lines of the writes log printed
// meanwhile never cut into them.
void PrintStats(const lr51::vbus::BusService& service) {
  for (const auto& s : service.Stats()) {
    std::string who = s.path;
    if (s.summed > 0) who += " (" + std::to_string(s.summed) + " closed, summed)";
    lr51::vbus::InterfaceFigures f{who, s.made, s.delivered, s.dropped, s.read, {}};
    if (s.read) f.readWithoutWaiting = s.readWithoutWaiting;
    std::fputs(lr51::vbus::StatsLine("lr51-sim", f).c_str(), stdout);
  }
  std::fflush(stdout);
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "lr51-sim: %s\n", message.c_str());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  // First, before any thread: SIGINT, SIGTERM and SIGHUP stop the service once it serves,
  // and end every phase before at once.
  std::atomic<lr51::vbus::BusService*> serving{nullptr};
  lr51::StopSignals signals([&serving] {
    if (lr51::vbus::BusService* service = serving.load()) service->Stop();
  });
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
    if (!lr51::vbus::SendControlOf(o, socketPath))
      Fail("no running lr51-sim on " + socketPath + " carried that out");
    return 0;
  }

  lr51::SimPlatform platform;
  const std::string serials = lr51::vbus::SetUpInstruments(o, platform);

  lr51::vbus::BusService service(platform, socketPath);
  service.SetLogWrites(o.logWrites);
  // The service, once it has its socket, stops as asked and removes it.
  const lr51::StopSignals::Answering answering;
  std::string error;
  if (!service.Start(error)) Fail(error);
  // Handed to the signal thread only once started, so that it never sees the loop's
  // descriptors half made; a signal that came meanwhile has set the request.
  serving.store(&service);
  if (signals.Request().load()) service.Stop();

  int wake[2];
  if (pipe(wake) != 0) Fail("pipe failed");
  gWakeFd = wake[1];
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigaction(SIGUSR1, &action, nullptr);

  // Counts are asked for while the service runs (a test waits on them), until the end.
  std::thread counter([&] {
    for (;;) {
      char c = kEndRequest;
      if (read(wake[0], &c, 1) < 0 && errno == EINTR) continue;
      if (c != kCountRequest) break;
      PrintStats(service);
      std::printf("lr51-sim: counted\n");
      std::fflush(stdout);
    }
  });

  std::printf("lr51-sim: ready, serving %ld instrument%s (serial %s) at %g reports/s on %s%s\n",
              instruments, instruments == 1 ? "" : "s", serials.c_str(), o.rate, socketPath.c_str(),
              o.unplugged ? " (unplugged)" : "");
  std::fflush(stdout);

  service.Run();
  OnSignal(0);
  counter.join();
  if (o.stats) PrintStats(service);
  std::printf("lr51-sim: stopped\n");
  std::fflush(stdout);
  return signals.Signal() != 0 ? signals.Status() : 0;
}
