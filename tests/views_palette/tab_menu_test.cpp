// The one menu of a host tab that the workbench, the canvas cards and the sidebar's tab rows open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../views_blocks/probe.hpp"  // NOLINT: the builders' probe window
#include "views/menu/tab_menu.hpp"

namespace tab_menu_test {

namespace {

using views::menu::MenuEntry;
using views::menu::TabMenuHandlers;

// "-" for a separator, "!" before a danger entry, the icon after a colon.
std::vector<std::string> shown(const std::vector<MenuEntry>& entries) {
  // Turns a menu into strings, so that a failed comparison prints the whole menu with its order,
  // separators and icons.
  std::vector<std::string> out;
  for (const auto& e : entries) {
    if (e.is_separator()) {
      out.push_back("-");
      continue;
    }
    std::string icon;
    // An entry with no icon, or with an icon of another kind than a named one, ends in a bare
    // colon.
    if (e.icon)
      if (const auto* named = std::get_if<views::menu::MenuIcon::Named>(&e.icon->kind)) icon = named->name;
    // A danger entry labelled "Close tab" with the icon "close" becomes "!Close tab:close".
    out.push_back((e.danger ? "!" : "") + e.label + ":" + icon);
  }
  return out;
}

TEST(TabContextMenu, EntriesFollowThePreviewFlagTheSplitAndTheWording) {
  const TabMenuHandlers without_split{};
  TabMenuHandlers with_split{};
  // The handler does nothing: for the menu's entries it matters only that one is set.
  with_split.split = views::menu::tab_split_action([](std::uint8_t, ui::Window&, ui::App&) {});
  // `handlers` is a reference to one of the two locals above, which outlive the table.
  const struct {
    const char* what;
    bool preview;
    bool long_wording;
    const TabMenuHandlers& handlers;
    std::vector<std::string> menu;
  } cases[] = {
      {"a kept tab with a split, long", false, true, with_split,
       {"Split tab right:split-right", "Split tab down:split-down", "-", "Rename tab\u2026:pencil", "Copy tab ID:copy", "-",
        "!Close tab:close"}},
      {"a kept tab with a split, short", false, false, with_split,
       {"Split right:split-right", "Split down:split-down", "-", "Rename\u2026:pencil", "Copy ID:copy", "-", "!Close:close"}},
      {"a kept tab without a split starts with rename", false, true, without_split,
       {"Rename tab\u2026:pencil", "Copy tab ID:copy", "-", "!Close tab:close"}},
      {"a preview tab is kept open instead of split", true, true, with_split,
       {"Keep open:check", "-", "Rename tab\u2026:pencil", "Copy tab ID:copy", "-", "!Close tab:close"}},
      {"a preview tab without a split, short", true, false, without_split,
       {"Keep open:check", "-", "Rename\u2026:pencil", "Copy ID:copy", "-", "!Close:close"}},
  };
  for (const auto& c : cases) {
    // The entries are checked with no other tab data than the id and the preview flag.
    records::TabSummary tab;
    tab.id = "t1";
    tab.preview = c.preview;
    EXPECT_EQ(shown(views::menu::build_tab_context_menu(tab, c.long_wording, c.handlers)), c.menu) << c.what;
  }
}

TEST(TabContextMenu, EachEntryRunsItsOwnHandlerAndTheSplitsPassTheirDirection) {
  std::vector<std::string> ran;
  TabMenuHandlers handlers;
  handlers.keep_open = views::menu::tab_menu_action([&](ui::Window&, ui::App&) { ran.push_back("keep"); });
  handlers.rename = views::menu::tab_menu_action([&](ui::Window&, ui::App&) { ran.push_back("rename"); });
  handlers.close = views::menu::tab_menu_action([&](ui::Window&, ui::App&) { ran.push_back("close"); });
  // The direction is recorded as a number: the first split entry, right, passes 0 and the second,
  // down, passes 1.
  handlers.split = views::menu::tab_split_action(
      [&](std::uint8_t direction, ui::Window&, ui::App&) { ran.push_back("split " + std::to_string(direction)); });
  records::TabSummary tab;
  tab.id = "t1";
  blocks_test::Fixture f;
  // The click handlers take a window and an app, so a window with an empty element is opened just
  // to have both.
  auto [window, probe] = f.open([](ui::App&) { return ui::AnyElement(ui::div()); });
  for (const bool preview : {false, true}) {
    tab.preview = preview;
    // The copy entry is left out because it has none of the handlers set above; its confirmation
    // is checked further down.
    for (const auto& e : views::menu::build_tab_context_menu(tab, true, handlers))
      if (!e.is_separator() && e.label != "Copy tab ID") (*e.on_click)(window.window(), f.app());
  }
  // The kept tab comes first and runs both splits, rename and close; the preview tab then runs
  // keep, rename and close. `keep_open` is set in both rounds, yet a kept tab has no entry for it.
  EXPECT_EQ(ran, (std::vector<std::string>{"split 0", "split 1", "rename", "close", "keep", "rename", "close"}));
  // The copy entry says so in place of its label.
  const auto entries = views::menu::build_tab_context_menu(tab, true, handlers);
  const auto copy = std::find_if(entries.begin(), entries.end(), [](const MenuEntry& e) { return e.label == "Copy tab ID"; });
  // The entry must exist before `copy` is dereferenced.
  ASSERT_NE(copy, entries.end());
  EXPECT_EQ(copy->confirmation, std::optional<std::string>("Copied"));
}

}  // namespace

}  // namespace tab_menu_test
