#include <gtest/gtest.h>

#include <QWidget>

#include "shell/CloseAllDevices.h"

namespace lr51 {
namespace {

class CRecordingView : public QWidget {
 public:
  bool event(QEvent* e) override {
    if (e->type() == kCloseAllDevicesEvent) {
      const auto* close = static_cast<CCloseAllDevicesEvent*>(e);
      ++received;
      wParam = close->WParam();
      lParam = close->LParam();
      e->accept();
      return true;
    }
    return QWidget::event(e);
  }
  int received = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = -1;
};

TEST(CloseAllDevicesTest, SentSynchronouslyWithParameters2And0) {
  EXPECT_EQ(WM_CLOSE_ALL_DEVICES, 32868);
  CRecordingView view;
  EXPECT_TRUE(SendCloseAllDevices(&view));
  EXPECT_EQ(view.received, 1) << "handled before the send returned";
  EXPECT_EQ(view.wParam, 2u);
  EXPECT_EQ(view.lParam, 0);
}

TEST(CloseAllDevicesTest, ViewWithoutHandlerIsUnaffected) {
  QWidget view;
  EXPECT_FALSE(SendCloseAllDevices(&view));
  EXPECT_FALSE(SendCloseAllDevices(nullptr));
}

}  // namespace
}  // namespace lr51
