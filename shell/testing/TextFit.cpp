#include "shell/testing/TextFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <cstdlib>

#include "shell/DialogUnits.h"

namespace lr51 {
namespace {

// The text as painted: without the "&" of its keyboard mnemonic, each line on its own.
int Needed(const QFontMetrics& metrics, QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  return widest;
}

std::string Name(const QWidget& control, const QString& text) {
  return std::string(control.metaObject()->className()) +
         (control.objectName().isEmpty() ? "" : " " + control.objectName().toStdString()) + " '" +
         text.toStdString() + "'";
}

void Check(std::vector<std::string>& cut, const QWidget& control, const QString& text,
           int available) {
  if (text.isEmpty()) return;
  const int needed = Needed(control.fontMetrics(), text);
  if (needed > available) {
    cut.push_back(Name(control, text) + ": " + std::to_string(needed) + " px in " +
                  std::to_string(available) + " px");
  }
}

// The part of a button that the style leaves for its text (and icon).
int ButtonRoom(const QAbstractButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  option.icon = button.icon();
  option.iconSize = button.iconSize();
  QStyle::SubElement element = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(&button)) {
    element = QStyle::SE_CheckBoxContents;
  } else if (qobject_cast<const QRadioButton*>(&button)) {
    element = QStyle::SE_RadioButtonContents;
  } else if (const auto* push = qobject_cast<const QPushButton*>(&button); push != nullptr) {
    if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
    if (push->autoDefault() || push->isDefault())
      option.features |= QStyleOptionButton::AutoDefaultButton;
  }
  int room = button.style()->subElementRect(element, &option, &button).width();
  if (!button.icon().isNull()) room -= button.iconSize().width() + 4;
  return room;
}

int ComboRoom(const QComboBox& box) {
  QStyleOptionComboBox option;
  option.initFrom(&box);
  option.editable = box.isEditable();
  option.frame = box.hasFrame();
  return box.style()
      ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box)
      .width();
}

// Where a label paints its text, in its parent's coordinates.
QRect LabelTextRect(const QLabel& label) {
  const int indent = label.indent() > 0 ? label.indent() : 0;
  const QRect room =
      label.contentsRect().adjusted(label.margin() + indent, 0, -label.margin() - indent, 0);
  const int needed = Needed(label.fontMetrics(), label.text());
  QRect text(room.left(), room.top(), needed, room.height());
  if (label.alignment() & Qt::AlignHCenter)
    text.moveLeft(room.left() + (room.width() - needed) / 2);
  if (label.alignment() & Qt::AlignRight) text.moveRight(room.right());
  return text.translated(label.pos());
}

// A label that keeps its whole text by running wider than its template must not run into
// the control beside it.
void CheckNeighbours(std::vector<std::string>& cut, const QLabel& label) {
  if (label.text().isEmpty() || label.parentWidget() == nullptr) return;
  const QRect text = LabelTextRect(label);
  for (const QObject* object : label.parentWidget()->children()) {
    const auto* other = qobject_cast<const QWidget*>(object);
    if (other == nullptr || other == &label || other->isWindow() || !other->isVisible() ||
        qobject_cast<const QGroupBox*>(other) != nullptr) {
      continue;
    }
    const QRect overlap = text.intersected(other->geometry());
    if (!overlap.isEmpty()) {
      cut.push_back(Name(label, label.text()) + ": runs " + std::to_string(overlap.width()) +
                    " px into " + other->metaObject()->className() +
                    (other->objectName().isEmpty() ? "" : " " + other->objectName().toStdString()));
    }
  }
}

void CheckControl(std::vector<std::string>& cut, const QWidget& control) {
  if (const auto* label = qobject_cast<const QLabel*>(&control)) {
    if (label->wordWrap() || label->textFormat() == Qt::RichText) return;
    const int indent = label->indent() > 0 ? label->indent() : 0;
    Check(cut, control, label->text(),
          label->contentsRect().width() - 2 * label->margin() - indent);
    CheckNeighbours(cut, *label);
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
    // A tool button of a toolbar shows its icon; its text is the tooltip.
    if (button->inherits("QToolButton")) return;
    Check(cut, control, button->text(), ButtonRoom(*button));
  } else if (const auto* box = qobject_cast<const QComboBox*>(&control)) {
    const int room = ComboRoom(*box);
    for (int i = 0; i < box->count(); ++i) Check(cut, control, box->itemText(i), room);
  } else if (const auto* group = qobject_cast<const QGroupBox*>(&control)) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    const QRect frame = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxFrame, group);
    Check(cut, control, group->title(), frame.width());
  } else if (const auto* header = qobject_cast<const QHeaderView*>(&control)) {
    const QAbstractItemModel* model = header->model();
    if (model == nullptr) return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int section = 0; section < header->count(); ++section) {
      if (header->isSectionHidden(section)) continue;
      const QString text = model->headerData(section, header->orientation()).toString();
      Check(cut, control, text, header->sectionSize(section) - 2 * margin);
    }
  }
}

}  // namespace

std::vector<std::string> CutTexts(const QWidget& window) {
  std::vector<std::string> cut;
  CheckControl(cut, window);
  for (const QWidget* control : window.findChildren<QWidget*>()) {
    if (control->isVisibleTo(&window) && control->window() == &window) CheckControl(cut, *control);
  }
  return cut;
}

::testing::AssertionResult EveryTextFits(const QWidget& window) {
  const std::vector<std::string> cut = CutTexts(window);
  if (cut.empty()) return ::testing::AssertionSuccess();
  const QFontInfo font(DialogFont());
  auto failure = ::testing::AssertionFailure();
  failure << cut.size() << " texts cut under " << font.family().toStdString() << " "
          << font.pixelSize() << " px at " << window.logicalDpiY() << " dpi:";
  for (const std::string& line : cut) failure << "\n  " << line;
  return failure;
}

std::optional<std::string> SetupFontsMissing() {
  const char* missing = std::getenv("LR51_SETUP_FONTS_MISSING");
  if (missing == nullptr || *missing == '\0') return std::nullopt;
  return std::string("the setup's fonts are not all installed (") + missing +
         "; scripts/setup installs them)";
}

}  // namespace lr51
