#include "shell/StartMeasureThread.h"

#include <system_error>

#include "shell/Report.h"

namespace lr51 {

bool StartMeasureThread(const ToolContext& context, QWidget* view, std::thread& worker,
                        std::function<void()> body) {
  bool created = false;
  if (!worker.joinable() && body) {
    try {
      worker = std::thread(std::move(body));
      created = true;
    } catch (const std::system_error&) {
      created = false;
    }
  }
  if (created) {
    ReportMessage(context, view, QStringLiteral("Thread started"), QStringLiteral("Success"),
                  false);
  } else {
    ReportMessage(context, view, QStringLiteral("Thread not started!"),
                  QStringLiteral("Thread Error"), true);
  }
  return created;
}

}  // namespace lr51
