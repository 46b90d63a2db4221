#pragma once
// A form built from its template: each control is named by its number, placed at its
// dialog-unit rectangle, hidden where the template hides it and followed by the dynamic
// layout. Which widget a row becomes (and its texts, fonts, signals) stays the tool's own.

#include <span>

#include "shell/CDynamicLayout.h"

class QWidget;

namespace lr51 {

class DialogUnits;

// One control of a form template; `Kind` is the tool's own list of the kinds it makes.
template <typename Kind>
struct FormControl {
  Kind kind;
  int id;  // 0: a label without a number
  const char* text;
  int x, y, cx, cy;  // dialog units
  DynamicSettings dynamic;
  bool visible;
};

// How a control takes the template's rectangle.
enum class FormFit {
  kTemplate,       // exactly the rectangle
  kNaturalHeight,  // a drop-down list: the template's height is that of its open list
  kWidenToText,    // a label wider than the rectangle where its text needs it
};

// What a tool's maker hands back for a row: the widget, made a child of the form, and its fit.
struct MadeControl {
  QWidget* control;
  FormFit fit = FormFit::kTemplate;
};

// A label wider than its rectangle where its text needs it: the dialog font here runs
// wider than the one the form was laid out for (more so at 120 dpi), and a label keeps its
// whole text rather than lose its last letters.
void WidenToText(QWidget* label);

// Names, places, fits, shows or hides `control` and adds it to `layout`.
void PlaceFormControl(QWidget* control, FormFit fit, int id, const QRect& templateRect,
                      const DynamicSettings& dynamic, bool visible, const DialogUnits& units,
                      CDynamicLayout& layout);

// Makes the controls of `rows` in their order, which is also the order of the Tab key.
// `make(row)` creates the row's widget and returns it as a MadeControl.
template <typename Kind, typename Make>
void BuildForm(std::span<const FormControl<Kind>> rows, const DialogUnits& units,
               CDynamicLayout& layout, Make&& make) {
  for (const FormControl<Kind>& row : rows) {
    const MadeControl made = make(row);
    PlaceFormControl(made.control, made.fit, row.id, QRect(row.x, row.y, row.cx, row.cy),
                     row.dynamic, row.visible, units, layout);
  }
}

}  // namespace lr51
