/*
 * Turns kind codes into (value, label) pairs by indexing a fixed table and appending to the
 * caller's list.
 */
#include "views/pages/listing/process_kinds.hpp"

#include <array>
#include <string_view>

namespace views::pages::listing {

std::size_t process_kind_options(std::span<const std::uint8_t> codes, std::vector<std::pair<std::string, std::string>>& out) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kKinds = {{
      {"servers", "Servers"},
      {"builds", "Builds"},
      {"containers", "Containers"},
      {"other", "Other"},
  }};
  out.reserve(out.size() + codes.size());
  for (const std::uint8_t code : codes) {
    // A code past the table takes the last entry: code 9 reads index 3, "other".
    const auto& [value, label] = kKinds[code < kKinds.size() ? code : kKinds.size() - 1];
    out.emplace_back(std::string(value), std::string(label));
  }
  return out.size();
}

}  // namespace views::pages::listing
