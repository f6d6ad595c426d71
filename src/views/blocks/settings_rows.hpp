#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/writing.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/model/capacity/capacity_text.hpp"
#include "ui/ui.hpp"

// What the read-only facts of two settings pages are made of: the host machine's capacity tiles
// (drawn by the app settings page) and the words of the writing assistant's requests (drawn by
// the writing settings page).
namespace views::ui {

using CapacityTile = state::capacity::CapacityTile;

// "subscription", "free, local" or "US$ …" by the entry's provider.
std::string writing_cost_text(const records::WritingUsageEntry& entry);
// Whole milliseconds of a float time: the fraction dropped, NaN as 0, saturating at the ends.
std::int64_t whole_ms(double at);

}  // namespace views::ui
