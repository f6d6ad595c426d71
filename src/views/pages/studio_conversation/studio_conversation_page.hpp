#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "core/error.hpp"
#include "records/conversations.hpp"
#include "records/dashboards.hpp"
#include "records/library.hpp"
#include "ui/ui.hpp"
#include "views/chat/chat_view.hpp"
#include "views/page_request.hpp"
#include "views/pages/studio_conversation/studio_tasks.hpp"

// The studio's page of one conversation: its label, then its chat (the window's pooled chat view,
// so the transcript survives the page), or a notice that it is not a chat yet with the button
// that makes it one, or a notice to pick a conversation. When the conversation wrote pages, a bar
// above the chat opens the newest and saves it as a dashboard (or opens the dashboard made from it).
namespace views::studio_conversation {

class StudioConversationPage {
 public:
  static constexpr std::string_view kTypeName = "StudioConversationPage";
  using Cx = ui::Context<StudioConversationPage>;

  StudioConversationPage(api::client::Client host, std::optional<std::string> conversation_id, Cx& cx);
  ui::AnyElement render(ui::Window& window, Cx& cx);

  // What the root view hands over from the sidebar's lists: the conversation's record (none while
  // unknown or once it is gone) and the workspace's dashboards.
  void set_conversation(std::optional<records::ConversationSummary> summary, Cx& cx);
  void set_dashboards(std::vector<records::Dashboard> dashboards, Cx& cx);

  void apply_pages(core::Result<std::vector<records::ConversationPage>> result, Cx& cx);
  // The end of a save as dashboard: the new dashboard listed and kept as the one made last (the
  // dashboards counted as changed), or a notice in `window` saying why not.
  void apply_saved_dashboard(core::Result<records::Dashboard> answer, ui::Window& window, Cx& cx);
  void save_as_dashboard(ui::Window& window, Cx& cx);
  // The foreground half of a save: its answer applied in the page's window (a page or window gone
  // by then drops it).
  void finish_dashboard_save(core::Result<records::Dashboard> answer, ui::Window& window, Cx& cx);
  void open_dashboard(std::string dashboard_id, Cx& cx);
  void open_page(ui::Window& window, Cx& cx);
  void confirm_restart(ui::Window& window, Cx& cx);
  void open_as_chat(ui::Window& window, Cx& cx);
  // The switch's background step: the conversation goes to chat on the host.
  static core::Result<void> switch_to_chat_in_background(const api::client::Client& host, const std::string& id);
  void apply_open_as_chat(core::Result<void> result, ui::Window& window, Cx& cx);
  // The pages loop's background body: GET "/api/conversations/{id}/pages".
  static core::Result<std::vector<records::ConversationPage>> fetch_pages(const api::client::Client& host, const std::string& id);

  // What its tasks change (the rules they follow are `tasks::studio`'s).
  tasks::studio::StudioPageState& studio_page() { return state_; }

  // Where the page is kept in the history and the app tabs: the conversation's space and, when
  // the conversation has one, its tab; nothing while no conversation is shown.
  struct SavedLocation {
    std::string space_id;
    std::optional<std::string> tab_id;
    bool operator==(const SavedLocation&) const = default;
  };
  std::optional<SavedLocation> saved_location() const;

  const std::optional<std::string>& conversation_id() const { return conversation_id_; }
  const std::optional<records::ConversationSummary>& summary() const { return state_.summary; }
  const std::vector<records::ConversationPage>& pages() const { return state_.pages; }
  const std::vector<records::Dashboard>& dashboards() const { return state_.dashboards; }
  const std::optional<std::string>& open_error() const { return open_error_; }
  bool saving_dashboard() const { return state_.saving_dashboard; }
  bool summary_seen() const { return state_.summary_seen; }
  const std::optional<ui::View<chat::ChatView>>& chat_view() const { return chat_view_; }

 private:
  // The end of the mode request, in the page's window; a page or window gone by then drops the
  // answer.
  static void finish_open_as_chat(StudioConversationPage& page, core::Result<void> result, ui::Window& window, Cx& cx);

  // The pages loop of a page built for a conversation, held for the page's lifetime.
  ui::Task<> refresh_pages(Cx& cx);

  ui::AnyElement render_empty_state(ui::App& app, std::string title, std::string description,
                                    std::optional<ui::AnyElement> action);
  ui::AnyElement render_page_bar(ui::App& app, Cx& cx);
  ui::AnyElement render_chat(ui::Window& window, Cx& cx);

  tasks::studio::StudioPageState state_;
  std::optional<std::string> conversation_id_;
  std::optional<std::string> open_error_;
  ui::Task<> refresh_task_;
  api::client::Client host_;
  std::optional<ui::View<chat::ChatView>> chat_view_;
  ui::Subscription chat_subscription_;
};

// The first dashboard of `dashboards` made from `page` of `conversation`, if any.
const records::Dashboard* dashboard_of_page(const std::vector<records::Dashboard>& dashboards,
                                            const std::string& conversation, const std::string& page);

// The page for a studio conversation location (none for any other).
std::optional<ui::AnyView> build_studio_page(const PageRequest& request, ui::App& app);

// When `page` is a studio conversation page, hands it its conversation and the workspace's
// dashboards out of the sidebar's lists (handed over by the root view) and gives true; else false.
bool push_sidebar_conversation(const ui::AnyView& page, const std::vector<records::ConversationSummary>& conversations,
                               const std::optional<std::vector<records::Dashboard>>& listed_dashboards, ui::App& app);

}  // namespace views::studio_conversation
