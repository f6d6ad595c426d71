/*
 * Builds the small boxed widgets that views put together: badges, placeholder bars, tags,
 * disclosure buttons and segmented switches. Each builder takes colours and zoom from a `Look`
 * made for that call, so the elements fit the theme and zoom at the time they are built. The
 * simpler variants pass their arguments on to one full builder, and a change there reaches all of
 * them. A segmented switch builds its cells one by one and gives them a single shared click
 * callback.
 */
#include "views/blocks/boxes.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <memory>
#include <utility>

#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"

namespace views::ui {

ui::Div render_badge(ui::App& app, std::string text, bool on_accent) {
  const ui::Look look(app);
  const auto& c = look.c();
  // The minimum width equals the height, so a single digit sits in a box at least as wide as it is
  // tall, and longer text widens it.
  auto badge = ui::div()
                   .flex_none()
                   .flex_row()
                   .items_center()
                   .justify_center()
                   .h(look.px(18))
                   .min_w(look.px(18))
                   .px(look.px(5))
                   .rounded(look.px(4))
                   .border_1()
                   .text_size(look.px(10.5f))
                   .font_weight(500)
                   .child(ui::text(std::move(text)));
  if (on_accent) {
    // Over an accent fill the badge is a veil of white, whatever the theme.
    const ui::Hsla white{0.0f, 0.0f, 1.0f, 1.0f};
    return std::move(badge).text_color(white.scale_alpha(0.9f)).bg(white.scale_alpha(0.18f)).border_color(white.scale_alpha(0.28f));
  }
  return std::move(badge).text_color(ui::hsla(c.fg_subtle())).bg(ui::hsla(c.control())).border_color(ui::hsla(c.line()));
}

// Only the height is scaled by the zoom here. The width is used as given, which lets a caller pass
// a relative length as well as pixels.
ui::Div make_rounded_frame(ui::App& app, ui::Length width, float height) {
  const ui::Look look(app);
  return ui::div().flex_none().w(width).h(look.px(height)).rounded(look.px(4)).bg(ui::hsla(look.c().control()));
}

// The width is in final pixels while the height is at 100 %: at zoom 2, a width of 100 and a
// height of 10 give a bar of 100 by 20 px. A width that is to follow the zoom must be multiplied
// by the caller.
ui::Div make_placeholder_bar(ui::App& app, float width, float height) { return make_rounded_frame(app, ui::px(width), height); }

ui::Div render_tag_chip(ui::App& app, std::optional<ui::AnyElement> leading, std::string_view label) {
  const ui::Look look(app);
  const auto& c = look.c();
  auto tag = ui::div()
                 .flex_row()
                 .items_center()
                 .h(look.px(24))
                 .max_w(ui::relative(1))
                 .min_w(ui::px(0))
                 .gap(look.px(6))
                 .rounded(ui::px(9999))
                 .border_1()
                 .border_color(ui::hsla(c.line()))
                 .bg(ui::hsla(c.panel()))
                 .px(ui::rems(0.5f))
                 .text_size(look.px(12))
                 .text_color(ui::hsla(c.fg_subtle()));
  // The leading element keeps its full size when space runs short, so the label is what gives way.
  if (leading) tag = std::move(tag).child(ui::div().flex().flex_shrink_0().child(std::move(*leading)));
  // A flex item does not normally shrink below its content; the zero minimum width lifts that
  // limit, so a long label can be cut off instead of pushing out of the tag.
  return std::move(tag).child(ui::div().min_w(ui::px(0)).child(ui::text(std::string(label)).truncate()));
}

ui::Div render_tag(ui::App& app, std::optional<ui::AnyElement> leading, std::string label) {
  return render_tag_chip(app, std::move(leading), label);
}

// The tags come back in the order of the labels, duplicates included, and none has a leading
// element.
std::vector<ui::AnyElement> render_tags(ui::App& app, const std::vector<std::string>& labels) {
  std::vector<ui::AnyElement> tags;
  tags.reserve(labels.size());
  for (const auto& label : labels) tags.emplace_back(render_tag_chip(app, std::nullopt, label));
  return tags;
}

std::vector<ui::AnyElement> render_text_cells(ui::App& app, const std::vector<std::string>& texts) {
  const ui::Look look(app);
  std::vector<ui::AnyElement> cells;
  cells.reserve(texts.size());
  for (const auto& text : texts)
    cells.emplace_back(ui::div()
                           .px(ui::rems(0.5f))
                           .py(ui::rems(0.25f))
                           .text_size(look.px(12))
                           .text_color(ui::hsla(look.c().fg_faint()))
                           .child(ui::text(text)));
  return cells;
}

namespace {

// A rem length is passed on without the zoom factor that `look.px` applies, so the two kinds of
// `BoxLength` are not interchangeable.
ui::Length length_of(const ui::Look& look, BoxLength l) { return l.rem ? ui::rems(l.value) : look.px(l.value); }

// Takes no `Look`, so the shadow stays the same at every zoom and in every theme.
std::vector<ui::BoxShadow> small_shadow() {
  return {ui::BoxShadow{{0, 1}, 3, 0, ui::hsla(0, 0, 0, 0.1f)}, ui::BoxShadow{{0, 1}, 2, -1, ui::hsla(0, 0, 0, 0.1f)}};
}

}  // namespace

// The full builder behind the other disclosure buttons. `open` affects only the caret, and no
// click handler is attached: the caller adds one to the returned element and keeps the open state
// itself.
ui::Div render_disclosure_button_with_label_element(ui::App& app, std::string id, std::vector<ui::AnyElement> leading,
                                                    ui::AnyElement label, bool open, const DisclosureStyle& style) {
  const ui::Look look(app);
  const auto& c = look.c();
  auto button = ui::div()
                    .id(std::move(id))
                    .flex_row()
                    .items_center()
                    .gap(length_of(look, style.gap))
                    .rounded(look.px(style.radius))
                    .px(length_of(look, style.padding_x))
                    .text_size(look.px(style.text_size))
                    .font_weight(500)
                    .text_color(ui::hsla(c[style.text]))
                    .cursor_pointer();
  if (style.height) button = std::move(button).h(look.px(*style.height));
  // Fill and text colour are set independently, so a style that names just one leaves the other as
  // it is at rest. With neither, the button gets no hover style.
  if (style.hover_fill || style.hover_text) {
    ui::HoverStyle hover;
    if (style.hover_fill) hover.bg(ui::hsla(c[*style.hover_fill]));
    if (style.hover_text) hover.text_color(ui::hsla(c[*style.hover_text]));
    button = std::move(button).hover(hover);
  }
  // The caret is placed either before the leading elements or after the label, so the order of
  // these steps is the order on screen. A style with another caret place draws none.
  if (style.caret == CaretPlace::First) button = std::move(button).child(ui::make_caret_icon(app, open));
  for (auto& child : leading) button = std::move(button).child(std::move(child));
  button = std::move(button).child(std::move(label));
  if (style.caret == CaretPlace::AfterLabel) button = std::move(button).child(ui::make_caret_icon(app, open));
  return button;
}

ui::Div render_disclosure_button(ui::App& app, std::string id, std::vector<ui::AnyElement> leading, std::string label,
                                 bool open, const DisclosureStyle& style) {
  return render_disclosure_button_with_label_element(app, std::move(id), std::move(leading), ui::text(std::move(label)), open,
                                                     style);
}

// A missing leading element becomes an empty list, and the title is made truncatable, which the
// plain text label of `render_disclosure_button` is not.
ui::Div render_collapsible_header(ui::App& app, std::string id, std::optional<ui::AnyElement> leading, std::string title,
                                  bool open) {
  std::vector<ui::AnyElement> before;
  if (leading) before.push_back(std::move(*leading));
  return render_disclosure_button_with_label_element(app, std::move(id), std::move(before),
                                                     ui::make_truncated_text(std::move(title)), open);
}

ui::Div render_named_disclosure_button(ui::App& app, std::string_view name, std::vector<ui::AnyElement> leading,
                                       ui::AnyElement label, bool open) {
  return render_disclosure_button_with_label_element(app, std::string(name), std::move(leading), std::move(label), open);
}

// Draws one cell and ties its clicks to `index`. A click on the segment already selected is
// reported too, so the callback must cope with an unchanged choice.
ui::Div render_switch_segment(ui::App& app, SwitchSegment segment, std::size_t index, bool selected,
                              const SwitchStyle& style, std::shared_ptr<const SwitchSelect> on_select) {
  const ui::Look look(app);
  const auto& c = look.c();
  const ui::Hsla color = ui::hsla(selected ? c.fg() : c.fg_subtle());
  auto cell = ui::div();
  if (!segment.id.empty()) cell = std::move(cell).id(std::move(segment.id));
  cell = std::move(cell).flex_row();
  // With a zero basis and equal growth, the cells split the row evenly whatever their content:
  // three cells in 300 px, gaps aside, get 100 px each.
  if (style.share_width)
    cell = std::move(cell).flex_grow().flex_shrink().flex_basis(ui::px(0)).min_w(ui::px(0)).justify_center();
  // A segment as wide as its words never breaks them.
  else cell = std::move(cell).whitespace_nowrap();
  cell = std::move(cell)
             .items_center()
             .gap(ui::rems(0.25f))
             .cursor_pointer()
             .h(look.px(style.segment_height))
             .px(length_of(look, style.segment_padding_x))
             .rounded(look.px(6))
             .text_size(look.px(12))
             .font_weight(500)
             .text_color(color)
             .child(std::move(segment.content));
  // The selected fill and the hover colour exclude each other, so the selected segment does not
  // react to the pointer as if it were idle.
  if (selected) {
    cell = std::move(cell).bg(ui::hsla(c[style.selected_fill]));
    if (style.selected_shadow) cell = std::move(cell).shadow(small_shadow());
  } else if (style.idle_hover_text) {
    cell = std::move(cell).hover(ui::HoverStyle().text_color(ui::hsla(c[*style.idle_hover_text])));
  }
  // Zero means no number here, unlike in a column header. The extra gap applies only when the
  // style gives the count its own colour.
  if (segment.count != 0) {
    auto count = ui::text(std::to_string(segment.count));
    if (style.count_color)
      cell = std::move(cell).child(
          ui::div().ml(look.px(style.count_gap)).text_color(ui::hsla(c[*style.count_color])).child(std::move(count)));
    else cell = std::move(cell).child(std::move(count));
  }
  // Both checks are needed: the pointer may be null, and calling an empty `std::function` throws.
  // The captured pointer keeps the callback alive for as long as the cell's handler exists.
  return std::move(cell).on_click([on_select = std::move(on_select), index](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
    if (on_select && *on_select) (*on_select)(index, w, a);
  });
}

ui::Div render_segmented_switch(ui::App& app, std::string id, std::vector<SwitchSegment> segments, std::size_t selected,
                                SwitchSelect on_select, const SwitchStyle& style) {
  const ui::Look look(app);
  const auto& c = look.c();
  // One callback object serves all segments, so any state it holds is shared between them instead
  // of being copied into each cell.
  auto shared = std::make_shared<const SwitchSelect>(std::move(on_select));
  auto row = ui::div()
                 .id(std::move(id))
                 .flex_row()
                 .flex_none()
                 .items_center()
                 .gap(length_of(look, style.gap))
                 .rounded(look.px(8))
                 .bg(ui::hsla(c[style.trough]))
                 .p(look.px(style.trough_padding))
                 .text_size(look.px(12));
  if (style.trough_border) row = std::move(row).border_1().border_color(ui::hsla(c[*style.trough_border]));
  // The number of children is known, so the list is sized once before the loop.
  row.child_elements().reserve(segments.size());
  // Each segment is moved from as its cell is built. A `selected` past the end, such as 3 with
  // three segments, matches no index and leaves every cell idle.
  for (std::size_t i = 0; i < segments.size(); ++i)
    row = std::move(row).child(render_switch_segment(app, std::move(segments[i]), i, i == selected, style, shared));
  return row;
}

}  // namespace views::ui
