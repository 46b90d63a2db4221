#include "shell/testing/ScriptedFileChooser.h"

namespace lr51 {
namespace {

std::optional<QString> Next(std::deque<std::optional<QString>>& answers) {
  if (answers.empty()) return std::nullopt;
  // Copied out as a plain QString: moving the optional trips a false uninitialised
  // warning of gcc 12 at -O2.
  const bool chosen = answers.front().has_value();
  const QString name = chosen ? *answers.front() : QString();
  answers.pop_front();
  if (!chosen) return std::nullopt;
  return name;
}

}  // namespace

void ScriptedFileChooser::QueueSaveFileName(std::optional<QString> answer) {
  const std::lock_guard lock(mutex_);
  saveAnswers_.push_back(std::move(answer));
}

void ScriptedFileChooser::QueueFolder(std::optional<QString> answer) {
  const std::lock_guard lock(mutex_);
  folderAnswers_.push_back(std::move(answer));
}

std::optional<QString> ScriptedFileChooser::SaveFileName(QWidget*, const SaveFileRequest& request) {
  const std::lock_guard lock(mutex_);
  saveRequests_.push_back(request);
  return Next(saveAnswers_);
}

std::optional<QString> ScriptedFileChooser::BrowseFolder(QWidget*, const QString& title) {
  const std::lock_guard lock(mutex_);
  folderTitles_.push_back(title);
  return Next(folderAnswers_);
}

std::vector<SaveFileRequest> ScriptedFileChooser::SaveRequests() const {
  const std::lock_guard lock(mutex_);
  return saveRequests_;
}

std::vector<QString> ScriptedFileChooser::FolderTitles() const {
  const std::lock_guard lock(mutex_);
  return folderTitles_;
}

}  // namespace lr51
