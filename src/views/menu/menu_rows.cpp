/*
 * Draws menu entries as element rows and supplies the out-of-line functions that edit entries and
 * lists of them. The setters take an entry by value and hand it back, which lets the chained
 * methods of MenuEntry move one entry through them. Rendering reads the finished entry:
 * render_menu_row delegates to render_menu_row_as, and both normal and heading rows draw icons
 * through render_entry_icon, apart from a few special cases. Sizes are scaled by the zoom held in
 * Look.
 */
#include <cctype>

#include "views/blocks/icons.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/select_button.hpp"
#include "views/blocks/entity_icon.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/menu/popup.hpp"

namespace views::menu {

using ui::hsla;

// Scans one space-delimited key at a time, with i at its start and j just past its end. Leading,
// trailing and repeated spaces yield no key, so "  g  s " also gives "G then S", and an empty or
// all-space chord gives an empty string.
std::string chord_hint(std::string_view chord) {
  std::string out;
  std::size_t i = 0;
  while (i < chord.size()) {
    while (i < chord.size() && chord[i] == ' ') ++i;
    std::size_t j = i;
    while (j < chord.size() && chord[j] != ' ') ++j;
    if (j > i) {
      if (!out.empty()) out += " then ";
      std::string key(chord.substr(i, j - i));
      // The cast to unsigned char is required because std::toupper is undefined for negative
      // values other than EOF.
      for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      out += key;
    }
    i = j;
  }
  return out;
}

MenuEntry MenuEntry::with_icon(MenuIcon i) && {
  icon = std::move(i);
  return std::move(*this);
}

// The member-wise copy duplicates the strings and the children vector recursively, while the
// shared_ptr members keep pointing at the same handlers.
MenuEntry MenuEntry::clone() const { return *this; }

MenuEntry MenuEntry::with_chord(std::string c) && {
  // The hint has to be computed first, because the next line moves c away.
  hint = chord_hint(c);
  chord = std::move(c);
  return std::move(*this);
}

std::vector<MenuEntry> normalize_separators(const std::vector<MenuEntry>& entries) {
  std::vector<MenuEntry> out;
  out.reserve(entries.size());
  for (const auto& e : entries) {
    // Comparing with the last entry kept, not the previous input entry, collapses a run of any
    // length. Separator, A, separator, separator, B, separator becomes A, separator, B.
    if (e.is_separator() && (out.empty() || out.back().is_separator())) continue;
    out.push_back(e.clone());
  }
  // One pop is enough, since the loop never keeps two separators in a row.
  if (!out.empty() && out.back().is_separator()) out.pop_back();
  return out;
}

// Applies the same rule as normalize_separators but moves the entries out of its by-value list, so
// a caller that passes an rvalue avoids copying labels and nested children.
std::vector<MenuEntry> tidy_menu_entries(std::vector<MenuEntry> entries) {
  std::vector<MenuEntry> out;
  out.reserve(entries.size());
  for (auto& e : entries) {
    if (e.is_separator() && (out.empty() || out.back().is_separator())) continue;
    out.push_back(std::move(e));
  }
  if (!out.empty() && out.back().is_separator()) out.pop_back();
  return out;
}

// Picks the drawing by the variant's alternative at compile time. The final else serves Dot, so a
// new alternative without its own branch would land there and need a color member to compile.
ui::AnyElement render_entry_icon(ui::App& app, const MenuIcon& icon) {
  const ui::Look look(app);
  const float z = look.z;
  return std::visit(
      [&](const auto& k) -> ui::AnyElement {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, MenuIcon::Named>) {
          return ui::make_icon(k.name, 14 * z, hsla(look.c().fg_subtle()));
        } else if constexpr (std::is_same_v<K, MenuIcon::Identity>) {
          return entity_icon::render_icon(app, k.identity, 14 * z);
        } else if constexpr (std::is_same_v<K, MenuIcon::ToolLogo>) {
          return ui::make_agent_tool_logo(app, k.tool, 14 * z);
        } else if constexpr (std::is_same_v<K, MenuIcon::Colored>) {
          return ui::make_icon(k.name, 14 * z, k.color);
        } else if constexpr (std::is_same_v<K, MenuIcon::Initial>) {
          // Initial icons are drawn at 16 rather than 14, whether a named icon or a letter stands
          // for the entity.
          if (k.icon) return ui::make_icon(*k.icon, 16 * z, hsla(look.c().fg_subtle()));
          return entity_icon::render_icon_or_initial(app, k.name, std::nullopt, 16 * z, 11 * z);
        } else {
          // The 8-wide dot is centred in a 14-wide box, so it takes the same room as a 14-wide
          // icon.
          return ui::div()
              .flex_none()
              .size(ui::px(14 * z))
              .flex_row()
              .items_center()
              .justify_center()
              .child(ui::div().size(ui::px(8 * z)).rounded_full().bg(k.color));
        }
      },
      icon.kind);
}

