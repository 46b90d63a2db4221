// lr51 plot's helper program: where lr51 looks for it, and what lr51 says for each way the
// helper can end. Stand-in helpers are small shell scripts.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "cli/plot/PlotHelper.h"
#include "shell/files/testing/TempFolder.h"

namespace lr51::cli {
namespace {

TEST(PlotHelper, IsFoundInTheHelperFolderBesideTheProgram) {
  EXPECT_EQ(PlotHelperPath("/usr/bin/lr51"), "/usr/bin/../libexec/lumenrider51/lr51-plot");
  EXPECT_EQ(PlotHelperPath("/work/build/cli/lr51"),
            "/work/build/cli/../libexec/lumenrider51/lr51-plot");
}

struct HelperCase {
  const char* name;
  const char* script;  // the helper's body; empty: there is no helper
  std::string said;    // what lr51 says; "" for a picture written
};

void PrintTo(const HelperCase& c, std::ostream* os) { *os << c.name; }

class PlotHelperEnd : public ::testing::TestWithParam<HelperCase> {};

TEST_P(PlotHelperEnd, GivesThePictureOrOneLineOfWhy) {
  const testing::TempFolder temp("lr51-plot-helper");
  const std::string& folder = temp.Path();
  const std::string helper = folder + "/lr51-plot";
  if (*GetParam().script != '\0') {
    std::ofstream(helper) << "#!/bin/sh\n" << GetParam().script << "\n";
    ASSERT_EQ(chmod(helper.c_str(), 0755), 0);
  }
  PlotRequest request;
  request.inputPath = folder + "/in.csv";
  request.outputPath = folder + "/out.svg";
  request.format = PictureFormat::kSvg;
  std::string expected = GetParam().said;
  for (std::size_t at; (at = expected.find("HELPER")) != std::string::npos;) {
    expected.replace(at, 6, helper);
  }
  for (std::size_t at; (at = expected.find("FOLDER")) != std::string::npos;) {
    expected.replace(at, 6, folder);
  }
  const std::atomic<bool> stop{false};
  EXPECT_EQ(DrawWithHelper(helper, request, stop), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotHelperEnd,
    ::testing::Values(
        // It is handed the format, the histogram switch and both files, in that order.
        HelperCase{"Drawn", "[ \"$*\" = \"svg 0 $(dirname $0)/in.csv $(dirname $0)/out.svg\" ]",
                   ""},
        HelperCase{"ReasonAfterWarnings",
                   "echo 'qt.qpa.fonts: a warning' >&2; printf \"\\ncannot read $(dirname "
                   "$0)/in.csv\\n\" >&2; "
                   "exit 1",
                   "cannot read FOLDER/in.csv"},
        HelperCase{"FailedWithoutAWord", "exit 3", "HELPER failed with status 3"},
        HelperCase{"Killed", "kill -9 $$", "HELPER ended by signal 9; no picture was written"},
        HelperCase{"Missing", "",
                   "cannot draw pictures: HELPER is missing (No such file or directory)"}),
    [](const ::testing::TestParamInfo<HelperCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lr51::cli
