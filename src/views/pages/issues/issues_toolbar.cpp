// The issues page's header, toolbar (views, search, layout) and the filter row.
#include "views/pages/issues/issues_render.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/strings.hpp"
#include "theme/theme.hpp"
#include "views/common/page_header.hpp"

namespace views::pages::issues {

namespace {

// A chip names two values at most; the rest are counted ("Todo, Done +2").
std::string chip_values_text(const std::vector<std::string>& texts) {
  if (texts.size() < 3) return strings::join_with_separator(texts, ", ");
  return texts[0] + ", " + texts[1] + " +" + std::to_string(texts.size() - 2);
}

ui::AnyElement probe(std::shared_ptr<ui::Bounds> cell) {
  return ui::canvas([cell = std::move(cell)](ui::Bounds b, ui::Window&, ui::App&) { *cell = b; })
      .absolute()
      .top(ui::px(0))
      .left(ui::px(0))
      .size_full();
}

}  // namespace

// Moves the row so the current view stands whole, a margin clear of each edge with more views
// beyond it; a name longer than the row keeps its start in sight. Once it stands clear the row is
// left to the wheel. The row is placed over all the room it is given (`room` wide).
void IssuesRender::reveal_current(const ui::WeakView<IssuesPage>& weak, const ui::ScrollHandle& scroll, float room, float margin, ui::App& app) {
  const auto page = weak.upgrade();
  if (!page) return;
  const std::size_t current = page->read(app).views_current_;
  const auto item = scroll.bounds_for_item(current);
  if (!item) return;  // not laid out yet
  const ui::Bounds b = scroll.bounds();
  const float most = std::max(0.0f, scroll.max_offset().x + b.size.width - room), was = scroll.offset().x;
  const float left = item->left() - was - b.left(), right = item->right() - was - b.left();
  // The first and the last view have no views beyond them on their side: no margin there, so
  // the last view's own place at the row's end is where it stays.
  const std::size_t count = iv::list_views(page->read(app).views_).size();
  const float end_margin = current + 1 < count ? margin : 0.0f, start_margin = current > 0 ? margin : 0.0f;
  float x = was;
  if (right + x > room - end_margin) x = std::clamp(room - end_margin - right, -most, 0.0f);
  if (x < -0.5f && left + x < start_margin) x = std::clamp(start_margin - left, -most, 0.0f);
  // The row starts with a whole view at its left edge, not with the empty track of a view cut
  // there: moved on (or left where a view is cut), it goes on to the next view's start; moved
  // back, to the start of the view before the current one when both stand whole, else of the
  // current one.
  const auto start_of = [&](std::size_t i) -> std::optional<float> {
    const auto at = scroll.bounds_for_item(i);
    if (!at) return std::nullopt;
    return at->left() - was - b.left();
  };
  float tail = page->read(app).views_tail_;
  if (x > was + 0.5f && x < -0.5f) {
    x = std::clamp(-left, -most, 0.0f);
    if (const auto before = current > 0 ? start_of(current - 1) : std::nullopt; before && right - *before <= room - end_margin)
      x = std::clamp(-*before, -most, 0.0f);
  } else if (x < -0.5f) {
    for (std::size_t i = 0; i <= current; ++i)
      if (const auto start = start_of(i); start && *start >= -x - 0.5f) {
        // Near the row's end that start lies past where the row can go: the track after the last
        // view grows by as much, and the row goes there once drawn with it.
        if (*start > most + 0.5f) tail += *start - most;
        x = std::clamp(-*start, -most, 0.0f);
        break;
      }
  }
  const bool grown = tail > page->read(app).views_tail_ + 0.5f;
  const bool moved = std::abs(x - was) > 0.5f;
  if (moved) scroll.set_offset({x, scroll.offset().y});
  (void)weak.update(app, [&](IssuesPage& p, IssuesPage::Cx& pcx) {
    p.views_tail_ = tail;
    p.views_reveal_ = moved || grown;  // looked at again once drawn where it was moved to
    if (moved || grown) pcx.notify();
  });
}

ui::AnyElement IssuesRender::header() const {
  std::vector<ui::BreadcrumbItem> crumbs = {
      {std::string(words.plural), [weak = weak, id = view.id](ui::Window&, ui::App& app) {
         (void)weak.update(app, [&](IssuesPage& p, Cx& pcx) { p.open_issue_view(id, pcx); });
       }}};
  std::vector<ui::SegmentItem> layouts = {{std::nullopt, "List", "list", nullptr, false},
                                              {std::nullopt, "Board", "board", nullptr, false}};
  auto layout = ui::render_segmented_control(
      app, "issues-layout", std::move(layouts), state.layout == IssueLayout::Board ? 1 : 0, false,
      [weak = weak](std::size_t i, ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.set_layout(i == 1 ? IssueLayout::Board : IssueLayout::List, pcx); });
      });
  auto add = ui::render_tone_chip(app, "issues-new", "plus", fill("New {}", words.lower), 2)
                 .on_click(click([](IssuesPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                   pcx.emit(PageEvent{page_event::NewIssue{std::nullopt, std::nullopt, 255}});
                 }));
  auto actions = ui::div().flex_row().items_center().gap(ui::rems(0.5f)).child(std::move(layout)).child(std::move(add));
  return ui::render_page_header(app, std::move(crumbs), ui::AnyElement(), std::move(actions));
}

