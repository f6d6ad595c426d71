// The studio's dashboard and conversation rows, their menus, the pins they keep, and what the
// menus ask of the host (archive a conversation, rename or delete a dashboard).
#include "api/client_chat.hpp"
#include "api/client_dashboards.hpp"
#include "core/text.hpp"
#include "remote/connection.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "state/changes/changes.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/status.hpp"
#include "views/dialogs.hpp"
#include "views/menu/page_link.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/detail/studio.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/tasks/prompts.hpp"

namespace views::sidebar {

using ui::hsla;
using ui::Look;
using menu::MenuEntry;
using menu::MenuIcon;

namespace {

// Stands in for a host that has no entry. It lives at namespace scope because pins_of returns a
// reference, which would dangle if it pointed at a local empty vector.
const std::vector<std::string> kNoPins;

// Looks up without inserting, so asking about an unknown host leaves the map as it was. The result
// refers either into `pins` or to kNoPins, so don't hold it across a change to the pins.
const std::vector<std::string>& pins_of(const state::page_prefs::ConversationPins& pins, const std::string& key) {
  auto it = pins.hosts.find(key);
  return it == pins.hosts.end() ? kNoPins : it->second;
}

// A linear search through one host's list. The same id pinned under another host key doesn't
// count.
bool pinned(const state::page_prefs::ConversationPins& pins, const std::string& key, const std::string& id) {
  const auto& list = pins_of(pins, key);
  return std::ranges::find(list, id) != list.end();
}

// A 14 × 14 box that keeps its size, its content centred.
ui::Div icon_box(const Look& look) {
  // flex_none stops a long title from squeezing the box, so titles line up whether the slot holds
  // a 14 px icon, an emoji or the smaller status mark of a conversation row.
  return ui::div().flex_none().size(look.px(14)).flex_row().items_center().justify_center();
}

// Whether a dashboard's icon text is a picture of its own: one emoji or symbol (with its
// variation selector, skin tone, keycap or joined parts), or a flag. A word ("chart") is no
// picture: drawn in a 14 px slot it would break into letters over the row's title.
bool is_picture_text(std::string_view text) {
  // These ranges also cover the flag letters and the skin tones (0x1F1E6 and 0x1F3FB both lie
  // between 0x1F000 and 0x1FAFF). The loop therefore has to test mark and regional before this
  // one, or a flag would count as two pictures.
  const auto pictographic = [](char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2300 && c <= 0x23FF) ||
           (c >= 0x2460 && c <= 0x27BF) || (c >= 0x2900 && c <= 0x297F) || (c >= 0x2B00 && c <= 0x2BFF) ||
           c == 0x00A9 || c == 0x00AE || c == 0x203C || c == 0x2049 || c == 0x2122 || c == 0x2139 ||
           c == 0x3030 || c == 0x303D || c == 0x3297 || c == 0x3299;
  };
  const auto regional = [](char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; };
  const auto mark = [](char32_t c) {  // what joins or dresses a picture without being one
    return c == 0x200D || c == 0xFE0E || c == 0xFE0F || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
  };
  // The loop only tallies and the verdict comes at the end, because a digit is acceptable only if
  // a keycap mark turns up later. Empty text leaves every count at zero and is refused.
  std::size_t pictures = 0, flags = 0, keycap_bases = 0;
  bool joined = false, keycap = false;
  // The header has no step of its own: decode_utf8 takes `i` by reference and moves it past the
  // character it read.
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = core::decode_utf8(text, i);
    if (c == 0x20E3) keycap = true;
    if (mark(c)) {
      // Only the joiner 0x200D sets this, and any other mark clears it. Three pictures linked by
      // two joiners thus count as one, while the same three side by side count as three and are
      // refused.
      joined = c == 0x200D;
      continue;
    }
    if (regional(c)) {
      ++flags;
    } else if (pictographic(c)) {
      if (!joined) ++pictures;
    } else if ((c >= '0' && c <= '9') || c == '#' || c == '*') {
      ++keycap_bases;
    } else {
      // One ordinary character settles it: a letter or a space anywhere makes the whole text no
      // picture.
      return false;
    }
    joined = false;
  }
  // A digit, # or * passes only as a lone keycap. "1" followed by 0xFE0F and 0x20E3 gives one base
  // with keycap set and is accepted; a plain "1" lacks the mark, and "12" has two bases.
  if (keycap_bases > 0) return keycap_bases == 1 && keycap && pictures == 0 && flags == 0;
  // A flag is written as two regional letters, so exactly two are needed; a single one, or a flag
  // next to a picture, is refused.
  return (pictures == 1 && flags == 0) || (pictures == 0 && flags == 2);
}

