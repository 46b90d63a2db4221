#pragma once
// Waiting in a window test for what the window, its timers and its workers do. A check
// that waits for a condition fails when the condition never comes; a fixed sleep only
// makes the test slow, or lets it pass by luck on a fast machine.

#include <gtest/gtest.h>

#include <QSize>
#include <QString>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace lr51 {

// The bound of every wait unless a test names its own: sanitizer builds on a loaded
// two-core machine are slow, and a condition that holds ends the wait at once.
inline constexpr std::chrono::milliseconds kWaitBound{30000};

// On the window thread: processes its events (timers, queued calls, posted events and
// deferred deletions) until `condition` holds or `timeout` has passed; true when it
// held. Use it as ASSERT_TRUE(WaitUntil(...)) << what.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds timeout = kWaitBound);

// On the window thread: returns once every event posted to it before the call (a
// worker's queued call, a pending repaint) has been delivered, and waits for nothing
// else. What has not happened then was not on its way: this proves a negative about
// posted work without sleeping. False only when the thread could not get through its
// queue within `timeout`.
[[nodiscard]] bool DispatchPosted(std::chrono::milliseconds timeout = kWaitBound);

// How a failed wait names what it saw: GoogleTest prints Qt's values as raw bytes.
std::string Describe(const QString& text);
std::string Describe(const QSize& size);
std::string Describe(const std::vector<QString>& texts);
template <class T>
std::string Describe(const T& value) {
  return ::testing::PrintToString(value);
}

// WaitUntil(read() == expected), for ASSERT_TRUE / EXPECT_TRUE: the failure names the
// value read last and the one expected.
template <class Read, class T>
::testing::AssertionResult Becomes(Read read, const T& expected,
                                   std::chrono::milliseconds timeout = kWaitBound) {
  if (WaitUntil([&] { return read() == expected; }, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "still " << Describe(read()) << " after "
                                       << timeout.count() << " ms, not " << Describe(expected);
}

}  // namespace lr51
