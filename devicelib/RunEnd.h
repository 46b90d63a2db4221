#pragma once
// How a run of a reading loop ended, in the words every loop of the suite reports it in:
// Derezarori's HistogramThread, Monitor's MeasureThread, Tallyscribe's DataThread and
// lr51's Acquire. The loop says how its run ended; the window (or lr51's messages)
// decides what the user sees of it.

#include <cstdint>

namespace lr51 {

enum class RunEnd : std::uint8_t {
  kStopped,  // as asked: a stop request (Stop, a closing window, a runtime that is over,
             // Ctrl-C) or the run's own limit
  kGone,     // the instrument went away (ReadOutcome::kGone; for lr51, which takes no
             // silent read as a reading, also an instrument that fell silent)
  kFailed,   // the run could not begin or go on for another reason: no instrument found,
             // a stage refused, reads that fail, readings nobody could take
};

}  // namespace lr51
