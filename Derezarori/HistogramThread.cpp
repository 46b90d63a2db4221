// HistogramThread: the worker of one run, its one argument the view that owns the table,
// the histogram, the run counter, the two flags and how the run ended.
#include "Derezarori/CDerezaroriView.h"
#include "Derezarori/HistogramLoop.h"

namespace lr51 {

int HistogramThread(CDerezaroriView* view) {
  view->runEnd = HistogramLoop(view->deviceTable, view->histogram, view->runCount,
                               view->stopRequested, view->threadFinished);
  return 0;
}

}  // namespace lr51
