// The studio mode's body of the sidebar: the navigation rows, and under them the conversation
// area (new conversation, search, dashboards, pinned conversations, the others by day).
#include <chrono>

#include "api/client_agents.hpp"
#include "api/failure.hpp"
#include "core/text.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/model/conversation_history/conversation_history.hpp"
#include "views/model/dashboards/dashboards.hpp"
#include "state/changes/changes.hpp"
#include "state/page_prefs.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/tips.hpp"
#include "views/sidebar/detail/documents_render.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/detail/section_header.hpp"
#include "views/sidebar/detail/spaces_list.hpp"
#include "views/sidebar/detail/studio.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::sidebar {

using ui::hsla;
using ui::Look;
using sidebar::studio::ChatAvailable;
using sidebar::studio::NavRow;

namespace {

// Used as the open_key only while there are no dashboards to list, so a section holding nothing
// but the hint starts closed. Once there are rows, no key is passed and the section folds in the
// ordinary way.
constexpr std::string_view kEmptyDashboardsKey = "section.studio-dashboards.empty";

// Wall-clock time rather than a steady clock, because the calendar-day boundaries of the
// conversation groups are worked out from it.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A collapsible section of the conversation area: its header folds it, and its plus button offers
// a new conversation (or what `create` builds). With `open_key` the section stays closed until
// the user opens it.
ui::AnyElement studio_section(Sidebar& s, const std::string& key, const std::string& title,
                              std::vector<ui::AnyElement> rows, std::optional<std::string> open_key,
                              ui::Context<Sidebar>& cx, sidebar::CreateEntries create = {}) {
  // An empty `create` becomes nullopt, which leaves the section with its default plus button. The
  // key names both the section and its element id, so it has to differ between the sections shown
  // together.
  auto section = s.render_section(key, title, std::move(rows), {}, std::move(open_key), cx,
                                  create ? std::optional(std::move(create)) : std::nullopt);
  return ui::AnyElement(std::move(section).id("studio-section-" + key));
}

}  // namespace

// Runs on every render of the studio body, so it must be cheap and must not repeat itself: it
// returns once the answer is known, and also while the loading flag is set.
void Sidebar::ensure_agent_options(ui::Context<Sidebar>& cx) {
  auto& st = studio_state();
  if (st.chat_available != ChatAvailable::Undecided || st.agent_options_loading) return;
  // Set before the request starts, so a render that happens while it is in flight doesn't send
  // another. The handler leaves it set after a failure, which keeps redraws from retrying without
  // end; start_new_conversation clears it.
  st.agent_options_loading = true;
  views::run_host_call(
      api_,
      [](const api::client::Client& api) { return api::client::get_agent_options(api); },
      [](Sidebar& s, core::Result<records::AgentOptionsCatalog> catalog, ui::Context<Sidebar>& scx) {
        // A failed load stays undecided; "New conversation" asks again.
        if (!catalog) return;
        // Only the default tool's provider counts. If the default is tool A without chat and tool
        // B has chat, the answer is No; an empty provider list gives No as well.
        bool chats = false;
        for (const auto& p : catalog->providers)
          if (p.tool == catalog->default_tool && p.chat) chats = true;
        // Asks for the store again instead of using the `st` above, since set_pins_paths may have
        // replaced the store while the request was under way.
        s.studio_state().chat_available = chats ? ChatAvailable::Yes : ChatAvailable::No;
        scx.notify();
      },
      cx);
}

void Sidebar::start_new_conversation(ui::Window& window, ui::Context<Sidebar>& cx) {
  auto& st = studio_state();
  // While the answer is unknown, a click only asks again and opens nothing; the user clicks once
  // more when the row is no longer dimmed. The flag has to be cleared first, or
  // ensure_agent_options would return at its guard.
  if (st.chat_available == ChatAvailable::Undecided) {
    st.agent_options_loading = false;
    ensure_agent_options(cx);
    return;
  }
  std::optional<json::Value> launch;
  // With chat available the launch value is {"mode": "chat"}. Without it `launch` stays empty, and
  // the tab is still started, just with no launch value.
  if (st.chat_available == ChatAvailable::Yes) {
    json::Object o;
    o.insert("mode", "chat");
    launch = json::Value(std::move(o));
  }
  start_tab_in_space(std::nullopt, std::move(launch), std::nullopt, true, window, cx);
}

