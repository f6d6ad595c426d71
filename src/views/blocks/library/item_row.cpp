/*
 * Lays out a library item as one flex row: a lead mark, a commit's short key, the title, the
 * detail and the time, where the key, detail and time are added only when they apply. A request's
 * badge, the time and the forge button listen to one hover group named after the row's id, so
 * pointing anywhere on the row changes them together. Address parsing and subtitle wording come
 * from the library model; the wrappers here only adapt arguments and results. The row has no click
 * handler of its own, while the forge button handles its click and stops it there.
 */
#include "views/blocks/library/item_row.hpp"

#include <cctype>
#include <cmath>
#include <limits>

#include "views/model/forge/forge.hpp"
#include "views/model/issues/issue_texts.hpp"
#include "views/model/library/library.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/request_mark.hpp"
#include "views/blocks/tips.hpp"

namespace views::library {

namespace {

using ui::hsla;
using ui::Look;

// Any kind not listed, an empty one included, gets the document icon. Branches and requests would
// too, but `render_item_row` deals with them before it calls this.
std::string_view leading_icon(std::string_view kind) {
  if (kind == "commit") return "commit";
  if (kind == "artifact") return "sparkles";
  if (kind == "image") return "image";
  if (kind == "issue") return "issues";
  if (kind == "link") return "link";
  return "document";
}

}  // namespace

std::optional<std::string> request_number_from_url(std::string_view url) {
  const auto number = state::library::request_number_from_url(url);
  // The text is rebuilt from the parsed number rather than cut from the address, and an address
  // without a number stays empty rather than becoming "0".
  return number ? std::optional<std::string>(std::to_string(*number)) : std::nullopt;
}

std::string detail_line(const records::LibraryItem& item, const std::optional<std::string>& place) {
  // An empty label is handed on as no label at all, so both cases give the same line.
  return state::library::item_subtitle(item, place && !place->empty() ? place : std::nullopt);
}

// "0123456789" gives "0123456", while a key of exactly 7 bytes comes back whole. The result is a
// view into `key`, so it must not outlive that text; the row copies it into a string at once.
std::string_view short_commit_key(std::string_view key) {
  // The 8th byte must start a character, so that the cut never splits one.
  if (key.size() > 7 && (static_cast<unsigned char>(key[7]) & 0xC0) != 0x80) return key.substr(0, 7);
  // Also reached when the 8th byte has the form 10xxxxxx, which in UTF-8 continues a character
  // begun earlier.
  return key;
}

ui::Div render_item_row(ui::App& app, std::string id, const records::LibraryItem& item,
                        const std::optional<std::string>& place, std::int64_t now_ms, bool selected,
                        ui::Hsla backdrop) {
  const Look look(app);
  const auto& c = look.c();
  // Ids must differ between rows in sight: two rows with the same group name would react to each
  // other's hover.
  const std::string group = id + "-row";

  ui::AnyElement lead;
  if (item.kind == "branch") {
    // A branch takes its request's state colour only when the item carries a request; otherwise it
    // is as quiet as the other icons.
    const ui::Hsla color = item.pull_request ? ui::pull_request_state_color(app, item.pull_request->status)
                                             : hsla(c.fg_subtle());
    lead = ui::make_icon("branch", look.zoomed(14), color);
  } else if (item.kind == "pull-request" && item.url && item.status) {
    // The state mark needs both address and status. Its badge is filled with `backdrop` at rest
    // and with the row's hover colour under the pointer, so it blends into whichever surface is
    // behind it.
    lead = ui::render_pull_request_state_icon(app, id + "-mark", *item.url, *item.status, backdrop,
                                            ui::BadgeHover{group, hsla(c.hover())});
  } else if (item.kind == "pull-request") {
    // A request lacking its address or status falls back to the plain icon, with the same 3 × zoom
    // right margin that `make_icon_with_badge` gives its box.
    lead = ui::div().flex_none().mr(look.px(3)).child(ui::make_icon("pull-request", look.zoomed(14),
                                                                        hsla(c.fg_subtle())));
  } else {
    lead = ui::make_icon(leading_icon(item.kind), look.zoomed(14), hsla(c.fg_subtle()));
  }

  auto row = ui::div()
                 .id(id)
                 .group(group)
                 .relative()
                 .flex_row()
                 .items_center()
                 .w_full()
                 .h(look.px(28))
                 .pl(look.px(8))
                 .pr(ui::rems(0.5f))
                 .gap(look.px(6))
                 .rounded(look.px(6))
                 .text_size(look.px(13))
                 .text_color(hsla(c.fg_subtle()))
                 .cursor_pointer()
                 .hover(ui::HoverStyle().bg(hsla(c.hover())).text_color(hsla(c.fg_muted())));
  // Selection applies at rest the fill and text colour that hovering gives, so the pointer changes
  // neither on a selected row.
  if (selected) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg_muted()));
  row = std::move(row).child(std::move(lead));
  // The key does not flex, so in a narrow row the title gives way first and the key stays whole.
  if (item.kind == "commit")
    row = std::move(row).child(ui::div().flex_none().text_color(hsla(c.fg_faint())).child(
        ui::text(std::string(short_commit_key(item.key)))));
  // The zero minimum width lets the title shrink below its text's length and be cut. It sets no
  // colour, leaving it to the row's, which changes on hover and selection.
  row = std::move(row).child(ui::div().min_w(ui::px(0)).truncate().child(ui::text(item.title)));
  // The detail (across a workspace, an agent's whole title and its place) takes at most 45 % of
  // the row: left to shrink in proportion to its length, it kept most of a narrow row while a
  // short title beside it was cut to "Aut…".
  if (auto detail = detail_line(item, place); !detail.empty())
    row = std::move(row).child(ui::div()
                                   .min_w(ui::px(0))
                                   .max_w(ui::relative(0.45f))
                                   .text_size(look.px(12))
                                   .text_color(hsla(c.fg_faint()))
                                   .truncate()
                                   .child(ui::text(std::move(detail))));

  // Status is not asked for here, so a request drawn with the plain icon can still have the
  // button.
  const bool forge_button = item.kind == "pull-request" && item.url;
  // An item the host gave no time for (0, or no number) shows none rather than a date in 1970.
  const std::int64_t last_ms = state::relative_time::whole_millis(item.last_at);
  if (last_ms > 0) {
    // The auto margin pushes the time to the right edge. Hovering changes only its opacity, so it
    // keeps its width and the title and detail do not shift.
    auto time = ui::div()
                    .ml_auto()
                    .flex_none()
                    .pl(ui::rems(0.5f))
                    .text_size(look.px(12))
                    .text_color(hsla(c.fg_faint()))
                    .child(ui::text(state::relative_time::format_ago(last_ms, now_ms)));
    // The button takes the time's place while the pointer is over the row.
    if (forge_button) time = std::move(time).group_hover(group, ui::HoverStyle().opacity(0));
    row = std::move(row).child(std::move(time));
  }
  if (forge_button) {
    const std::string forge_id = id + "-forge";
    // Placed absolutely, the button takes no room in the row: 20 high and 4 from the top of a 28
    // high row, it leaves 4 below as well. The click handler keeps its own copy of the address,
    // because `item` is only a reference for the length of this call.
    auto button = ui::div()
                      .id(forge_id)
                      .absolute()
                      .top(look.px(4))
                      .right(look.px(4))
                      .size(look.px(20))
                      .rounded(look.px(6))
                      .flex_row()
                      .items_center()
                      .justify_center()
                      .opacity(0)
                      .group_hover(group, ui::HoverStyle().opacity(1))
                      .hover(ui::HoverStyle().bg(hsla(c.control())))
                      .child(ui::make_icon("open", look.zoomed(12), hsla(c.fg_subtle())))
                      .on_mouse_down(ui::MouseButton::Left,
                                     [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
                      .on_click([url = *item.url](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                        // Stopped here so that a click handler put on the row does not open the
                        // item as well.
                        w.stop_propagation();
                        // With no opener service the click does nothing further, and the result of
                        // opening is deliberately discarded.
                        if (auto opener = a.services().opener) (void)opener->open_url(url);
                      });
    // The tooltip goes on the button's own box, so that the box stays placed against the row.
    row = std::move(row).child(ui::TipDiv(std::move(button), forge_id,
                                              ui::kit::text_tooltip(state::issues::forge_link_label(*item.url)),
                                              ui::TipRule::Element));
  }
  return row;
}

}  // namespace views::library
