// A line said while a run shows its progress stands on a line of its own: the progress is
// cleared from the terminal's line first and shown anew below it.

#include <gtest/gtest.h>

#include "cli/log/ProgressLine.h"
#include "cli/testing/StringSink.h"

namespace lr51::cli {
namespace {

TEST(ProgressLine, ALineSaidStandsOnALineOfItsOwn) {
  for (const bool shown : {false, true}) {
    StringSink terminal;
    {
      ProgressLine progress(terminal, shown);
      progress.Update(5, std::chrono::seconds(2));
      progress.Say("the instrument was away for 1.000 s; going on");
      progress.Finish();
    }
    const std::string text = terminal.Text();
    if (!shown) {
      EXPECT_EQ(text, "lr51: the instrument was away for 1.000 s; going on\n");
      continue;
    }
    const std::string said = "\r\x1b[Klr51: the instrument was away for 1.000 s; going on\n";
    EXPECT_NE(text.find(said), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\rlr51: 5 readings, 2 s\n")) << text;
  }
}

}  // namespace
}  // namespace lr51::cli
