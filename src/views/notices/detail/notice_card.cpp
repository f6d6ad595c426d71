/*
 * Draws one agent's notice card and carries out what the user does on it. The free functions
 * decide, from the agent and a chat request, which text, controls and tab apply; render and the
 * card's methods call them. The agent is looked up by id in the sidebar at each use, so a change
 * there shows at the next redraw. A reply or an answer sets answered_, runs a host call and ends
 * in await_delivery, which dismisses the card or shows the error and lets the user try again. A
 * press passes through begin_press, drag_to and end_press.
 */
#include "views/notices/detail/notice_card.hpp"

#include <algorithm>
#include <cmath>

#include "api/client_chat.hpp"
#include "api/client_tabs.hpp"
#include "api/failure.hpp"
#include "core/text.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "views/model/last_action/last_action.hpp"
#include "views/model/spaces/space_place.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/drafts.hpp"
#include "views/common/labels.hpp"
#include "views/host_call.hpp"
#include "views/notices/notice_stack.hpp"

namespace views::notices {

using records::ConversationSummary;
using records::ShellAgent;

// Conversations are searched before shell agents, so a conversation wins if both carry the id. The
// match is returned as a copy, and an agent that has left the sidebar gives monostate, which
// callers must expect.
CardAgent find_card_agent(const sidebar::Sidebar& sidebar, const std::string& agent_id) {
  for (const auto& c : sidebar.conversations())
    if (c.id == agent_id) return c;
  for (const auto& a : sidebar.shell_agents)
    if (a.pane_id == agent_id) return a;
  return std::monostate{};
}

// Gives the tab that typed text and keys go to. An empty tab id counts as no tab, and so does an
// agent that is gone.
std::optional<std::string> card_tab_id(const sidebar::Sidebar& sidebar, const CardAgent& agent) {
  if (const auto* a = std::get_if<ShellAgent>(&agent)) {
    if (a->tab_id.empty()) return std::nullopt;
    return a->tab_id;
  }
  const auto* c = std::get_if<ConversationSummary>(&agent);
  if (!c) return std::nullopt;
  if (c->tab && !c->tab->id.empty()) return c->tab->id;
  // The conversation names no tab of its own, so the panes of its space are searched for one that
  // shows it. The first match wins.
  if (auto space = sidebar.find_space(c->space_id))
    for (const auto& tab : space->tabs)
      for (const auto& pane : tab.panes)
        if (pane.conversation_id == c->id) return tab.id;
  return std::nullopt;
}

namespace {

// What a reply typed on an agent's card is kept under until the agent's tab took it.
std::string reply_draft_key(std::string_view agent_id) { return "reply:" + std::string(agent_id); }

const ConversationSummary* as_conversation(const CardAgent& a) { return std::get_if<ConversationSummary>(&a); }

// The pointer leads into the optional that was passed in, so it holds only while that optional
// lives and is not assigned anew. The same goes for as_question.
const records::chat_part::Permission* as_permission(const std::optional<records::ChatPart>& r) {
  return r ? std::get_if<records::chat_part::Permission>(&*r) : nullptr;
}
const records::chat_part::Question* as_question(const std::optional<records::ChatPart>& r) {
  return r ? std::get_if<records::chat_part::Question>(&*r) : nullptr;
}

bool blank(std::string_view s) { return core::trim(s).empty(); }

}  // namespace

// Walks the whole history and lets each later match replace the earlier one, so the last pending
// request wins: a pending permission in the first message and a pending question in the third give
// the question. Requests with another status are passed over, and nothing pending gives nullopt.
std::optional<records::ChatPart> find_pending_request(const std::vector<records::ChatMessage>& messages) {
  std::optional<records::ChatPart> found;
  for (const auto& m : messages)
    for (const auto& part : m.parts) {
      if (const auto* p = std::get_if<records::chat_part::Permission>(&part); p && p->status == "pending") found = part;
      else if (const auto* q = std::get_if<records::chat_part::Question>(&part); q && q->status == "pending") found = part;
    }
  return found;
}

// Decides between Allow and Deny buttons and the reply row. A terminal conversation that waits for
// a permission needs no looked-up request, because its answer goes out as a key to its tab.
// Otherwise a permission request must have been found; a pending question alone brings no buttons.
bool card_answer_mode(bool needs_you, const CardAgent& agent, const std::optional<records::ChatPart>& request) {
  if (!needs_you) return false;
  if (const auto* c = as_conversation(agent);
      c && c->mode == records::ConversationMode::Terminal && c->attention == records::AttentionKind::Permission)
    return true;
  return as_permission(request) != nullptr;
}

// The reply row gives way to the buttons, goes once an answer is under way and comes back if that
// fails. A chat conversation that needs the user gets no row either, while one that has finished
// does. A shell agent is no conversation, so only the first check can hide its row.
bool card_reply_visible(bool answer_mode, bool answered, bool needs_you, const CardAgent& agent) {
  if (answer_mode || answered) return false;
  const auto* c = as_conversation(agent);
  return !(c && c->mode == records::ConversationMode::Chat && needs_you);
}

// Picks the text in this order: a message that is not blank, then the last action. For an action
// of the command kind a non-empty replacement stands in for the parsed detail. From "cd src\nmake"
// it gives the line "cd src make", while the whole text keeps its line feed for the tooltip.
std::optional<CardCommand> card_preview_text(bool show, std::optional<std::string_view> message,
                                             const std::optional<std::string>& last_action,
                                             const std::optional<std::string>& replacement) {
  if (!show) return std::nullopt;
  std::optional<std::string> source;
  if (message && !blank(*message)) {
    source = std::string(*message);
  } else if (last_action) {
    auto parsed = state::last_action::parse_last_action(*last_action);
    if (parsed.kind == state::last_action::LastActionKind::Command && replacement && !replacement->empty())
      source = *replacement;
    else
      source = std::move(parsed.detail);
  }
  if (!source) return std::nullopt;
  CardCommand out;
  // One line: every line feed becomes a space, the rest stays as written.
  out.one_line = *source;
  // Only the line's copy is changed; the whole text below is taken from the source again.
  std::ranges::replace(out.one_line, '\n', ' ');
  if (out.one_line.empty()) return std::nullopt;
  out.whole = std::string(core::trim(*source));
  return out;
}

// Prefers the command inside the permission request, since that is what the user is about to
// approve. When the input is no object, or has no string under "command", the conversation's last
// action is used, with its last command as the replacement. A shell agent has neither, so without
// a request's command it gives nullopt.
std::optional<CardCommand> card_command(const CardAgent& agent, const std::optional<records::ChatPart>& request) {
  std::optional<std::string_view> message;
  // The message is a view into the request's own JSON, which outlives the call below;
  // card_preview_text copies it into a string.
  if (const auto* p = as_permission(request); p && p->input.is_object()) {
    if (const json::Value* v = p->input.as_object().find("command"); v && v->is_string()) message = v->as_string();
  }
  const auto* c = as_conversation(agent);
  return card_preview_text(true, message, c ? c->last_action : std::nullopt, c ? c->last_command : std::nullopt);
}

// The first source with text wins: the question asked, what the host says a terminal agent asks,
// then the conversation's summary. A looked-up permission is not used here, because
// card_request_summary gives its words and the expanded card shows both.
std::optional<std::string> card_body_text(const CardAgent& agent, const std::optional<records::ChatPart>& request) {
  if (const auto* q = as_question(request)) {
    // Only the first question is shown. A request with no questions still gets a sentence, while
    // one whose first question is blank falls through to the summary.
    std::string text = q->questions.empty() ? "It asks you something." : q->questions.front().question;
    if (!blank(text)) return text;
  }
  const auto* c = as_conversation(agent);
  // A terminal agent's request is not looked up in a chat: what the host says it asks is the
  // body, before what the agent did. The card's Allow and Deny answer that request, so without
  // it the user would approve a command the card never showed them.
  if (c && !request && c->pending_request && !blank(c->pending_request->summary)) return c->pending_request->summary;
  if (c && c->summary && !blank(*c->summary)) return *c->summary;
  return std::nullopt;
}

std::optional<std::string> card_request_summary(const std::optional<records::ChatPart>& request) {
  if (const auto* p = as_permission(request); p && !p->summary.empty()) return p->summary;
  return std::nullopt;
}

// Lets a drag down or to the right follow the pointer and makes one up or to the left ever
// stiffer: -10 becomes -10 / (0.5 + 1.5) = -5, and -100 becomes -100 / (5 + 1.5), about -15.4.
// However long the pull, the result stays short of -20.
float damp_drag(float v) {
  if (v >= 0) return v;
  const float damped = v / (std::fabs(v) / 20 + 1.5f);
  return std::fabs(damped) < std::fabs(v) ? damped : v;
}

// A drag throws the card when it went far enough or fast enough. A distance of 12 in 100 ms is
// 0.12 per ms and throws; the same distance in 200 ms is 0.06 and does not, but 45 does at any
// speed. Zero and negative distances, which are drags up or to the left, never throw.
bool is_throw(float distance, double ms) {
  if (distance <= 0) return false;
  // Taking at least 1 ms keeps a press and release within the same instant from dividing by zero.
  return distance >= 45 || distance / std::max(1.0, ms) > 0.11;
}

// The subscriptions and the request lookup at the end use the members, so they come after the
// initializer list. Each subscription is kept in subscriptions_, and the handlers are handed the
// card when they run instead of capturing it.
NoticeCard::NoticeCard(AgentNotice notice, ui::View<sidebar::Sidebar> sidebar, ui::WeakView<NoticeStack> stack,
                       api::client::Client client, ui::View<ui::kit::InputState> reply_input,
                       ui::WindowHandle window, ui::Context<NoticeCard>& cx)
    : agent_id_(std::move(notice.agent_id)),
      seq_(notice.seq),
      needs_you_(notice.needs_you),
      sidebar_(std::move(sidebar)),
      stack_(std::move(stack)),
      client_(std::move(client)),
      reply_input_(std::move(reply_input)),
      window_(window) {
  // Enter in the reply field sends the reply. The window is looked up by its handle at that
  // moment, and nothing is sent if it is no longer there.
  subscriptions_.push_back(cx.template subscribe<ui::kit::InputEnterEvent>(
      reply_input_, [](NoticeCard& card, ui::View<ui::kit::InputState>&, const ui::kit::InputEnterEvent&,
                       ui::Context<NoticeCard>& ccx) {
        if (auto* w = ccx.app().window(card.window_)) card.send_reply(*w, ccx);
      }));
  // The send arrow looks different with and without text, so each edit redraws the card.
  subscriptions_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
      reply_input_, [](NoticeCard&, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent&,
                       ui::Context<NoticeCard>& ccx) { ccx.notify(); }));
  // The card draws its reply row by where the keyboard is: taking or losing it redraws.
  subscriptions_.push_back(cx.template subscribe<ui::kit::InputFocusEvent>(
      reply_input_, [](NoticeCard&, ui::View<ui::kit::InputState>&, const ui::kit::InputFocusEvent&,
                       ui::Context<NoticeCard>& ccx) { ccx.notify(); }));
  subscriptions_.push_back(cx.template subscribe<ui::kit::InputBlurEvent>(
      reply_input_, [](NoticeCard&, ui::View<ui::kit::InputState>&, const ui::kit::InputBlurEvent&,
                       ui::Context<NoticeCard>& ccx) { ccx.notify(); }));
  // The agent's title, text and place all come from the sidebar, so a change there has to redraw
  // the card.
  subscriptions_.push_back(
      cx.observe(sidebar_, [](NoticeCard&, ui::View<sidebar::Sidebar>&, ui::Context<NoticeCard>& ccx) { ccx.notify(); }));
  // The draft's key is built from the agent's id. await_delivery confirms the draft under the same
  // key, so the two must stay in step.
  subscriptions_.push_back(drafts::keep_typed_text(cx.app(), cx.app().window(window_), reply_input_,
                                                   reply_draft_key(agent_id_), "a reply to an agent", ""));
  const CardAgent agent = find_agent(cx.app());
  // Only a chat conversation that needs the user has its request looked up in the chat. For a
  // terminal one the sidebar's own data is enough to offer the buttons.
  if (const auto* c = as_conversation(agent); c && c->mode == records::ConversationMode::Chat && needs_you_)
    look_up_open_request(*this, cx);
}

