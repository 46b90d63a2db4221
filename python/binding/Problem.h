#pragma once
// What went wrong in a call of a script, sorted for the exception that tells it, in lr51's
// words for the same case.

#include <string>

namespace lr51::script {

enum class ProblemKind {
  kNone,
  kNotFound,      // no instrument (with that serial number), several, or one not to be opened
  kGone,          // the instrument went away
  kSilent,        // it sent no reading, or no answer, within the read bound
  kRefused,       // it refused what was asked (a stage, a start-up stage)
  kBusy,          // its lock could not be had
  kReadFailed,    // reports of a wrong length, a failed read
  kNoDarkRecord,  // a read less the dark readings, and none stored
  kOther,         // anything else lr51 would refuse (a stage table that cannot range)
  kNoMemory,      // no memory for the readings
  kInUse,         // a read or stream of this instrument runs already
  kClosed,        // the instrument was closed
};

struct Problem {
  ProblemKind kind = ProblemKind::kNone;
  std::string message;

  explicit operator bool() const { return kind != ProblemKind::kNone; }
};

}  // namespace lr51::script
