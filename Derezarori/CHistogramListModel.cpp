#include "Derezarori/CHistogramListModel.h"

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

CHistogramListModel::CHistogramListModel(QObject* parent) : QAbstractTableModel(parent) {}

void CHistogramListModel::Refresh(std::vector<HistogramRow>& fresh, std::uint64_t freshRunCount) {
  if (SameValues(rows, fresh)) {
    rows.swap(fresh);
    runCount = freshRunCount;
    if (!rows.empty()) {
      emit dataChanged(index(0, 0), index(static_cast<int>(rows.size()) - 1, kColumnCount - 1),
                       {Qt::DisplayRole});
    }
    return;
  }
  beginResetModel();
  rows.swap(fresh);
  runCount = freshRunCount;
  endResetModel();
}

void CHistogramListModel::Clear() {
  beginResetModel();
  rows.clear();
  endResetModel();
}

int CHistogramListModel::RowOfValue(std::uint16_t value) const {
  const auto at =
      std::lower_bound(rows.begin(), rows.end(), value,
                       [](const HistogramRow& row, std::uint16_t v) { return row.value < v; });
  if (at == rows.end() || at->value != value) return -1;
  return static_cast<int>(at - rows.begin());
}

QString CHistogramListModel::CellText(int row, int column) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return {};
  const HistogramRow& r = rows[static_cast<std::size_t>(row)];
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
      text = PercentText(r.bin.hitCount, runCount);
      break;
    default:
      return {};
  }
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString CHistogramListModel::ColumnTitle(int column) {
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

int CHistogramListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int CHistogramListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant CHistogramListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return CellText(index.row(), index.column());
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

QVariant CHistogramListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return ColumnTitle(section);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

}  // namespace lr51