// Fetches the chat and keeps the pending request found in it. Until the answer arrives
// open_request_ is empty, so a chat agent's card shows neither buttons nor reply row at first.
void look_up_open_request(NoticeCard& card, ui::Context<NoticeCard>& cx) {
  // The work takes copies of the client and the id, so it does not reach into the card while it
  // runs.
  card.lookup_ = tasks::start_view_task(
      cx, [client = card.client_, id = card.agent_id_] { return api::client::get_chat_since(client, id, 0); },
      [](NoticeCard& shown, core::Result<records::ChatHistory> answer, ui::Context<NoticeCard>& ccx) {
        // On failure the card stays as it is, without a request.
        if (!answer) return;
        shown.open_request_ = find_pending_request(answer->messages);
        ccx.notify();
      });
}

bool NoticeCard::reply_input_focused(const ui::Window& window, const ui::App& app) const {
  return reply_input_.read(app).focus_handle().is_focused(window);
}

// Sends what was typed to the agent's tab. The checks come before answered_ is set, so a blank
// text or a missing tab leaves the reply row in place.
void NoticeCard::send_reply(ui::Window& window, ui::Context<NoticeCard>& cx) {
  // The reply goes trimmed; a blank one is not sent.
  std::string text(core::trim(reply_input_.read(cx.app()).text()));
  // answered_ also stops a second Enter while the first reply is still on its way.
  if (text.empty() || answered_) return;
  const auto tab = card_tab_id(sidebar_.read(cx.app()), find_agent(cx.app()));
  if (!tab) return fail_without_tab(cx);
  // Set before the call starts, not when it returns: the redraw then hides the reply row at once.
  // await_delivery clears it if the call fails.
  answered_ = true;
  error_text_.reset();
  cx.notify();
  run_host_call(
      client_,
      [tab = *tab, text = std::move(text)](const api::client::Client& api) {
        return api::client::send_tab_input(api, tab, text, true);
      },
      [](NoticeCard& card, core::Result<void> r, ui::Window&, ui::Context<NoticeCard>& ccx) {
        card.await_delivery(std::move(r), ccx);
      },
      window, cx);
}

