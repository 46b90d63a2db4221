#pragma once
// Gainpick's Set on the one instrument of a table: read its configuration, read and drop
// one report, set the stage now and, on request, store it as the start-up stage. Shared
// by lr51 stage and every other caller that sets a stage as Gainpick does.

#include <string>

#include "devicelib/DeviceTable.h"

namespace lr51::cli {

enum class StageSetEnd {
  kSet,             // the stage is set (and stored, when asked)
  kNoConfig,        // the configuration could not be read: nothing was set
  kActualRefused,   // the set-amplification report was not written
  kStartupRefused,  // set now, but the instrument did not store it as the start-up stage
};

struct StageSetOutcome {
  StageSetEnd end = StageSetEnd::kSet;
  std::string message;      // lr51's words for anything but kSet
  bool lockNotHad = false;  // kNoConfig because the instrument's lock could not be had
};

// On entry 0 of `table` (SelectInstrument). `stage` is 0..5.
StageSetOutcome SetStage(DeviceTable& table, int stage, bool startup);

}  // namespace lr51::cli
