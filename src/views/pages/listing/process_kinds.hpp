#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The values of the listing page's process-kind filter.
namespace views::pages::listing {

// Per kind code, in order: 0 ("servers", "Servers"), 1 ("builds", "Builds"), 2 ("containers",
// "Containers"), 3 ("other", "Other"); a code past 3 reads as "other". Appends one option per code
// to `out` and returns its new length.
std::size_t process_kind_options(std::span<const std::uint8_t> codes, std::vector<std::pair<std::string, std::string>>& out);

}  // namespace views::pages::listing
