#pragma once

// How one message of the transcript is drawn: its parts (text as markdown, collapsible thinking
// and tool calls, attachments, the permission and question cards, notices) by role. A message
// row is a view of its own, drawn again only when its message or its folds and choices change,
// so that a streaming answer redraws one row and not the transcript.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "records/chat.hpp"
#include "theme/colors.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/chat/detail/model.hpp"

namespace views::chat {

class ChatView;

// What a message row draws from: its message, the folds of its parts that are open and the
// choices ticked in its question cards.
struct MessageRow {
  records::ChatMessage message;
  std::set<std::string> open_folds;
  QuestionChoices choices;
  bool studio = false;
  // The answer fields of the pending questions that offer no options, by `free_answer_key`.
  std::map<std::string, ui::View<ui::kit::InputState>> free_answers;
  // The pending question cards whose every question is answered: only these can be sent.
  std::set<std::string> answerable;
  bool operator==(const MessageRow&) const = default;
};

// The key of the answer field of a question without options: its card's id and its text.
std::string free_answer_key(std::string_view part_id, std::string_view question);

// "<message id>:<part index>": the fold key of a part and the id suffix of its text.
std::string part_key(const std::string& message_id, std::size_t index);
// One part of a message of the agent, by its kind, keyed by `part_key(message id, index)`:
// markdown text, a collapsible thinking or tool block, an attachment chip, a permission or
// question card, a notice line. It changes nothing; its clicks reach the chat view.
ui::AnyElement render_part(ui::App& app, const ui::WeakView<ChatView>& chat, const MessageRow& row, std::size_t index);
// A block that folds under its header "fold-<key>": open while the row's open folds hold the key
// (every block starts closed); a click on the header runs `ChatView::toggle_fold`. A closed
// block drops its body.
ui::AnyElement render_collapsible(ui::App& app, const ui::WeakView<ChatView>& chat, const MessageRow& row,
                                  const std::string& key, ui::AnyElement label, std::vector<ui::AnyElement> body);
// The transcript's small pieces, shared with the composer.
ui::AnyElement render_attachment_chip(ui::App& app, std::string_view name);
// One part of a user's message in its bubble: a text as its plain text, an attachment as its pill;
// any other kind shows nothing.
std::optional<ui::AnyElement> render_message_part(ui::App& app, const records::ChatPart& part);
ui::AnyElement render_code_block(ui::App& app, std::string text);
// The card that frames a permission or question: the title (weight 500, fg), the body in order,
// then the footer (the request's buttons; none once it is answered), 0.5 rem apart.
ui::Div render_request_card(ui::App& app, ui::AnyElement title, std::vector<ui::AnyElement> body,
                            std::optional<ui::AnyElement> footer);
ui::AnyElement render_notice_line(ui::App& app, const records::ChatPart& part);
// One kept message of the transcript, drawn by its role: a user's as a bubble of its parts, a
// system message as its notice line, the agent's as its parts in order with its error and its
// cost and token footer (not in a studio conversation). Its clicks reach the chat view.
ui::AnyElement render_message(const ui::WeakView<ChatView>& chat, const MessageRow& row, ui::App& app);

class MessageView {
 public:
  static constexpr std::string_view kTypeName = "ChatMessageView";
  MessageView(ui::WeakView<ChatView> chat, MessageRow row) : chat_(std::move(chat)), row_(std::move(row)) {}
  ui::AnyElement render(ui::Window& window, ui::Context<MessageView>& cx);
  const MessageRow& row() const { return row_; }

 private:
  ui::WeakView<ChatView> chat_;
  MessageRow row_;
};

}  // namespace views::chat

namespace views::ui {

// A key name drawn as a key cap (the chat list's hints): its colours from the theme it is given,
// its text at 11 scaled by the UI zoom.
::ui::AnyElement render_key_cap(const theme::ThemeColors& colors, float zoom, std::string_view key);
// A tool's name as a small tag, 16 × zoom high and at most 128 × zoom wide, in a colour picked from
// the name, so one tool keeps its colour wherever it shows.
::ui::AnyElement make_tool_pill(::ui::App& app, std::string_view tool);

}  // namespace views::ui
