#pragma once
// The real save dialog and folder browser (QFileDialog); window thread only.

#include "shell/ToolContext.h"

namespace lr51 {

class CFileChooser final : public FileChooser {
 public:
  // The save dialog: asks before overwriting (unless the request says not to), appends
  // the default extension when the typed name has none.
  std::optional<QString> SaveFileName(QWidget* owner, const SaveFileRequest& request) override;
  // The folder browser with `title` as its caption; only existing folders can be chosen.
  std::optional<QString> BrowseFolder(QWidget* owner, const QString& title) override;
};

}  // namespace lr51
