#pragma once
// The histogram list (control 1003): a report-style list of rows and columns with single
// selection. Qt draws item views double-buffered and never erases their background
// before a paint, so the frequent rebuilds do not flicker; the class adds nothing else.

#include <QTableView>

namespace lr51 {

class COwnListCtrl final : public QTableView {
  Q_OBJECT
 public:
  explicit COwnListCtrl(QWidget* parent = nullptr);
};

}  // namespace lr51
