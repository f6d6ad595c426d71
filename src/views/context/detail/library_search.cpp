/*
 * Runs a search dialog over a copied list of library items. ContextPanel::open_library_search
 * gathers the items, the agents' labels, a choose callback and a hint, builds the view and opens
 * it in a dialog. Typing replaces the query and resets the highlight; drawing, moving down and
 * choosing each filter the items again, so the highlight is a position in the current results and
 * not in the stored items. Enter and a click both end in choose_row, which closes the dialog and
 * then calls the callback.
 */
#include "views/context/detail/library_search.hpp"

#include <algorithm>

#include "views/model/library/library.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/blocks/look.hpp"
#include "views/context/detail/panel.hpp"
#include "views/context/detail/subject.hpp"
#include "views/blocks/library/item_row.hpp"
#include "state/page_prefs.hpp"

namespace views::library {

using ui::hsla;

LibrarySearch::LibrarySearch(std::vector<records::LibraryItem> items, std::map<std::string, std::string> agent_labels,
                             LibraryOpen open_item, std::string hint, ui::Window& window,
                             ui::Context<LibrarySearch>& cx)
    : items_(std::move(items)), agent_labels_(std::move(agent_labels)), open_item_(std::move(open_item)) {
  // The text field is a view of its own, made first because the subscription below needs it.
  input_ = cx.app().new_view<ui::kit::InputState>([&](ui::Context<ui::kit::InputState>&) {
    ui::kit::InputState s;
    views::ui::set_owned_input_placeholder(s, std::move(hint));
    return s;
  });
  // Kept in a member, so the subscription lasts as long as the search holds it.
  input_events_ = cx.template subscribe<ui::kit::InputChangeEvent>(
      input_, [](LibrarySearch& s, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent& ev,
                 ui::Context<LibrarySearch>& scx) { on_library_query_event(s, ev, scx); });
  (void)window;
}

void on_library_query_event(LibrarySearch& search, const ui::kit::InputChangeEvent& event,
                            ui::Context<LibrarySearch>& cx) {
  search.query_ = event.text;
  // A position in the old results means nothing in the new ones: with index 4 kept, a new query
  // would highlight whatever came fifth.
  search.index_ = 0;
  cx.notify();
}

void LibrarySearch::show_in_window(const ui::View<LibrarySearch>& search, ui::Window& window) {
  // Each opening is a new dialog, whose first draw focuses the field again.
  ui::kit::open_dialog(window, [search, focused = std::make_shared<bool>(false)](ui::kit::Dialog& d, ui::Window& w,
                                                                                  ui::App& a) {
    // The dialog runs this builder again for later draws. The flag sits behind a shared pointer so
    // that all those runs, and any copy of the builder, see the same value.
    build_library_search_dialog(search, focused, d, w, a);
  });
}

void build_library_search_dialog(const ui::View<LibrarySearch>& search, const std::shared_ptr<bool>& focused,
                                 ui::kit::Dialog& d, ui::Window& window, ui::App& app) {
  const ui::Look look(app);
  // A null flag means the focus is never moved.
  if (focused && !*focused) {
    *focused = true;
    app.update_in(search, &window, [&](LibrarySearch& s, ui::Context<LibrarySearch>&) { s.focus_input(window, app); });
  }
  // At a zoom of 1.5 this gives 780.
  d.width = 520 * look.z;
  d.title = ui::AnyElement(ui::div()
                               .id("library-search-title")
                               .text_size(look.px(13))
                               .font_weight(500)
                               .text_color(hsla(look.c().fg()))
                               .child(ui::text("Search the library")));
  // The body is the one existing view, so the query and the highlight survive a redraw of the
  // dialog.
  d.content.push_back(ui::AnyElement(search));
}

void LibrarySearch::focus_input(ui::Window& window, ui::App& app) {
  app.update_in(input_, &window, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) { s.focus(window, icx); });
}

std::vector<const records::LibraryItem*> LibrarySearch::matches() const {
  // The results point into items_, so they hold only while that vector stays unchanged. Nothing is
  // cached; every call filters anew.
  return state::library::filter_items(items_, query_);
}

void LibrarySearch::move_selection(const ui::KeyDownEvent& event, ui::Window& window, ui::Context<LibrarySearch>& cx) {
  const std::string_view key = event.keystroke.key;
  if (key == "up") {
    // The index is unsigned, so the test keeps 0 from turning into a huge number. At the first row
    // the key still counts as handled.
    if (index_ > 0) --index_;
  } else if (key == "down") {
    const std::size_t n = matches().size();
    if (n == 0) return;
    // Stops at the last result: with three results and index 2, the smaller of 3 and 2 leaves it
    // at 2.
    index_ = std::min(index_ + 1, n - 1);
  } else {
    return;
  }
  window.stop_propagation();
  cx.notify();
}

void LibrarySearch::choose_row(std::size_t index, ui::Window& window, ui::Context<LibrarySearch>& cx) {
  const auto found = matches();
  // Also covers Enter with no results, where index 0 is not below a size of 0.
  if (index >= found.size()) return;
  // Copied before the dialog closes, so the callback's item does not rest on a pointer into
  // items_.
  const records::LibraryItem item = *found[index];
  ui::kit::close_dialog(window);
  if (open_item_) open_item_(item, window, cx.app());
}

