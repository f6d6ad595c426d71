#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "theme/colors.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Small boxes many views draw with: the count badge, a plain rounded box and the loading bar,
// the tag, the disclosure buttons of collapsible groups and the segmented switch. Each reads the
// colours and the zoom when it is built and keeps nothing; the caller adds clicks unless said.
namespace views::ui {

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
// One plain tag per label, in order.
std::vector<ui::AnyElement> render_tags(ui::App& app, const std::vector<std::string>& labels);
// One line of small faint text per text (12 × zoom, fg-faint), 0.5 rem at the sides and 0.25 rem
// above and below.
std::vector<ui::AnyElement> render_text_cells(ui::App& app, const std::vector<std::string>& texts);

// A length at 100 %: pixels, which follow the UI zoom, or rems, which do not.
struct BoxLength {
  float value = 0;
  bool rem = false;
  static constexpr BoxLength px(float v) { return {v, false}; }
  static constexpr BoxLength rems(float v) { return {v, true}; }
};

// Where a disclosure's caret stands: after the label, or first, before the leading children.
enum class CaretPlace : std::uint8_t { AfterLabel, First };

// How a disclosure button draws. The default is the folding button of collapsible groups; a group
// header whose own look differs (a taller row, fainter text, the caret first) passes its values
// and still draws through the same builder.
struct DisclosureStyle {
  std::optional<float> height = 24.0f;  // × zoom; none: as tall as the caller makes it
  BoxLength gap = BoxLength::rems(0.25f);
  BoxLength padding_x = BoxLength::rems(0.5f);
  float radius = 6;  // × zoom
  float text_size = 12;  // × zoom
  theme::Entry text = theme::Entry::fg_subtle;
  std::optional<theme::Entry> hover_fill = theme::Entry::hover;
  std::optional<theme::Entry> hover_text = theme::Entry::fg_muted;
  CaretPlace caret = CaretPlace::AfterLabel;
};

// The button that folds a group: 24 × zoom high, rounded 6 × zoom, text 12 × zoom weight 500 in
// `fg-subtle` (`fg-muted` on `hover` under the pointer); the leading children, the label and the
// caret showing `open`. The caller adds the click.
ui::Div render_disclosure_button_with_label_element(ui::App& app, std::string id, std::vector<ui::AnyElement> leading,
                                                    ui::AnyElement label, bool open, const DisclosureStyle& style = {});
ui::Div render_disclosure_button(ui::App& app, std::string id, std::vector<ui::AnyElement> leading, std::string label,
                                 bool open, const DisclosureStyle& style = {});
// A titled section's header: the folding button's look, an optional leading element, the title
// (one line, cut with "…") and the caret showing `open`. The caller adds the click.
ui::Div render_collapsible_header(ui::App& app, std::string id, std::optional<ui::AnyElement> leading, std::string title,
                                  bool open);
ui::Div render_named_disclosure_button(ui::App& app, std::string_view name, std::vector<ui::AnyElement> leading,
                                       ui::AnyElement label, bool open);

// One segment of a segmented switch: what it shows, and a count shown after it unless 0. A
// segment with an `id` can be found and clicked by it.
struct SwitchSegment {
  ui::AnyElement content;
  std::uint64_t count = 0;
  std::string id;
};
using SwitchSelect = std::function<void(std::size_t, ui::Window&, ui::App&)>;

// How a segmented switch draws. The default is the shared switch: a `control` trough, segments 28
// × zoom high sharing its width, the chosen one on `control-active`. A switch with its own look
// (the sidebar's bordered choosers) passes its values and draws through the same builder.
struct SwitchStyle {
  float segment_height = 28;  // × zoom
  theme::Entry trough = theme::Entry::control;
  std::optional<theme::Entry> trough_border;  // a 1-pixel border in this colour
  float trough_padding = 2;  // × zoom
  BoxLength gap = BoxLength::rems(0.25f);
  // The segments share the width equally; else each is as wide as its content, on one line.
  bool share_width = true;
  BoxLength segment_padding_x = BoxLength::px(6);
  theme::Entry selected_fill = theme::Entry::control_active;
  bool selected_shadow = false;  // a small two-layer shadow under the chosen segment
  std::optional<theme::Entry> idle_hover_text;  // an unchosen segment's text under the pointer
  // The count in its own colour after a gap (× zoom); none: in the segment's colour.
  std::optional<theme::Entry> count_color;
  float count_gap = 0;
};

// A segment `style.segment_height` × zoom high, by default sharing the switch's width equally
// with the others: the selected one on `control-active` in `fg`, the others in `fg-subtle`; a
// click calls `on_select` with its index.
ui::Div render_switch_segment(ui::App& app, SwitchSegment segment, std::size_t index, bool selected,
                              const SwitchStyle& style, std::shared_ptr<const SwitchSelect> on_select);
// The segments in a `control` trough rounded 8 × zoom, 2 × zoom inside, 0.25 rem apart, 28 × zoom
// high, unless `style` says otherwise.
ui::Div render_segmented_switch(ui::App& app, std::string id, std::vector<SwitchSegment> segments, std::size_t selected,
                                SwitchSelect on_select, const SwitchStyle& style = {});

}  // namespace views::ui
