#include "shell/WaitLoop.h"

#include <QCoreApplication>
#include <QPointer>
#include <chrono>
#include <thread>

#include "shell/CWaitDlg.h"

namespace lr51 {

void WaitLoop(const std::function<bool()>& done) {
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void WaitWithWindow(QWidget* owner, int templateId, const std::function<bool()>& done) {
  // The owner may go while handlers run during the wait, taking its child along.
  QPointer<CWaitDlg> wait = new CWaitDlg(templateId, owner);
  wait->Create();
  WaitLoop(done);
  if (wait) {
    wait->Finish();
    delete wait.data();
  }
}

}  // namespace lr51
