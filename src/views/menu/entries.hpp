#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/blocks/entity_icon.hpp"

// What a view's menu is made of: a list of entries, each a row (label, icon, trailing texts,
// check mark, chord, nested entries, handlers) or a separator. Views build the list every time
// they open a menu and hand it to `views::menu::new_popup_menu`.
namespace views::menu {

using EntryAction = std::shared_ptr<std::function<void(ui::Window&, ui::App&)>>;

inline EntryAction make_action(std::function<void(ui::Window&, ui::App&)> f) {
  return std::make_shared<std::function<void(ui::Window&, ui::App&)>>(std::move(f));
}

// The picture before an entry's label.
struct MenuIcon {
  struct Named {
    std::string name;  // "icons/<name>.svg"
  };
  // An entity drawn as everywhere else (its appearance, picture or kind's default).
  struct Identity {
    entity_icon::IconIdentity identity;
  };
  struct ToolLogo {
    std::string tool;
  };
  struct Colored {
    std::string name;
    ui::Hsla color;
  };
  struct Dot {
    ui::Hsla color;
  };
  // An entity known only by its name: its named icon when it has one, else its initial.
  struct Initial {
    std::string name;
    std::optional<std::string> icon;
  };
  std::variant<Named, Identity, ToolLogo, Colored, Dot, Initial> kind;

  static MenuIcon named(std::string name) { return {Named{std::move(name)}}; }
  static MenuIcon identity(entity_icon::IconIdentity identity) { return {Identity{std::move(identity)}}; }
  static MenuIcon tool_logo(std::string tool) { return {ToolLogo{std::move(tool)}}; }
  static MenuIcon initial(std::string name, std::optional<std::string> icon = std::nullopt) {
    return {Initial{std::move(name), std::move(icon)}};
  }
  static MenuIcon colored(std::string name, ui::Hsla color) { return {Colored{std::move(name), color}}; }
  static MenuIcon dot(ui::Hsla color) { return {Dot{color}}; }
};

enum class Check : std::uint8_t { NotCheckable, Unchecked, Checked };

struct EntryState {
  bool checked = false;
  bool disabled = false;
};

// One entry of a menu's list: an item (build with `MenuEntry::item("Label")` and the setters) or
// a separator (`MenuEntry::separator()`).
struct MenuEntry {
  enum class Kind : std::uint8_t { Entry, Separator } kind = Kind::Entry;
  std::optional<MenuIcon> icon;
  std::vector<MenuEntry> children;           // non-empty: a submenu row
  std::optional<float> row_max_width;        // already scaled
  std::string label;                         // also the row's id: "menu-row-" + label
  std::optional<std::string> hint;           // the chord written out ("G then S")
  std::optional<std::string> detail;         // first trailing text
  std::optional<std::string> confirmation;      // replaces the label after a click until the menu closes
  std::optional<std::string> description;    // second line
  std::optional<std::string> tooltip;
  std::optional<std::string> chord;          // "g s": runs the entry while its top-level menu shows
  EntryAction on_click;
  std::shared_ptr<std::function<EntryState(ui::Window&)>> state_query;  // asked at each render
  std::shared_ptr<std::function<ui::AnyElement()>> leading;
  bool danger = false;
  bool heading = false;  // a quiet heading line: no hover, no handler
  bool disabled = false;
  bool toggle = false;  // choosing it runs it and keeps the menu open
  Check check_state = Check::NotCheckable;
  // Its on/off state drawn as a switch at the row's end rather than a check mark.
  bool switch_look = false;
  // The entry of a dropdown list that stands for the current choice: drawn on the hover colour.
  bool selected = false;

  static MenuEntry item(std::string label) {
    MenuEntry e;
    e.label = std::move(label);
    return e;
  }
  static MenuEntry separator() {
    MenuEntry e;
    e.kind = Kind::Separator;
    return e;
  }
  // A quiet, non-interactive heading line.
  static MenuEntry heading_item(std::string label) {
    MenuEntry e = item(std::move(label));
    e.heading = true;
    return e;
  }
  bool is_separator() const { return kind == Kind::Separator; }

