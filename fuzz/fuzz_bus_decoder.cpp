// Every body the bus decoder accepts must encode back to the same bytes; nothing it is
// given may make it read out of bounds.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "devicelib/vbus/BusProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> body(data, data + size);
  const auto message = lr51::vbus::DecodeBody(body);
  if (!message) return 0;
  const auto frame = lr51::vbus::EncodeFrame(*message);
  if (std::vector<std::uint8_t>(frame.begin() + 2, frame.end()) != body) std::abort();
  return 0;
}
