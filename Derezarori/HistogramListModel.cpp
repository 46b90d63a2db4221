#include "Derezarori/HistogramListModel.h"

#include <algorithm>

#include "Derezarori/HistogramText.h"

namespace lr51 {
namespace {

bool SameValues(const std::vector<HistogramRow>& a, const std::vector<HistogramRow>& b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(),
      [](const HistogramRow& x, const HistogramRow& y) { return x.value == y.value; });
}

}  // namespace

HistogramListModel::HistogramListModel(QObject* parent) : QAbstractTableModel(parent) {}

void HistogramListModel::Refresh(std::vector<HistogramRow>& rows, std::uint64_t runCount) {
  if (SameValues(rows, rows_)) {
    rows_.swap(rows);
    runCount_ = runCount;
    if (!rows_.empty()) {
      emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, kColumnCount - 1),
                       {Qt::DisplayRole});
    }
    return;
  }
  beginResetModel();
  rows_.swap(rows);
  runCount_ = runCount;
  endResetModel();
}

void HistogramListModel::Clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

int HistogramListModel::RowOfValue(std::uint16_t value) const {
  const auto at =
      std::lower_bound(rows_.begin(), rows_.end(), value,
                       [](const HistogramRow& row, std::uint16_t v) { return row.value < v; });
  if (at == rows_.end() || at->value != value) return -1;
  return static_cast<int>(at - rows_.begin());
}

QString HistogramListModel::CellText(int row, int column) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return {};
  const HistogramRow& r = rows_[static_cast<std::size_t>(row)];
  std::string text;
  switch (column) {
    case kValue:
      text = UnsignedText(r.value);
      break;
    case kCount:
      text = UnsignedText(r.bin.hitCount);
      break;
    case kTimestamp:
      text = TimestampText(r.bin.lastSeenMs);
      break;
    case kPercent:
      text = PercentText(r.bin.hitCount, runCount_);
      break;
    default:
      return {};
  }
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString HistogramListModel::ColumnTitle(int column) {
  switch (column) {
    case kValue:
      return QStringLiteral("Value");
    case kCount:
      return QStringLiteral("Count");
    case kTimestamp:
      return QStringLiteral("Timestamp");
    case kPercent:
      return QStringLiteral("%");
    default:
      return {};
  }
}

int HistogramListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HistogramListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant HistogramListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return CellText(index.row(), index.column());
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

QVariant HistogramListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return ColumnTitle(section);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

}  // namespace lr51
