// Derezarori's window, offscreen, on a simulated instrument that sends 8000 reports a
// second (or as given) for 10 seconds (or as given), with readings spread over tens of
// thousands of values so that every tick rebuilds a long list. Afterwards the list's
// counts must add up to the readings the instrument delivered, and the instrument must
// have dropped none. Prints the figures; exits 1 when anything was lost.
//   derezarori_zero_loss [reports-per-second] [seconds]
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "Derezarori/CDerezaroriView.h"
#include "Derezarori/CHistogramListModel.h"
#include "Derezarori/CMainFrame.h"
#include "Derezarori/COwnListCtrl.h"
#include "Derezarori/DerezaroriIds.h"
#include "shell/testing/TestContext.h"
#include "sim/SimPlatform.h"

int main(int argc, char** argv) {
  using namespace lr51;
  using namespace lr51::derezarori;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const double rate = argc > 1 ? std::atof(argv[1]) : 8000.0;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  QApplication app(argc, argv);

  SimPlatform sim;
  SimInstrument& instrument = sim.AddInstrument();
  SimLight light;
  light.lightLevel = 30000;
  light.noise = 0.3;  // values over most of the 16-bit range
  instrument.SetLight(light);
  TestContext context(sim);
  auto frame = std::make_unique<CMainFrame>(context.Context());
  frame->resize(1280, 900);
  frame->show();
  const auto command = [&](int id) { frame->findChild<QAction*>(QString::number(id))->trigger(); };

  instrument.SetPacing(SimPacing::kFreeRunning);
  command(kConnectCommand);
  instrument.SetPacing(SimPacing::kOnDemand);
  command(kRunCommand);
  QTest::qWait(50);  // the thread waits in its first read
  instrument.ResetCounters();
  QElapsedTimer elapsed;
  elapsed.start();
  instrument.SetPacing(SimPacing::kPaced, rate);
  QTest::qWait(seconds * 1000);

  // Production ends first; the thread drains the queue, and the report that ends its
  // last read is sent while Stop waits, so no read times out.
  instrument.SetPacing(SimPacing::kOnDemand);
  const qint64 ms = elapsed.elapsed();
  QTimer::singleShot(20, [&] {
    const std::uint16_t last[] = {1};
    instrument.EmitValues(last);
  });
  command(kStopCommand);

  const SimCounters counters = instrument.Counters();
  const auto* model = static_cast<const CHistogramListModel*>(
      frame->View()->findChild<COwnListCtrl*>(QString::number(kListControl))->model());
  std::uint64_t sum = 0;
  for (const HistogramRow& row : model->Rows()) sum += row.bin.hitCount;
  const QString shownCount =
      frame->View()->findChild<QLabel*>(QString::number(kDataCountText))->text();

  std::printf("rate asked        %.0f reports/s for %d s\n", rate, seconds);
  std::printf("produced          %llu in %lld ms (%.0f reports/s)\n",
              static_cast<unsigned long long>(counters.produced), static_cast<long long>(ms),
              counters.produced * 1000.0 / static_cast<double>(ms));
  std::printf("delivered         %llu\n", static_cast<unsigned long long>(counters.delivered));
  std::printf("dropped           %llu\n", static_cast<unsigned long long>(counters.dropped));
  std::printf("run count shown   %s\n", shownCount.toLatin1().constData());
  std::printf("sum of counts     %llu over %zu bins\n", static_cast<unsigned long long>(sum),
              model->Rows().size());
  std::printf("message boxes     %zu\n", context.messages.Count());
  frame.reset();

  const bool lossless = counters.dropped == 0 && sum == counters.delivered &&
                        shownCount.toULongLong() == counters.delivered &&
                        counters.delivered + 1 >= counters.produced &&
                        context.messages.Count() == 0;
  std::printf("%s\n", lossless ? "ZERO LOSS" : "READINGS LOST");
  return lossless ? 0 : 1;
}
