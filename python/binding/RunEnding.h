#pragma once
// How a script's run ended, told in lr51's words (DescribeRun): the problem that the call
// raises, none for a run that went as asked, and the notes lr51 adds however a run ended
// (saturated readings).

#include <string>
#include <vector>

#include "python/binding/Problem.h"
#include "python/binding/ReadingRun.h"

namespace lr51::script {

struct RunEnding {
  Problem problem;
  bool stopped = false;  // ended by Stop (Ctrl-C, or the instrument closed), not by its limit
  std::vector<std::string> notes;
};

// Once `run` has ended (Take said kEnded).
RunEnding EndingOf(const ReadingRun& run);

}  // namespace lr51::script