ui::AnyElement IssuesRender::views_control(const std::vector<IssueView>& all) const {
  std::vector<ui::SegmentItem> items;
  // A short list is counted as the strip is drawn; a long one shows the counts made on another thread.
  const auto* issues = page.issues();
  const auto tabs = issues && issues->size() <= IssuesPage::kIssuesGroupedAtOnce
                        ? build_view_tabs(all, page.views(), *issues, now_ms(), weak)
                        : build_view_tabs(all, page.views(), page.counts_for(all), weak);
  std::size_t selected = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto& tab = tabs[i];
    if (all[i].id == view.id) selected = i;
    ui::SegmentItem item{tab.has_matches ? std::optional<std::uint64_t>(tab.count) : std::nullopt, *tab.name,
                             std::nullopt, nullptr, false};
    if (tab.menu_action) {
      item.menu = std::make_shared<const ui::SegmentMenu>(*tab.menu_action);
      item.show_more = all[i].id == view.id;
    }
    items.push_back(std::move(item));
  }
  return ui::render_segmented_control(app, "issues-view", std::move(items), selected, false,
                                          [weak = weak, all](std::size_t i, ui::Window& w, ui::App& app) {
                                            if (i >= all.size()) return;
                                            (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) {
                                              p.open_issue_view(all[i].id, pcx);
                                            });
                                          })
      .when(page.views_tail_ > 0.5f, [&](ui::Div d) { return std::move(d).child(ui::div().flex_none().w(ui::px(page.views_tail_)).h(ui::px(1))); })
      // Views that do not fit scroll sideways inside the control (a plain wheel too).
      .id("issues-views-row")
      .min_w(ui::px(0))
      .overflow_x_scroll()
      .track_scroll(page.views_scroll_);
}

// What the row's last drawing tells: whether it is cut (the button beside it then lists every
// view) and the room it has, and, once the current view changed or the room did, the row moved
// so that view stands in sight. The views area clips what the row cannot show.
ui::AnyElement IssuesRender::track_views_row() const {
  return ui::AnyElement(
      ui::canvas([scroll = page.views_scroll_, weak = weak](ui::Bounds area, ui::Window&, ui::App& app) {
        const ui::Bounds b = scroll.bounds();
        const float hidden = scroll.max_offset().x;
        // The room the row may take: up to the end of its area, whatever width it was drawn with.
        const float room = std::max(0.0f, area.right() - b.left());
        const float g = std::min(24 * theme::ui_zoom_factor(app), room / 2);
        // The list button shows while the row is cut: a row that came to fit, or stopped
        // fitting, since the page was drawn draws it again.
        const auto page = weak.upgrade();
        if (!page) return;
        if ((hidden > 0.5f) != page->read(app).views_overflow_)
          (void)weak.update(app, [&](IssuesPage& p, Cx& pcx) {
            p.views_overflow_ = hidden > 0.5f;
            pcx.notify();
          });
        if (std::abs(page->read(app).views_row_width_ - room) > 0.5f)
          (void)weak.update(app, [&](IssuesPage& p, Cx&) {
            p.views_row_width_ = room;
            p.views_reveal_ = true;
          });
        if (page->read(app).views_reveal_) IssuesRender::reveal_current(weak, scroll, room, g, app);
      })
          .absolute()
          .inset(ui::px(0)));
}

ui::AnyElement IssuesRender::views_list_button() const {
  auto button = ui::build_icon_button(look, {"issues-views-list", "chevron-down", hsla(look.c().fg_subtle()), 24, 12, 6.f})
                    .relative()
                    .child(probe(page.views_list_anchor_))
                    .on_click(click([](IssuesPage& p, const ui::ClickEvent& e, ui::Window& w, Cx& pcx) { p.open_views_list(e, w, pcx); }));
  return ui::set_text_tooltip(std::move(button), "issues-views-list", "All views");
}

