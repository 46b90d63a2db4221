#pragma once
// Files for lr51 plot's tests: an lr51 log, a Tallyscribe log and a Derezarori export,
// written as the programs write them.

#include <cstdio>
#include <string>

#include "shell/files/testing/TempFolder.h"

namespace lr51::plot {

// A test's folder and its files (shell/files/testing).
using PlotFolder = lr51::testing::TempFolder;
inline void Write(const std::string& path, const std::string& bytes) {
  lr51::testing::WriteFile(path, bytes);
}

// The tools' files: UTF-16LE, CR LF.
inline std::string Wide(const std::string& text) {
  std::string out;
  for (const char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

// A row per reading at `rate` a second, from 0 s on: value(i), and no reading between
// `gapFrom` and `gapTo` seconds (marked with gap_s where `marked`).
template <typename Value>
std::string Lr51Log(int readings, double rate, Value value, double gapFrom = -1, double gapTo = -1,
                    bool marked = true) {
  std::string text = "utc_time,elapsed_s,index,stage,value,saturated";
  text += marked ? ",gap_s\n" : "\n";
  double t = 0;
  double last = 0;
  for (int i = 0; i < readings; ++i) {
    double gap = 0;
    if (gapFrom >= 0 && t > gapFrom && last <= gapFrom) {
      gap = gapTo - last;
      t = gapTo;
    }
    char line[160];
    const unsigned v = value(i);
    std::snprintf(line, sizeof line, "2025-03-07T13:05:%02d.%03dZ,%.6f,%d,0,%u,%d", 9 + int(t) % 50,
                  int(t * 1000) % 1000, t, i, v, v == 65535 ? 1 : 0);
    text += line;
    if (marked) text += gap > 0 ? "," + std::to_string(gap) : ",";
    text += "\n";
    last = t;
    t += 1.0 / rate;
  }
  return text;
}

}  // namespace lr51::plot