// The zero basis and zero minimum width let the label shrink below its text's natural width.
// Without them a long title would push the row wider instead of being truncated.
ui::Div label_box(std::string text) {
  return ui::div().flex_1().flex_shrink().flex_basis(ui::px(0)).min_w(ui::px(0)).child(
      ui::make_truncated_text(std::move(text)));
}

}  // namespace

// ---- Pins ----

sidebar::studio::PinStore& Sidebar::studio_state() const {
  // Loaded on first use, even from const methods such as the menu builders. The store holds more
  // than pins: the search input, the search's open flag and the chat availability live in it too,
  // so all of them share this one object.
  if (!studio_)
    studio_ = std::make_shared<sidebar::studio::PinStore>(sidebar::studio::PinStore::load());
  return *studio_;
}

// Replaces the whole store, so search and chat state start over along with the pins. A reference
// obtained from studio_state() before this call must not be used after it.
void Sidebar::set_pins_paths(std::filesystem::path dashboard_pins, std::filesystem::path conversation_pins) {
  studio_ = std::make_shared<sidebar::studio::PinStore>(
      sidebar::studio::PinStore::load(std::move(dashboard_pins), std::move(conversation_pins)));
}

// Pins are filed per host, so two hosts never share a list. With no API the key is empty, and
// lookups and toggles then work on the list filed under the empty key.
std::string Sidebar::pins_host_key() const {
  if (!api_) return {};
  return sidebar::studio::host_key_of(remote::connection::current_host(*api_));
}

// Returns a reference into the store. render_studio passes it straight to the dashboard filter
// within the same frame, so no copy is needed.
const std::vector<std::string>& Sidebar::pinned_dashboards() const {
  return pins_of(studio_state().dashboard_pins, pins_host_key());
}

const std::vector<std::string>& Sidebar::pinned_conversations() const {
  return pins_of(studio_state().pins, pins_host_key());
}

// The list in memory changes first, then the file is written, then a redraw is requested; the next
// render and the next context menu read the new state from memory, not from disk.
void Sidebar::toggle_dashboard_pin(const std::string& id, ui::Context<Sidebar>& cx) {
  auto& st = studio_state();
  views::tab_strip::toggle_pin(st.dashboard_pins, pins_host_key(), id);
  // A pin that cannot be written still holds for this run.
  (void)views::tab_strip::save_pins(st.dashboard_pins, st.dashboard_pins_path);
  cx.notify();
}

// Works on `pins` and its own path, apart from the dashboard pins, so saving one kind never
// rewrites the other's list.
void Sidebar::toggle_conversation_pin(const std::string& id, ui::Context<Sidebar>& cx) {
  auto& st = studio_state();
  views::tab_strip::toggle_pin(st.pins, pins_host_key(), id);
  (void)views::tab_strip::save_pins(st.pins, st.pins_path);
  cx.notify();
}

// ---- Opening ----

void Sidebar::open_row_page(const PageLocation& location, bool new_tab, ui::Context<Sidebar>& cx) {
  // The caller keeps its location, while select_and_open_page takes one by value and moves it into
  // an event, hence the duplicate.
  select_and_open_page(location.duplicate(), new_tab, cx);
}

void Sidebar::prompt_pair_again(ui::Window& window, ui::Context<Sidebar>& cx) {
  open_add_host_prompt(std::nullopt, window, cx);
}

void Sidebar::select_and_open_page(PageLocation location, bool new_tab, ui::Context<Sidebar>& cx) {
  // take_new_tab_click() stands on the left so that it runs even when new_tab is already true;
  // swapped, the short circuit would skip it. In this branch selection_ stays as it was, so the
  // lit row doesn't change.
  if (take_new_tab_click() || new_tab) {
    cx.emit(SidebarEvent{sidebar::event::OpenPageInNewTab{std::move(location)}});
  } else {
    // Copied before the next line moves `location` away; the other order would store a moved-from
    // value as the selection.
    selection_ = location;
    cx.emit(SidebarEvent{sidebar::event::OpenPage{std::move(location)}});
  }
  cx.notify();
}

// ---- Host changes ----