// Answers by one of two routes. A permission found in the chat is answered through the chat by its
// request id; without one the answer is a key pressed in the agent's tab.
void NoticeCard::answer(bool allow, ui::Window& window, ui::Context<NoticeCard>& cx) {
  const auto* permission = as_permission(open_request_);
  // The tab matters only on the second route, so a chat request can be answered even when the
  // agent has no open tab.
  const auto tab = permission ? std::nullopt : card_tab_id(sidebar_.read(cx.app()), find_agent(cx.app()));
  if (!permission && !tab) return fail_without_tab(cx);
  answered_ = true;
  error_text_.reset();
  cx.notify();
  // Both routes end in the same handler, so failure and success look the same to the user.
  auto done = [](NoticeCard& card, core::Result<void> r, ui::Window&, ui::Context<NoticeCard>& ccx) {
    card.await_delivery(std::move(r), ccx);
  };
  if (permission) {
    // The request's id is copied into the call, because permission points into open_request_,
    // which may be replaced while the call runs.
    run_host_call(
        client_,
        [id = agent_id_, request = permission->id, allow](const api::client::Client& api) {
          return api::client::answer_chat_request(api, id, request, allow, std::nullopt);
        },
        done, window, cx);
  } else {
    run_host_call(
        client_,
        [tab = *tab, allow](const api::client::Client& api) {
          // In a terminal, Allow is the key 1 and Deny is Escape.
          return api::client::send_tab_key(api, tab, allow ? "1" : "escape");
        },
        done, window, cx);
  }
}