ui::View<ui::kit::InputState> Sidebar::ensure_studio_search_input(ui::Context<Sidebar>& cx) {
  auto& st = studio_state();
  // Created once and then kept in the store, so the text and focus survive redraws. The
  // subscription is made in the same step and stored beside the input, which prevents a second one
  // from piling up on later calls.
  if (!st.conversation_search) {
    st.conversation_search = cx.app().new_view<ui::kit::InputState>([](ui::Context<ui::kit::InputState>&) {
      ui::kit::InputState input;
      input.placeholder("Search conversations");
      return input;
    });
    // The lists follow the text as it is typed.
    st.conversation_search_subscription = cx.template subscribe<ui::kit::InputChangeEvent>(
        *st.conversation_search, [](Sidebar&, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent&,
                       ui::Context<Sidebar>& scx) { scx.notify(); });
  }
  return *st.conversation_search;
}

void Sidebar::toggle_studio_search(ui::Window& window, ui::Context<Sidebar>& cx) {
  auto& st = studio_state();
  // Must come before the branches below, as both of them dereference the input.
  ensure_studio_search_input(cx);
  // The search button and the Escape key both end up here, so closing by either clears the text in
  // the same way.
  st.studio_search_open = !st.studio_search_open;
  if (st.studio_search_open) {
    // Opening moves the focus into the field, so the user can type without a second click.
    cx.app().update_in(*st.conversation_search, &window,
                       [&](ui::kit::InputState& input, ui::Context<ui::kit::InputState>& icx) { input.focus(window, icx); });
  } else {
    // Closed, the search filters nothing.
    ui::deferred_set_input_text("")(cx.app(), *st.conversation_search, &window);
  }
  cx.notify();
}

