#pragma once
// Locale-independent number texts. printf's "%f" follows the C locale that
// QApplication takes from the environment ("0,750" under German settings); these never do.

#include <string>

namespace lr51 {

// The value with exactly `decimals` digits after a full stop, rounded as printf rounds.
std::string FixedText(double value, int decimals);

}  // namespace lr51
