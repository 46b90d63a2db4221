#include "devicelib/vbus/BusProtocol.h"

#include <algorithm>

namespace lr51::vbus {
namespace {

class Writer {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v & 0xFF));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void I32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    U16(static_cast<std::uint16_t>(u & 0xFFFF));
    U16(static_cast<std::uint16_t>(u >> 16));
  }
  void Text(const std::string& s, std::size_t max) {
    const std::size_t n = std::min(s.size(), max);
    U8(static_cast<std::uint8_t>(n));
    bytes_.insert(bytes_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  }
  void Bytes(const std::vector<std::uint8_t>& b, std::size_t max) {
    const std::size_t n = std::min(b.size(), max);
    U8(static_cast<std::uint8_t>(n));
    bytes_.insert(bytes_.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  bool U8(std::uint8_t& v) {
    if (at_ >= b_.size()) return false;
    v = b_[at_++];
    return true;
  }
  bool U16(std::uint16_t& v) {
    std::uint8_t lo = 0, hi = 0;
    if (!U8(lo) || !U8(hi)) return false;
    v = static_cast<std::uint16_t>(lo | (hi << 8));
    return true;
  }
  bool I32(std::int32_t& v) {
    std::uint16_t lo = 0, hi = 0;
    if (!U16(lo) || !U16(hi)) return false;
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) |
                                  (static_cast<std::uint32_t>(hi) << 16));
    return true;
  }
  bool Text(std::string& s, std::size_t max) {
    std::uint8_t n = 0;
    if (!U8(n) || n > max || b_.size() - at_ < n) return false;
    s.assign(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += n;
    return true;
  }
  bool Bytes(std::vector<std::uint8_t>& out, std::size_t max) {
    std::uint8_t n = 0;
    if (!U8(n) || n > max || b_.size() - at_ < n) return false;
    out.assign(b_.begin() + static_cast<std::ptrdiff_t>(at_),
               b_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
    at_ += n;
    return true;
  }
  bool Bool(bool& v) {
    std::uint8_t b = 0;
    if (!U8(b) || b > 1) return false;
    v = b == 1;
    return true;
  }
  bool AtEnd() const { return at_ == b_.size(); }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<std::uint8_t> EncodeFrame(const BusMessage& m) {
  Writer w;
  w.U16(0);  // length, filled in below
  w.U8(static_cast<std::uint8_t>(m.type));
  switch (m.type) {
    case MessageType::kList:
    case MessageType::kGetAttributes:
    case MessageType::kGetProduct:
    case MessageType::kGetSerial:
    case MessageType::kWatch:
      break;
    case MessageType::kListReply: {
      const std::size_t n = std::min(m.paths.size(), kMaxPaths);
      w.U8(static_cast<std::uint8_t>(n));
      for (std::size_t i = 0; i < n; ++i) w.Text(m.paths[i], kMaxPath);
      break;
    }
    case MessageType::kOpen:
      w.U8(static_cast<std::uint8_t>(m.mode));
      w.Text(m.text, kMaxPath);
      break;
    case MessageType::kStatus:
      w.U8(m.ok ? 1 : 0);
      w.Text(m.text, kMaxPath);
      break;
    case MessageType::kAttributes:
      w.U8(m.ok ? 1 : 0);
      w.U16(m.attributes.vendorId);
      w.U16(m.attributes.productId);
      w.U16(m.attributes.versionNumber);
      break;
    case MessageType::kString: {
      const std::size_t n = std::min(m.string.size(), kMaxStringUnits);
      w.U8(m.ok ? 1 : 0);
      w.U8(static_cast<std::uint8_t>(n));
      for (std::size_t i = 0; i < n; ++i) w.U16(m.string[i]);
      break;
    }
    case MessageType::kReport:
      w.U8(static_cast<std::uint8_t>(m.status));
      w.Bytes(m.status == ReadStatus::kOk ? m.report : std::vector<std::uint8_t>{}, kMaxReport);
      break;
    case MessageType::kWrite:
      w.Bytes(m.report, kMaxReport);
      break;
    case MessageType::kWriteResult:
      w.U16(static_cast<std::uint16_t>(m.result));
      break;
    case MessageType::kArrival:
    case MessageType::kRefused:
      w.Text(m.text, kMaxPath);
      break;
    case MessageType::kControl:
      w.U8(static_cast<std::uint8_t>(m.op));
      w.U8(m.instrument);
      w.I32(m.value);
      break;
  }
  auto& bytes = w.bytes();
  const std::size_t body = bytes.size() - 2;
  bytes[0] = static_cast<std::uint8_t>(body & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(body >> 8);
  return std::move(bytes);
}

std::optional<BusMessage> DecodeBody(std::span<const std::uint8_t> body) {
  if (body.empty() || body.size() > kMaxBody) return std::nullopt;
  Reader r(body);
  std::uint8_t type = 0;
  r.U8(type);
  BusMessage m;
  m.type = static_cast<MessageType>(type);
  bool good = true;
  switch (m.type) {
    case MessageType::kList:
    case MessageType::kGetAttributes:
    case MessageType::kGetProduct:
    case MessageType::kGetSerial:
    case MessageType::kWatch:
      break;
    case MessageType::kListReply: {
      std::uint8_t n = 0;
      good = r.U8(n) && n <= kMaxPaths;
      for (std::uint8_t i = 0; good && i < n; ++i) {
        std::string path;
        good = r.Text(path, kMaxPath);
        m.paths.push_back(std::move(path));
      }
      break;
    }
    case MessageType::kOpen: {
      std::uint8_t mode = 0;
      good = r.U8(mode) && mode <= static_cast<std::uint8_t>(OpenMode::kWorking) &&
             r.Text(m.text, kMaxPath);
      m.mode = static_cast<OpenMode>(mode);
      break;
    }
    case MessageType::kStatus:
      good = r.Bool(m.ok) && r.Text(m.text, kMaxPath);
      break;
    case MessageType::kAttributes:
      good = r.Bool(m.ok) && r.U16(m.attributes.vendorId) && r.U16(m.attributes.productId) &&
             r.U16(m.attributes.versionNumber);
      break;
    case MessageType::kString: {
      std::uint8_t n = 0;
      good = r.Bool(m.ok) && r.U8(n) && n <= kMaxStringUnits;
      for (std::uint8_t i = 0; good && i < n; ++i) {
        std::uint16_t unit = 0;
        good = r.U16(unit);
        m.string.push_back(static_cast<char16_t>(unit));
      }
      break;
    }
    case MessageType::kReport: {
      std::uint8_t status = 0;
      good = r.U8(status) && status <= static_cast<std::uint8_t>(ReadStatus::kError) &&
             r.Bytes(m.report, kMaxReport);
      m.status = static_cast<ReadStatus>(status);
      good = good && (m.status == ReadStatus::kOk || m.report.empty());
      break;
    }
    case MessageType::kWrite:
      good = r.Bytes(m.report, kMaxReport) && !m.report.empty();
      break;
    case MessageType::kWriteResult: {
      std::uint16_t v = 0;
      good = r.U16(v);
      m.result = static_cast<std::int16_t>(v);
      break;
    }
    case MessageType::kArrival:
    case MessageType::kRefused:
      good = r.Text(m.text, kMaxPath);
      break;
    case MessageType::kControl: {
      std::uint8_t op = 0;
      good = r.U8(op) && op >= static_cast<std::uint8_t>(ControlOp::kUnplug) &&
             op <= static_cast<std::uint8_t>(ControlOp::kForeignArrival) && r.U8(m.instrument) &&
             r.I32(m.value);
      m.op = static_cast<ControlOp>(op);
      break;
    }
    default:
      good = false;
  }
  if (!good || !r.AtEnd()) return std::nullopt;
  return m;
}

}  // namespace lr51::vbus
