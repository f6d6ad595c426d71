#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "records/library.hpp"
#include "theme/colors.hpp"
#include "ui/kit/root.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/context/detail/subject.hpp"

// The library search: a dialog over the window that finds items of an agent's library by text.
// It holds its own copy of the items, taken when it opened.
namespace views::context {
class ContextPanel;
struct FocusedAgentContext;
}  // namespace views::context

namespace views::library {

// What choosing a library item does: given the item, the window it was chosen in and the app.
using LibraryOpen = std::function<void(const records::LibraryItem&, ui::Window&, ui::App&)>;

class LibrarySearch {
 public:
  static constexpr std::string_view kTypeName = "LibrarySearch";

  LibrarySearch(std::vector<records::LibraryItem> items, std::map<std::string, std::string> agent_labels,
                LibraryOpen open_item, std::string hint, ui::Window& window, ui::Context<LibrarySearch>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<LibrarySearch>& cx);

  // The items whose title, detail, address, path and kind hold every word of the query, in the
  // library's order (all of them for an empty query).
  std::vector<const records::LibraryItem*> matches() const;
  // The key-down handler of the search's root: by the key's name, "up" and "down" move the
  // highlight without wrapping and keep the key; any other key, and "down" with nothing to move
  // over, go on to the next handler.
  void move_selection(const ui::KeyDownEvent& event, ui::Window& window, ui::Context<LibrarySearch>& cx);
  // Filters the items by the query again, closes the dialog and hands a copy of the index-th
  // result to the choose callback; nothing happens past the last result.
  void choose_row(std::size_t index, ui::Window& window, ui::Context<LibrarySearch>& cx);
  // One library item row per result, "library-search-" + its position (from `start`), with the
  // place of its conversation when `places` names it; hovering highlights it, a click picks it.
  // Appended to `out`; returns the new length.
  static std::size_t render_result_rows(const std::vector<const records::LibraryItem*>& results, std::size_t start,
                                        const std::map<std::string, std::string>& places, std::int64_t now_ms,
                                        std::size_t highlighted, const theme::ThemeColors& colors,
                                        ui::Context<LibrarySearch>& cx, std::vector<ui::AnyElement>& out);
  void focus_input(ui::Window& window, ui::App& app);
  // Makes the search the window's open dialog, above its content.
  static void show_in_window(const ui::View<LibrarySearch>& search, ui::Window& window);
  // The sections in the categories' order, each with the items of its kind; a category without
  // items gives none, and items of other kinds are left out.
  static std::vector<context::LibrarySection> collect_sections(const std::vector<records::LibraryItem>& items,
                                                               bool studio);
  // Each item's "path" to its "conversationId", for the items with both; a later item with the
  // same path replaces the one before.
  static std::map<std::string, std::string> map_path_conversations(std::span<const records::LibraryItem* const> items);
  // Each conversation id among the items to the panel's label of its agent
  // (`ContextPanel::describe_agent_in_space`); items without one are skipped.
  static std::map<std::string, std::string> collect_agent_labels(const std::vector<records::LibraryItem>& items,
                                                                    const context::ContextPanel& panel);

 private:
  friend void on_library_query_event(LibrarySearch& search, const ui::kit::InputChangeEvent& event,
                                     ui::Context<LibrarySearch>& cx);
  std::vector<records::LibraryItem> items_;
  std::string query_;
  ui::View<ui::kit::InputState> input_;
  // Each conversation id among the items to the label of its agent.
  std::map<std::string, std::string> agent_labels_;
  LibraryOpen open_item_;
  std::size_t index_ = 0;
  ui::Subscription input_events_;
};

// The search's subscription to its query input: a change of text makes the whole text the query
// and highlights the first result again. (Enter, with or without its modifier, is the search's own
// key: it chooses the highlighted result.)
void on_library_query_event(LibrarySearch& search, const ui::kit::InputChangeEvent& event,
                            ui::Context<LibrarySearch>& cx);

// The dialog that frames the search, each time the dialog layer draws it: 520 pixels wide
// (zoomed), titled "Search the library", the search as its body. Its first draw gives the query
// input the keyboard focus (`focused` remembers that it did); later draws leave the focus alone.
void build_library_search_dialog(const ui::View<LibrarySearch>& search, const std::shared_ptr<bool>& focused,
                                 ui::kit::Dialog& dialog, ui::Window& window, ui::App& app);

}  // namespace views::library

namespace views::context {

using library::LibraryOpen;
using library::LibrarySearch;


}  // namespace views::context
