#pragma once
// Waiting on the window thread for a worker: the window keeps dispatching its events,
// because workers make blocking calls into it, and sleeps 10 ms between tests.

#include <functional>

class QWidget;

namespace lr51 {

// Until `done` holds: process every waiting event of this thread, then sleep 10 ms.
// Handlers may run again while the wait is in progress.
void WaitLoop(const std::function<bool()>& done);

// The same wait with a CWaitDlg from `templateId` (311 or 131) owned by `owner` shown
// during it; the window is hidden, closed and released when `done` holds.
void WaitWithWindow(QWidget* owner, int templateId, const std::function<bool()>& done);

}  // namespace lr51
