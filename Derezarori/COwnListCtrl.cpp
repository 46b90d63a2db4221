#include "Derezarori/COwnListCtrl.h"

#include <QHeaderView>

namespace lr51 {

COwnListCtrl::COwnListCtrl(QWidget* parent) : QTableView(parent) {
  // A report-style list: a column header, no row header, rows of one height, whole rows
  // chosen one at a time, nothing edited in place; Tab leaves the list.
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setWordWrap(false);
  setShowGrid(false);
}

}  // namespace lr51
