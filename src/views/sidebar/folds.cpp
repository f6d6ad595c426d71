/*
 * Keeps the sidebar's fold state: collapsed_ holds the keys that are closed, open_folders_ the
 * keys toggled open, and tab_pins_ the tabs pinned under folds. The toggles flip a key in one set,
 * then emit FoldsChanged and notify; folds() copies all three into a record, and apply_folds()
 * replaces them from one. refresh_tab_pins() derives the pins again from the loaded listings and
 * the selected tab.
 */
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/detail/spaces_list.hpp"
#include "views/sidebar/detail/tab_pins.hpp"
#include "state/view_prefs.hpp"

namespace views::sidebar {

void Sidebar::toggle_collapse_key(const std::string& key, ui::Context<Sidebar>& cx) {
  // Opening or closing a fold forgets what was pinned under it.
  tab_pins_.erase(key);
  // erase returns the number of keys removed: 1 means the fold was closed and is now open, 0 means
  // it was open and its key gets inserted.
  if (!collapsed_.erase(key)) collapsed_.insert(key);
  cx.emit(SidebarEvent{sidebar::event::FoldsChanged{}});
  cx.notify();
}

void Sidebar::toggle_section_from_header(const std::string& key, ui::Context<Sidebar>& cx) { toggle_collapse_key(key, cx); }

void Sidebar::toggle_open_row(const std::string& key, ui::Context<Sidebar>& cx) {
  if (!open_folders_.erase(key)) open_folders_.insert(key);
  cx.emit(SidebarEvent{sidebar::event::FoldsChanged{}});
  cx.notify();
}

void Sidebar::toggle_section(const std::string& collapse_key, const std::optional<std::string>& override_key,
                                  ui::Context<Sidebar>& cx) {
  // An override key wins: only open_folders_ changes, and the collapse key with its pins stays as
  // it was.
  if (override_key) return toggle_open_row(*override_key, cx);
  toggle_collapse_key(collapse_key, cx);
}

records::Folds Sidebar::folds() const {
  // std::set and std::map already walk their keys in byte order.
  records::Folds out;
  out.collapsed.assign(collapsed_.begin(), collapsed_.end());
  out.open_folders.assign(open_folders_.begin(), open_folders_.end());
  out.tab_pins = tab_pins_;
  return out;
}

// Replaces everything rather than merging, so nullopt leaves all folds and pins empty. Unlike the
// toggles it emits no FoldsChanged.
void Sidebar::apply_folds(std::optional<records::Folds> folds, ui::Context<Sidebar>& cx) {
  collapsed_.clear();
  open_folders_.clear();
  tab_pins_.clear();
  if (folds) {
    std::vector<std::string> collapsed;
    collapsed.reserve(folds->collapsed.size());
    for (const auto& id : folds->collapsed) collapsed.push_back(sidebar::legacy_group_id(id));
    collapsed_ = Sidebar::collect_collapsed_keys_in_order(collapsed);
    open_folders_.insert(folds->open_folders.begin(), folds->open_folders.end());
    tab_pins_ = state::view_prefs::rename_project_keys(std::move(folds->tab_pins));
  }
  cx.notify();
}

void Sidebar::refresh_tab_pins(ui::Context<Sidebar>& cx) {
  std::vector<sidebar::PinScopeEntry> entries;
  if (all_workspaces_) {
    entries = Sidebar::pair_workspace_listings(workspace_listings_);
  } else {
    // One workspace: only its own listing, once it is loaded (under the empty id while the
    // workspace is not known).
    if (current_listing_) entries.emplace_back(current_workspace_.value_or(std::string()), &*current_listing_);
  }
  std::optional<records::Pin> selected;
  if (selection_ && active_tab_)
    if (const auto* space = std::get_if<page_location::Space>(&*selection_)) selected = records::Pin{space->space, *active_tab_};
  auto next = refresh_tab_pins(tab_pins_, collapsed_, entries, selected);
  // Unchanged pins end here, so a refresh that finds nothing new emits no event.
  if (next == tab_pins_) return;
  tab_pins_ = std::move(next);
  cx.defer([](Sidebar&, ui::Context<Sidebar>& scx) { scx.emit(SidebarEvent{sidebar::event::FoldsChanged{}}); });
}

}  // namespace views::sidebar