std::size_t LibrarySearch::render_result_rows(const std::vector<const records::LibraryItem*>& results, std::size_t start,
                                              const std::map<std::string, std::string>& places, std::int64_t now_ms,
                                              std::size_t highlighted, const theme::ThemeColors& c,
                                              ui::Context<LibrarySearch>& cx, std::vector<ui::AnyElement>& out) {
  for (std::size_t k = 0; k < results.size(); ++k) {
    // The position over the whole list, where k counts within this batch only: with a start of 5
    // the first row is "library-search-5". Ids, highlight and clicks use it, so it has to agree
    // with the order of matches().
    const std::size_t i = start + k;
    const auto& item = *results[k];
    std::optional<std::string> place;
    if (item.conversation_id && !places.empty())
      if (auto it = places.find(*item.conversation_id); it != places.end()) place = it->second;
    auto row = views::library::render_item_row(cx.app(), "library-search-" + std::to_string(i), item, place, now_ms,
                                               i == highlighted, hsla(c.menu()))
                   .on_mouse_move(cx.listener([i](LibrarySearch& s, const ui::MouseMoveEvent&, ui::Window&,
                                                  ui::Context<LibrarySearch>& scx) {
                     // Moving within the highlighted row asks for no redraw.
                     if (s.index_ == i) return;
                     s.index_ = i;
                     scx.notify();
                   }))
                   .on_click(cx.listener([i](LibrarySearch& s, const ui::ClickEvent&, ui::Window& w,
                                             ui::Context<LibrarySearch>& scx) {
                     // The listeners keep the position and not the item; choose_row looks it up in
                     // results filtered at the time of the click.
                     s.index_ = i;
                     s.choose_row(i, w, scx);
                   }));
    out.push_back(ui::AnyElement(std::move(row)));
  }
  return out.size();
}

ui::AnyElement LibrarySearch::render(ui::Window&, ui::Context<LibrarySearch>& cx) {
  const ui::Look look(cx.app());
  const auto& c = look.c();
  const auto found = matches();
  // The highlight never points past the last result shown.
  if (const std::size_t shown = found.size(); shown > 0 && index_ >= shown) index_ = shown - 1;
  // Long results scroll inside this height, so the query field above stays in view.
  auto list = ui::div().id("library-search-results").flex_col().gap(look.px(2)).max_h(look.px(360)).overflow_y_scroll();
  std::vector<ui::AnyElement> rows;
  (void)render_result_rows(found, 0, agent_labels_, state::relative_time::now_millis(), index_, c, cx, rows);
  list = std::move(list).children(std::move(rows));
  if (found.empty())
    list = std::move(list).child(ui::div().id("library-search-none").px(look.px(8)).text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(ui::text("No item matches.")));
  // Enter and the arrow keys are taken in the capture phase at the root, ahead of the focused text
  // field inside it.
  return ui::div()
      .id("library-search-dialog")
      .flex_col()
      .gap(look.px(8))
      .text_size(look.px(13))
      .capture_action<ui::kit::input::Enter>(cx.listener([](LibrarySearch& s, const ui::kit::input::Enter&, ui::Window& w,
                                                            ui::Context<LibrarySearch>& scx) { s.choose_row(s.index_, w, scx); }))
      .capture_key_down(cx.listener(&LibrarySearch::move_selection))
      .child(ui::div()
                 .flex_row()
                 .items_center()
                 .gap(look.px(8))
                 .child(ui::make_icon("search", 14 * look.z, hsla(c.fg_subtle())))
                 .child(ui::div().flex_grow(1).child(ui::kit::text_input(input_).id("library-search-input").appearance(false))))
      .child(std::move(list));
}

// ---- opening it from the panel

std::map<std::string, std::string> LibrarySearch::collect_agent_labels(const std::vector<records::LibraryItem>& items,
                                                                          const context::ContextPanel& panel) {
  std::map<std::string, std::string> out;
  for (const auto& item : items) {
    if (!item.conversation_id) continue;
    // Several items can share a conversation; each gives the same label, so overwriting changes
    // nothing.
    if (auto label = panel.describe_agent_in_space(item)) out.insert_or_assign(*item.conversation_id, std::move(*label));
  }
  return out;
}

}  // namespace views::library

namespace views::context {

void ContextPanel::open_library_search(ui::Window& window, ui::Context<ContextPanel>& cx) {
  if (!subject_) return;
  auto labels = LibrarySearch::collect_agent_labels(library_items_, *this);
  // Bound to the space and agent shown now. If the panel has moved to others by the time an item
  // is chosen, open_library_item ignores the choice.
  LibraryOpen open = open_library_item_handler(cx.weak_view(), subject_->space_id, subject_->conversation_id);
  const bool studio = state::page_prefs::app_mode() == records::AppMode::Studio;
  std::string hint = std::string(requests_title(studio)) + ", files, commits\u2026";
  // A copy, because set_subject clears library_items_ when the agent changes while the dialog may
  // still be open.
  auto items = library_items_;
  auto search = cx.app().new_view<LibrarySearch>([&](ui::Context<LibrarySearch>& scx) {
    return LibrarySearch(std::move(items), std::move(labels), std::move(open), std::move(hint), window, scx);
  });
  LibrarySearch::show_in_window(search, window);
}

}  // namespace views::context
