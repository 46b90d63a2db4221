#pragma once
// The readings of a run, or of a part of one, as the columns a script gets them in: one
// array for each figure of every reading, never an object per reading. The figures are
// those of lr51 log's columns, computed by the same code (LogFormat): the stage of the
// report (-1 for a code that names none), saturation, the value less its stage's dark
// reading (with dark), and the level on the instrument's stage table (with auto-range).

#include <cstdint>
#include <optional>

#include "cli/log/LogFormat.h"
#include "cli/run/Acquisition.h"
#include "python/binding/MappedColumn.h"

namespace lr51::script {

struct ReadingColumns {
  std::uint64_t firstIndex = 0;                   // the index of the first reading in its run
  MappedColumn<std::int64_t> utc;                 // ns since 1970 UTC, when its read returned
  MappedColumn<double> elapsed;                   // s since the run's first reading, monotonic
  MappedColumn<std::uint16_t> values;             // the raw reading
  MappedColumn<std::int8_t> stages;               // 0..5, or -1
  MappedColumn<std::uint8_t> saturated;           // 1 at the top of the range (65535)
  std::optional<MappedColumn<double>> corrected;  // with dark: value less the dark reading
  std::optional<MappedColumn<double>> level;      // with auto-range: corrected / factor

  std::size_t Size() const { return values.Size(); }
  // Room for `count` readings in every column.
  void Reserve(std::size_t count);
  // Throws std::bad_alloc when memory runs out.
  void Append(const cli::Reading& reading, const cli::LogFormat& format);
};

// Empty columns for a run of `format` (its dark and level columns where it has them).
ReadingColumns ColumnsFor(const cli::LogFormat& format, std::uint64_t firstIndex);

}  // namespace lr51::script
