#pragma once
// An entry of the listing that is not a whole instrument: a device of another maker, or
// an interface with the instrument's ids and a product string the tools do not know.
// It answers attribute and string queries; its handles read nothing.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "devicelib/HidPlatform.h"

namespace lr51 {

class SimExtraDevice : public std::enable_shared_from_this<SimExtraDevice> {
 public:
  SimExtraDevice(HidAttributes attributes, std::u16string product, std::u16string serial)
      : attributes_(attributes), product_(std::move(product)), serial_(std::move(serial)) {}

  DeviceHandle Open();
  int OpenInterfaces() const;

  const HidAttributes& Attributes() const { return attributes_; }
  const std::u16string& Product() const { return product_; }
  const std::u16string& Serial() const { return serial_; }

 private:
  friend class SimExtraHandle;
  const HidAttributes attributes_;
  const std::u16string product_;
  const std::u16string serial_;
  mutable std::mutex mutex_;
  int open_ = 0;
};

}  // namespace lr51
