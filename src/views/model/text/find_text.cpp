/*
 * Finds a search text in a line by lower-casing copies of both. Only ASCII letters change, byte
 * for byte, so offsets found in the copy also fit the caller's text.
 */
#include "views/model/text/find_text.hpp"

#include <string>

#include "core/text.hpp"

namespace text {

std::vector<std::pair<std::size_t, std::size_t>> find_all_ignoring_case(std::string_view text,
                                                                        std::string_view needle) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (needle.empty()) return out;
  const std::string hay = core::to_lower_ascii(text);
  const std::string pin = core::to_lower_ascii(needle);
  // The search resumes behind each hit: "aa" in "aaa" gives only 0 to 2.
  for (std::size_t at = hay.find(pin); at != std::string::npos; at = hay.find(pin, at + pin.size())) {
    out.emplace_back(at, at + pin.size());
  }
  return out;
}

}  // namespace text
