// A script's run on a thread of its own: its parts hold every reading the instrument
// handed out, once and in their places, a stop ends it and frees the session; the
// columns keep every value as they grow.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "python/binding/MappedColumn.h"
#include "python/binding/ReadingRun.h"
#include "sim/SimPlatform.h"

namespace lr51::script {
namespace {

using namespace std::chrono_literals;

TEST(ReadingRun, AStreamHandsOverEveryReadingOnceInItsPlaceAndAStopEndsIt) {
  SimPlatform platform;
  SimInstrument& instrument = platform.AddInstrument();
  // Reports exactly as fast as the run reads them: the hand-over is all that can lag.
  instrument.SetPacing(SimPacing::kFreeRunning);
  Problem problem;
  const auto session = InstrumentSession::Open(platform, std::nullopt, problem);
  ASSERT_TRUE(session) << problem.message;
  RunRequest request;
  request.limit.kind = cli::LimitKind::kContinuous;
  PreparedRun prepared;
  ASSERT_FALSE(session->Prepare(request, prepared));

  std::uint64_t taken = 0;
  std::size_t parts = 0;
  {
    ReadingRun run(session, prepared, 100);
    // Stopped in the middle of a part, which is handed over all the same.
    std::thread stopper([&] {
      const auto deadline = std::chrono::steady_clock::now() + 20s;
      while (instrument.Counters().delivered < 5050 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
      run.Stop();
    });
    ReadingColumns part;
    for (;;) {
      const ReadingRun::Next next = run.Take(1000ms, part);
      if (next == ReadingRun::Next::kEnded) break;
      if (next != ReadingRun::Next::kPart) continue;
      EXPECT_EQ(part.firstIndex, taken) << "part " << parts;
      EXPECT_EQ(part.utc.Size(), part.Size());
      taken += part.Size();
      ++parts;
    }
    stopper.join();
    EXPECT_EQ(run.Outcome().end, cli::RunEnd::kStopped);
    EXPECT_EQ(run.Outcome().readings, taken);
  }
  const SimCounters counters = instrument.Counters();
  EXPECT_EQ(taken, counters.delivered - counters.deliveredWithoutWait);
  EXPECT_GE(taken, 5050u);
  // The session is free for the next run.
  EXPECT_FALSE(session->Prepare(request, prepared));
  session->Finish();
}

TEST(MappedColumn, GrowsKeepingEveryValueAndGivesUpTheWholePagesItNeeds) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  for (const std::size_t count : {std::size_t{1}, page / 2, 3 * page + 5}) {
    MappedColumn<std::uint16_t> column;
    for (std::size_t i = 0; i < count; ++i) column.Push(static_cast<std::uint16_t>(i * 7));
    MappedMemory memory = column.Release();
    ASSERT_EQ(memory.count, count);
    EXPECT_EQ(memory.bytes, (count * 2 + page - 1) / page * page) << count;
    const auto* values = static_cast<const std::uint16_t*>(memory.data);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < count; ++i) wrong += values[i] != static_cast<std::uint16_t>(i * 7);
    EXPECT_EQ(wrong, 0u) << count;
    MappedMemory::Unmap(memory);
    EXPECT_EQ(column.Size(), 0u);
  }
}

}  // namespace
}  // namespace lr51::script