ui::AnyElement IssuesRender::search() const {
  const auto& c = look.c();
  if (!page.search_open_) {
    auto button = ui::render_icon_button_sized(app, "issues-search", "search", look.px(28))
                      .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) { p.focus_search(w, pcx); }));
    return ui::set_text_tooltip(std::move(button), "issues-search", "Search  /");
  }
  auto close = ui::render_icon_button_sized(app, "issues-search-close", "close", look.px(22))
                   .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) { p.clear_search(w, pcx); }));
  return ui::div()
      .id("issues-search-field")
      .w(look.px(240))
      // In a narrow page it gives up width before the views shrink past their current one.
      .min_w(look.px(120))
      .flex_shrink()
      .h(look.px(28))
      .flex_row()
      .items_center()
      .gap(ui::rems(0.25f))
      .pl(look.px(8))
      .pr(look.px(2))
      .rounded(look.px(8))
      .border(1)
      .border_color(faded(hsla(c.accent()), 0.6f))
      .bg(hsla(c.app()))
      .capture_key_down([weak = weak](const ui::KeyDownEvent& e, ui::Window& w, ui::App& app) {
        if (e.keystroke.key != "escape") return;
        (void)weak.update_in(app, w, [&](IssuesPage& p, Cx& pcx) { p.on_escape(e, w, pcx); });
      })
      .child(subtle_icon("search"))
      .child(ui::div().flex_1().min_w(ui::px(0)).child(
          ui::kit::text_input(page.search_input_).appearance(false).text_size(look.zoomed(13))))
      .child(ui::set_text_tooltip(std::move(close), "issues-search-close", "Close search"));
}

ui::AnyElement IssuesRender::toolbar() const {
  const auto& c = look.c();
  const auto views = iv::list_views(page.views_);
  const std::string filter_label = state.filters.empty() ? "Filter" : "Filter " + std::to_string(state.filters.size());
  auto filter = ui::render_tone_chip(app, "issues-filter", "filter", filter_label, 4)
                    .relative()
                    .child(probe(page.filter_anchor_))
                    .on_click(click([](IssuesPage& p, const ui::ClickEvent& e, ui::Window& w, Cx& pcx) {
                      p.open_filter_field_menu(e, *p.filter_anchor_, w, pcx);
                    }));
  auto display = ui::render_button(app, "issues-display", "sliders", "Display", ui::ButtonStyle::Ghost)
                     .relative()
                     .child(probe(page.display_anchor_))
                     .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                       p.open_view_options_menu(w, pcx);
                     }));
  return ui::div()
      .h(look.px(44))
      .flex_none()
      .flex_row()
      .px(look.px(8))
      .items_center()
      .gap(ui::rems(0.5f))
      .border_b(1)
      .border_color(hsla(c.panel_line()))
      .child(ui::div()
                 .flex_1()
                 .min_w(page.search_open_ ? look.px(140) : ui::px(0))
                 .relative()
                 .overflow_hidden()
                 .flex_row()
                 .items_center()
                 .child(views_control(views))
                 .child(track_views_row()))
      .when(page.views_overflow_, [&](ui::Div d) { return std::move(d).child(views_list_button()); })
      .child(search())
      .child(std::move(filter))
      .child(std::move(display));
}

void IssuesRender::render_filter_conditions(ui::Div& row) const {
  for (std::size_t i = 0; i < state.filters.size(); ++i) row = std::move(row).child(IssuesPage::render_filter_chip(*this, i, state.filters[i]));
}

