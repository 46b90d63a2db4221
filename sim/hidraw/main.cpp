// lr51-hidraw-emu: instruments on an emulated USB bus, found and read through hidapi,
// udev and /dev/hidrawN nodes as a plugged-in instrument is. Takes lr51-sim's options.
// With a command after "--" it runs that command under the emulation and ends with it;
// without one it serves until interrupted, for programs started with the environment its
// first line names.

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "devicelib/system/RuntimeFolder.h"
#include "sim/hidraw/ControlServer.h"
#include "sim/hidraw/EmulatorOptions.h"
#include "sim/hidraw/HidrawBus.h"
#include "sim/service/SimControl.h"
#include "sim/service/SimReportLines.h"

namespace {

constexpr char kProgram[] = "lr51-hidraw-emu";
constexpr char kPreload[] = "libumockdev-preload.so.0";

int gWakeFd = -1;
pid_t gChild = -1;
constexpr char kStopRequest = 1;
constexpr char kCountRequest = 2;

void OnSignal(int signal) {
  if (signal == SIGTERM && gChild > 0) {
    kill(gChild, SIGTERM);  // the command ends first; the emulation ends behind it
    return;
  }
  const char c = signal == SIGUSR1 ? kCountRequest : kStopRequest;
  [[maybe_unused]] ssize_t n = write(gWakeFd, &c, 1);
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  std::exit(2);
}

void PrintFigures(const lr51::hidraw::HidrawBus& bus) {
  std::string text;
  for (const auto& f : bus.Figures()) text += lr51::vbus::StatsLine(kProgram, f);
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

// udev events are made through libudev in this process, so it runs under the preload
// too: it starts itself again with the preload when it was started without it.
void RunUnderPreload(char** argv) {
  const char* preload = std::getenv("LD_PRELOAD");
  if (preload != nullptr && std::strstr(preload, "libumockdev-preload") != nullptr) return;
  std::string value = kPreload;
  if (preload != nullptr && *preload != '\0') value += std::string(":") + preload;
  setenv("LD_PRELOAD", value.c_str(), 1);
#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
  // AddressSanitizer wants its runtime first; the preload comes before it here.
  const char* asan = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS",
         (std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0")
             .c_str(),
         1);
#endif
#endif
  execv("/proc/self/exe", argv);
  Fail(std::string("cannot start again with the preload: ") + std::strerror(errno));
}

pid_t StartCommand(const std::vector<std::string>& command) {
  const pid_t child = fork();
  if (child != 0) return child;
  std::vector<char*> args;
  for (const std::string& a : command) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  execvp(args[0], args.data());
  std::fprintf(stderr, "%s: cannot run %s: %s\n", kProgram, args[0], std::strerror(errno));
  _exit(127);
}

int StatusOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A control request of a second invocation (--unplug, --plug, --set-light,
// --arrive-foreign), carried out on the emulated bus.
bool CarryOut(lr51::hidraw::HidrawBus& bus, const lr51::vbus::BusMessage& m) {
  using lr51::vbus::ControlOp;
  switch (m.op) {
    case ControlOp::kUnplug:
      return bus.Unplug(m.instrument);
    case ControlOp::kPlug:
      return bus.Plug(m.instrument);
    case ControlOp::kLightLevel:
      return bus.SetLight(m.instrument, m.value / 1000.0);
    case ControlOp::kForeignArrival:
      return bus.ForeignDeviceArrives(static_cast<std::uint16_t>(m.value >> 16),
                                      static_cast<std::uint16_t>(m.value & 0xFFFF));
  }
  return false;
}

// The two lines that tell how programs find the emulated nodes, and that it serves.
void SayReady(const lr51::vbus::SimOptions& o, const lr51::hidraw::HidrawBus& bus,
              const std::string& socketPath) {
  std::string nodes;
  for (const std::string& n : bus.Nodes()) nodes += (nodes.empty() ? "" : " ") + n;
  const long instruments = o.instruments;
  std::printf("%s: programs find it with LD_PRELOAD=%s UMOCKDEV_DIR=%s\n", kProgram, kPreload,
              bus.RootDir().c_str());
  std::printf(
      "%s: ready, serving %ld instrument%s (serial %s) at %g reports/s on %s in "
      "UMOCKDEV_DIR=%s (control socket %s)%s\n",
      kProgram, instruments, instruments == 1 ? "" : "s", bus.Serials().c_str(), o.rate,
      nodes.c_str(), bus.RootDir().c_str(), socketPath.c_str(), o.unplugged ? " (unplugged)" : "");
  std::fflush(stdout);
}

// Starts the command given after "--" and a thread that waits for its end, leaves its
// status in `status` and wakes the main loop.
std::thread RunCommand(const std::vector<std::string>& command, int& status) {
  gChild = StartCommand(command);
  // Ctrl-C reaches the command itself; the emulation goes on until it has ended.
  signal(SIGINT, SIG_IGN);
  return std::thread([&status] {
    int s = 0;
    while (waitpid(gChild, &s, 0) < 0 && errno == EINTR) {
    }
    status = StatusOf(s);
    const char c = kStopRequest;
    [[maybe_unused]] ssize_t n = write(gWakeFd, &c, 1);
  });
}

// Until a stop request: prints the counts at each request for them (SIGUSR1).
void AnswerUntilStopped(int wakeFd, lr51::hidraw::HidrawBus& bus) {
  for (;;) {
    char c = kStopRequest;
    if (read(wakeFd, &c, 1) < 0 && errno == EINTR) continue;
    if (c != kCountRequest) return;
    PrintFigures(bus);
    std::printf("%s: counted\n", kProgram);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto parsed = lr51::hidraw::ParseEmulatorCommandLine(
      std::vector<std::string>(argv + 1, argv + argc), error);
  if (!parsed) Fail(error);
  const lr51::vbus::SimOptions& o = parsed->sim;
  if (o.help) {
    std::fputs(lr51::hidraw::EmulatorUsage().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("%s %s\n", kProgram, LR51_VERSION_TEXT);
    return 0;
  }
  const std::string socketPath =
      o.socketPath.empty() ? lr51::RuntimeFolder() + "/hidraw-emu.sock" : o.socketPath;
  if (o.IsControl()) {
    if (!lr51::vbus::SendControlOf(o, socketPath))
      Fail("no running " + std::string(kProgram) + " on " + socketPath + " carried that out");
    return 0;
  }
  RunUnderPreload(argv);
  // The preload ends every emulated call with a sleep of no length; with the default
  // timer slack of 50 us that caps reads near 6200 a second. Programs started from here
  // inherit the finer slack.
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);

  lr51::hidraw::HidrawBus bus(o, parsed->access);
  if (!bus.Start(error)) Fail(error);
  lr51::hidraw::ControlServer control;
  const auto handle = [&bus](const lr51::vbus::BusMessage& m) { return CarryOut(bus, m); };
  if (!control.Start(socketPath, handle, error)) Fail(error);

  int wake[2];
  if (pipe2(wake, O_CLOEXEC) != 0) Fail("pipe failed");
  gWakeFd = wake[1];
  lr51::vbus::CatchServerSignals(OnSignal);

  std::thread pump([&bus] { bus.Run(); });
  SayReady(o, bus, socketPath);

  int status = 0;
  std::thread waiter;
  if (!parsed->command.empty()) waiter = RunCommand(parsed->command, status);
  AnswerUntilStopped(wake[0], bus);
  if (waiter.joinable()) waiter.join();
  bus.Stop();
  pump.join();
  if (o.stats) PrintFigures(bus);
  std::printf("%s: stopped\n", kProgram);
  return status;
}
