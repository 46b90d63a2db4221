// The reading step every loop takes, and the settling reads after a stage change: what
// each outcome of a read means for the loop, on a scripted measurement interface.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <string>

#include "devicelib/ReadingStep.h"
#include "devicelib/ResultCodes.h"
#include "devicelib/SettlingReads.h"

namespace lr51 {
namespace {

constexpr std::array<std::uint8_t, 7> kReport = {0x00, 0x34, 0x12, 0x00, 0x00, 0x10, 0x00};

// A measurement interface that answers its reads from a script, each a whole report
// unless told otherwise; once the script is used up, every read times out.
struct ScriptedInterface : HidDevice {
  std::deque<ReadResult> script;
  int reads = 0;

  bool GetAttributes(HidAttributes&) override { return false; }
  bool GetProductString(std::u16string&) override { return false; }
  bool GetSerialString(std::u16string&) override { return false; }
  ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds) override {
    ++reads;
    if (script.empty()) return {ReadStatus::kTimeout, 0};
    const ReadResult r = script.front();
    script.pop_front();
    std::copy_n(kReport.begin(), std::min({r.bytes, buffer.size(), kReport.size()}),
                buffer.begin());
    return r;
  }
  int Write(std::span<const std::uint8_t>) override { return -1; }
};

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

struct SettleRow {
  const char* name;
  std::deque<ReadResult> script;
  int stopAfterReads;  // the stop is asked for once this many reads were made; -1 never
  SettleEnd end;
  int reads;
  SettleEnd endOnAHandle;
  int readsOnAHandle;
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
  EXPECT_EQ(SettleReads(table, 200, stop), row.end);
  EXPECT_EQ(interface->reads, row.reads);

  // On a handle a silent read ends them instead: the loop waits for the instrument rather
  // than for a read bound per report still to settle.
  interface->script = row.script;
  interface->reads = 0;
  EXPECT_EQ(SettleReads(DeviceHandle(interface), 200, stop), row.endOnAHandle);
  EXPECT_EQ(interface->reads, row.readsOnAHandle);
}

const ReadResult kWhole{ReadStatus::kOk, 7};
const ReadResult kGoneRead{ReadStatus::kEndOfFile, 0};
const ReadResult kShort{ReadStatus::kOk, 6};

INSTANTIATE_TEST_SUITE_P(
    Ends, SettlingReadsTest,
    ::testing::Values(
        // Silent, failed and short reads are settling reads like any other.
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
  EXPECT_EQ(SettleReads(table, 200, [] { return false; }), SettleEnd::kGone);
  EXPECT_EQ(SettleReads(DeviceHandle{}, 200, [] { return false; }), SettleEnd::kGone);
}

}  // namespace
}  // namespace lr51
