// The bus's messages: every kind survives a round trip, and the decoder refuses what a
// confused or hostile peer might send instead of reading past what it was given.

#include <gtest/gtest.h>

#include "devicelib/vbus/BusProtocol.h"

namespace lr51::vbus {
namespace {

std::vector<std::uint8_t> Body(const BusMessage& m) {
  auto frame = EncodeFrame(m);
  EXPECT_EQ(frame.size() - 2, static_cast<std::size_t>(frame[0] | (frame[1] << 8)));
  return {frame.begin() + 2, frame.end()};
}

std::vector<BusMessage> Examples() {
  std::vector<BusMessage> all;
  for (auto t : {MessageType::kList, MessageType::kGetAttributes, MessageType::kGetProduct,
                 MessageType::kGetSerial, MessageType::kWatch}) {
    all.push_back(Message(t));
  }
  BusMessage m = Message(MessageType::kListReply);
  m.paths = {"sim:0:MI_00", "sim:0:MI_01", ""};
  all.push_back(m);
  m = Message(MessageType::kOpen);
  m.mode = OpenMode::kWorking;
  m.text = "sim:0:MI_00";
  all.push_back(m);
  m = Message(MessageType::kStatus);
  m.ok = true;
  all.push_back(m);
  m = Message(MessageType::kAttributes);
  m.ok = true;
  m.attributes = {0x07C0, 0x1185, 0x0102};
  all.push_back(m);
  m = Message(MessageType::kString);
  m.ok = true;
  m.string = u"LR51 Parameters";
  all.push_back(m);
  m = Message(MessageType::kReport);
  m.status = ReadStatus::kOk;
  m.report = {0x00, 0x34, 0x12, 0x00, 0x00, 0x10, 0x00};
  all.push_back(m);
  m = Message(MessageType::kReport);
  m.status = ReadStatus::kEndOfFile;
  all.push_back(m);
  m = Message(MessageType::kRefused);
  m.text = "lr51-sim serves 256 connections already";
  all.push_back(m);
  m = Message(MessageType::kWrite);
  m.report = {0x00, 0x03};
  all.push_back(m);
  m = Message(MessageType::kWriteResult);
  m.result = -1;
  all.push_back(m);
  m = Message(MessageType::kArrival);
  m.text = "\\\\?\\HID#VID_07C0&PID_1185&MI_00#sim-0001A2B3";
  all.push_back(m);
  m = Message(MessageType::kControl);
  m.op = ControlOp::kLightLevel;
  m.instrument = 2;
  m.value = -123456;
  all.push_back(m);
  m.op = ControlOp::kForeignArrival;
  m.value = 0x046DC077;
  all.push_back(m);
  m = Message(MessageType::kStatus);
  m.ok = true;
  m.text = "reader-Ab12Cd";
  all.push_back(m);
  return all;
}

TEST(BusProtocol, EveryKindOfMessageSurvivesARoundTrip) {
  for (const BusMessage& m : Examples()) {
    const auto decoded = DecodeBody(Body(m));
    ASSERT_TRUE(decoded.has_value()) << static_cast<int>(m.type);
    EXPECT_EQ(*decoded, m) << static_cast<int>(m.type);
  }
}

TEST(BusProtocol, TruncatedOrExtendedBodiesAreRefused) {
  for (const BusMessage& m : Examples()) {
    auto body = Body(m);
    for (std::size_t cut = 0; cut < body.size(); ++cut) {
      // A body cut short is refused, except where the shorter body is itself a whole
      // message of no fields (the type byte alone).
      const std::vector<std::uint8_t> shorter(body.begin(),
                                              body.begin() + static_cast<std::ptrdiff_t>(cut));
      if (auto d = DecodeBody(shorter)) {
        EXPECT_EQ(Body(*d), shorter);
      }
    }
    body.push_back(0);
    EXPECT_FALSE(DecodeBody(body).has_value())
        << "trailing byte, type " << static_cast<int>(m.type);
  }
}

TEST(BusProtocol, OutOfRangeFieldsAreRefused) {
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},                                                       // no type
      {0},                                                      // type 0
      {200},                                                    // unknown type
      {static_cast<std::uint8_t>(MessageType::kStatus), 2, 0},  // a boolean of 2
      {static_cast<std::uint8_t>(MessageType::kOpen), 3, 0},    // no such open mode
      {static_cast<std::uint8_t>(MessageType::kOpen), 0, 200},  // path longer than the body
      {10, 0xE8, 0x03, 7},  // the read request of a service that waited for requests
      {static_cast<std::uint8_t>(MessageType::kReport), 6, 0},               // no such read status
      {static_cast<std::uint8_t>(MessageType::kReport), 1, 1, 0},            // bytes with a timeout
      {static_cast<std::uint8_t>(MessageType::kWrite), 0},                   // empty write
      {static_cast<std::uint8_t>(MessageType::kString), 1, 128},             // string too long
      {static_cast<std::uint8_t>(MessageType::kListReply), 65},              // too many paths
      {static_cast<std::uint8_t>(MessageType::kControl), 0, 0, 0, 0, 0, 0},  // no such control
      {static_cast<std::uint8_t>(MessageType::kControl), 5, 0, 0, 0, 0, 0},  // nor this
      {static_cast<std::uint8_t>(MessageType::kRefused), 200},               // reason too long
  };
  for (const auto& body : bad)
    EXPECT_FALSE(DecodeBody(body).has_value()) << testing::PrintToString(body);
}

TEST(BusProtocol, EncoderCutsFieldsToWhatTheDecoderAccepts) {
  BusMessage m = Message(MessageType::kWrite);
  m.report.assign(100, 0xAA);
  const auto decoded = DecodeBody(Body(m));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->report.size(), kMaxReport);
}

}  // namespace
}  // namespace lr51::vbus
