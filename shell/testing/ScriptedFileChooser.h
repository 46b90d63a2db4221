#pragma once
// Answers the save dialog and the folder browser from queued answers; an empty queue
// (or a queued nullopt) answers as a user who cancels. Records every request.

#include <deque>
#include <mutex>
#include <vector>

#include "shell/ToolContext.h"

namespace lr51 {

class ScriptedFileChooser final : public FileChooser {
 public:
  void QueueSaveFileName(std::optional<QString> answer);
  void QueueFolder(std::optional<QString> answer);

  std::optional<QString> SaveFileName(QWidget* owner, const SaveFileRequest& request) override;
  std::optional<QString> BrowseFolder(QWidget* owner, const QString& title) override;

  std::vector<SaveFileRequest> SaveRequests() const;
  std::vector<QString> FolderTitles() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::optional<QString>> saveAnswers_;
  std::deque<std::optional<QString>> folderAnswers_;
  std::vector<SaveFileRequest> saveRequests_;
  std::vector<QString> folderTitles_;
};

}  // namespace lr51
