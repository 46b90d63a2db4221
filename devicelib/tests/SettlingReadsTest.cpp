// The settling reads after a stage change, under each of their two rules for a silent
// read, on a scripted measurement interface: when they end and after how many reads.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>

#include "devicelib/SettlingReads.h"
#include "devicelib/tests/ScriptedInterface.h"

namespace lr51 {
namespace {

using testing::ScriptedInterface;

struct SettleRow {
  const char* name;
  std::deque<ReadResult> script;
  int stopAfterReads;         // the stop is asked for once this many reads were made; -1 never
  SettleEnd countingSilence;  // SettleReadsCountingSilence: how they end and after how many reads
  int readsCountingSilence;
  SettleEnd endingAtSilence;  // SettleReadsEndingAtSilence likewise
  int readsEndingAtSilence;
};

void PrintTo(const SettleRow& row, std::ostream* os) { *os << row.name; }

class SettlingReadsTest : public ::testing::TestWithParam<SettleRow> {};

TEST_P(SettlingReadsTest, EndAfterTheirCountAStopOrAnInstrumentGone) {
  const SettleRow& row = GetParam();
  auto interface = std::make_shared<ScriptedInterface>();
  interface->script = row.script;
  DeviceTable table;
  table.entries[0].measurementHandle = interface;
  const auto stop = [&] {
    return row.stopAfterReads >= 0 && interface->reads >= row.stopAfterReads;
  };
  EXPECT_EQ(SettleReadsCountingSilence(table, 200, stop), row.countingSilence);
  EXPECT_EQ(interface->reads, row.readsCountingSilence);

  // Where a silent read ends them, the loop waits for the instrument rather than for a
  // read bound per report still to settle.
  interface->script = row.script;
  interface->reads = 0;
  EXPECT_EQ(SettleReadsEndingAtSilence(DeviceHandle(interface), 200, stop), row.endingAtSilence);
  EXPECT_EQ(interface->reads, row.readsEndingAtSilence);
}

const ReadResult kWhole{ReadStatus::kOk, 7};
const ReadResult kGoneRead{ReadStatus::kEndOfFile, 0};
const ReadResult kShort{ReadStatus::kOk, 6};

INSTANTIATE_TEST_SUITE_P(
    Ends, SettlingReadsTest,
    ::testing::Values(
        // Silent, failed and short reads are settling reads like any other, unless a silent
        // one ends them.
        SettleRow{
            "AllOfThemOnASilentInstrument", {}, -1, SettleEnd::kDone, 200, SettleEnd::kSilent, 1},
        SettleRow{"AllOfThemThroughFailedReads",
                  {kWhole, kShort, {ReadStatus::kError, 0}},
                  -1,
                  SettleEnd::kDone,
                  200,
                  SettleEnd::kSilent,
                  4},
        SettleRow{"AllOfThemFromAnInstrumentThatSends", std::deque<ReadResult>(200, kWhole), -1,
                  SettleEnd::kDone, 200, SettleEnd::kDone, 200},
        // A stop asked for while the third read waits is answered before the fourth.
        SettleRow{"StopBeforeTheNextRead",
                  {kWhole, kWhole, kWhole, kWhole},
                  3,
                  SettleEnd::kStopped,
                  3,
                  SettleEnd::kStopped,
                  3},
        SettleRow{"StopBeforeTheFirstRead", {}, 0, SettleEnd::kStopped, 0, SettleEnd::kStopped, 0},
        SettleRow{"InstrumentGone",
                  {kWhole, kWhole, kGoneRead},
                  -1,
                  SettleEnd::kGone,
                  3,
                  SettleEnd::kGone,
                  3}),
    [](const ::testing::TestParamInfo<SettleRow>& info) { return info.param.name; });

TEST(SettlingReadsTest, NoHandleIsAnInstrumentGoneAtOnce) {
  DeviceTable table;
  EXPECT_EQ(SettleReadsCountingSilence(table, 200, [] { return false; }), SettleEnd::kGone);
  EXPECT_EQ(SettleReadsEndingAtSilence(DeviceHandle{}, 200, [] { return false; }),
            SettleEnd::kGone);
}

}  // namespace
}  // namespace lr51
