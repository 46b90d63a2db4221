#include "sim/hidraw/EmulatorOptions.h"

#include <pwd.h>

#include <algorithm>

namespace lr51::hidraw {
namespace {

constexpr char kSeeHelp[] = " (see lr51-hidraw-emu --help)";

constexpr char kUsage[] = R"(Usage: lr51-hidraw-emu [options] [-- COMMAND [ARGS...]]
       lr51-hidraw-emu --unplug N | --plug N | --set-light L [--instrument N]
       lr51-hidraw-emu --arrive-foreign VVVV:PPPP

Emulates simulated Lumenrider51-K7 instruments on a USB bus of their own: sysfs and udev
describe each as the kernel does, and its /dev/hidrawN nodes answer as hidraw does, so
the suite's programs find, open and read it through hidapi exactly as a plugged-in
instrument. Programs see the emulation only when they run under umockdev's preload with
the testbed's folder (the first line printed names both). With a COMMAND, runs it under
the emulation and ends with its exit status once it has ended; without one, serves until
interrupted (Ctrl-C). Programs using the emulation must end before it does.

Takes lr51-sim's options (see lr51-sim --help) with the same words and meanings, but for
  --socket PATH       the control socket (default $XDG_RUNTIME_DIR/lumenrider51/hidraw-emu.sock)
  --stats             for each file opened on a node: the reports the interface sent while
                      it was open, put into its queue, dropped (its queue of 63 full) and
                      read by its reader; at the end, and on SIGUSR1 ("counted" after)
  --log-writes        "lr51-hidraw-emu: write /dev/hidraw0: 00 03" for each report written
and --foreign-between, which hidraw cannot show: the kernel lists the interfaces of one
device one after the other.

Of its own:
  --node-mode OCTAL   the mode of the instruments' nodes (default 0660, as the udev rule)
  --node-owner USER   the owner of the nodes, with that user's group (default: this user)
)";

std::optional<mode_t> ModeOf(const std::string& text) {
  if (text.empty() || text.size() > 4 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '7'; })) {
    return std::nullopt;
  }
  return static_cast<mode_t>(std::stoul(text, nullptr, 8));
}

}  // namespace

std::string EmulatorUsage() { return kUsage; }

std::optional<EmulatorCommandLine> ParseEmulatorCommandLine(const std::vector<std::string>& args,
                                                            std::string& error) {
  EmulatorCommandLine line;
  std::vector<std::string> sim;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      line.command.assign(args.begin() + static_cast<long>(i) + 1, args.end());
      if (line.command.empty()) {
        error = "-- is followed by no command" + std::string(kSeeHelp);
        return std::nullopt;
      }
      break;
    }
    if (a != "--node-mode" && a != "--node-owner") {
      sim.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value" + kSeeHelp;
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (a == "--node-mode") {
      const auto mode = ModeOf(value);
      if (!mode) {
        error = "--node-mode takes an octal mode such as 0660, not '" + value + "'";
        return std::nullopt;
      }
      line.access.mode = *mode;
    } else {
      const passwd* user = getpwnam(value.c_str());
      if (user == nullptr) {
        error = "--node-owner: no user '" + value + "'";
        return std::nullopt;
      }
      line.access.owner = user->pw_uid;
      line.access.group = user->pw_gid;
    }
  }
  auto parsed = vbus::ParseSimCommandLine(sim);
  if (!parsed.options) {
    error = parsed.error;
    const std::string theirs = "(see lr51-sim --help)";
    if (const auto at = error.find(theirs); at != std::string::npos) {
      error.replace(at, theirs.size(), kSeeHelp + 1);
    }
    return std::nullopt;
  }
  line.sim = *parsed.options;
  if (line.sim.foreignBetween) {
    error =
        "--foreign-between cannot be shown on hidraw: the kernel lists the interfaces of "
        "one device one after the other";
    return std::nullopt;
  }
  if (line.sim.IsControl() && !line.command.empty()) {
    error = "a control request takes no command" + std::string(kSeeHelp);
    return std::nullopt;
  }
  return line;
}

}  // namespace lr51::hidraw
