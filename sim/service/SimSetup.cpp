#include "sim/service/SimSetup.h"

#include <cstdio>

#include "sim/SimConfigFields.h"

namespace lr51::vbus {

std::string SetUpInstruments(const SimOptions& o, SimPlatform& platform) {
  std::string serials;
  for (long k = 0; k < o.instruments; ++k) {
    char text[16];
    std::snprintf(
        text, sizeof text, "%08lX",
        (static_cast<unsigned long>(o.serial) + static_cast<unsigned long>(k)) & 0xFFFFFFFFul);
    SimInstrument& instrument = platform.AddInstrument(
        std::u16string(text, text + 8),
        o.parameterFirst ? SimListingOrder::kParameterFirst : SimListingOrder::kMeasurementFirst);
    // The service's own loop makes the reports: one thread less to wake for each batch.
    instrument.SetPacing(SimPacing::kDriven, o.rate);
    if (o.light >= 0) instrument.SetLightLevel(o.light);
    instrument.SetNoAnswer(o.noAnswer);
    if (o.shortReports) instrument.SetReportLength(6);
    instrument.SetRefuseWrites(o.refuseWrites);
    if (o.refuseStartup) instrument.SetStartupStatus(1);
    for (const SimFault& f : o.faults) {
      if (f.command) instrument.SetCommandFault(*f.command, f.fault);
      if (f.interface) instrument.SetRefuseWrites(*f.interface, true);
    }
    SimConfigAnswer answer = o.configBytes.value_or(instrument.ConfigAnswer());
    // Checked when the options were read.
    for (const std::string& field : o.configFields) SetConfigField(answer, field);
    instrument.SetConfigAnswer(answer);
    serials += (k ? ", " : "") + std::string(text);
  }
  if (o.foreignBetween) platform.InsertForeignDevice(1);
  if (o.unknownProduct) {
    platform.InsertUnknownProductInterface(2 * static_cast<std::size_t>(o.instruments));
  }
  if (o.unplugged) {
    for (std::size_t k = 0; k < platform.InstrumentCount(); ++k) {
      platform.Unplug(platform.Instrument(k));
    }
  }
  return serials;
}

}  // namespace lr51::vbus
