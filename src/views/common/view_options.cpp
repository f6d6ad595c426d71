#include "views/blocks/ui/framework_names.hpp"
#include "views/common/view_options.hpp"

#include "state/paths.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"

namespace views::code_view {

using ui::hsla;

std::filesystem::path prefs_path() { return state::CodeViewPrefs::resolve_path(); }

ui::TipDiv render_view_options_button(ui::App& app, std::string id, bool open, std::shared_ptr<ui::Bounds> bounds) {
  const ui::Look look(app);
  const auto& c = look.c();
  auto button = ui::build_icon_button(look, {id, "more", hsla(open ? c.fg() : c.fg_subtle()), 24, 14})
                    .relative()
                    .child(ui::make_shared_cell_canvas(std::move(bounds)));
  if (open) button = std::move(button).bg(hsla(c.hover()));
  return ui::set_text_tooltip(std::move(button), id, "View options");
}

}  // namespace views::code_view

namespace views::ui {

using ui::hsla;

state::CodeViewPrefs CodeView::ensure_global(ui::App& app) {
  auto& g = app.global<CodeView>();
  if (g.path.empty()) g.path = code_view::prefs_path();
  g.options = state::code_view::ensure_global(g.path);
  return g.options;
}

ui::Subscription observe_code_view(ui::App& app, std::function<void(ui::App&)> on_change) {
  return app.observe_global<CodeView>(std::move(on_change));
}

namespace {

// Saves a change made to the options and hands it to their observers (at the end of this update).
void publish(ui::App& app, state::CodeViewPrefs prefs) {
  CodeView::save(prefs, app.global<CodeView>().path);
  app.update_global<CodeView>([&](CodeView& g, ui::App&) { g.options = prefs; });
}

// The options as far as they are known: the defaults before the first load.
state::CodeViewPrefs known_prefs() { return state::code_view::loaded().value_or(state::CodeViewPrefs{}); }

menu::MenuEntry text_size_entry(std::string label, CodeView::TextSizeEntry which, std::function<void(ui::App&)> change) {
  return menu::MenuEntry::item(std::move(label))
      .with_state([which](ui::Window&) { return CodeView::text_size_entry_state(which); })
      .on_toggle([change = std::move(change)](ui::Window&, ui::App& app) { change(app); });
}

}  // namespace

menu::EntryState CodeView::text_size_entry_state(TextSizeEntry entry) {
  // Before any code view has read the options nothing is known of the step, and every entry is
  // offered; the options are not loaded for it.
  const auto prefs = state::code_view::loaded();
  if (!prefs) return {false, false};
  const std::int32_t step = prefs->font_step;
  switch (entry) {
    case TextSizeEntry::Larger: return {false, step > 7};
    case TextSizeEntry::Smaller: return {false, step < -2};
    case TextSizeEntry::Reset: return {false, step == 0};
  }
  return {};
}

void CodeView::save(const state::CodeViewPrefs& prefs, const std::filesystem::path& path) {
  // Nothing here can act on a failed write; the change holds in memory and the next change writes
  // the whole file again.
  (void)prefs.save(path);
}

// Every change starts from the options as kept on disk, so that a first change made before any
// view read them does not overwrite the file with the defaults.
void CodeView::step_font(ui::App& app, std::int32_t delta) {
  (void)ensure_global(app);
  publish(app, state::code_view::step_font(delta));
}

void CodeView::reset_font_step(ui::App& app) {
  (void)ensure_global(app);
  publish(app, state::code_view::reset_font());
}

menu::EntryState CodeView::toggle_entry_state(const std::function<bool(const state::CodeViewPrefs&)>& get, bool disabled) {
  return {get(known_prefs()), disabled};
}

void CodeView::toggle_option(ui::App& app, const OptionSetter& set, bool value) {
  (void)ensure_global(app);
  publish(app, state::code_view::set_option([&](state::CodeViewPrefs& p) { set(p, !value); }));
}

std::vector<menu::MenuEntry> build_text_size_menu_items() {
  using E = CodeView::TextSizeEntry;
  std::vector<menu::MenuEntry> out;
  out.push_back(text_size_entry("Larger text", E::Larger, [](ui::App& app) { CodeView::step_font(app, 1); }));
  out.push_back(text_size_entry("Smaller text", E::Smaller, [](ui::App& app) { CodeView::step_font(app, -1); }));
  out.push_back(text_size_entry("Reset text size", E::Reset, [](ui::App& app) { CodeView::reset_font_step(app); }));
  return out;
}

}  // namespace views::ui

namespace views::menu {

MenuEntry make_toggle_entry(std::string label, std::function<bool(const state::CodeViewPrefs&)> get,
                            ui::CodeView::OptionSetter set, bool disabled) {
  auto e = MenuEntry::item(std::move(label));
  e.check_state = ui::CodeView::toggle_entry_state(get, disabled).checked ? Check::Checked : Check::Unchecked;
  e.disabled = disabled;
  return std::move(e)
      .with_state([get, disabled](ui::Window&) { return ui::CodeView::toggle_entry_state(get, disabled); })
      .on_toggle([get, set = std::move(set)](ui::Window&, ui::App& app) {
        // The option as the entry shows it (the defaults before the first load), turned round.
        ui::CodeView::toggle_option(app, set, get(ui::known_prefs()));
      });
}

}  // namespace views::menu
