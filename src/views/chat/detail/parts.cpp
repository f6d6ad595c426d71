/*
 * Turns chat messages into UI elements. MessageView::render hands its row to render_message, which
 * lays the message out by role and sends each part of an assistant message through render_part to
 * the renderer for its kind. What is open, ticked or typed is read from the MessageRow, and no
 * state is kept here between renders. Clicks go back through a weak handle to ChatView, whose
 * methods make the change. The keys from part_key and free_answer_key must match those the row was
 * filled with, or a fold stays closed and an answer field is not drawn.
 */
#include "views/chat/detail/parts.hpp"

#include <functional>

#include <fmt/format.h>

#include "state/page_prefs.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "views/blocks/icons.hpp"
#include "views/chat/chat_view.hpp"
#include "views/common/forge_text/forge_text.hpp"

namespace views::chat {

// The line break keeps the two halves apart: part "a" with question "bc" and part "ab" with
// question "c" would otherwise share one key.
std::string free_answer_key(std::string_view part_id, std::string_view question) {
  std::string key(part_id);
  key += '\n';
  key += question;
  return key;
}

namespace {

constexpr std::string_view kMono = "JetBrainsMono Nerd Font";

// The palette and zoom for one render function. It is built anew in each of them, so a changed
// theme or zoom shows at the next render, and the shared pointer keeps the palette alive while
// colours are read from it.
struct Look {
  std::shared_ptr<const theme::ThemeColors> colors;
  float z = 1;
  explicit Look(ui::App& app) : colors(theme::get_or_build_current(app)), z(theme::ui_zoom_factor(app)) {}
  ui::Hsla c(const theme::Color& color) const { return theme::to_ui(color); }
  // Applies the zoom, so sizes passed through here are given unzoomed. Sizes handed to the toolkit
  // as plain numbers, such as icon and input text sizes, have to be multiplied by `z` by the
  // caller.
  ui::Length px(float v) const { return ui::px(v * z); }
};

// A click that reaches the chat view through its weak handle, in the window clicked.
using ChatAction = std::function<void(ChatView&, ui::Window&, ChatView::Cx&)>;
// The handler runs long after the render that made it has returned, so an action must own what it
// uses: callers capture ids and labels by value, not references into the row. The weak handle
// keeps the handler from holding the view alive.
ui::Handler<ui::ClickEvent> on_chat(ui::WeakView<ChatView> chat, ChatAction action) {
  return [chat = std::move(chat), action = std::move(action)](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
    (void)chat.update(app, [&](ChatView& v, ChatView::Cx& cx) { action(v, w, cx); });
  };
}

// Gives back a Div without a click handler, so that callers can still chain on_click or a
// condition onto it. The id has to differ between cards, which callers ensure by adding the part
// id.
ui::Div button(const Look& k, std::string id, std::string label, bool primary) {
  auto b = ui::div()
               .id(std::move(id))
               .h(k.px(26))
               .px(k.px(12))
               .flex_row()
               .items_center()
               .rounded(k.px(6))
               .text_size(k.px(12))
               .font_medium()
               .cursor_pointer();
  // The builder calls consume the element they are made on, so each branch moves `b` in and
  // assigns the result back.
  if (primary) {
    b = std::move(b)
            .bg(k.c(k.colors->accent()))
            .text_color(k.c(k.colors->on_accent()))
            .hover(ui::HoverStyle().bg(k.c(k.colors->accent_bright())));
  } else {
    b = std::move(b)
            .border(1)
            .border_color(k.c(k.colors->line()))
            .bg(k.c(k.colors->control()))
            .text_color(k.c(k.colors->fg_subtle()))
            .hover(ui::HoverStyle().bg(k.c(k.colors->control_active())));
  }
  return std::move(b).child(ui::text(std::move(label)));
}

// One line only: a long summary is truncated rather than wrapped, so that fold headers keep their
// fixed height.
ui::AnyElement mono_line(const Look& k, std::string text) {
  return ui::div()
      .font_family(std::string(kMono))
      .text_size(k.px(12))
      .text_color(k.c(k.colors->fg_muted()))
      .truncate()
      .child(ui::text(std::move(text)));
}

}  // namespace

// `key` does two jobs: it names the header element and it is what toggle_fold receives and
// open_folds is searched for. It must therefore stay the same from one render to the next, or an
// open fold would close.
ui::AnyElement render_collapsible(ui::App& app, const ui::WeakView<ChatView>& chat, const MessageRow& row,
                                  const std::string& key, ui::AnyElement label, std::vector<ui::AnyElement> body) {
  const Look k(app);
  const bool open = row.open_folds.contains(key);
  auto header = ui::div()
                    .id("fold-" + key)
                    .h(k.px(24))
                    .flex_row()
                    .items_center()
                    .gap(k.px(6))
                    .px(k.px(6))
                    .rounded(k.px(4))
                    .text_size(k.px(13))
                    .text_color(k.c(k.colors->fg_subtle()))
                    .hover(ui::HoverStyle().bg(k.c(k.colors->hover())))
                    .cursor_pointer()
                    .on_click(on_chat(chat, [key](ChatView& v, ui::Window&, ChatView::Cx& cx) { v.toggle_fold(key, cx); }))
                    .child(ui::make_icon(open ? "chevron-down" : "chevron", 12 * k.z, k.c(k.colors->fg_faint())))
                    .child(std::move(label));
  auto block = ui::div().flex_col().w_full().min_w(ui::px(0)).child(std::move(header));
  // A closed fold drops `body` unseen, so a caller may leave it empty to save the work of building
  // it.
  if (open) {
    block = std::move(block).child(
        ui::div().flex_col().gap(k.px(6)).pl(k.px(24)).pt(k.px(4)).min_w(ui::px(0)).children(std::move(body)));
  }
  return block;
}

namespace {

// The buttons of a pending request, in a row under its card's body.
ui::AnyElement button_row(const Look& k, std::vector<ui::AnyElement> buttons) {
  return ui::div().flex_row().gap(k.px(8)).children(std::move(buttons));
}

// Anything but "pending" counts as settled: the title becomes the label for that status and the
// buttons are gone. The command or summary stays visible either way, so the card still tells what
// was asked.
ui::AnyElement render_permission(const Look& k, ui::App& app, const ui::WeakView<ChatView>& chat,
                                 const records::ChatPart::Permission& p) {
  const bool pending = p.status == "pending";
  auto header = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(k.px(8))
                    .child(ui::make_tool_pill(app, p.tool))
                    .child(ui::text(pending ? std::string("Wants to run") : request_state_label(p.status)));
  std::vector<ui::AnyElement> rows;
  if (p.reason) rows.push_back(ui::div().text_color(k.c(k.colors->fg_subtle())).child(ui::text(*p.reason)));
  // An input without a string "command" member falls back to the host's one-line summary instead
  // of showing raw JSON.
  if (auto command = input_command(p.input)) {
    rows.push_back(render_code_block(app, *command));
  } else {
    rows.push_back(mono_line(k, p.summary));
  }
  std::optional<ui::AnyElement> footer;
  if (pending) {
    std::vector<ui::AnyElement> buttons;
    // The id is copied into the handler because the message, and `p` with it, may be replaced
    // before the click comes.
    buttons.push_back(button(k, "allow-" + p.id, "Allow", true)
                          .on_click(on_chat(chat, [id = p.id](ChatView& v, ui::Window& w, ChatView::Cx& cx) {
                            v.answer_request(id, true, std::nullopt, w, cx);
                          })));
    buttons.push_back(button(k, "deny-" + p.id, "Deny", false)
                          .on_click(on_chat(chat, [id = p.id](ChatView& v, ui::Window& w, ChatView::Cx& cx) {
                            v.answer_request(id, false, std::nullopt, w, cx);
                          })));
    footer = button_row(k, std::move(buttons));
  }
  return render_request_card(app, std::move(header), std::move(rows), std::move(footer)).id("permission-" + p.id);
}

// Draws each question of the card in one of two forms: a field or the given words when it has no
// options, else a row for each option. Questions are told apart by their text in element ids,
// choices and typed answers alike.
ui::AnyElement render_question(const Look& k, ui::App& app, const ui::WeakView<ChatView>& chat, const MessageRow& row,
                               const records::ChatPart::Question& q) {
  const bool pending = q.status == "pending";
  ui::AnyElement header = ui::text(pending ? std::string("The agent asks") : request_state_label(q.status));
  std::vector<ui::AnyElement> rows;
  for (const auto& question : q.questions) {
    auto block = ui::div().flex_col().gap(k.px(4));
    if (!question.header.empty())
      block = std::move(block).child(ui::div().text_size(k.px(11)).text_color(k.c(k.colors->fg_faint())).child(
          ui::text(question.header)));
    block = std::move(block).child(ui::div().text_color(k.c(k.colors->fg())).child(ui::text(question.question)));
    // Read once for each question, and the source depends on the status: the row's own choices
    // while pending, the host's answers afterwards. The marks below need not know which it was.
    const auto selected = selected_labels(row.choices, q, question);
    if (question.options.empty()) {
      // Answered in words: a field while it waits, the words the host kept once answered.
      if (const auto field = row.free_answers.find(free_answer_key(q.id, question.question));
          pending && field != row.free_answers.end()) {
        // The surrounding div draws the frame and background, so the input's own appearance is
        // turned off. The input state is kept in the row, which lets typed words survive a new
        // render.
        block = std::move(block).child(
            ui::div()
                .px(k.px(8))
                .py(k.px(6))
                .rounded(k.px(6))
                .border(1)
                .border_color(k.c(k.colors->line()))
                .bg(k.c(k.colors->app()))
                .child(ui::kit::text_input(field->second)
                           .id("answer-text-" + q.id + "-" + question.question)
                           .appearance(false)
                           .text_size(13 * k.z)));
      } else if (!selected.empty() && !selected.front().empty()) {
        // Reached only with a non-empty first label: an unanswered question can hold an empty
        // string, which would otherwise leave a blank line.
        block = std::move(block).child(
            ui::div().text_color(k.c(k.colors->fg_subtle())).child(ui::text(selected.front())));
      }
    }
    for (const auto& option : question.options) {
      // Selection is matched by label, so two options with the same label in one question are
      // marked together.
      const bool on = std::find(selected.begin(), selected.end(), option.label) != selected.end();
      // A radius of 7 on a 14 wide box gives a circle for single choice; 3 gives a square with
      // soft corners for multiple choice.
      auto mark = ui::div()
                      .size(k.px(14))
                      .flex_none()
                      .rounded(question.multi_select ? k.px(3) : k.px(7))
                      .border(1)
                      .border_color(k.c(on ? k.colors->accent() : k.colors->line()))
                      .when(on, [&](ui::Div d) { return std::move(d).bg(k.c(k.colors->accent())); });
      // The id needs all three pieces: a label such as "Yes" can occur under several questions and
      // in several cards.
      auto option_row = ui::div()
                            .id("option-" + q.id + "-" + question.question + "-" + option.label)
                            .flex_row()
                            .items_center()
                            .gap(k.px(8))
                            .h(k.px(28))
                            .px(k.px(8))
                            .rounded(k.px(6))
                            .text_color(k.c(on ? k.colors->fg() : k.colors->fg_subtle()))
                            .when(on, [&](ui::Div d) { return std::move(d).bg(k.c(k.colors->control())); })
                            .child(std::move(mark))
                            .child(ui::text(option.label));
      // Once the card is settled the rows still show what was picked but take no clicks, so an
      // answer already given cannot be changed here.
      if (pending) {
        option_row = std::move(option_row)
                         .cursor_pointer()
                         .hover(ui::HoverStyle().bg(k.c(k.colors->hover())))
                         .on_click(on_chat(chat, [id = q.id, text = question.question, label = option.label,
                                                  multi = question.multi_select](ChatView& v, ui::Window&, ChatView::Cx& cx) {
                           v.choose_option(id, text, label, multi, cx);
                         }));
      }
      block = std::move(block).child(std::move(option_row));
    }
    rows.push_back(std::move(block));
  }
  std::optional<ui::AnyElement> footer;
  if (pending) {
    std::vector<ui::AnyElement> buttons;
    // Until every question is answered the button reads as unavailable and sends nothing.
    const bool ready = row.answerable.contains(q.id);
    // `when` changes only the look. The click handler is attached whether or not the card is
    // ready, so stopping an incomplete card is up to send_question_answers. The whole part is
    // captured, not just its id, because that method takes the part itself.
    buttons.push_back(button(k, "answer-" + q.id, "Send answer", true)
                          .when(!ready, [](ui::Div d) { return std::move(d).opacity(0.45f); })
                          .on_click(on_chat(chat, [q](ChatView& v, ui::Window& w, ChatView::Cx& cx) {
                            v.send_question_answers(q, w, cx);
                          })));
    // Dismissing goes the same way as denying a permission: answer_request with false and no
    // further value.
    buttons.push_back(button(k, "dismiss-" + q.id, "Dismiss", false)
                          .on_click(on_chat(chat, [id = q.id](ChatView& v, ui::Window& w, ChatView::Cx& cx) {
                            v.answer_request(id, false, std::nullopt, w, cx);
                          })));
    footer = button_row(k, std::move(buttons));
  }
  return render_request_card(app, std::move(header), std::move(rows), std::move(footer)).id("question-" + q.id);
}

}  // namespace

// `index` must be below the number of parts, as it is not checked here. The fold key is built from
// the position, so parts added at the end leave the folds of earlier ones as they were.
ui::AnyElement render_part(ui::App& app, const ui::WeakView<ChatView>& chat, const MessageRow& row, std::size_t index) {
  const Look k(app);
  const auto& message = row.message;
  const auto& part = message.parts[index];
  const std::string key = part_key(message.id, index);
  if (const auto* t = std::get_if<records::ChatPart::Text>(&part)) {
    // An agent writes forge markdown: its code is coloured, its diagrams drawn, its details fold.
    return ui::div().w_full().min_w(ui::px(0)).child(forge_text::render_forge_text(app, "chat-" + key, t->text));
  }
  // The body is built even when the fold is closed, unlike that of a tool, whose input and output
  // can be costly to format.
  if (const auto* t = std::get_if<records::ChatPart::Thinking>(&part)) {
    std::vector<ui::AnyElement> body;
    body.push_back(ui::div().italic().text_size(k.px(13)).text_color(k.c(k.colors->fg_subtle())).child(ui::text(t->text)));
    return render_collapsible(app, chat, row, key,
                              ui::div().text_color(k.c(k.colors->fg_faint())).child(ui::text("Thinking")), std::move(body));
  }
  if (const auto* t = std::get_if<records::ChatPart::Tool>(&part)) {
    auto label = ui::div()
                     .flex_row()
                     .items_center()
                     .gap(k.px(6))
                     .min_w(ui::px(0))
                     .child(ui::make_tool_pill(app, t->tool))
                     .child(mono_line(k, t->summary));
    // Other statuses show no word, which keeps the line of an ordinary finished call quiet. Only
    // "failed" takes the danger colour.
    if (t->status == "running" || t->status == "denied" || t->status == "failed") {
      label = std::move(label).child(
          ui::div()
              .text_size(k.px(11))
              .text_color(k.c(t->status == "failed" ? k.colors->danger() : k.colors->fg_faint()))
              .child(ui::text(t->status)));
    }
    std::vector<ui::AnyElement> body;
    // Writing the input as JSON and cutting the output are skipped while the fold is closed, since
    // render_collapsible would throw the result away.
    if (row.open_folds.contains(key)) {
      if (auto input = tool_input_text(t->input)) body.push_back(render_code_block(app, *input));
      if (t->output && !t->output->empty()) body.push_back(render_code_block(app, cut_tool_output(*t->output)));
    }
    return render_collapsible(app, chat, row, key, std::move(label), std::move(body));
  }
  if (const auto* a = std::get_if<records::ChatPart::Attachment>(&part)) {
    return render_attachment_chip(app, a->attachment.name);
  }
  if (const auto* p = std::get_if<records::ChatPart::Permission>(&part)) return render_permission(k, app, chat, *p);
  if (const auto* q = std::get_if<records::ChatPart::Question>(&part)) return render_question(k, app, chat, row, *q);
  // Whatever was not matched above ends here: notices are drawn, and another kind of part gives an
  // empty element.
  return render_notice_line(app, part);
}

// Message "m1" with index 2 gives "m1:2". The view has to use this same function when it opens or
// closes a fold.
std::string part_key(const std::string& message_id, std::size_t index) { return fmt::format("{}:{}", message_id, index); }

// Only the name is shown, never the stored path. The inner div may shrink to nothing, which lets a
// long name be truncated within the pill's 256 maximum instead of pushing it wider.
ui::AnyElement render_attachment_chip(ui::App& app, std::string_view name) {
  const Look k(app);
  // A quiet filled pill: the same look in a message bubble, the composer and the settings.
  return ui::div()
      .h(k.px(24))
      .max_w(k.px(256))
      .flex_row()
      .items_center()
      .gap(ui::rems(0.25f))
      .px(k.px(6))
      .rounded(k.px(6))
      .bg(k.c(k.colors->hover()))
      .text_size(k.px(12))
      .text_color(k.c(k.colors->fg_subtle()))
      .child(ui::make_icon("paperclip", 12 * k.z, k.c(k.colors->fg_subtle())))
      .child(ui::div().truncate().min_w(ui::px(0)).child(ui::text(std::string(name))));
}

// The parts a user's bubble can show. Text is drawn as plain text, not as markdown, so the user
// sees what was typed; other kinds give nothing and the caller leaves them out.
std::optional<ui::AnyElement> render_message_part(ui::App& app, const records::ChatPart& part) {
  if (const auto* t = std::get_if<records::ChatPart::Text>(&part)) return ui::AnyElement(ui::text(t->text));
  if (const auto* a = std::get_if<records::ChatPart::Attachment>(&part)) return render_attachment_chip(app, a->attachment.name);
  return std::nullopt;
}

// Returns a Div rather than a finished element so that the permission and question renderers can
// still set an id on it. Without a footer no empty row is added, so a settled card has no gap at
// its bottom.
ui::Div render_request_card(ui::App& app, ui::AnyElement title, std::vector<ui::AnyElement> body,
                            std::optional<ui::AnyElement> footer) {
  const Look k(app);
  auto card = ui::div()
                  .flex_col()
                  .gap(ui::rems(0.5f))
                  .p(ui::rems(0.75f))
                  .rounded(k.px(8))
                  .border(1)
                  .border_color(k.c(k.colors->line()))
                  .bg(k.c(k.colors->panel()))
                  .text_size(k.px(13))
                  .child(ui::div().font_medium().text_color(k.c(k.colors->fg())).child(std::move(title)))
                  .children(std::move(body));
  if (footer) card = std::move(card).child(std::move(*footer));
  return card;
}

// Shows the text as it comes, with no limit on its length: long tool output has to go through
// cut_tool_output first. Lines too wide for the block are hidden at its edge.
ui::AnyElement render_code_block(ui::App& app, std::string text) {
  const Look k(app);
  return ui::div()
      .w_full()
      .min_w(ui::px(0))
      .px(ui::rems(0.5f))
      .py(ui::rems(0.25f))
      .rounded(k.px(6))
      .bg(k.c(k.colors->control()))
      .font_family(std::string(kMono))
      .text_size(k.px(12))
      .line_height(k.px(20))
      .text_color(k.c(k.colors->fg_muted()))
      .overflow_x_hidden()
      .child(ui::text(std::move(text)));
}


ui::AnyElement render_notice_line(ui::App& app, const records::ChatPart& part) {
  const auto* notice = std::get_if<records::ChatPart::Notice>(&part);
  // Callers pass parts without checking their kind, so anything but a notice becomes an empty
  // element here.
  if (!notice) return ui::div();
  const Look k(app);
  return ui::div()
      .px(ui::rems(0.5f))
      .text_size(ui::px(12))
      .text_color(k.c(notice->level == "error" ? k.colors->danger() : k.colors->fg_faint()))
      .child(ui::text(notice->text));
}

}  // namespace views::chat

