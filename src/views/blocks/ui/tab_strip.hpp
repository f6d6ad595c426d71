#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/ui/framework_names.hpp"

// A page's strip of tabs, drawn as a segmented control: one segment per tab, in order, with its
// label and, where it has one, its count. A click on a tab hands its index to the page's
// `choose_section`, which picks what the page shows and redraws it; a page gone by then is left
// alone.
namespace views::ui {

struct TabItem {
  std::string label;
  std::optional<std::uint64_t> count;  // none: no number after the label
};

// `selected` none marks no tab (the page shows something none of them stands for).
template <typename Page>
::ui::Div render_tab_strip(::ui::App& app, std::string id_prefix, std::vector<TabItem> tabs,
                           std::optional<std::size_t> selected, ::ui::WeakView<Page> page) {
  std::vector<::views::ui::SegmentItem> segments(tabs.size());
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    segments[i].label = std::move(tabs[i].label);
    segments[i].count = tabs[i].count;
  }
  const std::size_t marked = selected.value_or(segments.size());
  return ::views::ui::render_segmented_control(
      app, std::move(id_prefix), std::move(segments), marked, false,
      [page = std::move(page)](std::size_t index, ::ui::Window&, ::ui::App& a) {
        (void)page.update(a, [&](Page& p, ::ui::Context<Page>& cx) { p.choose_section(index, cx); });
      });
}

}  // namespace views::ui
