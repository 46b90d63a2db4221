#pragma once
// The CSV form of the list: a header line of the column titles, then one line per row,
// every field in double quotes, separated by commas, each line appended by CLineFile.

#include <QAbstractItemModel>

#include "shell/CLineFile.h"

namespace lr51 {

struct TableExport {
  int linesWritten = 0;
  bool complete = false;  // every line went into the file
};

// One CSV line of texts: "a","b","c".
QString CsvLine(const QStringList& fields);

// Writes the header and the rows of `list` as it shows them (display texts, titles of at
// most 255 characters). Stops at the first line the file does not take, so that the file
// never holds a table with a row missing in its middle.
TableExport ExportTable(CLineFile& file, const QAbstractItemModel& list);

}  // namespace lr51
