// HistogramThread: the worker of one run, its one argument the view that owns the table,
// the histogram, the run counter and the two flags.
#include "Derezarori/CDerezaroriView.h"
#include "Derezarori/HistogramLoop.h"

namespace lr51 {

int HistogramThread(CDerezaroriView* view) {
  return HistogramLoop(view->deviceTable, view->histogram, view->runCount, view->stopRequested,
                       view->threadFinished);
}

}  // namespace lr51
