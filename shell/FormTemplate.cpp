#include "shell/FormTemplate.h"

#include <QWidget>

#include "shell/DialogUnits.h"

namespace lr51 {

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
      // The dialog font here runs wider than the one the form was laid out for; a label
      // keeps its whole text rather than lose its last letters.
      if (control->sizeHint().width() > control->width()) {
        control->resize(control->sizeHint().width(), control->height());
      }
      break;
  }
  control->setVisible(visible);
  layout.Add(control, dynamic);
}

}  // namespace lr51