ui::AnyElement render_menu_row(ui::Window& window, const MenuEntry& entry, bool highlighted) {
  // The id comes from the label, so two rows with the same label get the same id;
  // render_menu_row_as lets the caller choose a distinct one.
  return render_menu_row_as(window, entry, highlighted, "menu-row-" + entry.label);
}

// Draws check_state and disabled as they stand in the entry without asking state_query, so a
// caller that wants live state must put the answer into the entry first. Click and chord handling
// are not attached here either.
ui::AnyElement render_menu_row_as(ui::Window& window, const MenuEntry& entry, bool highlighted, std::string id) {
  ui::App& app = window.app();
  const ui::Look look(app);
  const auto& c = look.c();
  const bool two_lines = entry.description.has_value();
  const ui::Hsla fg = hsla(c.fg()), muted = hsla(c.fg_muted()), faint = hsla(c.fg_faint());
  const ui::Hsla danger = hsla(c.danger());
  auto row = ui::div()
                 .id(std::move(id))
                 .group("menu-row")
                 .w_full()
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.5f))
                 .pl(look.px(6))
                 .pr(look.px(10))
                 .text_size(look.px(13))
                 .font_weight(400)
                 .whitespace_nowrap()
                 .text_color(highlighted ? fg : muted);
  if (entry.selected) row = std::move(row).rounded(look.px(4));
  row = ui::SelectButton{std::move(row), entry.selected}.style(look);
  // A two-line row has no fixed height: 6 + 18 + 16 + 6 makes it 46 before zoom, against 30 for a
  // single line.
  if (two_lines) row = std::move(row).py(look.px(6));
  else row = std::move(row).h(look.px(30));
  if (entry.row_max_width) row = std::move(row).max_w(ui::px(*entry.row_max_width));
  if (entry.disabled) {
    row = std::move(row).opacity(0.5f);
  } else {
    row = std::move(row).cursor_pointer().hover(ui::HoverStyle().text_color(entry.danger ? danger : fg));
  }
  // Both the pointer and the function it holds are checked, because calling an empty std::function
  // throws.
  if (entry.leading && *entry.leading) {
    // The negative margins let a tall leading element overlap the row's padding instead of
    // stretching it. Before zoom, an element 48 high counts as 34 beside two lines, exactly their
    // 18 + 16; in a single-line row, 32 counts as 30.
    const float reach = look.zoomed(two_lines ? 7 : 1);
    row = std::move(row).child(
        ui::div().flex_none().mt(ui::px(-reach)).mb(ui::px(-reach)).child((*entry.leading)()));
  }
  if (entry.icon) {
    const auto* named = std::get_if<MenuIcon::Named>(&entry.icon->kind);
    // Named icons of enabled danger rows turn to the danger colour with the hover. The group name
    // passed below must match the one set on the row above, or the tint would not follow the row.
    if (named && entry.danger && !entry.disabled) {
      row = std::move(row).child(
          ui::tint_danger_on_group_hover(app, ui::make_icon(named->name, look.zoomed(14), hsla(c.fg_subtle())), "menu-row"));
    } else {
      row = std::move(row).child(render_entry_icon(app, *entry.icon));
    }
  }
  ui::AnyElement label;
  if (two_lines) {
    label = ui::div()
                .flex_col()
                .child(ui::text(entry.label).line_height(look.px(18)).truncate())
                .child(ui::text(*entry.description)
                           .text_size(look.px(12))
                           .line_height(look.px(16))
                           .text_color(faint)
                           .truncate());
  } else {
    label = ui::text(entry.label).truncate();
  }
  // The zero minimum width lets the label shrink below its text width and truncate, leaving room
  // for the trailing texts and marks.
  row = std::move(row).child(ui::div().flex_1().min_w(ui::px(0)).overflow_x_hidden().child(std::move(label)));
  if (entry.detail) row = std::move(row).child(ui::text(*entry.detail).text_size(look.px(12)).text_color(faint));
  if (entry.hint) row = std::move(row).child(ui::text(*entry.hint).text_size(look.px(12)).text_color(faint));
  // A switch takes the place of the check mark and is drawn in both states, whereas an unchecked
  // entry without switch_look shows nothing.
  if (entry.switch_look) {
    const bool on = entry.check_state == Check::Checked;
    // The track is 28 wide with 2 of padding on each side, leaving 24 for a knob of 12, so the
    // knob shifts by 12 between off and on.
    auto knob = ui::div().size(look.px(12)).rounded_full().bg(hsla(on ? c.on_accent() : c.fg_subtle()));
    row = std::move(row).child(ui::div()
                                   .id(std::string(on ? "menu-switch-on-" : "menu-switch-off-") + entry.label)
                                   .flex_none()
                                   .flex_row()
                                   .items_center()
                                   .when(on, [](ui::Div d) { return std::move(d).justify_end(); })
                                   .w(look.px(28))
                                   .h(look.px(16))
                                   .px(look.px(2))
                                   .rounded_full()
                                   .bg(hsla(on ? c.accent() : c.line()))
                                   .child(std::move(knob)));
  } else if (entry.check_state == Check::Checked) {
    row = std::move(row).child(ui::make_icon("check", look.zoomed(16), muted));
  }
  if (!entry.children.empty()) row = std::move(row).child(ui::make_icon("chevron", look.zoomed(12), faint));
  if (entry.tooltip) {
    // The tooltip wraps the finished row, so this step has to come last.
    const std::string key = "menu-tip-" + entry.label;
    return ui::kit::with_tooltip(key, std::move(row), ui::kit::text_tooltip(*entry.tooltip));
  }
  return row;
}

