/*
 * Builds the shared pieces of the settings pages as element trees: headings with a scope chip, the
 * jump highlight, command boxes, text links and segmented choices. The functions keep no state of
 * their own; what a click needs later is copied into its handler, since the arguments are gone by
 * then. The highlight is found by a row's visible title, drawn as a tint behind the row, and
 * paired with a probe that reports the row's place to the page's scroll.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/pages/settings/sections.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "state/settings_nav.hpp"
#include "ui/kit/button.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"
#include "views/pages/settings/choice_pills.hpp"

namespace views::pages::settings {

using ui::hsla;
using ui::Look;

// `host_name` matters only for the Host scope; the other two scopes ignore it.
ui::AnyElement render_scope_chip(ui::App& app, SettingsScope scope, const std::optional<std::string>& host_name) {
  const Look look(app);
  const auto& c = look.c();
  std::string label;
  std::string tip;
  switch (scope) {
    case SettingsScope::Workspace:
      label = "This workspace";
      tip = "Saved with this workspace, on its host";
      break;
    case SettingsScope::Computer:
      label = "This computer";
      tip = "Kept in this app on this computer: the web panel and other devices keep their own";
      break;
    case SettingsScope::Host:
      label = host_name ? "On " + *host_name : std::string("This host");
      tip = "Saved on the host: every device that reaches it sees the same";
      break;
  }
  // Taken from the label before the label is moved into the chip. For a host named "box" the
  // chip's id is "scope-On box" and its tooltip's is "scope-On box-tip".
  std::string id = "scope-" + label;
  auto chip = ui::div()
                  .id(id)
                  .flex_none()
                  .flex_row()
                  .items_center()
                  .h(look.px(24))
                  .px(ui::rems(0.5f))
                  .rounded_full()
                  .border_1()
                  .border_color(hsla(c.line()))
                  .bg(hsla(c.panel()))
                  .text_size(look.px(12))
                  .text_color(hsla(c.fg_subtle()))
                  .whitespace_nowrap()
                  .child(ui::text(std::move(label)));
  // The shared text tooltip: silenced, as every row's, while tooltips are held back.
  return ui::AnyElement(ui::set_text_tooltip(std::move(chip), id + "-tip", std::move(tip)));
}

// Matches on the label, so a renamed title must be renamed in the settings navigation too. The
// first entry with that label offered to the desktop decides alone: when `jump_highlight` has
// nothing for it, later entries with the same label are not tried.
std::optional<JumpHighlight> jump_for_title(ui::App& app, std::string_view title) {
  for (const auto& entry : state::settings_nav::get_nav().settings)
    if (entry.label == title && entry.offered_to("desktop")) return jump_highlight(app, entry.id, true);
  return std::nullopt;
}

// The row is made `relative` so that the absolute, full-size probe measures the row and not some
// outer box. The strength is clamped before it scales the accent's alpha: 0.5 gives half the tint,
// and 1.4 gives no more than 1.0. The probe holds its own copy of the bounds cell, because it runs
// at layout, when `jump` may no longer exist.
ui::Div with_jump_highlight(ui::App& app, ui::Div row, const JumpHighlight& jump, bool probe_first) {
  const Look look(app);
  // The tint reaches out over the card's side padding; at the default rem the content stays put.
  auto lit = std::move(row)
                 .relative()
                 .px(ui::rems(1))
                 .mx(look.px(-16))
                 .rounded(look.px(8))
                 .bg(hsla(look.c().accent()).scale_alpha(std::clamp(jump.strength, 0.0f, 1.0f)));
  // The probe writes the row's box during layout for the page's scroll; it draws nothing.
  auto probe = ui::canvas([cell = jump.bounds](ui::Bounds b, ui::Window&, ui::App&) {
                 *cell = {b.origin.x, b.origin.y, b.size.width, b.size.height};
               })
                   .absolute()
                   .top(ui::px(0))
                   .left(ui::px(0))
                   .w_full()
                   .h_full();
  if (!probe_first) return std::move(lit).child(std::move(probe));
  // `child` appends, so a probe that has to come first is inserted at the front of the element
  // list.
  lit.child_elements().insert(lit.child_elements().begin(), ui::AnyElement(std::move(probe)));
  return lit;
}

// `key` is compared with the entries' labels, not with their ids, since it goes through
// `jump_for_title`.
ui::Div apply_jump_highlight(ui::App& app, std::string_view key, ui::Div block) {
  auto jump = jump_for_title(app, key);
  if (!jump) return block;
  return with_jump_highlight(app, std::move(block), *jump);
}

// Only the title can be replaced; the description and the chip's scope still come from `page`.
// Without a `host_name`, a page of the Host scope reads "This host".
ui::Div render_page_heading(ui::App& app, const state::settings_nav::Page& page, std::optional<std::string> title,
                            const std::optional<std::string>& host_name) {
  const Look look(app);
  const auto& c = look.c();
  return ui::div()
      .flex_col()
      .gap(ui::rems(0.5f))
      .px(ui::rems(1))
      .child(ui::div()
                 .flex_row()
                 .flex_wrap()
                 .items_center()
                 .gap(ui::rems(0.75f))
                 .child(ui::div()
                            .id("settings-title")
                            .text_size(look.px(24))
                            .line_height(look.px(32))
                            .font_weight(500)
                            .text_color(hsla(c.fg()))
                            .child(ui::text(title ? std::move(*title) : page.label)))
                 .child(render_scope_chip(app, page.scope, host_name)))
      .child(ui::div()
                 .text_size(look.px(13))
                 .line_height(look.px(20))
                 .text_color(hsla(c.fg_subtle()))
                 .whitespace_normal()
                 .child(ui::text(page.description)));
}

// The zero minimum width lets the box shrink below the width of its longest line, so the copy
// button keeps its place beside it in a narrow window.
ui::Div render_command_box(ui::App& app, std::string id, const std::vector<std::string>& lines) {
  const Look look(app);
  const auto& c = look.c();
  auto box = ui::div()
                 .flex_col()
                 .flex_1()
                 .min_w(ui::px(0))
                 .rounded(look.px(6))
                 .py(ui::rems(0.75f))
                 .px(ui::rems(1))
                 .bg(hsla(c.control()))
                 .font_family("monospace")
                 .text_size(look.px(13))
                 .line_height(look.px(24))
                 .text_color(hsla(c.fg_muted()));
  for (const auto& line : lines) box = std::move(box).child(ui::div().child(ui::text(line)));
  // Joined once here and copied into the click handler, which runs after `lines` may be gone. The
  // lines "a" and "b" are copied as "a", a line break and "b".
  std::string joined = core::join(lines, "\n");
  return ui::div()
      .flex_row()
      .items_start()
      .gap(ui::rems(0.5f))
      .child(std::move(box))
      .child(ui::kit::button(id + "-copy", "Copy")
                 .size(ui::kit::ButtonSize::Small)
                 .on_click([joined](const ui::ClickEvent&, ui::Window&, ui::App& a) { a.clipboard().write_text(joined); }));
}

}  // namespace views::pages::settings

namespace views::ui {

::ui::Div render_click_text(::ui::App& app, std::string id, std::string label, ::ui::Handler<::ui::ClickEvent> on_click) {
  // Inside this namespace a bare `ui` means `views::ui`, so the framework's own types are written
  // with a leading `::`.
  const ui::Look look(app);
  const auto& c = look.c();
  return ::ui::div()
      .id(std::move(id))
      .flex_none()
      .text_size(look.px(12))
      .text_color(ui::hsla(c.fg_subtle()))
      .cursor_pointer()
      .hover(::ui::HoverStyle().text_color(ui::hsla(c.fg_muted())))
      .whitespace_nowrap()
      .child(::ui::text(std::move(label)))
      .on_click(std::move(on_click));
}


::ui::Div render_segmented_choice(::ui::App& app, std::string id, const std::vector<ChoiceOption>& options,
                                std::size_t selected, ChoiceChange change) {
  const Look look(app);
  const auto& c = look.c();
  // One handler shared by the pills: each click closure holds a pointer to it in place of its own
  // copy of the function and its captures.
  auto shared = std::make_shared<ChoiceChange>(std::move(change));
  auto row = ::ui::div()
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .gap(::ui::rems(0.25f))
                 .p(look.px(2))
                 .rounded(look.px(8))
                 .bg(ui::hsla(c.panel()));
  // The one pill look of every settings choice row; the chosen pill is the disabled one.
  for (std::size_t i = 0; i < options.size(); ++i)
    row = std::move(row).child(render_choice_pill(
        app, id, options[i].label, i == selected,
        [shared, disabled = i == selected, value = options[i].value](::ui::Window& w, ::ui::App& a) {
          // An empty `std::function` throws when called, hence the check. The disabled mark is
          // handed on and not acted on here, so ignoring a click on the chosen option is up to the
          // handler.
          if (*shared) (*shared)(disabled, value, w, a);
        }));
  return row;
}

}  // namespace views::ui
