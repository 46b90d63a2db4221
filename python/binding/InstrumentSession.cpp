#include "python/binding/InstrumentSession.h"

#include "cli/shared/CliCommand.h"
#include "cli/shared/InstrumentInfo.h"
#include "cli/shared/InstrumentListing.h"
#include "cli/shared/InstrumentSelect.h"
#include "cli/shared/StageSet.h"
#include "devicelib/MeasurementChannel.h"
#include "devicelib/ShownForms.h"

namespace lr51::script {
namespace {

// The other instruments' interfaces would only fill their queues.
void KeepEntryZeroOnly(DeviceTable& table) {
  for (std::size_t k = 1; k < table.entries.size(); ++k) {
    table.entries[k].measurementHandle.reset();
    table.entries[k].parameterHandle.reset();
  }
}

Problem ConfigProblem(const std::string& message, bool lockNotHad) {
  return {lockNotHad ? ProblemKind::kBusy : ProblemKind::kSilent, message};
}

}  // namespace

InstrumentSession::InstrumentSession(std::unique_ptr<cli::SystemAccess> system, HidPlatform& hid)
    : system_(std::move(system)), hid_(hid), context_{hid, sink_, sink_, stop_} {
  if (system_) system_->Wire(context_);
}

InstrumentSession::~InstrumentSession() { CloseDevices(table_); }

std::string InstrumentSession::ListingJson() {
  cli::SystemAccess system;
  NullSink sink;
  const std::atomic<bool> stop{false};
  cli::CliContext context{system.Hid(), sink, sink, stop};
  system.Wire(context);
  return cli::ListingJson(cli::ListInstruments(context, std::nullopt));
}

std::shared_ptr<InstrumentSession> InstrumentSession::Open(std::optional<std::uint32_t> serial,
                                                           Problem& problem) {
  auto system = std::make_unique<cli::SystemAccess>();
  HidPlatform& hid = system->Hid();
  return Select(std::shared_ptr<InstrumentSession>(new InstrumentSession(std::move(system), hid)),
                serial, problem);
}

std::shared_ptr<InstrumentSession> InstrumentSession::Open(HidPlatform& hid,
                                                           std::optional<std::uint32_t> serial,
                                                           Problem& problem) {
  return Select(std::shared_ptr<InstrumentSession>(new InstrumentSession(nullptr, hid)), serial,
                problem);
}

std::shared_ptr<InstrumentSession> InstrumentSession::Select(
    std::shared_ptr<InstrumentSession> session, std::optional<std::uint32_t> serial,
    Problem& problem) {
  const std::string why = cli::SelectInstrument(session->context_, session->table_, serial);
  if (!why.empty()) {
    problem = {ProblemKind::kNotFound, why};
    return nullptr;
  }
  KeepEntryZeroOnly(session->table_);
  session->serialNumber_ = session->table_.entries[0].serialNumber;
  return session;
}

Problem InstrumentSession::Exchange(DeviceTable& table) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return {ProblemKind::kClosed, "the instrument was closed"};
  }
  const std::string why = cli::SelectInstrument(context_, table, serialNumber_);
  if (!why.empty()) return {ProblemKind::kGone, why};
  return {};
}

Problem InstrumentSession::InfoJson(std::string& json) {
  DeviceTable table;
  if (Problem problem = Exchange(table)) return problem;
  bool lockNotHad = false;
  if (const std::string why = cli::ReadConfigProblem(table, &lockNotHad); !why.empty()) {
    return ConfigProblem(why, lockNotHad);
  }
  json = cli::InfoJson(cli::GatherInfo(context_, table));
  return {};
}

Problem InstrumentSession::ActiveStage(int& stage) {
  DeviceTable table;
  if (Problem problem = Exchange(table)) return problem;
  if (ReadMeasurement(table) != kMeasurementReportLength) {
    return {ProblemKind::kSilent, "no measurement report arrived: the active stage is unknown"};
  }
  stage = AmplificationStage(table.lastAmplification);
  if (stage < 0 || stage >= kStageCount) stage = -1;
  return {};
}

Problem InstrumentSession::SetStage(int stage, bool startup) {
  DeviceTable table;
  if (Problem problem = Exchange(table)) return problem;
  const cli::StageSetOutcome outcome = cli::SetStage(table, stage, startup);
  switch (outcome.end) {
    case cli::StageSetEnd::kSet:
      return {};
    case cli::StageSetEnd::kNoConfig:
      return ConfigProblem(outcome.message, outcome.lockNotHad);
    case cli::StageSetEnd::kActualRefused:
    case cli::StageSetEnd::kStartupRefused:
      break;
  }
  return {ProblemKind::kRefused, outcome.message};
}

Problem InstrumentSession::Reopen() {
  CloseDevices(table_);
  const std::string why = cli::SelectInstrument(context_, table_, serialNumber_);
  if (!why.empty()) return {ProblemKind::kGone, why};
  KeepEntryZeroOnly(table_);
  return {};
}

Problem InstrumentSession::Prepare(const RunRequest& request, PreparedRun& run) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return {ProblemKind::kClosed, "the instrument was closed"};
    if (running_) {
      return {ProblemKind::kInUse,
              "a read or a stream of this instrument runs already; open it once more to "
              "read it twice at once"};
    }
    running_ = true;
    stop_.store(false);
  }
  Problem problem;
  if (findAgain_) {
    problem = Reopen();
    if (!problem) findAgain_ = false;
  }
  // What keeps a run from ranging automatically: an instrument that does not tell its stage
  // table (its lock not had, no answer), or a table that cannot carry a range.
  if (!problem && request.autoRange) {
    bool lockNotHad = false;
    if (const std::string why = cli::ReadConfigProblem(table_, &lockNotHad); !why.empty()) {
      problem = ConfigProblem(why, lockNotHad);
    }
  }
  if (!problem) {
    cli::CliCommand command;
    command.limit = request.limit;
    command.stage = request.stage;
    command.autoRange = request.autoRange;
    command.dark = request.dark;
    cli::RunSetup setup;
    if (const std::string why = cli::PrepareSettings(command, context_, table_, setup);
        !why.empty()) {
      problem = {request.dark && !setup.dark ? ProblemKind::kNoDarkRecord : ProblemKind::kOther,
                 why};
    } else {
      run.settings = setup.settings;
      run.format = cli::ReadingsFormat(command, setup);
      run.serialNumber = serialNumber_;
    }
  }
  if (problem) Finish();
  return problem;
}

cli::RunOutcome InstrumentSession::Acquire(const PreparedRun& run,
                                           const cli::ReadingConsumer& consume) {
  cli::RunInstrument instrument(hid_, table_);
  cli::RunOutcome outcome = cli::Acquire(instrument, run.settings, stop_, consume);
  if (outcome.End() == RunEnd::kGone) findAgain_ = true;
  return outcome;
}

void InstrumentSession::Finish() {
  std::lock_guard lock(mutex_);
  running_ = false;
}

void InstrumentSession::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  stop_.store(true);
  // A read in flight keeps its interface until it returns.
  CloseDevices(table_);
}

}  // namespace lr51::script
