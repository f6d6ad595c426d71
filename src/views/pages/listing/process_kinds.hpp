#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "views/pages/listing/listing_filters_tasks.hpp"

// The values of the listing page's process-kind filter.
namespace views::pages::listing {

// Appends one choice per kind code, in order: 0 ("servers", "Servers"), 1 ("builds", "Builds"),
// 2 ("containers", "Containers"), 3 ("other", "Other"); a code past 3 reads as "other".
void process_kind_choices(std::span<const std::uint8_t> codes, std::vector<tasks::listing::FilterOption>& out);

}  // namespace views::pages::listing
