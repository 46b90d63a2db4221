#pragma once
// The run marks are the shell's, shared with Monitor.
#include "shell/RunMarks.h"
