#pragma once
// Whether every text a window shows fits its control: a label or button cut short on a
// desktop whose fonts run wider ("Amplificati", "Set as Startu") is a fault of the
// window, seen only where such fonts are.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace lr51 {

// One line for every control of `window` (itself and its visible children) whose text
// needs more width than the control gives it: "QLabel 'Amplification': 85 px in 72 px".
// Walked: labels, buttons and check boxes (their text beside the indicator), group box
// titles, every item of a drop-down list against its field, and list header sections.
// Field contents the user types or the program fills in later are not texts of the window.
// Also one line for every label whose text runs into a control beside it (a group box
// around it aside): "QLabel 'Amplification': runs 9 px into QComboBox 1001".
std::vector<std::string> CutTexts(const QWidget& window);

// CutTexts(window) is empty; a failure names every cut text, the dialog font and the dpi.
::testing::AssertionResult EveryTextFits(const QWidget& window);

// Why a case registered with lr51_add_test's FONTS cannot look at the setup's fonts (a
// font package of scripts/packages.txt is not installed), or nothing.
std::optional<std::string> SetupFontsMissing();

}  // namespace lr51
