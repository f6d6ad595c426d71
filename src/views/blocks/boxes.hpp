#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.hpp"

// Small boxes many views draw with: the count badge, a plain rounded box and the loading bar,
// the tag, the disclosure buttons of collapsible groups and the segmented switch. Each reads the
// colours and the zoom when it is built and keeps nothing; the caller adds clicks unless said.
namespace views::blocks {

// A count or key badge: 18 × zoom high and at least as wide, 5 × zoom side padding, rounded 4 ×
// zoom, a 1-pixel border, text 10.5 × zoom weight 500, centred; `fg-subtle` on `control` within
// `line`, or a veil of white over an accent fill (`on_accent`).
ui::Div render_badge(ui::App& app, std::string text, bool on_accent);

// A box rounded 4 × zoom on `control` with no children: `width` in the caller's unit, `height`
// pixels × zoom. Callers that need another fill paint over it.
ui::Div make_rounded_frame(ui::App& app, ui::Length width, float height);
// A loading bar: `width` pixels as given (already the caller's measure), `height` × zoom.
ui::Div make_placeholder_bar(ui::App& app, float width, float height);

// A pill tag: 24 × zoom high, never wider than its parent, `panel` within `line`, text 12 × zoom
// `fg-subtle`; the leading element, then the label on one line cut with "…".
ui::Div render_tag(ui::App& app, std::optional<ui::AnyElement> leading, std::string label);
ui::Div render_tag_chip(ui::App& app, std::optional<ui::AnyElement> leading, std::string_view label);

// The button that folds a group: 24 × zoom high, rounded 6 × zoom, text 12 × zoom weight 500 in
// `fg-subtle` (`fg-muted` on `hover` under the pointer); the leading children, the label and the
// caret showing `open`. The caller adds the click.
ui::Div render_disclosure_button_with_label_element(ui::App& app, std::string id, std::vector<ui::AnyElement> leading,
                                                    ui::AnyElement label, bool open);
ui::Div render_disclosure_button(ui::App& app, std::string id, std::vector<ui::AnyElement> leading, std::string label,
                                 bool open);
ui::Div render_named_disclosure_button(ui::App& app, std::string_view name, std::vector<ui::AnyElement> leading,
                                       ui::AnyElement label, bool open);

// One segment of a segmented switch: what it shows, and a count shown after it unless 0.
struct SwitchSegment {
  ui::AnyElement content;
  std::uint64_t count = 0;
};
using SwitchSelect = std::function<void(std::size_t, ui::Window&, ui::App&)>;

// A segment `height` × zoom high sharing the switch's width equally with the others: the selected
// one on `control-active` in `fg`, the others in `fg-subtle`; a click calls `on_select` with its
// index.
ui::Div render_switch_segment(ui::App& app, SwitchSegment segment, std::size_t index, bool selected, float height,
                              std::shared_ptr<const SwitchSelect> on_select);
// The segments in a `control` trough rounded 8 × zoom, 2 × zoom inside, 0.25 rem apart, 28 × zoom
// high.
ui::Div render_segmented_switch(ui::App& app, std::string id, std::vector<SwitchSegment> segments, std::size_t selected,
                                SwitchSelect on_select);

}  // namespace views::blocks
