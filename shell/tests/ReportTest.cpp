#include <gtest/gtest.h>

#include "shell/Report.h"
#include "shell/testing/RecordingDebugSink.h"
#include "shell/testing/RecordingMessagePresenter.h"

namespace lr51 {
namespace {

enum class Call { kMessageNoBox, kMessageBox, kInfo };

struct ReportCase {
  Call call;
  const char* text;
  const char* caption;
  const char* line;
  int boxes;
  MessageIcon icon;
};

TEST(ReportTest, DebugLineThenTheBoxWithItsIcon) {
  const ReportCase cases[] = {
      {Call::kMessageNoBox, "Thread started", "Success", "Success: Thread started\n", 0,
       MessageIcon::kError},
      {Call::kMessageBox, "No Lumenrider51-K7 found", "Device Error",
       "Device Error: No Lumenrider51-K7 found\n", 1, MessageIcon::kError},
      {Call::kInfo, "Measurement completed", "Complete", "Complete: Measurement completed\n", 1,
       MessageIcon::kInformation},
      {Call::kMessageBox, "", "", ": \n", 1, MessageIcon::kError},
      {Call::kInfo,
       "Gr\xC3\xB6\xC3\x9F"
       "e \xC2\xB5",
       "Info",
       "Info: Gr\xC3\xB6\xC3\x9F"
       "e \xC2\xB5\n",
       1, MessageIcon::kInformation},
  };
  auto* owner = reinterpret_cast<QWidget*>(0x1000);  // only passed through, never used
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.line);
    RecordingMessagePresenter messages;
    RecordingDebugSink debug;
    const QString text = QString::fromUtf8(c.text);
    const QString caption = QString::fromUtf8(c.caption);
    switch (c.call) {
      case Call::kMessageNoBox:
        ReportMessage(messages, debug, owner, text, caption, false);
        break;
      case Call::kMessageBox:
        ReportMessage(messages, debug, owner, text, caption, true);
        break;
      case Call::kInfo:
        ReportInfo(messages, debug, owner, text, caption);
        break;
    }
    EXPECT_EQ(debug.Lines(), std::vector<std::string>{c.line});
    ASSERT_EQ(messages.Count(), static_cast<std::size_t>(c.boxes));
    if (c.boxes == 1) {
      const RecordedBox box = messages.Box(0);
      EXPECT_EQ(box.owner, owner);
      EXPECT_EQ(box.text, text);
      EXPECT_EQ(box.caption, caption);
      EXPECT_EQ(box.icon, c.icon);
    }
  }
}

}  // namespace
}  // namespace lr51
