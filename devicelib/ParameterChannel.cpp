#include "devicelib/ParameterChannel.h"

#include "devicelib/ResultCodes.h"
#include "devicelib/Transport.h"

namespace lr51 {
namespace {

// One exchange on the parameter interface: the command, then its 65-byte answer.
enum class Exchange { kOk, kNotWritten, kNoAnswer };

// Every open interface of the instrument, in this program and in others, receives the
// answer to every command. So the exchange holds the instrument's lock from the write
// until its answer is read, and before it writes it drops what is waiting: answers to
// commands that others sent while this handle was not reading. The lock is the one the
// platform handed out for the instrument (ExchangeLock); a lock that cannot be had within
// the wait of a read, or none at all, counts as a command not written.
Exchange Transact(const DeviceEntry& entry, const CommandReport& command, CommandReport& answer) {
  answer.fill(0);
  const DeviceHandle parameterHandle = entry.parameterHandle;
  if (!parameterHandle || !entry.exchangeLock) return Exchange::kNotWritten;
  const std::unique_ptr<ExchangeLock::Hold> hold = entry.exchangeLock->Take(kReadWait);
  if (!hold) return Exchange::kNotWritten;
  DropWaitingReports(parameterHandle);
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
  switch (Transact(table.entries[0], ReadConfigCommandReport(), answer)) {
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
  if (Transact(table.entries[0], StartupStageCommandReport(stage), answer) != Exchange::kOk) {
    return false;
  }
  return answer[2] == 0;  // the status byte: 0 = accepted
}

}  // namespace lr51
