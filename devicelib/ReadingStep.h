#pragma once
// One step of every reading loop: one report read from the measurement interface, and
// what it means for the loop. Each tool keeps its own rule for what it does with a
// failed read (bins it, logs it as 0, leaves it out), but no loop decides for itself
// what counts as a reading, a failed read, an instrument that is gone or a silent one.

#include <cstdint>

#include "devicelib/DeviceTable.h"

namespace lr51 {

enum class ReadOutcome {
  kReading,     // a whole report of 7 bytes: its value and amplification code
  kFailedRead,  // a report of another length, or a read error other than the two below
  kGone,        // end of file, or no handle (never opened, or the table was closed): no
                // later read on this handle can succeed, so the run is over
  kSilent,      // no report arrived within the read bound (1000 ms)
};

struct ReadingStep {
  ReadOutcome outcome = ReadOutcome::kFailedRead;
  int result = 0;           // ReadReport's result: 7, another byte count or a negative code
  std::uint16_t value = 0;  // the raw value; 0 for anything but a reading
  std::uint8_t code = 0;    // the amplification code; 0 for anything but a reading
};

// What a result of ReadMeasurement means for a reading loop.
ReadOutcome OutcomeOf(int readResult);

// ReadMeasurement on entry 0 of `table`: lastValue and lastAmplification are kept as it
// keeps them (both 0 after anything but a reading).
ReadingStep TakeReading(DeviceTable& table);

// The same step on a handle, for a loop that keeps no table fields.
ReadingStep TakeReading(const DeviceHandle& measurementHandle);

}  // namespace lr51