// Replies and keys go to the agent's tab, not to the agent's own id, which names no tab the host
// would type into: with none listed there is nowhere to send them, and the card says so rather
// than dropping the answer (Notices.ARepliesTabIsFoundThroughItsPaneAndWithoutOneNothingIsSent).
void NoticeCard::fail_without_tab(ui::Context<NoticeCard>& cx) {
  // answered_ is left alone here. Both callers come before setting it, so the controls stay usable
  // and the user can try again once a tab is open.
  error_text_ = "This agent has no open tab to send to.";
  cx.notify();
}

// The common end of a reply and of an answer. A failure keeps the card and says why; only a
// success takes it away.
void NoticeCard::await_delivery(core::Result<void> result, ui::Context<NoticeCard>& cx) {
  if (!result) {
    // Without this the buttons would stay without a click handler and the reply row would stay
    // hidden.
    answered_ = false;
    // The card is the answer's own place: the host's reason alone says what went wrong. Without
    // words of the host's (a proxy's page while the host restarts) it is said in plain words, the
    // request line being the log's (the test Notices.AFailedAnswerShowsWhyAndTheButtonsWorkAgain).
    error_text_ = api::hosts_own_words(result.error()).value_or(api::failure_sentence(result.error()));
    cx.notify();
    return;
  }
  // The draft is given up only once the host has accepted the call, so after a failure the typed
  // text is still kept.
  drafts::Drafts::confirm(cx.app(), reply_draft_key(agent_id_));
  dismiss(cx.app());
}

// The card does not remove itself but asks the stack to, by id. The id is copied into the
// callback, so it does not depend on the card while the stack lets go of it.
void NoticeCard::dismiss(ui::App& app) {
  (void)stack_.update(app, [id = agent_id_](NoticeStack& s, ui::Context<NoticeStack>& scx) { s.dismiss(id, scx); });
}

// Collects where the agent lives and goes there, through the opener if there is one, else as if
// its row in the sidebar had been clicked. A conversation is named by its own id and a shell agent
// by its pane. Gives false when the agent is gone or, without an opener, when its space is not
// found.
bool open_card_agent(const CardAgent& agent, const ui::View<sidebar::Sidebar>& sidebar, const SpaceOpener& opener,
                     ui::App& app) {
  std::string space_id;
  std::optional<std::string> tab, pane, conversation;
  if (const auto* c = as_conversation(agent)) {
    space_id = c->space_id;
    if (c->tab) tab = c->tab->id;
    conversation = c->id;
  } else if (const auto* a = std::get_if<ShellAgent>(&agent)) {
    space_id = a->space_id;
    tab = a->tab_id;
    pane = a->pane_id;
  } else {
    return false;
  }
  // With an opener the space is not checked here, and the result is true whatever the opener does.
  if (opener) {
    opener(std::move(space_id), std::move(tab), std::move(pane), std::move(conversation), app);
    return true;
  }
  return sidebar.update(app, [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
    auto space = s.find_space(space_id);
    if (!space) return false;
    s.click_space_row(*space, tab, pane, conversation, scx);
    return true;
  });
}

// Starts a possible swipe and tells the stack that a drag is on; end_press must follow to tell it
// that the drag is over.
void NoticeCard::begin_press(ui::Point position, ui::Context<NoticeCard>& cx) {
  swipe_.pressed_at = core::now();
  swipe_.offset = {0, 0};
  swipe_.press_position = position;
  swipe_.axis = SwipeAxis::Undecided;
  // Cleared at the next press and not at release, because the click handler still has to see
  // whether the press had become a swipe.
  moved_ = false;
  control_pressed_ = false;
  (void)stack_.update(cx.app(), [](NoticeStack& s, ui::Context<NoticeStack>& scx) { s.set_dragging(true, scx); });
}