ui::AnyElement render_heading_row(ui::App& app, const MenuEntry& entry) {
  const ui::Look look(app);
  auto row = ui::div()
                 .id("menu-label-" + entry.label)
                 .w_full()
                 .flex_row()
                 .items_center()
                 .gap(look.px(6))
                 .pt(look.px(4))
                 .pr(look.px(10))
                 .pb(look.px(2))
                 .pl(look.px(6))
                 .text_size(look.px(12))
                 .font_weight(500)
                 .text_color(hsla(look.c().fg_faint()));
  if (entry.icon) {
    // Tool logos are drawn at 12 here to suit the smaller heading text; other icons keep the size
    // render_entry_icon gives them.
    if (const auto* tool = std::get_if<MenuIcon::ToolLogo>(&entry.icon->kind))
      row = std::move(row).child(ui::make_agent_tool_logo(app, tool->tool, look.zoomed(12)));
    else
      row = std::move(row).child(render_entry_icon(app, *entry.icon));
  }
  // A heading longer than the menu may be wide (a failure said above the choices) wraps inside it.
  if (entry.row_max_width) return std::move(row).max_w(ui::px(*entry.row_max_width)).child(ui::text(entry.label).whitespace_normal());
  return std::move(row).child(ui::text(entry.label));
}

}  // namespace views::menu

namespace views::ui {

// Consumes the row and returns it, so the caller must assign the result back. An unselected row
// comes back unchanged.
ui::Div SelectButton::style(const Look& look) && {
  if (!selected) return std::move(row);
  return std::move(row).bg(hsla(look.c().hover()));
}

MenuEntry set_menu_entry_description(MenuEntry entry, std::string text) {
  entry.description = std::move(text);
  return entry;
}

MenuEntry set_menu_entry_detail(MenuEntry entry, std::string text) {
  entry.detail = std::move(text);
  return entry;
}

MenuEntry set_menu_entry_tooltip(MenuEntry entry, std::string text) {
  entry.tooltip = std::move(text);
  return entry;
}

MenuEntry set_menu_entry_children(MenuEntry entry, std::vector<MenuEntry> children) {
  entry.children = std::move(children);
  return entry;
}

MenuEntry set_menu_entry_click_handler(MenuEntry entry, std::function<void(ui::Window&, ui::App&)> handler) {
  // Replaces an earlier handler. make_action allocates even for an empty function, so on_click
  // being non-null does not prove there is something to call.
  entry.on_click = menu::make_action(std::move(handler));
  return entry;
}

// A check state set earlier survives as the initial one, so an entry already marked Checked stays
// so.
MenuEntry set_menu_entry_check_query(MenuEntry entry, std::function<menu::EntryState(ui::Window&)> query) {
  entry.state_query = std::make_shared<std::function<menu::EntryState(ui::Window&)>>(std::move(query));
  // The query answers at each render; until then the entry draws as checkable and unchecked.
  if (entry.check_state == menu::Check::NotCheckable) entry.check_state = menu::Check::Unchecked;
  return entry;
}

}  // namespace views::ui
