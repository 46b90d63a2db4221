#include "Derezarori/HistogramExport.h"

#include <QStringList>

namespace lr51 {
namespace {

constexpr int kMaxTitleLength = 255;

}  // namespace

QString CsvLine(const QStringList& fields) {
  QString line;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0) line += QLatin1Char(',');
    line += QLatin1Char('"');
    line += fields[i];
    line += QLatin1Char('"');
  }
  return line;
}

TableExport ExportTable(CLineFile& file, const QAbstractItemModel& list) {
  TableExport result;
  const int columns = list.columnCount();
  QStringList fields;
  for (int c = 0; c < columns; ++c) {
    fields << list.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().left(kMaxTitleLength);
  }
  if (!file.WriteLine(CsvLine(fields))) return result;
  ++result.linesWritten;
  const int rows = list.rowCount();
  for (int r = 0; r < rows; ++r) {
    fields.clear();
    for (int c = 0; c < columns; ++c) fields << list.data(list.index(r, c)).toString();
    if (!file.WriteLine(CsvLine(fields))) return result;
    ++result.linesWritten;
  }
  result.complete = true;
  return result;
}

}  // namespace lr51
