#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/workspaces.hpp"
#include "ui/kit/menu.hpp"
#include "ui/ui.hpp"
#include "views/dialogs.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/spaces_list.hpp"

// The pieces the sidebar's render puts together, each a function of the sidebar's state; they
// live beside the view so that its header stays small.
namespace views {

// The list a row sits in: its group (none for the top level) and the ids it lists in order.
struct SpaceListContext {
  std::optional<std::string> group_id;
  std::string group_name;
  std::vector<std::string> ids;
};

struct SidebarRender {
  // Opens `builder`'s menu at `at` (window point); closing it clears the sidebar's menu and
  // runs `on_close`.
  static void open_menu(Sidebar& s, ui::Point at, ui::kit::MenuBuilder builder, ui::Window& window,
                        ui::Context<Sidebar>& cx, std::function<void(Sidebar&)> on_close = {});
  static void close_menu(Sidebar& s, ui::Window& window);

  static ui::AnyElement header(Sidebar& s, ui::Window& window, ui::Context<Sidebar>& cx);
  static ui::AnyElement nav_list(Sidebar& s, ui::Context<Sidebar>& cx);
  static std::vector<ui::AnyElement> spaces_sections(Sidebar& s, ui::Context<Sidebar>& cx);
  static ui::AnyElement spaces_tail(Sidebar& s, ui::Context<Sidebar>& cx);
  static std::vector<ui::AnyElement> group_blocks(Sidebar& s, const records::SpaceListing& listing,
                                                  ui::Context<Sidebar>& cx);
  static ui::AnyElement space_row(Sidebar& s, const records::SpaceSummary& space, std::size_t depth,
                                  const SpaceListContext& list, const std::optional<sidebar::KeptRows>& kept,
                                  ui::Context<Sidebar>& cx);
  static ui::AnyElement tab_row(Sidebar& s, const records::SpaceSummary& space, const records::TabSummary& tab,
                                ui::Context<Sidebar>& cx);
  static ui::AnyElement section(Sidebar& s, std::string key, std::string title, std::vector<ui::AnyElement> rows,
                                std::vector<ui::AnyElement> pinned, ui::Context<Sidebar>& cx);
  static std::optional<ui::AnyElement> connection_banner(Sidebar& s, ui::Context<Sidebar>& cx);
  static ui::AnyElement footer(Sidebar& s, ui::Context<Sidebar>& cx);

  // ---- Menus and the dialogs their entries open (sidebar/menus.cpp) ----
  static ui::kit::MenuBuilder group_menu(Sidebar& s, const records::GroupListing& group, ui::Context<Sidebar>& cx);
  static ui::kit::MenuBuilder space_menu(Sidebar& s, const records::SpaceSummary& space, bool top_level,
                                         const std::string& group_name, ui::Context<Sidebar>& cx);
  // "Choose folder…", "New group…", "New workspace…".
  static ui::kit::MenuBuilder new_item_menu(Sidebar& s, ui::Context<Sidebar>& cx);

  // A prompt whose text goes to the host through `call` (on the background executor; its answer,
  // an id or a text, goes to `after` on the sidebar), then the shared completion.
  using PromptCall = std::function<core::Result<std::optional<std::string>>(const api::client::Client&, const std::string&)>;
  using PromptAfter =
      std::function<void(Sidebar&, const std::optional<std::string>&, ui::Window&, ui::Context<Sidebar>&)>;
  static void show_prompt(ui::WeakView<Sidebar> weak, dialogs::PromptOptions options, PromptCall call, PromptAfter after,
                          ui::Window& window);
  static void prompt_rename_space(Sidebar& s, const records::SpaceSummary& space, ui::Window& window,
                                  ui::Context<Sidebar>& cx);
  static void prompt_rename_group(Sidebar& s, std::string group_id, std::string name, ui::Window& window,
                                  ui::Context<Sidebar>& cx);
  static void prompt_move_to_group(Sidebar& s, const records::SpaceSummary& space, std::string group_name,
                                   ui::Window& window, ui::Context<Sidebar>& cx);
  static void prompt_new_group(Sidebar& s, std::optional<std::string> workspace, ui::Window& window,
                               ui::Context<Sidebar>& cx);
  // `group`: its id and name.
  static void prompt_new_space(Sidebar& s, std::optional<std::pair<std::string, std::string>> group,
                               std::optional<std::string> workspace, ui::Window& window, ui::Context<Sidebar>& cx);
  static void prompt_create_workspace(Sidebar& s, ui::Window& window, ui::Context<Sidebar>& cx);
  static void confirm_delete_group(Sidebar& s, std::string group_id, std::string name, ui::Window& window,
                                   ui::Context<Sidebar>& cx);
  static void confirm_remove_space(Sidebar& s, const records::SpaceSummary& space, ui::Window& window,
                                   ui::Context<Sidebar>& cx);
  // The trimmed name, when not empty, on every shown group, space or workspace with that id.
  static void apply_rename(Sidebar& s, const std::string& id, const std::string& name);

  // The selection as the fold rules read it.
  static sidebar::Selection selection(const Sidebar& s);
  static void open_workspace_menu(Sidebar& s, ui::Point at, ui::Window& window, ui::Context<Sidebar>& cx);
};

}  // namespace views
