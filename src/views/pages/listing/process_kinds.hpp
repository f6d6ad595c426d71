#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The values of the listing page's process-kind filter.
namespace views::pages::listing {

// Per kind code, in order: 0 ("servers", "Servers"), 1 ("builds", "Builds"), 2 ("containers",
// "Containers"), 3 ("other", "Other"); a code past 3 reads as "other".
std::vector<std::pair<std::string, std::string>> process_kind_options(std::span<const std::uint8_t> codes);

}  // namespace views::pages::listing