// Follows the pointer while the button is down. Moves without a press, and those after a throw,
// are ignored.
void NoticeCard::drag_to(ui::Point position, ui::Context<NoticeCard>& cx) {
  if (!swipe_.pressed_at || swipe_.thrown) return;
  // Distances are divided by the zoom, so the limits below feel the same at each size: at zoom 2
  // the pointer must travel 8 pixels to count as 4.
  const float z = ui::Look(cx.app()).z;
  const float dx = (position.x - swipe_.press_position.x) / z, dy = (position.y - swipe_.press_position.y) / z;
  if (swipe_.axis == SwipeAxis::Undecided) {
    // A hand that trembles by less than 4 in both directions is still clicking, not swiping.
    if (std::fabs(dx) < 4 && std::fabs(dy) < 4) return;
    // The axis is chosen once and kept until the next press, with a tie going to vertical. Moving
    // 3 right and 10 down gives a vertical swipe with the offset {0, 10}; the sideways part is
    // dropped.
    swipe_.axis = std::fabs(dy) >= std::fabs(dx) ? SwipeAxis::Vertical : SwipeAxis::Horizontal;
    moved_ = true;
  }
  ui::Point offset{0, 0};
  if (swipe_.axis == SwipeAxis::Horizontal) offset.x = damp_drag(dx);
  else offset.y = damp_drag(dy);
  // Steps under 1 are not drawn. They are measured from the last stored offset, so a slow drag
  // still adds up and moves the card.
  if (std::fabs(offset.x - swipe_.offset.x) >= 1 || std::fabs(offset.y - swipe_.offset.y) >= 1) {
    swipe_.offset = offset;
    cx.notify();
  }
}

// Runs for a release on the card and for one outside it. The first call clears pressed_at, so
// another for the same press does nothing.
void NoticeCard::end_press(ui::Context<NoticeCard>& cx) {
  if (!swipe_.pressed_at) return;
  // The time is that of the whole press, from begin_press on, so holding the card still before a
  // short flick lowers the speed that is_throw sees.
  const double ms = core::elapsed_ms(*swipe_.pressed_at);
  swipe_.pressed_at.reset();
  (void)stack_.update(cx.app(), [](NoticeStack& s, ui::Context<NoticeStack>& scx) { s.set_dragging(false, scx); });
  // No axis was chosen, so this was a plain press and the click handler deals with it.
  if (swipe_.axis == SwipeAxis::Undecided) return;
  const float distance = swipe_.axis == SwipeAxis::Horizontal ? swipe_.offset.x : swipe_.offset.y;
  if (is_throw(distance, ms)) {
    // The axis and the offset at release are kept before the card is dismissed; from here on
    // drag_to leaves the offset alone.
    swipe_.thrown = std::pair{swipe_.axis, swipe_.offset};
    dismiss(cx.app());
  }
  cx.notify();
}

