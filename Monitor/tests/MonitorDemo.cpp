// Monitor on an in-process simulated instrument at a steady pace, connected and measuring
// right after start: for looking at the running window. Not part of the product.
#include <QApplication>
#include <QTimer>
#include <cstdlib>

#include "Monitor/CMainFrame.h"
#include "Monitor/MonitorIds.h"
#include "shell/PlatformStart.h"
#include "shell/SystemContext.h"
#include "shell/ToolStart.h"
#include "sim/SimPlatform.h"

int main(int argc, char** argv) {
  using namespace lr51;
  // The style and platform as the tool has them.
  const auto app = MakeApplication(argc, argv, ToolName(ToolId::kMonitor));
  PrepareApplication(ToolId::kMonitor);

  SimPlatform sim;
  SimInstrument& instrument = sim.AddInstrument();
  SimLight light;
  light.lightLevel = 2600;  // near two thirds of the chart at stage 0
  light.noise = 0.03;
  light.driftAmplitude = 0.25;
  light.driftPeriod = std::chrono::seconds(2);
  instrument.SetLight(light);
  const char* rate = std::getenv("MONITOR_DEMO_RATE");
  instrument.SetPacing(SimPacing::kPaced, rate ? std::atof(rate) : 1000.0);

  SystemContext system(sim);
  auto frame = std::make_unique<CMainFrame>(system.Context());
  frame->show();
  QTimer::singleShot(300, frame.get(), [&] {
    for (int command : {monitor::kConnectCommand, monitor::kStartCommand}) {
      frame->findChild<QAction*>(QString::number(command))->trigger();
    }
  });
  const int result = QApplication::exec();
  frame.reset();
  return result;
}