void Sidebar::archive_studio_conversation(std::string id, ui::Window& window, ui::Context<Sidebar>& cx) {
  // What the menu calls "Archive" is the client's delete_conversation call. The id is moved into
  // the closure because the call outlives this function.
  spawn_host_call([id = std::move(id)](
                    const api::client::Client& api) { return api::client::delete_conversation(api, id); },
                window, cx);
}

void Sidebar::prompt_rename_dashboard(const records::Dashboard& dashboard, ui::Window& window, ui::Context<Sidebar>& cx) {
  // The prompt starts with the title held in the record passed in, which the menu copied when the
  // row was drawn. The rename itself is addressed by id.
  auto request = dialogs::PromptRequest::create(
                     "Rename dashboard", tasks::prompts::rename_dashboard(api_, dashboard.id))
                     .with_text(dashboard.title);
  request.submit_label = "Rename";
  show_prompt(std::move(request), window, cx);
}

void Sidebar::confirm_delete_dashboard(const records::Dashboard& dashboard, ui::Window& window,
                                       ui::Context<Sidebar>& cx) {
  auto request = ConfirmRequest::create(sidebar::studio::delete_dashboard_title(dashboard.title),
                                        sidebar::studio::kDeleteDashboardDetail, "Delete");
  // Nothing is sent until the user confirms. The callback runs later, so it keeps its own copy of
  // the id and a weak view; if the sidebar is gone by then, the update doesn't reach
  // delete_dashboard.
  dialogs::open_confirm(
      std::move(request),
      [weak = cx.weak_view(), id = dashboard.id](ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w,
                             [&](Sidebar& s, ui::Context<Sidebar>& scx) { s.delete_dashboard(sidebar::studio::kDeleteDashboardFailure, id, w, scx); });
      },
      window);
}

void Sidebar::delete_dashboard(std::string_view failure_title, std::string id, ui::Window& window,
                               ui::Context<Sidebar>& cx) {
  spawn_studio_host_call(
      failure_title,
      [id = std::move(id)](const api::client::Client& api) {
        // The outcome is held in a variable so that the bump can run between the request and the
        // return; the caller still receives the delete's own result for its failure notice.
        auto sent = sidebar::studio::send_delete_dashboard(api, id);
        // The dashboard lists fetch again whatever the outcome, also when the sidebar or its
        // window is gone by then: a refused delete may still have changed the host's list.
        state::changes::bump(state::changes::ChangeTopic::dashboards);
        return sent;
      },
      window, cx);
}

void Sidebar::spawn_studio_host_call(std::string_view failure_text, StudioHostCall call, ui::Window& window,
                                     ui::Context<Sidebar>& cx) {
  // The coroutine outlives this call, so it owns what it needs: a copy of api_ and the title as a
  // std::string, since the string_view's text may be gone after the first suspension.
  tasks::spawn_view_task(cx, window.handle(),
                         [ticket = tasks::InFlight(), api = api_, call = std::move(call),
                          title = std::string(failure_text)](tasks::ViewTask<Sidebar> task) mutable -> ui::Task<> {
                           // The blocking request runs in the background, with the call moved into
                           // the job; it must touch neither the sidebar nor the window.
                           auto job = task.background([api, call = std::move(call)] { return call(api); });
                           auto outcome = co_await job;
                           (void)task.update_in_window([&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) {
                             // Back in the view's context, where notices and redraws are allowed.
                             // If the window or view no longer exists, the result is dropped.
                             s.finish_titled_call(outcome, title, w, cx);
                           });
                           // Reached on success, on failure and when the view has vanished,
                           // because none of these leaves the coroutine early. The ticket thus
                           // covers both the request and the handling of its result.
                           ticket.end();
                         })
      .detach();
}

void Sidebar::finish_titled_call(const core::Result<void>& outcome, std::string_view title, ui::Window& window,
                                 ui::Context<Sidebar>& cx) {
  // Only a failure shows a notice. Success is silent here; for a delete, the visible change comes
  // from the dashboards topic that the call bumped.
  if (!outcome) notify_failure(window, title, outcome.error());
  cx.notify();
}

// ---- Rows ----

