#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "state/code_view_prefs.hpp"
#include "ui/ui.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/menu/entries.hpp"

// What every code view (the file view, a pull request's changes) offers under its "View options"
// button: the round button itself, the text size entries and on/off entries over the app's one
// set of code view options ("code-view.json"). Each entry reads the options when the menu is
// drawn and leaves the menu open when clicked, so a click shows at once and the next one can
// follow; `after` runs once a click has changed and saved them.
namespace views::code_view {

// Where the code view options are kept: "code-view.json" in the app's data folder.
std::filesystem::path prefs_path();

// A 24 × zoom round button with the "more" icon (fg while its menu is `open`, else fg-subtle), its
// box written into `bounds` so that the menu opens under it, and the tooltip "View options". The
// calling view attaches the click that opens its menu.
ui::TipDiv render_view_options_button(ui::App& app, std::string id, bool open, std::shared_ptr<ui::Bounds> bounds);

}  // namespace views::code_view

namespace views::ui {

// "Larger text" (off from step 8), "Smaller text" (off at -3), "Reset text size" (off at 0).
std::vector<menu::MenuEntry> build_text_size_menu_items();

// The app's face of the code view options: every change made through the entries above passes
// through this global, so a view that observes it (`observe_code_view`) follows a change made
// from any other pane at once, not at its own next render.
struct CodeView {
  // Writes one option, as the entry's label names it, into the options.
  using OptionSetter = std::function<void(state::CodeViewPrefs&, bool)>;
  enum class TextSizeEntry : std::uint8_t { Larger, Smaller, Reset };

  // The file every change is written to (`views::code_view::prefs_path`, set on first use).
  std::filesystem::path path;
  state::CodeViewPrefs options;
  // The options as they are now (loaded from `path` on first use).
  static state::CodeViewPrefs ensure_global(ui::App& app);

  // A text size entry as the menu draws it: never checked; off where it would change nothing
  // ("Larger text" above step 7, "Smaller text" below -2, "Reset text size" at 0). Asked before
  // the options were loaded it reads the default step 0, without loading them.
  static menu::EntryState text_size_entry_state(TextSizeEntry entry);
  // Writes the options to "code-view.json" (a temporary file, then renamed); a failed write is
  // not reported and the change holds in memory.
  static void save(const state::CodeViewPrefs& prefs, const std::filesystem::path& path);
  // The step moved by `delta` and kept within -3..8, or back to 0; saved at once.
  static void step_font(ui::App& app, std::int32_t delta);
  static void reset_font_step(ui::App& app);
  // An on/off entry as the menu draws it: checked by `get` (over the defaults before the options
  // were loaded), off when `disabled`.
  static menu::EntryState toggle_entry_state(const std::function<bool(const state::CodeViewPrefs&)>& get, bool disabled);
  // Stores the opposite of `value` (the option as its entry read it) through `set`, saved at once.
  static void toggle_option(ui::App& app, const OptionSetter& set, bool value);
};
// Runs `on_change` after every change of the options, for as long as the subscription lives.
ui::Subscription observe_code_view(ui::App& app, std::function<void(ui::App&)> on_change);

}  // namespace views::ui

// The menus' on/off entry of a code view option, beside the option store it reads and writes.
namespace views::menu {

// An on/off entry: checked by `get` over the current options; a click stores the opposite of what
// `get` reads through `set`, its partner over the same option.
MenuEntry make_toggle_entry(std::string label, std::function<bool(const state::CodeViewPrefs&)> get,
                            ui::CodeView::OptionSetter set, bool disabled);

}  // namespace views::menu
