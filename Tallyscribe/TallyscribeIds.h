#pragma once
// Numbers of Tallyscribe's window: template, controls, strings and the timer.

#include <chrono>

namespace lr51 {

inline constexpr int kIddTallyscribeDialog = 102;

inline constexpr int kIdcRun = 1000;
inline constexpr int kIdcAmplification = 1001;
inline constexpr int kIdcFolder = 1002;
inline constexpr int kIdcFileName = 1003;
inline constexpr int kIdcOpen = 1004;
inline constexpr int kIdcDateString = 1005;
inline constexpr int kIdcRuntime = 1006;
inline constexpr int kIdcRuntimeSpin = 1007;
inline constexpr int kIdcCount = 1008;
inline constexpr int kIdcRuntimeShown = 1009;  // hidden, never written
inline constexpr int kIdcStop = 1010;
inline constexpr int kIdcProgress = 1011;

inline constexpr int kIdsAboutBox = 101;
inline constexpr char kAboutEntryText[] = "&Informationen zu Tallyscribe...";

// The run's tick: shows the count and notices the end of a run.
inline constexpr int kIdTimerTick = 101;
inline constexpr std::chrono::milliseconds kTickPeriod{200};

// How long Run gives DataThread to mark itself running.
inline constexpr std::chrono::milliseconds kStartWait{100};

}  // namespace lr51
