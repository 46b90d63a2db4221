#pragma once
// The rows of the histogram list (control 1003): value, count, time last seen and
// percentage of every bin. The item view asks only for the rows it shows, so a texts are
// formed for a few dozen rows per paint, however many bins there are.

#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

#include "Derezarori/HistogramBin.h"

namespace lr51 {

class CHistogramListModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kValue, kCount, kTimestamp, kPercent, kColumnCount };

  explicit CHistogramListModel(QObject* parent = nullptr);

  // Takes `fresh` (ascending by value) as the list's rows, their percentages against
  // `freshRunCount`; `fresh` receives the previous rows so that their memory is used again.
  // When the values are those already listed, only the texts change (the view keeps its
  // place and selection); otherwise the list is rebuilt.
  void Refresh(std::vector<HistogramRow>& fresh, std::uint64_t freshRunCount);
  // Deletes all rows.
  void Clear();

  const std::vector<HistogramRow>& Rows() const { return rows; }
  // The row listing `value`, or -1.
  int RowOfValue(std::uint16_t value) const;

  // The texts as the list shows them.
  QString CellText(int row, int column) const;
  static QString ColumnTitle(int column);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::vector<HistogramRow> rows;
  std::uint64_t runCount = 0;
};

}  // namespace lr51