ui::AnyElement IssuesPage::render_filter_chip(const IssuesRender& r, std::size_t i, const IssueFilterRule& rule) {
  const IssuesPage& page = r.page;
  ui::App& app = r.app;
  const Look& look = r.look;
  const auto& c = look.c();
  if (page.chip_anchors_.size() <= i) page.chip_anchors_.resize(i + 1);
  auto& anchor = page.chip_anchors_[i];
  if (!anchor) anchor = std::make_shared<ui::Bounds>();
  const std::string n = std::to_string(i);
  // One segment of the chip: field, operator or values, each closed by a line on its right.
  const auto render_filter_segment = [&](std::string id) { return views::issues::render_filter_segment(app, std::move(id)); };
  auto field = render_filter_segment("issues-chip-field-" + n)
                   .child(r.subtle_icon(filter_field_icon(rule.field), 12))
                   .child(ui::text(std::string(filter_field_label(rule.field, request_has_phrase(page)))).whitespace_nowrap());
  auto op = render_filter_segment("issues-chip-op-" + n)
                .cursor_pointer()
                .text_color(hsla(c.fg_subtle()))
                .hover(ui::HoverStyle().bg(hsla(c.hover())))
                .child(ui::text(filter_operator_text(rule)).whitespace_nowrap())
                .on_click(r.click([i](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.flip_filter_rule(i, pcx); }));
  auto chip = ui::div()
                  .id("issues-chip-" + n)
                  .flex_none()
                  .h(look.px(24))
                  .flex_row()
                  .items_center()
                  .rounded(look.px(6))
                  .border(1)
                  .border_color(hsla(c.line()))
                  .bg(hsla(c.app()))
                  .text_size(look.px(12))
                  .text_color(hsla(c.fg_muted()))
                  .child(std::move(field))
                  .child(ui::set_text_tooltip(std::move(op), "issues-chip-op-" + n, "Turn it around"));
  if (!is_flag_field(rule.field))
    chip = std::move(chip).child(render_filter_segment("issues-chip-values-" + n)
                                     .max_w(look.px(220))
                                     .cursor_pointer()
                                     .font_weight(500)
                                     .text_color(hsla(c.fg()))
                                     .hover(ui::HoverStyle().bg(hsla(c.hover())))
                                     .child(probe(anchor))
                                     .child(ui::div().min_w(ui::px(0)).child(ui::text(chip_values_text(page.describe_filter_values(rule))).truncate()))
                                     .on_click(r.click([i, f = rule.field](IssuesPage& p, const ui::ClickEvent& e, ui::Window& w, Cx& pcx) {
                                       p.open_filter_value_menu(f, e, *p.chip_anchors_[i], w, pcx);
                                     })));
  auto remove = ui::div()
                    .id("issues-chip-remove-" + n)
                    .h_full()
                    .px(look.px(6))
                    .flex_row()
                    .items_center()
                    .rounded_r(look.px(6))
                    .cursor_pointer()
                    .hover(ui::HoverStyle().bg(hsla(c.hover())))
                    .child(r.subtle_icon("close", 12))
                    .on_click(r.click([i](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.remove_filter_rule(i, pcx); }));
  return std::move(chip).child(ui::set_text_tooltip(std::move(remove), "issues-chip-remove-" + n, "Remove filter"));
}

ui::AnyElement IssuesRender::filter_row(bool modified) const {
  const auto& c = look.c();
  auto row = ui::div()
                 .flex_none()
                 .flex_row()
                 .flex_wrap()
                 .items_center()
                 .gap(look.px(6))
                 .min_h(look.px(40))
                 .py(look.px(6))
                 .px(look.px(8))
                 .border_b(1)
                 .border_color(hsla(c.panel_line()))
                 .bg(faded(hsla(c.control()), 0.4f));
  render_filter_conditions(row);
  auto add = ui::render_icon_button_sized(app, "issues-chip-add", "plus", look.px(24))
                 .relative()
                 .child(probe(page.chip_add_anchor_))
                 .on_click(click([](IssuesPage& p, const ui::ClickEvent& e, ui::Window& w, Cx& pcx) {
                   p.open_filter_field_menu(e, *p.chip_add_anchor_, w, pcx);
                 }));
  row = std::move(row).child(ui::set_text_tooltip(std::move(add), "issues-chip-add", "Add filter"));
  auto right = ui::div().ml_auto().flex_none().flex_row().items_center().gap(ui::rems(0.25f));
  if (!state.filters.empty())
    right = std::move(right).child(ui::render_button(app, "issues-clear", std::nullopt, "Clear", ui::ButtonStyle::Ghost)
                                       .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                         p.clear_filters(pcx);
                                       })));
  if (modified) {
    auto reset = ui::render_button(app, "issues-reset", std::nullopt, "Reset", ui::ButtonStyle::Ghost)
                     .on_click(click([id = view.id](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                       p.reset_view(id, pcx);
                     }));
    right = std::move(right).child(ui::set_text_tooltip(std::move(reset), "issues-reset", "Back to how the view was"));
    if (!view.built_in)
      right = std::move(right).child(
          ui::render_button(app, "issues-update", std::nullopt, "Update view", ui::ButtonStyle::ControlBordered)
              .on_click(click([id = view.id](IssuesPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                p.update_view(id, pcx);
              })));
  }
  right = std::move(right).child(
      ui::render_button(app, "issues-save", std::nullopt, "Save as view", ui::ButtonStyle::ControlBordered)
          .on_click(click([](IssuesPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) { p.save_as_new_view(w, pcx); })));
  return std::move(row).child(std::move(right));
}

}  // namespace views::pages::issues
