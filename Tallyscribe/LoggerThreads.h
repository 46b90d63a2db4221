#pragma once
// The two workers of a run. DataThread owns the instrument for the run: it finds it,
// sets the chosen stage, discards the warm-up reports and then writes one log line per
// report until asked to stop, or until the instrument is gone; how the run ended it
// leaves in LoggerShared::dataEnd. TimeThread, for runs with a runtime, asks it to stop
// when the runtime is over.

#include <chrono>

#include "Tallyscribe/LoggerShared.h"
#include "devicelib/SettlingReads.h"

namespace lr51 {

inline constexpr int kWarmUpReports = kSettlingReports;

// The threads' exit codes. DataThread's says how its run ended, as dataEnd does: stopped
// (kExitNormal), failed because no instrument was found (kExitNoInstrument), gone
// (kExitInstrumentGone); both threads end with kExitNoDialog when handed nothing.
// TimeThread ends with kExitNormal otherwise.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitNoInstrument = 1;
inline constexpr int kExitInstrumentGone = 2;
inline constexpr int kExitNoDialog = 4;

// TimeThread sleeps in slices this long, so that its own stop mark is answered within a
// few milliseconds, and polls the clock without pause only for the last kTimePollWindow
// of the runtime: long enough that a late wake-up from the last sleep still lands before
// the end, so the end itself is met to a fraction of a millisecond.
inline constexpr std::chrono::milliseconds kTimeSleepSlice{2};
inline constexpr std::chrono::milliseconds kTimePollWindow{5};

// Start DataThread or TimeThread on a new thread (held in shared->dataThread or
// shared->timeThread) and report the outcome to the debugger output; a failure also in an
// error box. The caller judges the start by the thread's running mark.
void StartThread_Data(LoggerShared* shared);
void StartThread_Time(LoggerShared* shared);

// The thread bodies, on what the window shares with them; they return the exit code.
int DataThread(LoggerShared* shared);
int TimeThread(LoggerShared* shared);

}  // namespace lr51
