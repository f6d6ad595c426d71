#pragma once

#include <span>
#include <string>

#include "ui/ui.hpp"
#include "views/blocks/look.hpp"

// The agent details' facts: a labelled group of label–value rows.
namespace views::workbench {

struct DetailEntry {
  std::string value;
  std::string label;
};

// One fact: the label at the start (keeping its width, `fg-subtle`) and the value at the end
// (`fg`, cut with "…" when the row is too narrow), on one text baseline, 12 px apart at the least.
ui::Div render_detail_entry(const DetailEntry& entry, const blocks::Look& look);
// The group's label, 11 × zoom in `fg-faint`, then one fact row per entry in order, 4 × zoom apart.
ui::Div render_labelled_group(const blocks::Look& look, const std::string& label, std::span<const DetailEntry> entries);

}  // namespace views::workbench