  [[nodiscard]] MenuEntry with_icon(MenuIcon i) &&;
  [[nodiscard]] MenuEntry with_description(std::string t) &&;
  [[nodiscard]] MenuEntry with_detail(std::string t) &&;
  [[nodiscard]] MenuEntry with_confirmation(std::string t) && { confirmation = std::move(t); return std::move(*this); }
  [[nodiscard]] MenuEntry with_tooltip(std::string t) &&;
  // Sets the chord and its written-out hint ("g s" -> "G then S").
  [[nodiscard]] MenuEntry with_chord(std::string c) &&;
  [[nodiscard]] MenuEntry with_children(std::vector<MenuEntry> c) &&;
  [[nodiscard]] MenuEntry with_check(bool on) && { check_state = on ? Check::Checked : Check::Unchecked; return std::move(*this); }
  // An on/off setting: a switch, on while `on`.
  [[nodiscard]] MenuEntry with_switch(bool on) && {
    check_state = on ? Check::Checked : Check::Unchecked;
    switch_look = true;
    return std::move(*this);
  }
  // A dropdown list's choice: checked, and on the hover colour, when it is the current one.
  [[nodiscard]] MenuEntry as_choice(bool current) && {
    check_state = current ? Check::Checked : Check::Unchecked;
    selected = current;
    return std::move(*this);
  }
  [[nodiscard]] MenuEntry on_select(std::function<void(ui::Window&, ui::App&)> f) &&;
  // A toggle: runs `f` and leaves the menu open.
  [[nodiscard]] MenuEntry on_toggle(std::function<void(ui::Window&, ui::App&)> f) && {
    on_click = make_action(std::move(f));
    toggle = true;
    return std::move(*this);
  }
  // Asked at each render whether the entry is checked (and whether it is disabled).
  [[nodiscard]] MenuEntry with_state(std::function<EntryState(ui::Window&)> q) &&;
  [[nodiscard]] MenuEntry with_leading(std::function<ui::AnyElement()> f) && {
    leading = std::make_shared<std::function<ui::AnyElement()>>(std::move(f));
    return std::move(*this);
  }
  [[nodiscard]] MenuEntry as_danger(bool on = true) && { danger = on; return std::move(*this); }
  [[nodiscard]] MenuEntry as_disabled(bool on = true) && { disabled = on; return std::move(*this); }
  [[nodiscard]] MenuEntry with_width_limit(float w) && { row_max_width = w; return std::move(*this); }

  // A deep copy: texts and nested lists copied, handlers shared.
  MenuEntry clone() const;
};

// "g s" -> "G then S"; a single key "x" -> "X".
std::string chord_hint(std::string_view chord);

// The entries in order without a separator at the start, after another separator, or at the end.
std::vector<MenuEntry> normalize_separators(const std::vector<MenuEntry>& entries);

// The entries in order, without a separator that would come first or right after another
// separator, and without one left at the end.
std::vector<MenuEntry> tidy_menu_entries(std::vector<MenuEntry> entries);

}  // namespace views::menu

// The steps that give a menu entry what its site adds after making it. Each takes the entry by
// value and returns it, so they chain; the entry's own chain methods go through them.
namespace views::ui {

using menu::MenuEntry;

// The second line under the label.
[[nodiscard]] MenuEntry set_menu_entry_description(MenuEntry entry, std::string text);
// The short muted text at the row's end.
[[nodiscard]] MenuEntry set_menu_entry_detail(MenuEntry entry, std::string text);
// The row's tooltip.
[[nodiscard]] MenuEntry set_menu_entry_tooltip(MenuEntry entry, std::string text);
// The sub-menu, replaced by `children` (the previous sub-entries are dropped; none leaves no
// sub-menu).
[[nodiscard]] MenuEntry set_menu_entry_children(MenuEntry entry, std::vector<MenuEntry> children);
// What a click on the row runs.
[[nodiscard]] MenuEntry set_menu_entry_click_handler(MenuEntry entry, std::function<void(ui::Window&, ui::App&)> handler);
// Whether the entry is checked, asked at each render; the entry becomes checkable.
[[nodiscard]] MenuEntry set_menu_entry_check_query(MenuEntry entry, std::function<menu::EntryState(ui::Window&)> query);

}  // namespace views::ui

namespace views::menu {

inline MenuEntry MenuEntry::with_description(std::string t) && { return ui::set_menu_entry_description(std::move(*this), std::move(t)); }
inline MenuEntry MenuEntry::with_detail(std::string t) && { return ui::set_menu_entry_detail(std::move(*this), std::move(t)); }
inline MenuEntry MenuEntry::with_tooltip(std::string t) && { return ui::set_menu_entry_tooltip(std::move(*this), std::move(t)); }
inline MenuEntry MenuEntry::with_children(std::vector<MenuEntry> c) && {
  return ui::set_menu_entry_children(std::move(*this), std::move(c));
}
inline MenuEntry MenuEntry::on_select(std::function<void(ui::Window&, ui::App&)> f) && {
  return ui::set_menu_entry_click_handler(std::move(*this), std::move(f));
}
inline MenuEntry MenuEntry::with_state(std::function<EntryState(ui::Window&)> q) && {
  return ui::set_menu_entry_check_query(std::move(*this), std::move(q));
}

// What a menu does with the text its chosen entry carries (a label's id, say).
using TextChoice = std::function<void(const std::string&, ui::Window&, ui::App&)>;
// The entry with a click handler that owns `text` and the menu's choice, and hands the one to
// the other.
inline MenuEntry make_handler_entry(MenuEntry entry, std::string text, TextChoice choose) {
  return std::move(entry).on_select([text = std::move(text), choose = std::move(choose)](ui::Window& w, ui::App& app) {
    if (choose) choose(text, w, app);
  });
}

}  // namespace views::menu
