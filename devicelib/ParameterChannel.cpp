#include "devicelib/ParameterChannel.h"

#include "devicelib/ResultCodes.h"
#include "devicelib/Transport.h"

namespace lr51 {
namespace {

// One exchange on the parameter interface: the command, then its 65-byte answer.
enum class Exchange { kOk, kNotWritten, kNoAnswer };

Exchange Transact(const DeviceHandle& parameterHandle, const CommandReport& command,
                  CommandReport& answer) {
  answer.fill(0);
  if (!parameterHandle) return Exchange::kNotWritten;
  if (WriteReport(parameterHandle, command.data(), kParameterReportLength) !=
      static_cast<int>(kParameterReportLength)) {
    return Exchange::kNotWritten;
  }
  if (ReadReport(parameterHandle, answer.data(), kParameterReportLength) !=
      static_cast<int>(kParameterReportLength)) {
    return Exchange::kNoAnswer;
  }
  return Exchange::kOk;
}

}  // namespace

CommandReport ReadConfigCommandReport() { return CommandReport{}; }

CommandReport StartupStageCommandReport(int stage) {
  CommandReport c{};
  c[1] = kStoreStartupStageCommand;
  c[2] = static_cast<std::uint8_t>(stage & 0x07);
  return c;
}

int ReadConfig(DeviceTable& table) {
  CommandReport answer;
  switch (Transact(table.entries[0].parameterHandle, ReadConfigCommandReport(), answer)) {
    case Exchange::kNotWritten:
      return kWriteFailed;
    case Exchange::kNoAnswer:
      return kAnswerIncomplete;
    case Exchange::kOk:
      break;
  }
  table.config = DecodeConfig(answer);
  return static_cast<int>(kParameterReportLength);
}

bool SetStartupAmplification(DeviceTable& table, int stage) {
  CommandReport answer;
  if (Transact(table.entries[0].parameterHandle, StartupStageCommandReport(stage), answer) !=
      Exchange::kOk) {
    return false;
  }
  return answer[2] == 0;  // the status byte: 0 = accepted
}

}  // namespace lr51