namespace views::ui {

::ui::AnyElement make_tool_pill(::ui::App& app, std::string_view tool) {
  // Within this namespace a plain `ui::` would name views::ui itself, hence the leading colons on
  // the toolkit's names.
  const views::chat::Look k(app);
  // The order decides which colour a tool gets, so moving or adding an entry recolours existing
  // tools.
  const theme::Color* palette[] = {&k.colors->swatch_blue(), &k.colors->swatch_green(), &k.colors->swatch_amber(),
                                   &k.colors->swatch_violet(), &k.colors->swatch_cyan(), &k.colors->swatch_pink()};
  std::size_t h = 0;
  // A hash of the name gives a tool the same colour at every render without storing anything. "ab"
  // gives 97 * 31 + 98 = 3105, and 3105 % 6 = 3 picks violet; an empty name gives 0, blue.
  // Overflow on long names just wraps, as the type is unsigned, and reading bytes as unsigned
  // keeps non-ASCII names from adding negative values.
  for (unsigned char ch : tool) h = h * 31 + ch;
  const ::ui::Hsla color = k.c(*palette[h % std::size(palette)]);
  return ::ui::div()
      .h(k.px(16))
      .max_w(k.px(128))
      .flex_none()
      .flex_row()
      .items_center()
      .px(k.px(5))
      .rounded(k.px(4))
      .bg(color.scale_alpha(0.14f))
      .text_color(color)
      .text_size(k.px(10.5f))
      .font_medium()
      .child(::ui::div().truncate().child(::ui::text(std::string(tool))));
}

::ui::AnyElement render_key_cap(const theme::ThemeColors& colors, float zoom, std::string_view key) {
  // Colours and zoom come from the caller, so no App is needed. The zoom is applied by hand to the
  // pixel sizes.
  return ::ui::div()
      .px(::ui::rems(0.25f))
      .py(::ui::rems(0.25f))
      .rounded(::ui::px(4 * zoom))
      .border(1)
      .border_color(theme::to_ui(colors.line()))
      .bg(theme::to_ui(colors.control()))
      .text_size(::ui::px(11 * zoom))
      .text_color(theme::to_ui(colors.fg_subtle()))
      .child(::ui::text(std::string(key)));
}

}  // namespace views::ui

