// Derezarori on an in-process simulated instrument at a steady pace: connected and running
// right after start, stopped after a few seconds, so that the window shows a finished
// run. For looking at the window (screenshots); not part of the product.
//   DEREZARORI_DEMO_SECONDS (default 8), DEREZARORI_DEMO_RATE (default 8000 reports/s)
#include <QAction>
#include <QApplication>
#include <QTimer>
#include <cstdlib>

#include "Derezarori/CMainFrame.h"
#include "Derezarori/DerezaroriIds.h"
#include "shell/PlatformStart.h"
#include "shell/SystemContext.h"
#include "shell/ToolStart.h"
#include "sim/SimPlatform.h"

int main(int argc, char** argv) {
  using namespace lr51;
  using namespace lr51::derezarori;
  // The style and platform as the tool has them.
  const auto app = MakeApplication(argc, argv, ToolName(ToolId::kDerezarori));
  PrepareApplication(ToolId::kDerezarori);

  SimPlatform sim;
  SimInstrument& instrument = sim.AddInstrument();
  SimLight light;
  light.lightLevel = 2000;  // a narrow peak of some 60 values around 2000
  light.noise = 0.004;
  light.driftAmplitude = 0.0;
  instrument.SetLight(light);
  const char* rate = std::getenv("DEREZARORI_DEMO_RATE");
  const char* seconds = std::getenv("DEREZARORI_DEMO_SECONDS");
  instrument.SetPacing(SimPacing::kPaced, rate ? std::atof(rate) : 8000.0);

  SystemContext system(sim);
  auto frame = std::make_unique<CMainFrame>(system.Context());
  frame->show();
  const auto command = [&](int id) { frame->findChild<QAction*>(QString::number(id))->trigger(); };
  QTimer::singleShot(300, frame.get(), [&] {
    command(kConnectCommand);
    command(kRunCommand);
  });
  QTimer::singleShot(300 + 1000 * (seconds ? std::atoi(seconds) : 8), frame.get(),
                     [&] { command(kStopCommand); });
  const int result = QApplication::exec();
  frame.reset();
  return result;
}
