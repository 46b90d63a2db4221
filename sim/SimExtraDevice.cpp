#include "sim/SimExtraDevice.h"

namespace lr51 {

class SimExtraHandle : public HidDevice {
 public:
  explicit SimExtraHandle(std::shared_ptr<SimExtraDevice> device) : device_(std::move(device)) {
    std::lock_guard lock(device_->mutex_);
    ++device_->open_;
  }
  ~SimExtraHandle() override {
    std::lock_guard lock(device_->mutex_);
    --device_->open_;
  }

  bool GetAttributes(HidAttributes& out) override {
    out = device_->Attributes();
    return true;
  }
  bool GetProductString(std::u16string& out) override {
    out = device_->Product();
    return true;
  }
  bool GetSerialString(std::u16string& out) override {
    out = device_->Serial();
    return true;
  }
  // Nothing the tools could read ever comes from here; say so at once.
  ReadResult Read(std::span<std::uint8_t>, std::chrono::milliseconds) override {
    return {ReadStatus::kTimeout, 0};
  }
  int Write(std::span<const std::uint8_t> report) override {
    return static_cast<int>(report.size());
  }

 private:
  std::shared_ptr<SimExtraDevice> device_;
};

DeviceHandle SimExtraDevice::Open() { return std::make_shared<SimExtraHandle>(shared_from_this()); }

int SimExtraDevice::OpenInterfaces() const {
  std::lock_guard lock(mutex_);
  return open_;
}

}  // namespace lr51