namespace views::chat {

ui::AnyElement MessageView::render(ui::Window&, ui::Context<MessageView>& cx) { return render_message(chat_, row_, cx.app()); }

ui::AnyElement render_message(const ui::WeakView<ChatView>& chat, const MessageRow& kept, ui::App& app) {
  const Look k(app);
  const auto& m = kept.message;
  // The user's own messages sit at the right in a bubble of at most 85% of the width. They skip
  // render_part, so they have no folds or cards.
  if (m.role == records::ChatRole::User) {
    auto bubble = ui::div()
                      .flex_col()
                      .gap(ui::rems(0.25f))
                      .max_w(ui::relative(0.85f))
                      .rounded(k.px(14))
                      .bg(k.c(k.colors->control()))
                      .py(k.px(8))
                      .px(k.px(14))
                      .text_size(k.px(14))
                      .line_height(k.px(24))
                      .text_color(k.c(k.colors->fg()));
    for (const auto& part : m.parts)
      if (auto shown = render_message_part(app, part)) bubble = std::move(bubble).child(std::move(*shown));
    return ui::div().id("message-" + m.id).w_full().flex_row().justify_end().child(std::move(bubble));
  }
  if (m.role == records::ChatRole::System) {
    auto row = ui::div().id("message-" + m.id).w_full();
    // Only the first part of a system message is shown, and the test guards front() against an
    // empty list. A message without parts still gives its row, with its id.
    if (!m.parts.empty()) row = std::move(row).child(render_notice_line(app, m.parts.front()));
    return row;
  }
  auto column = ui::div()
                    .id("message-" + m.id)
                    .w_full()
                    .min_w(ui::px(0))
                    .flex_col()
                    .gap(ui::rems(0.5f))
                    .text_size(k.px(14))
                    .line_height(k.px(22))
                    .text_color(k.c(k.colors->fg()));
  // Parts are drawn in the order they are held, and the index passed on becomes part of each fold
  // key, so skipping or reordering here would mix up open folds.
  for (std::size_t i = 0; i < m.parts.size(); ++i) column = std::move(column).child(render_part(app, chat, kept, i));
  // Shown below the parts whether or not the message is done, so a partial answer stays readable
  // above its error.
  if (m.error)
    column = std::move(column).child(
        ui::div().text_size(k.px(12)).text_color(k.c(k.colors->danger())).child(ui::text(*m.error)));
  // Cost and token counts wait until the answer is finished, and rows marked `studio` leave them
  // out. An empty footer adds no element, which would otherwise still take up a gap in the column.
  if (m.done && !kept.studio) {
    if (auto footer = usage_footer(m); !footer.empty())
      column = std::move(column).child(
          ui::div().id("usage-" + m.id).text_size(k.px(11)).text_color(k.c(k.colors->fg_faint())).child(ui::text(footer)));
  }
  return column;
}

}  // namespace views::chat
