#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "core/error.hpp"
#include "records/agents.hpp"
#include "records/chat.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "state/home_prefs.hpp"
#include "views/chat/detail/model.hpp"
#include "views/chat/detail/parts.hpp"
#include "views/menu/popup.hpp"
#include "views/tasks/task_frame.hpp"

// The view of one agent conversation that runs as a chat: its transcript (loaded once, then
// followed through the host's live chat events, which resume where the transcript stands after
// a dropped stream), the composer that sends text and files, answers the agent's requests,
// changes the permission mode and stops the agent. One per conversation, kept by the window's
// pool under "chat:<conversation>" so the workbench's panes and the studio share it.
namespace views::chat {

// A request the user started from the chat (an answer, a mode change, an interrupt, an upload, an
// agent switch) failed: the error's text as a notification of the view's window.
void show_request_failure(ui::Window& window, const core::AppError& error);

// How many messages a long transcript draws at first, and how many more each time the reader
// reaches the top of what is drawn.
inline constexpr std::size_t kMessagePage = 60;

// The chat asks its holder (the pane or page that shows it) for a new chat beside it, started
// with these launch options: another tool was picked while this chat has messages.
struct NewChatRequest {
  json::Value launch_options;
  // The conversation the request came from: the new chat opens beside the pane that shows it.
  std::string conversation_id;
};

class ChatView {
 public:
  static constexpr std::string_view kTypeName = "ChatView";
  // The working indicator's dots [first, end): 4 × zoom, round, in `fg-faint`.
  static void push_working_dots(ui::App& app, std::vector<ui::AnyElement>& out, std::int32_t first, std::int32_t end);
  using Cx = ui::Context<ChatView>;

  ChatView(api::client::Client host, std::string conversation_id, std::optional<std::string> tool, Cx& cx);
  ui::AnyElement render(ui::Window& window, Cx& cx);

  void load_chat(Cx& cx);
  void load_context(Cx& cx);
  void send_message(OutgoingMessage message, Cx& cx);
  // What the composer holds, sent; nothing to send does nothing.
  void submit_input(Cx& cx);
  // Whether the host looks stuck (it has not answered for a while); while it does, the composer
  // sends nothing and is drawn again every second until the host answers.
  bool host_unreachable() const;
  void watch_host_while_unreachable(Cx& cx);
  void answer_request(std::string request_id, bool allow, std::optional<json::Value> answers, ui::Window& window,
                      Cx& cx);
  void send_question_answers(const records::ChatPart::Question& part, ui::Window& window, Cx& cx);
  // What a card would send now: its ticks and, for its questions without options, the words
  // written in their fields.
  QuestionSelections card_selections(const records::ChatPart::Question& part, const ui::App& app) const;
  void choose_option(const std::string& part_id, const std::string& question, const std::string& label,
                     bool multi_select, Cx& cx);
  void set_permission_mode(std::optional<std::string> mode_id, ui::Window& window, Cx& cx);
  void interrupt(ui::Window& window, Cx& cx);
  void toggle_fold(const std::string& key, Cx& cx);
  void attach_files(ui::Window& window, Cx& cx);
  // The dialog's answer: the picked files go to `attach_paths` while the view and its window last.
  static void finish_attach(std::optional<std::vector<std::filesystem::path>> paths, ui::WeakView<ChatView> view,
                            ui::WindowHandle window, ui::AsyncApp async);
  // Uploads local files and stages them (picked in the dialog or dropped on the chat).
  void attach_paths(std::vector<std::filesystem::path> paths, ui::Window& window, Cx& cx);
  // Takes the attachment at `index` off the message; an index past the list (it shrank since the
  // chip was drawn) does nothing.
  void on_attachment_remove_click(std::size_t index, Cx& cx);
  // One staged attachment's chip, the one at `position` ("attachment-<position>"): the attachment
  // pill for its name; a click removes that attachment through the weak handle.
  static ui::AnyElement render_pending_attachment(ui::App& app, const PendingAttachment& attachment,
                                                  std::size_t position, ui::WeakView<ChatView> view);
  void retry_last_sent(Cx& cx);
  // The last message's post is still out and the host's own copy of it has not come: it is
  // shown as waiting where it will stand.
  bool awaiting_hosts_copy() const;
  void dismiss_failure(Cx& cx);
  // Retry under a history that could not load: asks for it again, the placeholder shown meanwhile.
  void retry_load(Cx& cx);
  void jump_to_latest(Cx& cx);
  void open_mode_menu(ui::Window& window, Cx& cx);
  // One entry per permission mode: its label with its hint, checked when it is `current`; a pick
  // sets that mode on the chat behind `view`.
  static std::vector<menu::MenuEntry> permission_mode_entries(const std::vector<records::ChatPermissionModeOption>& options,
                                                              const std::optional<std::string>& current,
                                                              ui::WeakView<ChatView> view);
  // The composer's agent and model buttons; nothing opens before the context and the host's
  // agent options have both arrived.
  void open_agent_menu(ui::Window& window, Cx& cx);
  void open_model_menu(ui::Window& window, Cx& cx);
  // One weak handle to this view that every entry of a menu shares: an entry chosen after the view
  // was released does nothing.
  static std::shared_ptr<const ui::WeakView<ChatView>> shared_weak_handle(Cx& cx);
  // A pick from either menu: switched at once in an empty, idle chat; otherwise asked first
  // (a restart on the same tool, or a new chat on another).
  void switch_agent(state::AgentPick pick, ui::Window& window, Cx& cx);
  // The in-place switch's answer as it reaches the view in its window (skipped when either is gone).
  static void finish_agent_switch(ChatView& view, std::string tool, core::Result<void> result, ui::Window& window,
                                  Cx& cx);
  void apply_agent_switch(std::optional<core::AppError> error, std::string tool, ui::Window& window, Cx& cx);
  // The confirm actions of the two questions: restart on the pick (same session), or ask the holder
  // for a new chat started with these launch options.
  void confirm_agent_restart(state::AgentPick pick, ui::Window& window, Cx& cx);
  // The restart's background step: the conversation takes the account, model and effort at once.
  static core::Result<void> change_seat_in_background(const api::client::Client& host, const std::string& id,
                                                      const std::string& seat, const std::optional<std::string>& model,
                                                      const std::optional<std::string>& effort);
  void confirm_new_chat(json::Value launch_options, Cx& cx);
  // The composer's input: a change redraws (the send button follows the text); Enter without Shift
  // sends; Shift+Enter is the input's own line break.
  void handle_input_event(const ui::kit::InputChangeEvent& event, Cx& cx);
  void handle_input_event(const ui::kit::InputEnterEvent& event, Cx& cx);
  // Scrolling and pressing over the list decide whether it keeps the newest message in view.
  void handle_list_scroll_wheel(const ui::ScrollWheelEvent& event, Cx& cx);
  // A button pressed over the list, seen before anything inside it: the list stops following.
  void handle_list_mouse_down(Cx& cx);
  // A button released over the list: the next render follows again when the list was left
  // within 24 pixels of its bottom.
  void handle_list_mouse_up(Cx& cx);
  void handle_escape_key(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx);

