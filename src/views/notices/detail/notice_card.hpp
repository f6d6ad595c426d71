#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "core/clock.hpp"
#include "records/chat.hpp"
#include "records/conversations.hpp"
#include "records/running.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/sidebar/sidebar.hpp"

// One card of the notice stack: an agent that needs the user or just finished its turn. It says
// who the agent is and where it works, shows what it asks or last did, and lets the user answer
// (Allow, Deny, a typed reply), open the agent, or dismiss the card.
namespace views::notices {

class NoticeStack;

// What the root view hands the stack for one card.
struct AgentNotice {
  std::string agent_id;  // a conversation id or a terminal agent's pane id
  std::uint64_t seq = 0;  // the notification pass that raised it
  bool needs_you = false;
  bool operator==(const AgentNotice&) const = default;
};

// The card's agent as the sidebar lists it now.
using CardAgent = std::variant<std::monostate, records::ConversationSummary, records::ShellAgent>;
CardAgent find_card_agent(const sidebar::Sidebar& sidebar, const std::string& agent_id);
// The tab the agent runs in, where typed replies and keys go: the one a shell agent or a
// conversation names, else the tab of its space whose pane shows the conversation; none when the
// sidebar lists no such tab.
std::optional<std::string> card_tab_id(const sidebar::Sidebar& sidebar, const CardAgent& agent);
// Opens a space at a tab, pane and conversation as the root view does: a space the sidebar does
// not list (another workspace's) is looked up on the host first.
using SpaceOpener = std::function<void(std::string space, std::optional<std::string> tab, std::optional<std::string> pane,
                                       std::optional<std::string> conversation, ui::App& app)>;
// Opens the agent's space at its tab and pane through `opener`, or without one through the
// sidebar (as a click on its row); false when the agent (or, without an opener, its space) is not
// listed.
bool open_card_agent(const CardAgent& agent, const ui::View<sidebar::Sidebar>& sidebar, const SpaceOpener& opener,
                     ui::App& app);

// What a card offers, worked out from its kind, its agent and its looked-up request.
struct CardCommand {
  std::string whole;     // trimmed
  std::string one_line;  // its lines joined by single spaces
};
// What a card previews: nothing unless `show`; the message when it is not blank, else the last
// action's shell command (`replacement`, when given and not empty) or its detail; as one line and
// whole (trimmed). Nothing when the one line is empty.
std::optional<CardCommand> card_preview_text(bool show, std::optional<std::string_view> message,
                                             const std::optional<std::string>& last_action,
                                             const std::optional<std::string>& replacement);
// What the agent waits on the user for: the last permission or question over the conversation's
// messages, in message order and part order, whose status is exactly "pending"; none when nothing
// waits.
std::optional<records::ChatPart> find_pending_request(const std::vector<records::ChatMessage>& messages);

bool card_answer_mode(bool needs_you, const CardAgent& agent, const std::optional<records::ChatPart>& request);
bool card_reply_visible(bool answer_mode, bool answered, bool needs_you, const CardAgent& agent);
// The permission's "command" input when not blank, else the conversation's last shell command or
// last action's detail; none when the one-line form is empty.
std::optional<CardCommand> card_command(const CardAgent& agent, const std::optional<records::ChatPart>& request);
// A question's text ("It asks you something." without one), else the conversation's summary.
std::optional<std::string> card_body_text(const CardAgent& agent, const std::optional<records::ChatPart>& request);
std::optional<std::string> card_request_summary(const std::optional<records::ChatPart>& request);

enum class SwipeAxis : std::uint8_t { Undecided, Horizontal, Vertical };
struct SwipeState {
  std::optional<core::Instant> pressed_at;
  ui::Point press_position;
  ui::Point offset;
  SwipeAxis axis = SwipeAxis::Undecided;
  // Set once the card is thrown: the axis and the offset it left at.
  std::optional<std::pair<SwipeAxis, ui::Point>> thrown;
};
// A drag component along the locked axis: forward (right or down) as it is, backward damped.
float damp_drag(float v);
// Whether a release `distance` pixels along the axis, `ms` after the press, throws the card.
bool is_throw(float distance, double ms);

class NoticeCard {
 public:
  static constexpr std::string_view kTypeName = "NoticeCard";

  NoticeCard(AgentNotice notice, ui::View<sidebar::Sidebar> sidebar, ui::WeakView<NoticeStack> stack,
             api::client::Client client, ui::View<ui::kit::InputState> reply_input, ui::WindowHandle window,
             ui::Context<NoticeCard>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<NoticeCard>& cx);

  const std::string& agent_id() const { return agent_id_; }
  std::uint64_t seq() const { return seq_; }
  bool needs_you() const { return needs_you_; }
  bool answered() const { return answered_; }
  const std::optional<std::string>& error_text() const { return error_text_; }
  const ui::View<ui::kit::InputState>& reply_input() const { return reply_input_; }
  const std::optional<records::ChatPart>& open_request() const { return open_request_; }
  const SwipeState& swipe() const { return swipe_; }
  bool pressed() const { return swipe_.pressed_at.has_value(); }
  bool reply_input_focused(const ui::Window& window, const ui::App& app) const;
  CardAgent find_agent(const ui::App& app) const { return find_card_agent(sidebar_.read(app), agent_id_); }

  // The actions.
  void send_reply(ui::Window& window, ui::Context<NoticeCard>& cx);
  void answer(bool allow, ui::Window& window, ui::Context<NoticeCard>& cx);
  void dismiss(ui::App& app);

  // The swipe.
  void begin_press(ui::Point position, ui::Context<NoticeCard>& cx);
  void drag_to(ui::Point position, ui::Context<NoticeCard>& cx);
  void end_press(ui::Context<NoticeCard>& cx);

 private:
  friend void look_up_open_request(NoticeCard& card, ui::Context<NoticeCard>& cx);
  void await_delivery(core::Result<void> result, ui::Context<NoticeCard>& cx);
  void fail_without_tab(ui::Context<NoticeCard>& cx);

  std::optional<records::ChatPart> open_request_;
  std::string agent_id_;
  std::uint64_t seq_ = 0;
  bool needs_you_ = false;
  std::vector<ui::Subscription> subscriptions_;
  std::optional<std::string> error_text_;
  SwipeState swipe_;
  ui::View<sidebar::Sidebar> sidebar_;
  ui::WeakView<NoticeStack> stack_;
  api::client::Client client_;
  ui::View<ui::kit::InputState> reply_input_;
  ui::WindowHandle window_;
  bool hovered_ = false;
  // The pointer came onto the close button of a collapsed card: the card stays collapsed until it
  // leaves the button, since growing would carry the button away from under the pointer.
  bool held_collapsed_ = false;
  bool drawn_expanded_ = false;
  bool moved_ = false;
  bool control_pressed_ = false;
  bool answered_ = false;
  ui::Task<> lookup_;
};

// What a chat agent that needs the user asks: its whole chat is fetched once in the background and
// the last pending permission or question becomes the card's open request. A failed fetch leaves
// the card without one and shows nothing; a card gone by then drops the answer.
void look_up_open_request(NoticeCard& card, ui::Context<NoticeCard>& cx);

}  // namespace views::notices
