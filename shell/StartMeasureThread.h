#pragma once
// The start of a measuring worker (Derezarori's HistogramThread, Monitor's MeasureThread).

#include <functional>
#include <thread>

#include "shell/ToolContext.h"

class QWidget;

namespace lr51 {

// Starts `body` at once on a new std::thread held in `worker`, and reports the outcome:
// "Success: Thread started" to the debugger output only, or "Thread Error: Thread not
// started!" with an error box owned by `view`. A start that throws counts as not
// created. `worker` must not hold a thread (a second worker on one object is refused
// as not started); the caller joins it after the body has set its ended mark, and
// declares it after everything the body uses, so it never outlives them.
bool StartMeasureThread(const ToolContext& context, QWidget* view, std::thread& worker,
                        std::function<void()> body);

}  // namespace lr51
