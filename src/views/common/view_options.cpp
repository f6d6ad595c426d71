#include "views/common/view_options.hpp"

#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"

namespace views::common {

using blocks::hsla;

ui::AnyElement render_view_options_button(ui::App& app, std::string id, bool open, std::shared_ptr<ui::Bounds> anchor,
                                          ui::Handler<ui::ClickEvent> on_click) {
  const blocks::Look look(app);
  const auto& c = look.c();
  auto button = blocks::build_icon_button(look, {id, "more", hsla(open ? c.fg() : c.fg_subtle()), 24, 14})
                    .relative()
                    .on_click(std::move(on_click))
                    .child(ui::canvas([anchor](ui::Bounds b, ui::Window&, ui::App&) { *anchor = b; })
                               .absolute()
                               .top(ui::px(0))
                               .left(ui::px(0))
                               .size_full());
  if (open) button = std::move(button).bg(hsla(c.hover()));
  return ui::AnyElement(blocks::with_text_tooltip(std::move(button), id, "View options"));
}

state::CodeViewPrefs CodeView::ensure_global(ui::App& app) {
  auto prefs = state::code_view::ensure_global();
  app.global<CodeView>().prefs = prefs;
  return prefs;
}

ui::Subscription observe_code_view(ui::App& app, std::function<void(ui::App&)> on_change) {
  return app.observe_global<CodeView>(std::move(on_change));
}

namespace {

// Hands a change made to the options to their observers (at the end of this update).
void publish(ui::App& app, state::CodeViewPrefs prefs) {
  app.update_global<CodeView>([&](CodeView& g, ui::App&) { g.prefs = prefs; });
}

menu::MenuEntry text_size_entry(std::string label, std::function<bool(std::int32_t)> off,
                                std::function<state::CodeViewPrefs()> change,
                                std::function<void(ui::App&)> after) {
  auto e = menu::MenuEntry::item(std::move(label));
  e.state_query = std::make_shared<std::function<menu::EntryState(ui::Window&)>>([off](ui::Window&) {
    return menu::EntryState{false, off(state::code_view::ensure_global().font_step)};
  });
  e.on_click = menu::make_action([change, after](ui::Window&, ui::App& app) {
    publish(app, change());
    if (after) after(app);
  });
  return e;
}

}  // namespace

std::vector<menu::MenuEntry> build_text_size_menu_items(std::function<void(ui::App&)> after) {
  std::vector<menu::MenuEntry> out;
  out.push_back(text_size_entry(
      "Larger text", [](std::int32_t step) { return step >= 8; }, [] { return state::code_view::step_font(1); }, after));
  out.push_back(text_size_entry(
      "Smaller text", [](std::int32_t step) { return step < -2; }, [] { return state::code_view::step_font(-1); }, after));
  out.push_back(text_size_entry(
      "Reset text size", [](std::int32_t step) { return step == 0; }, [] { return state::code_view::reset_font(); }, after));
  return out;
}

menu::MenuEntry make_toggle_entry(std::string label, std::function<bool(const state::CodeViewPrefs&)> get,
                                  state::code_view::Flag flag, bool disabled, std::function<void(ui::App&)> after) {
  auto e = menu::MenuEntry::item(std::move(label));
  e.checked = get(state::code_view::ensure_global()) ? menu::Check::Checked : menu::Check::Unchecked;
  e.disabled = disabled;
  e.state_query = std::make_shared<std::function<menu::EntryState(ui::Window&)>>([get, disabled](ui::Window&) {
    return menu::EntryState{get(state::code_view::ensure_global()), disabled};
  });
  e.on_click = menu::make_action([flag, after](ui::Window&, ui::App& app) {
    publish(app, state::code_view::flip(flag));
    if (after) after(app);
  });
  return e;
}

}  // namespace views::common
