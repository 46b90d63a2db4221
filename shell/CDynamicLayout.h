#pragma once
// The dynamic layout of a resizable window: each control moves and grows by a share
// (in percent) of how much the window has grown since its initial size.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <vector>

class QWidget;

namespace lr51 {

struct DynamicSettings {
  int moveX = 0;  // percent of the width change added to x
  int moveY = 0;  // percent of the height change added to y
  int growX = 0;  // percent of the width change added to the width
  int growY = 0;  // percent of the height change added to the height
};

// Where a control whose initial place was `initial` goes when the window is `delta`
// larger (or smaller, negative) than initially. Shares are rounded to whole pixels.
QRect DynamicRect(const QRect& initial, QSize delta, const DynamicSettings& settings);

class CDynamicLayout final : public QObject {
  Q_OBJECT
 public:
  explicit CDynamicLayout(QWidget* window);

  // Adds a control with its settings; controls not added stay where they are.
  void Add(QWidget* control, const DynamicSettings& settings);

  // Takes the window's present size and every added control's present place as the
  // initial ones and starts following resizes. The window's minimum size becomes its
  // initial size, so controls never slide over each other.
  void Start();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Item {
    QPointer<QWidget> control;  // a control may go before the layout
    DynamicSettings settings;
    QRect initial;
  };
  void Apply();
  QWidget* window;
  QSize initialSize;
  bool started = false;
  std::vector<Item> items;
};

}  // namespace lr51
