#include "shell/CWaitDlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include "shell/DialogUnits.h"
#include "shell/ProgramIcon.h"

namespace lr51 {

CWaitDlg::CWaitDlg(int templateId, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QString::number(templateId));
  setModal(false);
  const DialogUnits du = DialogUnits::Dialog();
  if (templateId == kIddWaitDerezarori) {
    SizeDialog(this, du, 120, 40);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("313"));
    PlaceControl(icon, du, 10, 10, 20, 20);
    icon->setPixmap(WaitIcon().pixmap(icon->size()));
    auto* text = new QLabel(QStringLiteral("Please Wait...."), this);
    PlaceControl(text, du, 40, 16, 70, 8);
  } else if (templateId == kIddWaitTallyscribe) {
    setWindowTitle(QStringLiteral("Einen Moment..."));
    SizeDialog(this, du, 186, 40);
    auto* text = new QLabel(QStringLiteral("Bitte warten, die Messung wird beendet!"), this);
    PlaceControl(text, du, 10, 16, 166, 8);
  } else {
    SizeDialog(this, du, 120, 40);
  }
}

CWaitDlg::~CWaitDlg() = default;

void CWaitDlg::Create() {
  OnInitDialog();
  show();
  // The window frame is known only once the window is shown: centre the whole frame.
  CenterOverOwner();
}

void CWaitDlg::Finish() {
  finishing = true;
  hide();
  close();
}

void CWaitDlg::CenterOverOwner() {
  QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  QRect frame = frameGeometry();
  if (owner && owner->isVisible()) {
    frame.moveCenter(owner->frameGeometry().center());
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    frame.moveCenter(screen->availableGeometry().center());
  }
  // Kept on the owner's screen, as the window system keeps a centred window visible.
  const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    if (frame.right() > area.right()) frame.moveRight(area.right());
    if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
    if (frame.left() < area.left()) frame.moveLeft(area.left());
    if (frame.top() < area.top()) frame.moveTop(area.top());
  }
  move(frame.topLeft());
}

void CWaitDlg::OnInitDialog() { CenterOverOwner(); }

bool CWaitDlg::PreTranslateMessage(QEvent* e) {
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
  const int key = static_cast<QKeyEvent*>(e)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
  e->accept();
  return true;
}

bool CWaitDlg::event(QEvent* e) {
  if (PreTranslateMessage(e)) return true;
  return QDialog::event(e);
}

void CWaitDlg::closeEvent(QCloseEvent* e) {
  // Only the end of the wait closes this window; the user waits with it.
  if (!finishing) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

}  // namespace lr51