ui::AnyElement Sidebar::render_studio_dashboard_row(const records::Dashboard& dashboard, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Compares the whole page location, so another kind of page with the same id doesn't light this
  // row.
  const bool selected = selection_ && selection_->equals(page_location::Dashboard{dashboard.id});
  auto icon = icon_box(look);
  // Text that fails the picture test falls back to the stock icon, as does a missing icon: "chart"
  // gets the stock icon, a single emoji is drawn as it is.
  if (dashboard.icon && is_picture_text(*dashboard.icon))
    icon = std::move(icon).child(ui::div().whitespace_nowrap().overflow_hidden().text_size(look.px(12)).line_height(
        look.px(14)).child(ui::text(*dashboard.icon)));
  else
    icon = std::move(icon).child(ui::make_icon("dashboard", look.zoomed(14), hsla(c.fg_subtle())));
  auto row = ui::build_list_row(cx.app(), "studio-dashboard." + dashboard.id);
  if (selected) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg()));
  row = std::move(row)
            .child(std::move(icon))
            .child(label_box(dashboard.title))
            .on_click(SidebarClickListener(cx, [id = dashboard.id](Sidebar& s, const ui::ClickEvent&, ui::Window&,
                                                      ui::Context<Sidebar>& scx) { s.open_pinned_dashboard(id, scx); }))
            .on_mouse_down(ui::MouseButton::Right,
                           cx.listener([dashboard](Sidebar& s, const ui::MouseDownEvent& e, ui::Window& w,
                                                   ui::Context<Sidebar>& scx) {
                             // Keeps the right click from also reaching handlers of the elements
                             // around the row.
                             w.stop_propagation();
                             // The menu is built at the click, not with the row, so its Pin or
                             // Unpin label reflects the store at that moment.
                             s.open_context_menu(e.position, s.build_studio_dashboard_menu(dashboard, scx.weak_view()),
                                                      w, scx);
                           }));
  return ui::AnyElement(std::move(row));
}

// Each action holds a weak view and its own copy of the id or record, since the menu can outlive
// the row it came from. Rename and Delete go through update_in because their dialogs need the
// window; Open and Pin need only the view.
std::vector<menu::MenuEntry> Sidebar::build_studio_dashboard_menu(const records::Dashboard& dashboard,
                                                                  ui::WeakView<Sidebar> weak) const {
  const bool is_pinned = pinned(studio_state().dashboard_pins, pins_host_key(), dashboard.id);
  std::vector<MenuEntry> m;
  m.push_back(MenuEntry::item("Open").with_icon(MenuIcon::named("open")).on_select(
      [weak, id = dashboard.id](ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.open_dashboard_from_menu(id, cx); });
      }));
  m.push_back(MenuEntry::item(is_pinned ? "Unpin" : "Pin").on_select([weak, id = dashboard.id](ui::Window&, ui::App& app) {
    (void)weak.update(app, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.toggle_dashboard_pin(id, cx); });
  }));
  m.push_back(MenuEntry::item("Rename").with_icon(MenuIcon::named("pencil")).on_select(
      [weak, dashboard](ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) {
          s.rename_dashboard_from_menu(dashboard, w, cx);
        });
      }));
  m.push_back(MenuEntry::separator());
  m.push_back(MenuEntry::item("Delete").with_icon(MenuIcon::named("trash")).as_danger().on_select(
      [weak, dashboard](ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) {
          s.delete_dashboard_from_menu(dashboard, w, cx);
        });
      }));
  return m;
}

void Sidebar::open_dashboard_from_menu(const std::string& id, ui::Context<Sidebar>& cx) {
  // Passing false asks for the current tab, but select_and_open_page still honours a pending
  // new-tab click.
  select_and_open_page(page_location::Dashboard{id}, false, cx);
}

void Sidebar::rename_dashboard_from_menu(const records::Dashboard& dashboard, ui::Window& window,
                                         ui::Context<Sidebar>& cx) {
  prompt_rename_dashboard(dashboard, window, cx);
}

// Goes through the confirmation dialog, unlike archiving a conversation, which starts its host
// call at once.
void Sidebar::delete_dashboard_from_menu(const records::Dashboard& dashboard, ui::Window& window,
                                         ui::Context<Sidebar>& cx) {
  confirm_delete_dashboard(dashboard, window, cx);
}

void Sidebar::open_conversation_from_menu(const records::ConversationSummary& conversation, ui::Context<Sidebar>& cx) {
  open_space_of_record(conversation, cx);
}

void Sidebar::archive_conversation_from_menu(std::string id, ui::Window& window, ui::Context<Sidebar>& cx) {
  archive_studio_conversation(std::move(id), window, cx);
}

