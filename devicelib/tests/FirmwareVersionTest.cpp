#include <gtest/gtest.h>

#include <memory>

#include "devicelib/DeviceInfoTree.h"

namespace lr51 {
namespace {

// An interface that answers its attributes, or refuses them.
class AttributesOnly final : public HidDevice {
 public:
  explicit AttributesOnly(bool answers) : answers_(answers) {}
  bool GetAttributes(HidAttributes& out) override {
    if (!answers_) return false;
    out = HidAttributes{0x07C0, 0x1185, 0x0A1F};
    return true;
  }
  bool GetProductString(std::u16string&) override { return false; }
  bool GetSerialString(std::u16string&) override { return false; }
  ReadResult Read(std::span<std::uint8_t>, std::chrono::milliseconds) override { return {}; }
  int Write(std::span<const std::uint8_t>) override { return -1; }

 private:
  bool answers_;
};

TEST(FirmwareVersion, ComesFromTheAttributesOrIsCCCC) {
  struct Row {
    const char* what;
    DeviceHandle handle;
    const char* item;
  };
  const Row rows[] = {
      {"answers", std::make_shared<AttributesOnly>(true), "Firmware version: 0A1F"},
      {"query fails", std::make_shared<AttributesOnly>(false), "Firmware version: CCCC"},
      {"invalid handle", nullptr, "Firmware version: CCCC"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const DeviceInfoItem tree = BuildDeviceInfoTree(ConfigRecord{}, FirmwareVersion(row.handle), 0);
    ASSERT_EQ(tree.children.size(), 4u);
    EXPECT_EQ(tree.children[0].children.at(1).text, row.item);
  }
}

}  // namespace
}  // namespace lr51