// Builds the navigation bar and the items under it separately. While the Documents row is active
// the items are the document tree alone; otherwise they are the header, then dashboards, pinned
// conversations and the day groups.
Sidebar::StudioParts Sidebar::render_studio(ui::Window&, ui::Context<Sidebar>& cx) {
  ensure_agent_options(cx);
  const Look look(cx.app());
  const auto& c = look.c();
  auto& st = studio_state();
  // The mode changes only wording here: "Requests" and "Progress" in studio mode, "Issues" and
  // "Shipping" otherwise. Row ids and targets stay the same.
  const bool studio = state::page_prefs::app_mode() == records::AppMode::Studio;
  const NavRow active = sidebar::studio::active_nav_row(selection_);
  // One selection of chats feeds both the Conversations row's target and the lists below, so the
  // two can't disagree within a frame.
  const auto chats = records::ConversationSummary::select_listed_chats(conversations(), *this);
  const auto latest = sidebar::studio::latest_conversation(chats);

  // ---- Navigation rows ----
  auto nav_row = [&](NavRow which, std::string_view icon, std::string label, std::optional<NavTarget> target,
                     std::function<void(Sidebar&, bool, ui::Context<Sidebar>&)> open) {
    // The enum value is the index, so kNavRowIds must keep the order of NavRow and have an entry
    // for each row.
    const auto id = sidebar::studio::kNavRowIds[static_cast<std::size_t>(which)];
    auto row = sidebar::studio::render_nav_row(c, look.z, id, icon, label, which == active)
                   .on_click(SidebarClickListener(cx, [open = std::move(open)](Sidebar& sb, const ui::ClickEvent& e, ui::Window&,
                                                                  ui::Context<Sidebar>& scx) {
                     // Holding Control on a click is passed on as the new_tab argument; what
                     // happens with it is up to the `open` function of that row.
                     open(sb, e.modifiers().control, scx);
                   }));
    // A row without a target still opens on a click but gets neither the target gestures nor the
    // "open in new tab" menu.
    if (target) {
      row = sidebar::attach_row_target_gestures(std::move(row), target, cx);
      row = std::move(row).on_mouse_down(
          ui::MouseButton::Right, cx.listener([t = *target](Sidebar& sb, const ui::MouseDownEvent& e, ui::Window& w,
                                                            ui::Context<Sidebar>& scx) {
            w.stop_propagation();
            sb.open_context_menu(e.position, sidebar::build_open_in_new_tab_menu(t, scx.weak_view()), w, scx);
          }));
    }
    // The label is moved only here, after render_nav_row has used it, so the tooltip reads the
    // same as the row.
    return ui::AnyElement(ui::set_text_tooltip(std::move(row), "studio-" + std::string(id), std::move(label)));
  };
  // Adapts a Sidebar member function taking (bool, context) to the function shape nav_row expects,
  // so the simple rows need no lambda each.
  auto page = [](void (Sidebar::*open)(bool, ui::Context<Sidebar>&)) {
    return [open](Sidebar& sb, bool new_tab, ui::Context<Sidebar>& scx) { (sb.*open)(new_tab, scx); };
  };
  auto page_target = [](PageLocation location) { return std::optional(NavTarget{NavTarget::Page{std::move(location)}}); };

  const PageLocation conversations_page = page_location::List{ListingKind::conversations};
  std::optional<NavTarget> conversations_target;
  std::function<void(Sidebar&, bool, ui::Context<Sidebar>&)> open_conversations;
  if (latest) {
    // If the latest conversation has no tab, the target stays empty: the row can still open the
    // record but has nothing to offer for a new tab.
    if (latest->tab) conversations_target = NavTarget{NavTarget::Space{latest->space_id, latest->tab->id, std::nullopt}};
    // Copies the record, since the click comes after this frame's list is gone. The new_tab flag
    // is ignored here: open_space_of_record takes no such argument.
    open_conversations = [conversation = *latest](Sidebar& sb, bool, ui::Context<Sidebar>& scx) {
      sb.open_space_of_record(conversation, scx);
    };
  } else {
    // With no conversation at all, the row leads to the conversations list, both as target and on
    // click.
    conversations_target = page_target(conversations_page);
    open_conversations = page(&Sidebar::open_conversations_list);
  }
  const PageLocation issues_page = page_location::Issues{"active"};
  const PageLocation documents_page = page_location::List{ListingKind::documents};
  auto nav = ui::div()
                 .id("studio-nav")
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .mr(ui::rems(0.75f))
                 .p(look.px(2))
                 .gap(ui::rems(0.25f))
                 .rounded(look.px(8))
                 .bg(hsla(c.control()))
                 .child(nav_row(NavRow::Home, "home", "Home", page_target(page_location::Home{}), page(&Sidebar::open_home_page)))
                 .child(nav_row(NavRow::Conversations, "comment", "Conversations", conversations_target,
                                std::move(open_conversations)))
                 .child(nav_row(NavRow::Requests, "issues", studio ? "Requests" : "Issues", page_target(issues_page),
                                page(&Sidebar::open_active_issues)))
                 .child(nav_row(NavRow::Documents, "brain", "Documents", page_target(documents_page),
                                page(&Sidebar::open_documents_list)));
  // Progress is left out while all workspaces are shown. The other four rows are present in either
  // case.
  if (!all_workspaces_)
    nav = std::move(nav).child(nav_row(NavRow::Progress, "pipeline", studio ? "Progress" : "Shipping",
                                       page_target(page_location::Pipeline{}), page(&Sidebar::open_pipeline_page)));

  StudioParts out{ui::AnyElement(std::move(nav)), {}};

  // ---- The documents tree, while the Documents row is lit ----
  // The section's plus and a right click on the free space under the tree both offer the
  // current workspace's "New document" and "New folder" at its top level.
  if (active == NavRow::Documents) {
    // Hands over a way to build the menu instead of a finished one, so it is made when the plus
    // button asks for it.
    auto new_document_menu = [](Sidebar& sb, ui::Context<Sidebar>& scx) {
      return sb.build_new_document_menu(std::nullopt, std::nullopt, scx.weak_view());
    };
    out.items.push_back(studio_section(*this, "documents", "Documents", render_documents_section(cx),
                                       std::nullopt, cx, new_document_menu));
    // Grows to fill the space left under the tree and keeps a minimum height, so there is
    // somewhere to right-click even when the tree is long.
    out.items.push_back(ui::AnyElement(
        ui::div()
            .id("studio-documents-tail")
            .flex_1()
            .min_h(look.px(24))
            .on_mouse_down(ui::MouseButton::Right,
                           cx.listener([](Sidebar& sb, const ui::MouseDownEvent& e, ui::Window& w,
                                          ui::Context<Sidebar>& scx) {
                             w.stop_propagation();
                             sb.open_context_menu(e.position,
                                                      sb.build_new_document_menu(std::nullopt, std::nullopt,
                                                                                 scx.weak_view()),
                                                      w, scx);
                           }))));
    // Leaving here means the search field, dashboards and conversation lists are not built at all
    // on the Documents page.
    return out;
  }

  // ---- Header: new conversation and the search ----
  auto new_row = ui::build_list_row_static_id(cx.app(), "studio-new")
                     .flex_1()
                     .min_w(ui::px(0))
                     .child(ui::make_icon("plus", look.zoomed(14), hsla(c.fg_subtle())))
                     .child(ui::div().flex_1().min_w(ui::px(0)).child(ui::build_truncated_label("New conversation")))
                     .on_click(SidebarClickListener(cx, [](Sidebar& sb, const ui::ClickEvent&, ui::Window& w, ui::Context<Sidebar>& scx) {
                       sb.start_new_conversation(w, scx);
                     }));
  // Dimmed but still clickable on purpose of the retry: after a failed load, a click on this row
  // is what sends the request again.
  if (st.chat_available == ChatAvailable::Undecided) new_row = std::move(new_row).opacity(0.6f);
  auto search_button = ui::build_icon_button(look, {"studio-search", "search", hsla(c.fg_subtle()), 28, 14, 6.0f})
                           .relative()
                           .on_click(SidebarClickListener(cx, [](Sidebar& sb, const ui::ClickEvent&, ui::Window& w,
                                                    ui::Context<Sidebar>& scx) { sb.toggle_studio_search(w, scx); }));
  if (st.studio_search_open) search_button = std::move(search_button).bg(hsla(c.hover()));
  auto head = ui::div()
                  .id("studio-head")
                  .flex_col()
                  .gap(look.px(4))
                  .child(ui::div()
                             .flex_row()
                             .items_center()
                             .gap(look.px(4))
                             .child(std::move(new_row))
                             .child(ui::set_text_tooltip(std::move(search_button), "studio-search",
                                                              "Search conversations")));
  // The flag alone is not enough, because the input is created lazily and is dereferenced below.
  if (st.studio_search_open && st.conversation_search) {
    auto field = ui::div()
                     .id("studio-search-field")
                     .flex_row()
                     .items_center()
                     .gap(ui::rems(0.5f))
                     .h(look.px(28))
                     .rounded(look.px(6))
                     .border_1()
                     .border_color(hsla(c.line()))
                     .bg(hsla(c.panel()))
                     .px(ui::rems(0.5f))
                     .capture_key_down(cx.listener([](Sidebar& sb, const ui::KeyDownEvent& e, ui::Window& w,
                                                      ui::Context<Sidebar>& scx) {
                       // Listens in the capture phase, so it sees Escape before the text input
                       // does. Other keys return untouched and reach the input as usual.
                       if (e.keystroke.key != "escape") return;
                       w.stop_propagation();
                       sb.toggle_studio_search(w, scx);
                     }))
                     .child(ui::make_icon("search", look.zoomed(12), hsla(c.fg_faint())))
                     .child(ui::div().flex_1().min_w(ui::px(0)).text_size(look.px(13)).child(
                         ui::kit::text_input(*st.conversation_search).id("studio-search-input").appearance(false)));
    head = std::move(head).child(std::move(field));
  }
  out.items.push_back(ui::AnyElement(std::move(head)));

  // ---- The lists ----
  std::string query;
  // Text counts only while the search is open. It is trimmed, so a query of nothing but spaces
  // becomes empty and filters like no search.
  if (st.studio_search_open && st.conversation_search) query = std::string(core::trim(st.conversation_search->read(cx.app()).text()));
  // Read once, so all three day boundaries come from the same instant even if midnight passes
  // during the render.
  const std::int64_t now = now_ms();
  namespace ch = state::conversation_history;
  const std::array<std::int64_t, 3> day_starts = {ch::day_start_before(now, 0), ch::day_start_before(now, 1),
                                                  ch::day_start_before(now, 6)};
  const auto history =
      ch::group_conversations(chats, pinned_conversations(),
                              query, day_starts);
  const auto& loaded = dashboards;
  // Static so that the choice below is between two lasting lists and binds without a copy. The
  // has_value() argument then tells "not loaded yet" apart from "loaded and empty", which look
  // alike as lists.
  static const std::vector<records::Dashboard> kNone;
  const auto boards =
      state::dashboards::filter_and_order(loaded ? *loaded : kNone, pinned_dashboards(), query, loaded.has_value());
  if (boards.show_section) {
    std::vector<ui::AnyElement> rows = sidebar::render_dashboard_rows(*this, boards.shown, cx);
    std::optional<std::string> open_key;
    // The hint row is added after the rows are built, and the section is given its open_key in the
    // same branch, so hint and closed start go together.
    if (boards.shown.empty()) {
      rows.push_back(sidebar::render_empty_row(look, "Ask in a conversation for a dashboard and save it here",
                                               "studio-dashboards-empty"));
      open_key = std::string(kEmptyDashboardsKey);
    }
    out.items.push_back(studio_section(*this, "studio-dashboards", "Dashboards", std::move(rows), open_key, cx));
  } else if (const auto& failed = dashboards_failure; failed && !loaded && query.empty()) {
    // Dashboards that never came are no "none": the section stays and says why, with a way to
    // ask again.
    auto rows = sidebar::render_failed_rows("studio-dashboards-error",
                                            api::load_failure_sentence("the dashboards", *failed),
                                            [](Sidebar&, ui::Context<Sidebar>&) {
                                              // Trying again means bumping the same topic that
                                              // delete_dashboard bumps, so this button needs no
                                              // fetch of its own.
                                              state::changes::bump(state::changes::ChangeTopic::dashboards);
                                            },
                                            cx);
    // No open_key here, unlike the empty case: the failure message should not start out hidden in
    // a closed section.
    out.items.push_back(
        studio_section(*this, "studio-dashboards", "Dashboards", std::move(rows), std::nullopt, cx));
  }
  if (!history.pinned.empty()) {
    out.items.push_back(studio_section(*this, "studio-pinned", "Pinned", sidebar::render_studio_conversation_rows(*this, history.pinned, cx),
                                       std::nullopt, cx));
  }
  // Follows the order that group_conversations returned. The group value indexes kGroupIds and
  // kGroupLabels, so these arrays must match the enum's order.
  for (const auto& [group, conversations] : history.groups) {
    auto rows = sidebar::render_studio_conversation_rows(*this, conversations, cx);
    const auto i = static_cast<std::size_t>(group);
    out.items.push_back(studio_section(*this, std::string(ch::kGroupIds[i]), std::string(ch::kGroupLabels[i]),
                                       std::move(rows), std::nullopt, cx));
  }
  // Looks at the dashboards too: a query that matches one dashboard and no conversation shows no
  // message. An empty dashboards section with only its hint still counts as nothing shown, so "No
  // conversations yet." appears under it.
  if (history.pinned.empty() && history.groups.empty() && boards.shown.empty())
    out.items.push_back(sidebar::render_empty_row(
        look, query.empty() ? "No conversations yet." : "No conversation matches.", "studio-empty"));
  return out;
}

}  // namespace views::sidebar