  // The two loads' answers as they reach the view (skipped when it is gone): the whole chat, and
  // the conversation's context with the host's agent options.
  struct ContextLoad {
    core::Result<std::optional<records::AgentContext>> context;
    core::Result<records::AgentOptionsCatalog> options;
  };
  static void finish_chat_load(ChatView& view, core::Result<records::ChatHistory> result, Cx& cx);
  static void finish_context_load(ChatView& view, core::Result<ContextLoad> loaded, Cx& cx);
  // The live-event task: follows the conversation's chat stream for as long as the view lives,
  // reconnecting after a growing wait when the stream ends.
  static ui::Task<> run_live_events(tasks::ViewTask<ChatView> task);
  // The background half of the live events: reads the conversation's chat stream from `after`
  // until the host ends it or `closed` is set, sending every event into `tx`, then drops `tx`
  // (its only sender), which ends the channel.
  static core::Result<void> stream_live_events(api::client::Client host, std::string conversation_id,
                                               std::uint64_t after, std::shared_ptr<std::atomic<bool>> closed,
                                               core::Sender<records::ChatLiveEvent> tx);

  // The results of the loads and events, as the view takes them.
  void apply_chat_load(core::Result<records::ChatHistory> result, Cx& cx);
  void apply_context(core::Result<std::optional<records::AgentContext>> context,
                     core::Result<records::AgentOptionsCatalog> options, Cx& cx);
  void apply_live_item(records::ChatLiveEvent event, Cx& cx);
  // `text`: the message the answer is for.
  void apply_send_result(std::optional<core::AppError> error, const std::string& text, Cx& cx);
  // The host's answers to a send, a question or permission answer, a mode change and an interrupt.
  void finish_send(const std::string& text, core::Result<void> result, Cx& cx);
  void finish_answer(core::Result<void> result, ui::Window& window, Cx& cx);
  void finish_mode_change(core::Result<void> result, ui::Window& window, Cx& cx);
  void finish_interrupt(core::Result<void> result, ui::Window& window, Cx& cx);
  // The drafts' key of what the composer holds and what it sent unanswered (`views/drafts.hpp`).
  std::string draft_key() const;
  void add_uploaded_attachments(core::Result<std::vector<PendingAttachment>> result, ui::Window& window, Cx& cx);

