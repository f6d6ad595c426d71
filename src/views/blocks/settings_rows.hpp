#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/writing.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/model/capacity/capacity_text.hpp"
#include "ui/ui.hpp"

// Read-only facts of two settings pages: what the host machine offers for agents, and the
// writing assistant's recent requests.
namespace views::ui {

using CapacityTile = state::capacity::CapacityTile;
// The label over the value on `panel`; a lit tile (the resource that limits) has a `line` border.
ui::AnyElement render_capacity_tile(ui::App& app, const CapacityTile& tile);

// "subscription", "free, local" or "US$ …" by the entry's provider.
std::string writing_cost_text(const records::WritingUsageEntry& entry);
// When, what, which model (cut with "…"), "1,234 in · 89 out" and the cost, on one row.
ui::AnyElement render_usage_row(ui::App& app, const records::WritingUsageEntry& entry, std::int64_t now_ms);

}  // namespace views::ui