// Keeps the order it is given, and an empty list yields no rows; render_studio decides the order
// beforehand and adds its own hint row when there is nothing to show.
std::vector<ui::AnyElement> render_dashboard_rows(Sidebar& s, const std::vector<records::Dashboard>& dashboards,
                                                  ui::Context<Sidebar>& cx) {
  std::vector<ui::AnyElement> rows;
  rows.reserve(dashboards.size());
  for (const auto& dashboard : dashboards) rows.push_back(s.render_studio_dashboard_row(dashboard, cx));
  return rows;
}

std::vector<ui::AnyElement> render_studio_conversation_rows(
    Sidebar& s, const std::vector<records::ConversationSummary>& conversations, ui::Context<Sidebar>& cx) {
  std::vector<ui::AnyElement> rows;
  rows.reserve(conversations.size());
  for (const auto& conversation : conversations) rows.push_back(s.render_studio_conversation_row(conversation, cx));
  return rows;
}

ui::AnyElement Sidebar::render_studio_conversation_row(const records::ConversationSummary& conversation,
                                                       ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const bool selected = selection_ && selection_->equals(page_location::StudioConversation{conversation.id});
  ui::AnyElement status =
      ui::make_row_state_icon(cx.app(), state::agent_status::classify(conversation), look.zoomed(10));
  // Used twice, in the row and as the title of the drag ghost, so label_box below gets a copy and
  // the string must not be moved there.
  std::string label = records::ConversationSummary::format_label(conversation);
  auto row = ui::build_list_row(cx.app(), "studio-conversation." + conversation.id);
  if (selected) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg()));
  row = std::move(row)
            .child(icon_box(look).child(std::move(status)))
            .child(label_box(label))
            .on_click(SidebarClickListener(cx, [conversation](Sidebar& s, const ui::ClickEvent&, ui::Window&,
                                                 ui::Context<Sidebar>& scx) { s.open_space_of_record(conversation, scx); }))
            .on_mouse_down(ui::MouseButton::Right,
                           cx.listener([conversation](Sidebar& s, const ui::MouseDownEvent& e, ui::Window& w,
                                                      ui::Context<Sidebar>& scx) {
                             w.stop_propagation();
                             s.open_context_menu(e.position, s.build_studio_conversation_menu(conversation, scx.weak_view()), w,
                                                 scx);
                           }));
  // An archived conversation's tab is gone: nothing to drag or open in a new tab.
  if (conversation.tab && !conversation.archived) {
    // The same space and tab go into both the row's gestures and the drag payload, so dragging the
    // row and opening it in a new tab lead to the same place.
    const NavTarget target{NavTarget::Space{conversation.space_id, conversation.tab->id, std::nullopt}};
    row = sidebar::attach_row_target_gestures(std::move(row), target, cx);
    row = std::move(row).on_drag<menu::PageDrag>(
        menu::PageDrag{records::saved_page::Space{conversation.space_id, conversation.tab->id, std::nullopt}, label},
        [](const menu::PageDrag& d, ui::Point, ui::Window&, ui::App& app) { return menu::build_page_ghost(d.title, app); });
  }
  return ui::AnyElement(std::move(row));
}

std::vector<menu::MenuEntry> Sidebar::build_studio_conversation_menu(const records::ConversationSummary& conversation,
                                                                     ui::WeakView<Sidebar> weak) const {
  // Reads the conversation pins, not the dashboard pins; it must be the list that
  // toggle_conversation_pin changes, or the label would contradict the action.
  const bool is_pinned = pinned(studio_state().pins, pins_host_key(), conversation.id);
  std::vector<MenuEntry> m;
  m.push_back(MenuEntry::item("Open").with_icon(MenuIcon::named("open")).on_select(
      [weak, conversation](ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.open_conversation_from_menu(conversation, cx); });
      }));
  m.push_back(MenuEntry::item(is_pinned ? "Unpin" : "Pin").on_select(
      [weak, id = conversation.id](ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.toggle_conversation_pin(id, cx); });
      }));
  m.push_back(MenuEntry::separator());
  m.push_back(MenuEntry::item("Archive").with_icon(MenuIcon::named("archive")).as_danger().on_select(
      [weak, id = conversation.id](ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& cx) {
          s.archive_conversation_from_menu(id, w, cx);
        });
      }));
  return m;
}

}  // namespace views::sidebar
