// The reading step every loop takes: what each outcome of a read means for the loop, on a
// scripted measurement interface.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "devicelib/ReadingStep.h"
#include "devicelib/ResultCodes.h"
#include "devicelib/tests/ScriptedInterface.h"

namespace lr51 {
namespace {

using testing::ScriptedInterface;

struct OutcomeRow {
  const char* name;
  ReadResult platform;  // ignored where `noHandle`
  bool noHandle;
  ReadOutcome outcome;
  int result;
};

void PrintTo(const OutcomeRow& row, std::ostream* os) { *os << row.name; }

class ReadingStepTest : public ::testing::TestWithParam<OutcomeRow> {};

TEST_P(ReadingStepTest, EachReadTellsTheLoopWhatHappened) {
  const OutcomeRow& row = GetParam();
  auto interface = std::make_shared<ScriptedInterface>();
  DeviceTable table;
  if (!row.noHandle) table.entries[0].measurementHandle = interface;
  // A good reading first, so that a failed one visibly clears the table's fields.
  interface->script = {{ReadStatus::kOk, 7}, row.platform};
  if (!row.noHandle) {
    ASSERT_EQ(TakeReading(table).outcome, ReadOutcome::kReading);
  }

  const ReadingStep step = TakeReading(table);
  EXPECT_EQ(step.outcome, row.outcome);
  EXPECT_EQ(step.result, row.result);
  const bool reading = row.outcome == ReadOutcome::kReading;
  EXPECT_EQ(step.value, reading ? 0x1234 : 0);
  EXPECT_EQ(step.code, reading ? 0x10 : 0);
  EXPECT_EQ(table.lastValue, step.value);
  EXPECT_EQ(table.lastAmplification, step.code);
  EXPECT_EQ(OutcomeOf(row.result), row.outcome);

  // The handle form tells the same.
  interface->script = {row.platform};
  const ReadingStep byHandle = TakeReading(row.noHandle ? DeviceHandle{} : interface);
  EXPECT_EQ(byHandle.outcome, row.outcome);
  EXPECT_EQ(byHandle.result, row.result);
  EXPECT_EQ(byHandle.value, step.value);
  EXPECT_EQ(byHandle.code, step.code);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ReadingStepTest,
    ::testing::Values(
        OutcomeRow{"WholeReport", {ReadStatus::kOk, 7}, false, ReadOutcome::kReading, 7},
        OutcomeRow{"ShortReport", {ReadStatus::kOk, 6}, false, ReadOutcome::kFailedRead, 6},
        OutcomeRow{"EmptyReport", {ReadStatus::kOk, 0}, false, ReadOutcome::kFailedRead, 0},
        OutcomeRow{
            "ReadError", {ReadStatus::kError, 0}, false, ReadOutcome::kFailedRead, kReadError},
        OutcomeRow{"ResultLost",
                   {ReadStatus::kResultFailed, 0},
                   false,
                   ReadOutcome::kFailedRead,
                   kResultFailed},
        OutcomeRow{"WaitNotSetUp",
                   {ReadStatus::kWaitFailed, 0},
                   false,
                   ReadOutcome::kFailedRead,
                   kWaitSetupFailed},
        OutcomeRow{"Timeout", {ReadStatus::kTimeout, 0}, false, ReadOutcome::kSilent, kReadTimeout},
        OutcomeRow{"EndOfFile", {ReadStatus::kEndOfFile, 0}, false, ReadOutcome::kGone, kEndOfFile},
        OutcomeRow{"NoHandle", {}, true, ReadOutcome::kGone, kInvalidHandle}),
    [](const ::testing::TestParamInfo<OutcomeRow>& info) { return info.param.name; });

}  // namespace
}  // namespace lr51
