#include "shell/FormTemplate.h"

#include <QWidget>

#include "shell/DialogUnits.h"

namespace lr51 {

void WidenToText(QWidget* label) {
  if (label->sizeHint().width() > label->width()) {
    label->resize(label->sizeHint().width(), label->height());
  }
}

void PlaceFormControl(QWidget* control, FormFit fit, int id, const QRect& templateRect,
                      const DynamicSettings& dynamic, bool visible, const DialogUnits& units,
                      CDynamicLayout& layout) {
  if (id != 0) control->setObjectName(QString::number(id));
  PlaceControl(control, units, templateRect.x(), templateRect.y(), templateRect.width(),
               templateRect.height());
  switch (fit) {
    case FormFit::kTemplate:
      break;
    case FormFit::kNaturalHeight:
      // Closed, the box is as high as its font needs.
      control->resize(control->width(), control->sizeHint().height());
      break;
    case FormFit::kWidenToText:
      WidenToText(control);
      break;
  }
  control->setVisible(visible);
  layout.Add(control, dynamic);
}

}  // namespace lr51
