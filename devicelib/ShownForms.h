#pragma once
// The texts with which the configuration's fields are shown. Locale-independent: they
// read the same under any locale the program runs in. Times are local time.

#include <cstdint>
#include <string>

namespace lr51 {

std::string SerialNumberText(std::uint32_t serialNumber);  // "%08X"
std::string EraseCountText(std::uint16_t count);           // "%d"
std::string ProductionDateText(
    std::int32_t productionDate);  // "%d.%m.%Y %H:%M:%S" local, or "00.00.0000 00:00:00"
std::string PhotodiodeTypeText(unsigned type);          // "Custom", "BPX65"
std::string SpectrumText(unsigned spectrumField);       // field x 10, in nm (number only)
std::string EfficiencyText(unsigned efficiency);        // percent (number only)
std::string SizeText(unsigned units, unsigned tenths);  // "%0.2f" of units + tenths / 10
std::string MaterialText(unsigned material);            // "Unknown", "Silicon", ...
std::string StageText(std::uint16_t stageCode);         // "10^%d"

}  // namespace lr51
