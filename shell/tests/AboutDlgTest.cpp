#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "shell/CAboutDlg.h"
#include "shell/ProgramIcon.h"

namespace lr51 {
namespace {

QStringList LabelTexts(const QWidget& w) {
  QStringList texts;
  for (const QLabel* label : w.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) texts << label->text();
  }
  return texts;
}

TEST(AboutDlgTest, EachToolsTemplate) {
  struct Case {
    ToolId tool;
    const char* caption;
    QStringList texts;
  };
  const Case cases[] = {
      // This test program carries the version 1.0.2.0, as Monitor's file does.
      {ToolId::kMonitor, "About", {"Lumenrider51K7-USB Monitor", "Version: 1.0.2.0"}},
      {ToolId::kTallyscribe, "Informationen zu Tallyscribe", {"Tallyscribe, Version 1.0"}},
      {ToolId::kGainpick, "Informationen zu Gainpick", {"Gainpick, Version 1.0"}},
      {ToolId::kDerezarori, "Informationen zu Derezarori", {"Derezarori, Version 1.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    CAboutDlg about(c.tool);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(about.objectName(), QStringLiteral("100"));
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(LabelTexts(about), c.texts);
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("1016")) != nullptr,
              c.tool == ToolId::kMonitor);

    const QLabel* icon = about.findChild<QLabel*>(QStringLiteral("128"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_LT(icon->x(), about.width() / 4);
    EXPECT_LT(icon->y(), about.height() / 4);

    auto* ok = about.findChild<QPushButton*>(QStringLiteral("1"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
  }
}

TEST(ProgramIconTest, EveryToolHasItsOwnIconInTheUsualSizes) {
  const ToolId tools[] = {ToolId::kDerezarori, ToolId::kMonitor, ToolId::kTallyscribe,
                          ToolId::kSensorsheet, ToolId::kGainpick};
  std::vector<QImage> images;
  for (ToolId tool : tools) {
    const QIcon icon = ProgramIcon(tool);
    for (int side : {24, 32, 48}) {
      EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side))) << side;
    }
    images.push_back(icon.pixmap(32, 32).toImage());
  }
  for (std::size_t a = 0; a < images.size(); ++a) {
    for (std::size_t b = a + 1; b < images.size(); ++b)
      EXPECT_NE(images[a], images[b]) << a << "," << b;
  }
}

}  // namespace
}  // namespace lr51
