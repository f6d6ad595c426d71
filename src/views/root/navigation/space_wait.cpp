/*
 * Builds a notice that puts the gone item's label in curly quotes.
 */
#include "views/root/navigation/space_wait.hpp"

namespace views {

std::string gone_notice_text(std::string_view label) {
  return "\u201C" + std::string(label) + "\u201D is gone; reopening the one before it";
}

}  // namespace views