  const std::string& conversation_id() const { return conversation_id_; }
  const ChatReplyState& reply() const { return reply_; }
  const MessageMap& messages() const { return messages_; }
  const std::optional<records::ChatHistory>& history() const { return history_; }
  // What the message list says of a failed load: the history's, naming what is missing, or the
  // live stream's own words.
  std::optional<std::string> load_error() const;
  bool load_failed() const { return load_failed_; }
  const std::vector<PendingAttachment>& attachments() const { return attachments_; }
  const std::set<std::string>& expanded() const { return expanded_; }
  const QuestionChoices& answers() const { return answers_; }
  const std::optional<std::string>& tool() const { return tool_; }
  const std::optional<records::AgentContext>& context() const { return context_; }
  bool loading() const { return loading_; }
  bool switching_agent() const { return switching_agent_; }
  const std::optional<records::AgentOptionsCatalog>& agent_options() const { return agent_options_; }
  const std::optional<std::string>& agent_options_failure() const { return agent_options_failure_; }
  bool follow_tail() const { return follow_tail_; }
  std::size_t shown_limit() const { return shown_limit_; }
  const ui::View<ui::kit::InputState>& input() const { return input_; }
  const ui::FocusHandle& focus_handle() const { return focus_handle_; }
  const ui::ScrollHandle& scroll() const { return scroll_; }
  bool menu_open() const { return open_menu_.has_value(); }
  const api::client::Client& host_for_stream() const { return host_; }
  const std::shared_ptr<std::atomic<bool>>& closed_flag() const { return closed_; }

 private:
  friend struct ChatRender;
  friend ui::AnyElement render_chat_view(ChatView& view, ui::Window& window, ChatView::Cx& cx);
  friend ui::AnyElement render_composer(ChatView& view, ui::Window& window, ChatView::Cx& cx);

  ChatReplyState reply_;
  std::optional<records::AgentContext> context_;
  std::string conversation_id_;
  std::vector<PendingAttachment> attachments_;
  // Messages sent and not answered yet: the composer's draft stays until the host took them.
  std::uint32_t sends_in_flight_ = 0;
  // The host refused the last message sent (`reply_.last_sent`), and its failure is shown:
  // dismissing the failure gives it back to the composer, before anything typed since, so that
  // the words are never gone.
  bool last_sent_refused_ = false;
  std::optional<std::string> tool_;
  std::optional<records::ChatHistory> history_;
  std::optional<std::string> load_error_;
  // `load_error_` tells of the history's own load (not of the live stream), and holds only its
  // reason: Retry asks again.
  bool load_failed_ = false;
  std::optional<records::AgentOptionsCatalog> agent_options_;
  // Why the host's agent choices could not be loaded while none are shown, in the user's words.
  std::optional<std::string> agent_options_failure_;
  ui::FocusHandle focus_handle_;
  ui::Task<> events_task_;
  std::optional<menu::OpenMenu> open_menu_;
  // The menus' dismiss callback: empties the slot.
  static void forget_open_menu(ChatView& view);
  // Stores a menu just opened in the slot, releasing the one it held, and redraws.
  void show_menu(menu::OpenMenu opened, Cx& cx);
  api::client::Client host_;
  ui::View<ui::kit::InputState> input_;
  std::set<std::string> expanded_;
  std::shared_ptr<ui::Bounds> mode_button_bounds_ = std::make_shared<ui::Bounds>();
  ui::ScrollHandle scroll_;
  std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
  MessageMap messages_;
  LiveReplay live_replay_;
  QuestionChoices answers_;
  // What is written to the questions that offer no options, by `free_answer_key`; sent with the
  // card's other choices.
  std::map<std::string, ui::View<ui::kit::InputState>> free_answers_;
  std::vector<ui::Subscription> input_subscriptions_;
  bool loading_ = true;
  bool switching_agent_ = false;
  // While the host does not answer, the composer keeps what is typed and sends nothing; a look
  // again is due a second later.
  bool host_recheck_due_ = false;
  ui::Task<> host_recheck_;
  bool follow_tail_ = true;
  bool recheck_tail_ = false;
  // The newest messages drawn; grows by a page as the reader reaches the top.
  std::size_t shown_limit_ = kMessagePage;
  // The room kept above the drawn messages for those not drawn yet, the mean height it gives
  // each (from what the drawn ones took), and how many were drawn in the last frame.
  float older_room_ = 0;
  float older_mean_ = 0;
  std::size_t drawn_count_ = 0;
  // A page was added and is not laid out yet.
  bool paging_ = false;
  // The row views of the messages drawn, by message id.
  std::map<std::string, ui::View<MessageView>> rows_;
  std::shared_ptr<ui::Bounds> model_button_bounds_ = std::make_shared<ui::Bounds>();
  std::shared_ptr<ui::Bounds> agent_button_bounds_ = std::make_shared<ui::Bounds>();
};

// The whole chat: the message list with its transient rows, the composer under it and the open
// menu over both.
ui::AnyElement render_chat_view(ChatView& view, ui::Window& window, ChatView::Cx& cx);
// The bottom band of the chat: the agent and model pickers, the staged attachments, the input and
// its buttons (attach, permission mode, send or stop).
ui::AnyElement render_composer(ChatView& view, ui::Window& window, ChatView::Cx& cx);

// The staged attachments' chips, in order, each drawn by `ChatView::render_pending_attachment`.
std::vector<ui::AnyElement> render_attachment_chips(ui::App& app, const std::vector<PendingAttachment>& attachments,
                                                    ui::WeakView<ChatView> view);

// The background half of attaching: each file read and uploaded in turn; the first failure ends
// the pass (and what was uploaded before it is not staged).
core::Result<std::vector<PendingAttachment>> upload_attachments(const std::vector<std::filesystem::path>& paths,
                                                                const api::client::Client& host);


}  // namespace views::chat
