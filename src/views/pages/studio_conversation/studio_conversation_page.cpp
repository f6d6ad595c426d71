/*
 * Shows one studio conversation: as a chat, with a bar for the page it wrote, as an offer to turn
 * it into a chat, or as a notice when there is nothing to show. The conversation's record and the
 * dashboards are pushed in from the sidebar's lists, while its pages come from a task started in
 * the constructor. All of these land in state_, from which render picks its branch. The chat view
 * is held apart from state_, taken from the window's pool when first drawn and dropped when the
 * conversation needs another. Switching to a chat goes through confirm_restart, open_as_chat and
 * apply_open_as_chat in turn.
 */
#include "views/pages/studio_conversation/studio_conversation_page.hpp"

#include <chrono>

#include <fmt/format.h>

#include "api/failure.hpp"
#include "api/client_chat.hpp"
#include "api/client_dashboards.hpp"
#include "state/changes/changes.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/change_counters.hpp"
#include "views/chat/chat_pool.hpp"
#include "views/dialogs.hpp"
#include "views/host_call.hpp"
#include "views/host_session.hpp"
#include "views/page_event.hpp"
#include "views/pages/dashboard/open_in_browser.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/terminal/pane_pool.hpp"

namespace views::studio_conversation {

using ui::hsla;
using ui::Look;
using Cx = StudioConversationPage::Cx;

namespace {

// Dimmed, the arrow cursor and no click while its request is in flight.
ui::Div unavailable(ui::Div button) {
  // The empty hover style takes the place of the button's own, so it does not react under the
  // pointer. Only the look is handled here: the caller has to leave out the click handler.
  return std::move(button).opacity(0.5f).cursor(ui::Cursor::Arrow).hover(ui::HoverStyle());
}

}  // namespace

// Both fields must match, since a dashboard of the same conversation made from another page is not
// this page's. The optionals are tested before they are read, so a dashboard without a
// conversation or a source path does not match. The first match wins, and the pointer leads into
// `dashboards`, so it must not be kept past a change to that vector.
const records::Dashboard* dashboard_of_page(const std::vector<records::Dashboard>& dashboards,
                                            const std::string& conversation, const std::string& page) {
  for (const auto& d : dashboards)
    if (d.conversation_id && *d.conversation_id == conversation && d.source_path && *d.source_path == page) return &d;
  return nullptr;
}

// The task is started in the body because refresh_pages reads host_ and conversation_id_, which
// must be initialised by then. Without an id nothing is fetched.
StudioConversationPage::StudioConversationPage(api::client::Client host, std::optional<std::string> conversation_id,
                                               Cx& cx)
    : conversation_id_(std::move(conversation_id)), host_(std::move(host)) {
  // The pages a conversation wrote land in the library: fetched again when it changes, or each minute.
  if (conversation_id_) refresh_task_ = refresh_pages(cx);
}

// Dereferences conversation_id_ without a test, so it may be called only on a page that has an id.
ui::Task<> StudioConversationPage::refresh_pages(Cx& cx) { return tasks::studio::refresh_pages(cx, host_, *conversation_id_); }

void StudioConversationPage::finish_dashboard_save(core::Result<records::Dashboard> answer, ui::Window& window, Cx& cx) {
  apply_saved_dashboard(std::move(answer), window, cx);
}

void StudioConversationPage::set_conversation(std::optional<records::ConversationSummary> summary, Cx& cx) {
  // The helper's answer tells whether the chat has to be dropped, not whether anything changed, so
  // the redraw below is asked for in both cases.
  if (tasks::studio::set_conversation(state_, std::move(summary))) {
    // The chat is fetched from the pool again at the next render: the conversation may have just
    // become a chat, or stopped being one.
    chat_view_.reset();
    // Goes together with the view it listened to; render_chat makes both anew when chat_view_ is
    // empty.
    chat_subscription_ = {};
  }
  cx.notify();
}

// No record gives no location at all, while a record without a tab gives the space alone.
std::optional<StudioConversationPage::SavedLocation> StudioConversationPage::saved_location() const {
  if (!state_.summary) return std::nullopt;
  SavedLocation at{state_.summary->space_id, std::nullopt};
  if (state_.summary->tab) at.tab_id = state_.summary->tab->id;
  return at;
}

// Redraws only when the helper reports a change, so push_sidebar_conversation can call it on each
// of its runs.
void StudioConversationPage::set_dashboards(std::vector<records::Dashboard> dashboards, Cx& cx) {
  if (tasks::studio::set_dashboards(state_, std::move(dashboards))) cx.notify();
}

// The whole result is passed on, failure included, so the helper decides what a failed fetch does
// to the pages already held.
void StudioConversationPage::apply_pages(core::Result<std::vector<records::ConversationPage>> result, Cx& cx) {
  if (tasks::studio::apply_pages(state_, std::move(result))) cx.notify();
}

void StudioConversationPage::apply_saved_dashboard(core::Result<records::Dashboard> answer, ui::Window& window, Cx& cx) {
  // `answer` is not moved here because its error is still read on the next line. The state takes
  // the answer on success and on failure alike.
  tasks::studio::apply_saved_dashboard(state_, answer);
  if (!answer) notify_failure(window, "Could not save the dashboard", answer.error());
  cx.notify();
}

void StudioConversationPage::save_as_dashboard(ui::Window& window, Cx& cx) {
  // front() on an empty vector is undefined, so the test must come first. Only the first page is
  // saved, the same one that the page bar names.
  if (!conversation_id_ || state_.pages.empty()) return;
  // The window goes along as a handle and not as a reference, because the request ends after this
  // call, when the window may be gone.
  tasks::studio::save_as_dashboard(*this, cx, window.handle(), host_, *conversation_id_, state_.pages.front().path);
}

// Has the shape of the callback given to run_host_call, with the page as an argument, and hands
// the result to the member that applies it.
void StudioConversationPage::finish_open_as_chat(StudioConversationPage& page, core::Result<void> result,
                                                 ui::Window& window, Cx& cx) {
  page.apply_open_as_chat(std::move(result), window, cx);
}

void StudioConversationPage::open_dashboard(std::string dashboard_id, Cx& cx) {
  cx.emit(PageEvent{page_event::Open{PageLocation(page_location::Dashboard{std::move(dashboard_id)})}});
}

void StudioConversationPage::open_page(ui::Window& window, Cx& cx) {
  // The record is needed as well as the page, because the source is named by conversation id and
  // path together. A click that arrives after either has gone is ignored.
  if (!state_.summary || state_.pages.empty()) return;
  const auto& page = state_.pages.front();
  pages::dashboard::open_page_in_browser(cx, window, host_,
                                         pages::dashboard::ConversationPageSource{state_.summary->id, page.path}, page.name);
}

void StudioConversationPage::confirm_restart(ui::Window& window, Cx& cx) {
  if (!state_.summary) return;
  auto question = tasks::studio::restart_question(*state_.summary);
  // No question means that nothing needs confirming and the switch goes ahead; it does not mean
  // that the switch is refused.
  if (!question) {
    // An idle agent switches at once, once the click's own update has ended.
    cx.defer([handle = window.handle()](StudioConversationPage& page, Cx& pcx) {
      // The deferred call runs later, so the window is looked up again by its handle. If it has
      // closed by then, nothing is switched.
      if (ui::Window* w = pcx.app().window(handle)) page.open_as_chat(*w, pcx);
    });
    // Needed because the code below dereferences the question, which is empty on this path.
    return;
  }
  // The dialog may outlast the page, so it holds the page weakly. The switch itself starts only
  // from the confirm callback.
  dialogs::open_confirm(
      std::move(*question),
      [weak = cx.weak_view()](ui::Window& w, ui::App& app) {
        (void)weak.update(app, [&](StudioConversationPage& page, Cx& pcx) { page.open_as_chat(w, pcx); });
      },
      window);
}

void StudioConversationPage::open_as_chat(ui::Window& window, Cx& cx) {
  // Tested again although confirm_restart did so: a deferred step or an open dialog lies between
  // the two, and the record may have been cleared meanwhile.
  if (!state_.summary) return;
  // The id is copied into the lambda and the client arrives as its argument, so the host call does
  // not read the page while it runs. The page is touched again only in finish_open_as_chat.
  run_host_call(
      host_,
      [id = state_.summary->id](const api::client::Client& host) { return switch_to_chat_in_background(host, id); },
      &StudioConversationPage::finish_open_as_chat,
      window, cx);
}

// Works from its arguments alone, as switch_to_chat_in_background does, so neither needs the page
// to be in a particular state.
core::Result<std::vector<records::ConversationPage>> StudioConversationPage::fetch_pages(const api::client::Client& host,
                                                                                         const std::string& id) {
  return api::client::list_conversation_pages(host, id);
}

core::Result<void> StudioConversationPage::switch_to_chat_in_background(const api::client::Client& host,
                                                                        const std::string& id) {
  return api::client::set_conversation_mode(host, id, true);
}

void StudioConversationPage::apply_open_as_chat(core::Result<void> result, ui::Window& window, Cx& cx) {
  if (!result) {
    // A failure changes nothing but the error text, which render puts below the offer to switch,
    // so the user can try again from there. A later success clears it.
    open_error_ = api::shown_error_text(result.error());
  } else {
    // The terminal and any chat made before belong to the conversation as it was.
    if (state_.summary) {
      auto pool = terminal::pool_for(window, cx.app());
      // This is the key render_chat uses: for a conversation with id 42 the entries are "chat:42"
      // and "agent:42". If the first stayed in the pool, the next render would get the old chat
      // view back.
      pool->remove_terminal("chat:" + state_.summary->id);
      pool->remove_terminal("agent:" + state_.summary->id);
    }
    // Emptying the pool is not enough, because render_chat asks the pool only while chat_view_ is
    // empty.
    chat_view_.reset();
    chat_subscription_ = {};
    open_error_.reset();
    state::changes::bump(state::changes::ChangeTopic::conversations);
    // The record in chat mode comes with the app's next list of conversations, asked for now:
    // the host may never say that it changed.
    cx.emit(PageEvent{page_event::ConversationsChanged{}});
  }
  cx.notify();
}

ui::AnyElement StudioConversationPage::render_empty_state(ui::App& app, std::string title, std::string description,
                                                          std::optional<ui::AnyElement> action) {
  const Look look(app);
  auto notice = ui::div()
                    .id("studio-notice")
                    .flex_grow()
                    .min_h(ui::px(0))
                    .flex_col()
                    .items_center()
                    .justify_center()
                    .gap(ui::rems(0.5f))
                    .child(ui::div()
                               .size(look.px(36))
                               .rounded_full()
                               .flex_row()
                               .items_center()
                               .justify_center()
                               .bg(hsla(look.c().control()))
                               .child(ui::make_icon("comment", look.zoomed(18), hsla(look.c().fg_subtle()))))
                    .child(ui::div().text_size(look.px(15)).font_medium().text_color(hsla(look.c().fg())).child(
                        ui::text(std::move(title))))
                    .child(ui::div().text_size(look.px(13)).text_color(hsla(look.c().fg_subtle())).child(
                        ui::text(std::move(description))));
  // The wrapper and its margin come only with an action, so a notice without one has no extra gap
  // below the text.
  if (action) notice = std::move(notice).child(ui::div().mt(ui::rems(0.5f)).child(std::move(*action)));
  return notice;
}

// Requires a record and at least one page, and tests for neither; render calls it only where both
// are known to be there.
ui::AnyElement StudioConversationPage::render_page_bar(ui::App& app, Cx& cx) {
  const Look look(app);
  // The reference into state_.pages is used only while the bar is built. The click handlers do not
  // capture it: open_page and save_as_dashboard look up the first page again, so a refresh between
  // drawing and clicking counts.
  const auto& page = state_.pages.front();
  auto open = ui::render_button(app, "studio-page-open", "open", "Open", ui::ButtonStyle::ControlBordered)
                  .on_click([weak = cx.weak_view()](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                    (void)weak.update(a, [&](StudioConversationPage& p, Cx& pcx) { p.open_page(w, pcx); });
                  });
  ui::Div dashboard = ui::div();
  // The choice of button rests on the listed dashboards, so "Save as dashboard" gives way to "Open
  // dashboard" once the list holds one made from this page.
  if (const auto* made = dashboard_of_page(state_.dashboards, state_.summary->id, page.path)) {
    // The handler copies the id because `made` points into state_.dashboards, which may be
    // replaced before the click.
    dashboard = ui::render_button(app, "studio-page-dashboard", "dashboard", "Open dashboard",
                                      ui::ButtonStyle::ControlBordered)
                    .on_click([weak = cx.weak_view(), id = made->id](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                      (void)weak.update(a, [&](StudioConversationPage& p, Cx& pcx) { p.open_dashboard(id, pcx); });
                    });
  } else {
    dashboard = ui::render_button(app, "studio-page-save", std::nullopt, "Save as dashboard",
                                      ui::ButtonStyle::Accent);
    // While a save is under way the button gets no handler at all, so a second click cannot start
    // another save.
    if (state_.saving_dashboard) {
      dashboard = unavailable(std::move(dashboard));
    } else {
      dashboard = std::move(dashboard).on_click([weak = cx.weak_view()](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
        (void)weak.update(a, [&](StudioConversationPage& p, Cx& pcx) { p.save_as_dashboard(w, pcx); });
      });
    }
  }
  // The name takes the free width, and its minimum width of 0 lets it shrink below the length of
  // its text. A long name is therefore truncated instead of pushing the two buttons out of the
  // bar.
  return ui::div()
      .id("studio-page-bar")
      .h(look.px(40))
      .flex_none()
      .flex_row()
      .items_center()
      .gap(ui::rems(0.5f))
      .px(ui::rems(1))
      .border_b(1)
      .border_color(hsla(look.c().line()))
      .bg(hsla(look.c().panel()))
      .child(ui::make_icon("dashboard", look.zoomed(14), hsla(look.c().fg_subtle())))
      .child(ui::div()
                 .id("studio-page-name")
                 .flex_grow()
                 .min_w(ui::px(0))
                 .text_size(look.px(13))
                 .font_medium()
                 .text_color(hsla(look.c().fg()))
                 .child(ui::text(page.name).truncate()))
      .child(std::move(open))
      .child(std::move(dashboard));
}

ui::AnyElement StudioConversationPage::render_chat(ui::Window& window, Cx& cx) {
  // Runs on the first draw and again after the view was dropped; other renders reuse chat_view_.
  // The block reads state_.summary unchecked, so render calls this only with a record.
  if (!chat_view_) {
    const std::string id = state_.summary->id;
    std::optional<std::string> tool;
    // A record without a prefix leaves `tool` without a value, so an empty string is not passed on
    // as if it were a tool's name.
    if (auto prefix = records::ConversationSummary::take_seat_prefix(*state_.summary); !prefix.empty()) tool = std::string(prefix);
    // apply_open_as_chat builds the same key to remove the entry, so the two must change together.
    const std::string key = "chat:" + id;
    auto pool = terminal::pool_for(window, cx.app());
    // A chat already in the pool under this key is used again, so a page built anew in the same
    // window can pick up the existing view.
    auto chat = pool->get_or_create_chat_view(key, views::host_api(cx.app()), id, tool, cx.app());
    // Only this chat is named as one to keep. Another view that the page should hold in the pool
    // would have to be added to this list.
    state::terminal_pool::keep_only(*pool, {key}, cx.app());
    // Another tool picked in a chat with messages asks for a new chat beside it.
    chat_subscription_ = cx.template subscribe<chat::NewChatRequest>(
        chat, [](StudioConversationPage& page, ui::View<chat::ChatView>&, const chat::NewChatRequest& request, Cx& pcx) {
          std::optional<std::string> space;
          // An empty space id becomes no value rather than an empty string. The record is read
          // when the request arrives and not when the chat was made, so the new tab goes to the
          // space the conversation is in by then.
          if (page.state_.summary && !page.state_.summary->space_id.empty()) space = page.state_.summary->space_id;
          pcx.emit(PageEvent{page_event::StartTab{space, "", {}, page_event::StartKind::Foreground,
                                                  request.launch_options, {}}});
        });
    // Set last, so a chat_view_ that is present means its subscription has been made too.
    chat_view_ = chat;
  }
  return ui::div().flex_grow().min_h(ui::px(0)).flex_col().child(ui::cached(*chat_view_));
}

// The cases are tested in a fixed order: a record in chat mode, a record in another mode, no
// conversation to wait for, and last a record that is still expected.
ui::AnyElement StudioConversationPage::render(ui::Window& window, Cx& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const std::string title = state_.summary ? records::ConversationSummary::format_label(*state_.summary) : std::string("Conversation");
  auto root = ui::div()
                  .id("studio-conversation")
                  .size_full()
                  .flex_col()
                  .bg(hsla(look.c().app()))
                  .child(ui::div()
                             .id("studio-header")
                             .h(look.px(40))
                             .flex_none()
                             .flex_row()
                             .items_center()
                             // The window's sidebar toggle (8 in from the card's corner) stands over
                             // the left end of every page header: at 1 rem it covered the title's
                             // first word, so the title starts clear of it.
                             .pl(look.px(48))
                             .pr(ui::rems(1))
                             .border_b(1)
                             .border_color(hsla(look.c().line()))
                             .child(ui::div()
                                        .id("studio-title")
                                        .min_w(ui::px(0))
                                        .font_medium()
                                        .text_color(hsla(look.c().fg()))
                                        .child(ui::text(title).truncate())));
  // This test and the one for pages below are what render_chat and render_page_bar rely on when
  // they dereference the record and take the first page.
  if (state_.summary && state_.summary->mode == records::ConversationMode::Chat) {
    auto body = ui::div().flex_1().min_h(ui::px(0)).flex_col();
    if (!state_.pages.empty()) body = std::move(body).child(render_page_bar(app, cx));
    return std::move(root).child(std::move(body).child(render_chat(window, cx)));
  }
  if (state_.summary) {
    auto action = ui::render_button(app, "open-as-chat", std::nullopt, "Open as chat", ui::ButtonStyle::Accent)
                      .on_click([weak = cx.weak_view()](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                        (void)weak.update(a, [&](StudioConversationPage& p, Cx& pcx) { p.confirm_restart(w, pcx); });
                      });
    auto notice = render_empty_state(app, "This conversation is not a chat yet",
                                "It was started another way. Open it as a chat to continue here.",
                                ui::AnyElement(std::move(action)));
    // Without an error the notice is the whole body. With one, a column holds both: the notice
    // grows to fill the height and the error text sits at the bottom.
    if (!open_error_) return std::move(root).child(std::move(notice));
    return std::move(root).child(ui::div()
                                     .flex_grow()
                                     .min_h(ui::px(0))
                                     .flex_col()
                                     .child(std::move(notice))
                                     .child(ui::div()
                                                .id("open-as-chat-error")
                                                .text_size(look.px(12))
                                                .text_color(hsla(look.c().danger()))
                                                .flex_row()
                                                .justify_center()
                                                .pb(ui::rems(1))
                                                .child(ui::text(*open_error_))));
  }
  // A page whose record was seen before and is now absent is treated like a page without an id:
  // both ask the user to pick a conversation.
  if (!conversation_id_ || state_.summary_seen)
    return std::move(root).child(
        render_empty_state(app, "Pick a conversation", "Choose one on the left, or start a new one.", std::nullopt));
  // There is an id but its record has not come yet. The body stays blank, so the request to pick a
  // conversation does not flash up before the first list arrives.
  return std::move(root).child(ui::div().flex_grow());
}

std::optional<ui::AnyView> build_studio_page(const PageRequest& request, ui::App& app) {
  const auto* location = std::get_if<page_location::StudioConversation>(&request.location);
  if (!location) return std::nullopt;
  std::optional<std::string> id;
  // An empty id in the location means no conversation. Kept as a missing value, it makes the
  // constructor start no fetch and render ask for a choice.
  if (!location->id.empty()) id = location->id;
  return ui::AnyView(
      app.new_view<StudioConversationPage>([&](Cx& cx) { return StudioConversationPage(host_api(app), id, cx); }));
}

bool push_sidebar_conversation(const ui::AnyView& page, const std::vector<records::ConversationSummary>& conversations,
                               const std::optional<std::vector<records::Dashboard>>& listed_dashboards, ui::App& app) {
  auto studio = page.downcast<StudioConversationPage>();
  // The return value tells whether `page` is a studio page, not whether anything on it changed.
  if (!studio) return false;
  // The reference leads into the page, so it is used only for the lookup here and not during the
  // update below.
  const auto& id = studio->read(app).conversation_id();
  // Stays empty when the id is not in the list, which tells the page that its record is gone. The
  // loop runs to the end, so if an id occurred twice the later entry would be taken.
  std::optional<records::ConversationSummary> summary;
  if (id)
    for (const auto& c : conversations)
      if (c.id == *id) summary = c;
  // A dashboard list that has not arrived is handed over as an empty one.
  std::vector<records::Dashboard> dashboards;
  if (listed_dashboards) dashboards = *listed_dashboards;
  studio->update(app, [&](StudioConversationPage& p, Cx& pcx) {
    // The sidebar notifies on every hover: hand over only what changed.
    p.set_dashboards(std::move(dashboards), pcx);
    // set_conversation asks for a redraw on each call, so the comparison has to be made here.
    // set_dashboards makes its own and needs no test before it.
    if (p.summary() != summary) p.set_conversation(std::move(summary), pcx);
  });
  return true;
}

}  // namespace views::studio_conversation
