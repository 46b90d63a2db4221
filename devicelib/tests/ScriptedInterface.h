#pragma once
// A measurement interface that answers its reads from a script, for the tests of the
// reading step and of the settling reads.

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>

#include "devicelib/HidPlatform.h"

namespace lr51::testing {

// The report every scripted read copies from, as far as its length goes: value 0x1234,
// amplification code 0x10.
inline constexpr std::array<std::uint8_t, 7> kScriptedReport = {0x00, 0x34, 0x12, 0x00,
                                                                0x00, 0x10, 0x00};

// Each read takes the next result of the script; once the script is used up, every read
// times out.
struct ScriptedInterface : HidDevice {
  std::deque<ReadResult> script;
  int reads = 0;

  bool GetAttributes(HidAttributes&) override { return false; }
  bool GetProductString(std::u16string&) override { return false; }
  bool GetSerialString(std::u16string&) override { return false; }
  ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds) override {
    ++reads;
    if (script.empty()) return {ReadStatus::kTimeout, 0};
    const ReadResult r = script.front();
    script.pop_front();
    std::copy_n(kScriptedReport.begin(), std::min({r.bytes, buffer.size(), kScriptedReport.size()}),
                buffer.begin());
    return r;
  }
  int Write(std::span<const std::uint8_t>) override { return -1; }
};

}  // namespace lr51::testing
