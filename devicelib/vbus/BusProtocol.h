#pragma once
// The messages of the virtual instrument bus: the local service that serves simulated
// instruments (lr51-sim) and the platform backend through which every program reaches
// them. A frame is a 16-bit little-endian body length followed by the body; the body is
// a type byte and the type's fields. Everything read from the socket is outside input:
// the decoder checks every length and value and rejects what does not fit.
//
// A connection that opened an interface for work is sent every input report of that
// interface as the instrument makes it (kReport), and kReport with the end-of-file status
// once the interface is gone; nothing asks for them. Every request of a client has exactly
// one answer, in order, on the same stream among those reports. A watching connection's
// kWatch is answered by a kStatus (ok) once the service counts the connection as a
// watcher; from then on the service sends it a kArrival for every interface that arrives,
// and nothing else. An arrival that happens after the client has read that
// acknowledgement is never lost; one before it may be. A service that will not serve a
// connection says why (kRefused) and closes it. The answer to an open for work names the
// file in the bus folder where the reader keeps what it took and dropped (ReaderCounts).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devicelib/HidPlatform.h"

namespace lr51::vbus {

inline constexpr std::size_t kMaxBody = 4096;
inline constexpr std::size_t kMaxPath = 128;         // bytes of an interface path or arrival name
inline constexpr std::size_t kMaxPaths = 64;         // interfaces in one listing
inline constexpr std::size_t kMaxStringUnits = 127;  // UTF-16 units of a product or serial string
inline constexpr std::size_t kMaxReport = 65;        // longest report of the instrument

enum class MessageType : std::uint8_t {
  kList = 1,           // client: which interfaces are there?
  kListReply = 2,      // service: paths
  kOpen = 3,           // client: bind this connection to an interface (mode, path)
  kStatus = 4,         // service: ok or not
  kGetAttributes = 5,  // client
  kAttributes = 6,     // service: ok, vendor, product, version
  kGetProduct = 7,     // client
  kGetSerial = 8,      // client
  kString = 9,         // service: ok, UTF-16 units
  kReport = 11,        // service: read status, report bytes (pushed, never asked for)
  kWrite = 12,         // client: report bytes
  kWriteResult = 13,   // service: bytes written or negative
  kWatch = 14,         // client: send me arrivals on this connection (answered by kStatus)
  kArrival = 15,       // service: name of an interface that arrived
  kControl = 16,       // client: unplug, plug, light level, a foreign device's arrival
  kRefused = 17,       // service: why it will not serve this connection (then it closes)
};

// kForeignArrival: a device of another maker arrives; `value` holds its vendor id in the
// high and its product id in the low 16 bits.
enum class ControlOp : std::uint8_t { kUnplug = 1, kPlug, kLightLevel, kForeignArrival };

struct BusMessage {
  MessageType type = MessageType::kStatus;
  std::vector<std::string> paths;  // kListReply
  std::string text;  // kOpen: path; kArrival: name; kRefused: why; kStatus: the reader's counts
  OpenMode mode = OpenMode::kProbe;        // kOpen
  bool ok = false;                         // kStatus, kAttributes, kString
  HidAttributes attributes;                // kAttributes
  std::u16string string;                   // kString
  ReadStatus status = ReadStatus::kError;  // kReport
  std::vector<std::uint8_t> report;        // kReport, kWrite
  std::int16_t result = 0;                 // kWriteResult
  ControlOp op = ControlOp::kPlug;         // kControl
  std::uint8_t instrument = 0;             // kControl
  std::int32_t value = 0;                  // kControl: light level in thousandths, ids

  bool operator==(const BusMessage&) const = default;
};

// A message of the given type with every field at its default.
inline BusMessage Message(MessageType type) {
  BusMessage m;
  m.type = type;
  return m;
}

// The whole frame, length header included. A message whose fields exceed the bounds
// above is cut to them (the encoder never produces what the decoder rejects).
std::vector<std::uint8_t> EncodeFrame(const BusMessage& message);

// Decodes one body (without its length header); nullopt for anything malformed: an
// unknown type, a field out of range, a length that does not match, bytes left over.
std::optional<BusMessage> DecodeBody(std::span<const std::uint8_t> body);

}  // namespace lr51::vbus
