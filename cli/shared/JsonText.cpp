#include "cli/shared/JsonText.h"

namespace lr51::cli {

std::string JsonText(const Json& document) {
  // The instrument's texts are ASCII; should one ever not be UTF-8, it is shown with
  // replacement characters instead of ending the program.
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace lr51::cli