// Builds the card from top to bottom: header, place, command, text, then buttons or reply row, and
// the error. Collapsed, it shows one line of body text; expanded, it adds the request's summary,
// more of the body and the controls.
ui::AnyElement NoticeCard::render(ui::Window& window, ui::Context<NoticeCard>& cx) {
  const CardAgent agent = find_agent(cx.app());
  // Everything below counts on having an agent: the title branch reads a ShellAgent whenever there
  // is no conversation.
  if (std::holds_alternative<std::monostate>(agent)) return ui::div();
  const ui::Look look(cx.app());
  const auto& c = look.c();
  const bool focused = reply_input_focused(window, cx.app());
  // The keyboard in the reply field keeps the card open even when the pointer leaves, so a reply
  // being typed does not vanish.
  const bool expanded = (hovered_ && !held_collapsed_) || focused;
  // The dismiss button's hover handler runs between redraws and needs to know which form is on
  // screen.
  drawn_expanded_ = expanded;
  const bool answer_mode = card_answer_mode(needs_you_, agent, open_request_);
  const bool reply_visible = card_reply_visible(answer_mode, answered_, needs_you_, agent);
  // A command is shown only next to a decision about it, so a finished agent's last command does
  // not appear.
  const auto command = answer_mode ? card_command(agent, open_request_) : std::nullopt;
  const auto body = card_body_text(agent, open_request_);
  const auto summary = card_request_summary(open_request_);
  const bool send_ready = !core::trim(reply_input_.read(cx.app()).text()).empty();

  std::string title, tool, space_id;
  if (const auto* conv = as_conversation(agent)) {
    title = records::ConversationSummary::display_label(*conv);
    tool = std::string(records::ConversationSummary::take_seat_prefix(*conv));
    space_id = conv->space_id;
  } else {
    const auto& a = std::get<ShellAgent>(agent);
    title = a.make_display_name();
    tool = a.tool;
    space_id = a.space_id;
  }

  // A press on a control of the card is the control's: no swipe starts and the click that
  // follows does not open the agent.
  auto stop_press = cx.listener([](NoticeCard& card, const ui::MouseDownEvent&, ui::Window& w, ui::Context<NoticeCard>&) {
    // The card's click handler reads this flag and clears it. The event stops here, so begin_press
    // does not run and reset it first.
    card.control_pressed_ = true;
    w.stop_propagation();
  });

  // Header.
  auto badge = ui::make_finished_or_status_icon(cx.app(), records::AgentActivity::Blocked, !needs_you_, 9);
  auto mark = ui::make_icon_with_badge(cx.app(), ui::make_agent_tool_logo(cx.app(), tool, 14),
                                           std::move(badge), ui::hsla(c.menu()), std::nullopt, 1);
  // The negative margins let the button be easy to hit without making the header taller: of its
  // height of 24, 4 is taken off above and below, which leaves 16 in the layout.
  auto dismiss_button =
      ui::render_square_icon_button(cx.app(), "notice-dismiss", "close", look.px(24))
          .mt(look.px(-4))
          .mr(look.px(-6))
          .mb(look.px(-4))
          .on_mouse_down(ui::MouseButton::Left, stop_press)
          .on_click(cx.listener([](NoticeCard& card, const ui::ClickEvent&, ui::Window& w, ui::Context<NoticeCard>& ccx) {
            // Otherwise the click would go on to the card and open the agent that is being
            // dismissed.
            w.stop_propagation();
            card.dismiss(ccx.app());
          }))
          .on_hover(cx.listener([](NoticeCard& card, const bool& over, ui::Window&, ui::Context<NoticeCard>& ccx) {
            // The card grows upwards from the pile's bottom edge, so expanding it now would move
            // the button from under a pointer aiming at it.
            const bool held = over && !card.drawn_expanded_;
            // The hold ends when the pointer leaves the button; if it is still over the card, the
            // card then expands.
            if (card.held_collapsed_ == held) return;
            card.held_collapsed_ = held;
            ccx.notify();
          }));
  // The title alone takes up the free width. Its minimum width of zero lets it shrink below the
  // length of its text and be cut, while the state label keeps its full size.
  auto header = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.5f))
                    .text_size(look.px(13))
                    .font_weight(500)
                    .text_color(ui::hsla(hovered_ ? c.accent() : c.fg()))
                    .child(std::move(mark))
                    .child(ui::div()
                               .id("notice-state")
                               .flex_none()
                               .text_color(ui::hsla(needs_you_ ? c.warning() : c.fg_muted()))
                               .child(ui::text(needs_you_ ? "Needs you" : "Finished")))
                    .child(ui::div()
                               .id("notice-title")
                               .flex_grow(1)
                               .flex_shrink(1)
                               .min_w(ui::px(0))
                               .truncate()
                               .child(ui::text(title)))
                    .child(std::move(dismiss_button));

  auto card = ui::div()
                  .id("notice-card")
                  .group("notice-card")
                  .w_full()
                  .flex_col()
                  .p(look.px(12))
                  .cursor(ui::Cursor::PointingHand)
                  .child(std::move(header));

  // Place: the space's owner (a worktree sits under its repository), the workspace when it is
  // not the one the window shows, and the branch.
  const sidebar::Sidebar& sidebar = sidebar_.read(cx.app());
  // Listings of all known workspaces are brought into one shape, so that a space can be found even
  // when the window shows another workspace.
  std::vector<state::ListedWorkspace> listed;
  auto workspace_name = [&](const std::string& id) {
    for (const auto& w : sidebar.workspaces())
      if (w.id == id) return w.name;
    return std::string();
  };
  auto add_listing = [&](const std::string& id, const records::SpaceListing& l) {
    state::ListedWorkspace w{id, workspace_name(id), {}};
    // Grouped and ungrouped spaces go into one flat list, since only membership of the workspace
    // matters here.
    for (const auto& g : l.groups) w.spaces.insert(w.spaces.end(), g.spaces.begin(), g.spaces.end());
    w.spaces.insert(w.spaces.end(), l.ungrouped.begin(), l.ungrouped.end());
    listed.push_back(std::move(w));
  };
  // The current workspace has a listing of its own, which goes in first. If it is not loaded yet,
  // the others are still searched.
  if (sidebar.space_listing()) add_listing(sidebar.current_workspace().value_or(""), *sidebar.space_listing());
  for (const auto& [id, l] : sidebar.workspace_listings()) add_listing(id, l);
  if (auto place = views::sidebar::locate_space(listed, space_id, sidebar.all_workspaces(), sidebar.current_workspace())) {
    // The agent's id is part of the key, so the element ids of several cards in the pile do not
    // clash.
    const std::string key = "notice-" + agent_id_;
    auto inner = ui::div()
                     .flex_row()
                     .items_center()
                     .gap(ui::rems(0.25f))
                     .overflow_hidden()
                     .text_color(ui::hsla(c.fg_faint()));
    // The workspace and the branch are optional parts, each with its own separator, so a missing
    // one leaves no stray arrow behind.
    if (place->workspace_name) {
      // The workspace as the sidebar draws it: its own icon when it has one, else its initial.
      std::optional<records::IconAppearance> appearance;
      for (const auto& w : sidebar.workspaces())
        if (place->workspace_id && w.id == *place->workspace_id) appearance = w.appearance;
      inner = std::move(inner)
                  .child(ui::make_icon_with_label(cx.app(), std::move(appearance), *place->workspace_name, look.zoomed(12)))
                  .child(ui::div().flex_none().child(ui::text("\u203a")));
    }
    // A worktree without a picture of its own shows its repository's.
    auto picture = place->owner ? entity_icon::picture_of(sidebar.find_space_icon_image(place->owner->id)) : std::nullopt;
    inner = std::move(inner).child(ui::render_space_label(cx.app(), place->owner, std::move(picture), key, look.zoomed(12), false));
    if (place->branch) {
      inner = std::move(inner)
                  .child(ui::div().flex_none().child(ui::text("\u203a")))
                  .child(ui::div().max_w(look.px(140)).child(ui::render_branch_chip(
                      cx.app(), ui::BranchRef{*place->branch, place->space->path}, key, look.zoomed(12), false)));
    }
    card = std::move(card).child(ui::div()
                                     .mt(look.px(2))
                                     .flex_row()
                                     .items_center()
                                     .gap(ui::rems(0.25f))
                                     .text_size(look.px(12))
                                     .text_color(ui::hsla(c.fg_faint()))
                                     .child(ui::set_text_tooltip(std::move(inner).id(key + "-place"),
                                                                      key + "-place-tip", place->path_text)));
  }

  // Command.
  if (command) {
    // The row is cut to one line, so the tooltip carries the whole command with its line breaks.
    // The user can read all of it before allowing it.
    card = std::move(card).child(
        ui::set_text_tooltip(ui::div()
                                      .id("notice-command")
                                      .mt(ui::rems(0.5f))
                                      .truncate()
                                      .font_family("JetBrainsMono Nerd Font")
                                      .text_size(look.px(12))
                                      .line_height(look.px(20))
                                      .text_color(ui::hsla(c.fg_muted()))
                                      .child(ui::text(command->one_line)),
                                  "notice-command-" + agent_id_, command->whole));
  }

  // What it asks or did.
  if (!expanded) {
    // The collapsed card leaves out the request's summary and cuts the body to one line, which
    // keeps the pile low.
    if (body) {
      card = std::move(card).child(ui::div()
                                       .id("notice-body")
                                       .mt(ui::rems(0.5f))
                                       .truncate()
                                       .text_size(look.px(12))
                                       .line_height(look.px(20))
                                       .text_color(ui::hsla(c.fg_subtle()))
                                       .child(ui::text(*body)));
    }
  } else {
    auto column = ui::div().flex_col().gap(look.px(10)).mt(ui::rems(0.5f));
    if (summary)
      column = std::move(column).child(ui::div()
                                           .id("notice-summary")
                                           .text_size(look.px(12))
                                           .line_height(look.px(20))
                                           .text_color(ui::hsla(c.fg_subtle()))
                                           .child(ui::text(*summary)));
    if (body)
      column = std::move(column).child(ui::div()
                                           .id("notice-what")
                                           .max_h(look.px(160))
                                           .overflow_y_scroll()
                                           .text_size(look.px(12))
                                           .line_height(look.px(20))
                                           .text_color(ui::hsla(c.fg_subtle()))
                                           .child(ui::div().line_clamp(6).child(ui::text(*body))));
    // Added only when it holds something, because its top margin would otherwise leave an empty
    // gap.
    if (summary || body) card = std::move(card).child(std::move(column));
  }

  // Allow / Deny.
  if (expanded && answer_mode) {
    auto pill = [&](std::string id, std::string label, bool accent, bool allow) {
      auto b = ui::render_button(cx.app(), std::move(id), std::nullopt, std::move(label),
                                     accent ? ui::ButtonStyle::Accent : ui::ButtonStyle::Control);
      // Once an answer is on its way the buttons are still drawn but get no click handler, so a
      // second click cannot send another answer.
      if (!answered_) {
        b = std::move(b).cursor(ui::Cursor::PointingHand).on_click(cx.listener(
            [allow](NoticeCard& card, const ui::ClickEvent&, ui::Window& w, ui::Context<NoticeCard>& ccx) {
              // The click must not go on to the card, which would open the agent as well.
              w.stop_propagation();
              card.answer(allow, w, ccx);
            }));
      }
      return b;
    };
    // The press is stopped on the whole row, so one that lands in the gap between the buttons
    // starts no swipe either.
    card = std::move(card).child(ui::div()
                                     .id("notice-answer")
                                     .mt(ui::rems(0.5f))
                                     .flex_row()
                                     .items_center()
                                     .gap(look.px(6))
                                     .on_mouse_down(ui::MouseButton::Left, stop_press)
                                     .child(pill("notice-allow", "Allow", true, true))
                                     .child(pill("notice-deny", "Deny", false, false)));
  }

  // Reply.
  if (expanded && reply_visible) {
    // Ready to send: an accent disc that brightens under the pointer; else a bare, quiet arrow.
    const ui::Hsla send_hover = send_ready ? ui::hsla(c.accent_bright()) : ui::Hsla{0, 0, 0, 0};
    // The arrow can be clicked with an empty field too; send_reply then returns without doing
    // anything.
    auto send = ui::build_icon_button(look, {"notice-send", "arrow-up",
                                                     ui::hsla(send_ready ? c.on_accent() : c.fg_faint()), 24, 12,
                                                     std::nullopt, true, true, send_hover})
                    .cursor(ui::Cursor::PointingHand)
                    .on_click(cx.listener([](NoticeCard& card, const ui::ClickEvent&, ui::Window& w,
                                             ui::Context<NoticeCard>& ccx) {
                      w.stop_propagation();
                      card.send_reply(w, ccx);
                    }));
    if (send_ready) send = std::move(send).bg(ui::hsla(c.accent()));
    // A press anywhere in this row is kept from the card, so selecting text with the mouse does
    // not drag the notice.
    card = std::move(card).child(ui::div()
                                     .id("notice-reply")
                                     .mt(ui::rems(0.5f))
                                     .h(look.px(32))
                                     .rounded_full()
                                     .border_1()
                                     .border_color(ui::hsla(focused ? c.accent() : c.line()))
                                     .bg(ui::hsla(c.control()))
                                     .pl(ui::rems(0.75f))
                                     .pr(ui::rems(0.25f))
                                     .flex_row()
                                     .items_center()
                                     .on_mouse_down(ui::MouseButton::Left, stop_press)
                                     .child(ui::div().flex_grow(1).min_w(ui::px(0)).child(
                                         ui::kit::text_input(reply_input_)
                                             .id("notice-reply-input")
                                             .appearance(false)
                                             .text_size(look.zoomed(12))))
                                     .child(std::move(send)));
  }

  // Error.
  if (expanded && error_text_) {
    // The error shows only while the card is expanded; it stays in error_text_ until the next
    // reply or answer starts.
    card = std::move(card).child(ui::div()
                                     .id("notice-error")
                                     .mt(ui::rems(0.5f))
                                     .text_size(look.px(12))
                                     .text_color(ui::hsla(c.danger()))
                                     .child(ui::text(*error_text_)));
  }

  // The handlers sit on the card as a whole, so what a control inside does not stop arrives here.
  // A release outside the card ends the press too, or the stack would go on believing that a drag
  // is under way.
  return std::move(card)
      .on_mouse_down(ui::MouseButton::Left,
                     cx.listener([](NoticeCard& card, const ui::MouseDownEvent& e, ui::Window&,
                                    ui::Context<NoticeCard>& ccx) { card.begin_press(e.position, ccx); }))
      .on_mouse_move(cx.listener([](NoticeCard& card, const ui::MouseMoveEvent& e, ui::Window&,
                                    ui::Context<NoticeCard>& ccx) { card.drag_to(e.position, ccx); }))
      .on_mouse_up(ui::MouseButton::Left, cx.listener([](NoticeCard& card, const ui::MouseUpEvent&, ui::Window&,
                                                         ui::Context<NoticeCard>& ccx) { card.end_press(ccx); }))
      .on_mouse_up_out(ui::MouseButton::Left,
                       cx.listener([](NoticeCard& card, const ui::MouseUpEvent&, ui::Window&,
                                      ui::Context<NoticeCard>& ccx) { card.end_press(ccx); }))
      .on_click(cx.listener([](NoticeCard& card, const ui::ClickEvent&, ui::Window&, ui::Context<NoticeCard>& ccx) {
        // The end of a swipe, or a press with control held, is no click on the notice.
        if (card.moved_ || std::exchange(card.control_pressed_, false)) return;
        (void)card.stack_.update(ccx.app(), [&](NoticeStack& s, ui::Context<NoticeStack>& scx) {
          s.open_notice_agent(card, scx);
        });
      }))
      .on_hover(cx.listener([](NoticeCard& card, const bool& over, ui::Window&, ui::Context<NoticeCard>& ccx) {
        if (card.hovered_ == over) return;
        card.hovered_ = over;
        // Leaving the card also ends the hold set by the dismiss button, so the next hover can
        // expand it.
        if (!over) card.held_collapsed_ = false;
        ccx.notify();
      }));
}

}  // namespace views::notices
