#include "sim/service/SimControl.h"

#include <signal.h>

#include "sim/service/BusService.h"

namespace lr51::vbus {

bool SendControlOf(const SimOptions& o, const std::string& socketPath) {
  const auto op = [](ControlOp c) { return static_cast<std::uint8_t>(c); };
  if (o.controlUnplug >= 0) {
    return SendControl(socketPath, op(ControlOp::kUnplug),
                       static_cast<std::uint8_t>(o.controlUnplug), 0);
  }
  if (o.controlPlug >= 0) {
    return SendControl(socketPath, op(ControlOp::kPlug), static_cast<std::uint8_t>(o.controlPlug),
                       0);
  }
  if (o.controlForeign) {
    return SendControl(socketPath, op(ControlOp::kForeignArrival), 0,
                       static_cast<std::int32_t>(*o.controlForeign));
  }
  return SendControl(socketPath, op(ControlOp::kLightLevel),
                     static_cast<std::uint8_t>(o.controlInstrument),
                     static_cast<std::int32_t>(o.controlLight * 1000));
}

void CatchServerSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGUSR1, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace lr51::vbus
