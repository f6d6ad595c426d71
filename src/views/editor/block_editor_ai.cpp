// The block editor's writing assistant: its prompt, the requests it runs on a thread of their
// own, and the panel under the caret that shows the answer as it streams in.

#include <algorithm>

#include "core/unicode_case.hpp"
#include "theme/theme.hpp"
#include "ui/kit/button.hpp"
#include "ui/long_job.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"
#include "views/drafts.hpp"
#include "views/editor/block_editor.hpp"
#include "views/model/writing_texts/writing_texts.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::block_editor {

using rich_text::RichField;
using state::blocks::BlockKind;
using state::rich::RichText;
using Tag = BlockKind::Tag;
using Cx = ui::Context<BlockEditor>;
using FieldCx = ui::Context<RichField>;
using Phase = ai::AiPhase::Kind;
using Load = ai::WritingStatusLoad::Kind;

namespace {

// Tells whether a byte offset falls between whole UTF-8 characters. Continuation bytes have the
// form 10xxxxxx, so masking with 0xC0 gives 0x80 for them alone: in "é" (C3 A9) offset 1 is
// refused, since A9 & C0 is 80. Offset 0 and offsets at or past the end count as boundaries, which
// also keeps text[at] from being read out of range.
bool on_boundary(std::string_view text, std::size_t at) {
  return at == 0 || at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// Clamps the offset to the text and then steps left until on_boundary accepts it, so it ends at
// the latest boundary not after the offset. In "aé" offset 2 becomes 1, and in a five-byte text
// offset 9 becomes 5.
std::size_t back_to_boundary(std::string_view text, std::size_t at) {
  at = std::min(at, text.size());
  while (at > 0 && !on_boundary(text, at)) --at;
  return at;
}

std::string trimmed(std::string_view text) { return std::string(core::trim_unicode(text)); }

// What is typed in the writing assistant's prompt is kept under this until it is answered: a
// failed or unanswered request, a closed window or a restart gives it back the next time the
// prompt opens, in whichever text.
constexpr std::string_view kPromptDraftKey = "writing-prompt";

// Kinds whose text is taken literally and not as inline markup. markdown_up_to and
// insert_blocks_at both ask this, and they have to agree: a `*` in a code block must neither be
// escaped on the way out nor be read as emphasis on the way in.
bool plain_kind(const BlockKind& k) { return k.tag == Tag::Code || k.tag == Tag::Attachment || k.tag == Tag::Table; }

}  // namespace

// Opens the prompt for block i with the selection its field has at this moment. A prompt already
// open is dismissed first, so at most one exists, and the block's field is told through
// enter_ai_prompt that the assistant has taken over.
void BlockEditor::open_ai_prompt(std::size_t i, ui::Window& window, Cx& cx) {
  if (!writing_backend_ || i >= blocks_.size()) return;
  dismiss_ai_prompt(cx);
  close_slash_menu(cx);
  const ui::View<RichField> field = field_at(i, &window, cx);
  if (!field) return;
  const RichField& f = cx.app().read(field);
  const std::string& text = f.text();
  // Byte offsets into the field's text. They are read before the focus moves to the prompt's input
  // and are what later decides where an answer goes and where the caret returns.
  const std::size_t s = f.selection_start(), e = f.selection_end();
  std::string selected;
  // The check keeps substr inside the text and off the middle of a UTF-8 character. When it fails,
  // or when nothing is selected, the request simply carries no selected text.
  if (e <= text.size() && on_boundary(text, s) && on_boundary(text, e)) selected = text.substr(s, e - s);

  AiPrompt prompt;
  const std::string placeholder(ai::prompt_placeholder(selected));
  prompt.input = cx.app().new_view<ui::kit::InputState>([&](auto&) {
    ui::kit::InputState input;
    input.placeholder(placeholder);
    return input;
  });
  // The subscription is stored in the prompt itself, so Enter is listened for only as long as this
  // prompt exists.
  prompt.input_subscription = cx.subscribe<ui::kit::InputEnterEvent>(
      prompt.input,
      [](BlockEditor& editor, ui::View<ui::kit::InputState>&, const ui::kit::InputEnterEvent& event, Cx& ecx) {
        on_assistant_prompt_event(editor, event, ecx);
      });
  prompt.kept_subscription = drafts::keep_typed_text(cx.app(), &window, prompt.input, std::string(kPromptDraftKey),
                                                     "the writing assistant's prompt", "");
  cx.app().update(field, [](RichField& rf, FieldCx& fcx) { rf.enter_ai_prompt(fcx); });
  prompt.input.update(cx.app(), [&](ui::kit::InputState& in, ui::Context<ui::kit::InputState>& icx) {
    in.focus(window, icx);
  });
  prompt.selection_text = std::move(selected);
  prompt.field = field.id();
  prompt.cancel_flag = std::make_shared<std::atomic<bool>>(false);
  prompt.selection_start = s;
  prompt.selection_end = e;
  // A number of its own for every prompt opened in this editor. Messages from a request carry it
  // back, so those meant for an earlier prompt can be told apart.
  prompt.serial = ++prompts_opened_;
  ai_prompt_ = std::move(prompt);
  // Asked for only after ai_prompt_ is set, because store_writing_status drops its result when no
  // prompt is open.
  load_writing_status(cx);
  cx.notify();
}

void on_assistant_prompt_event(BlockEditor&, const ui::kit::InputEnterEvent&, Cx& cx) {
  // Enter asks; the answer's work runs after the input's own update.
  cx.defer([](BlockEditor& editor, Cx& dcx) { editor.submit_ai_prompt(dcx); });
}

// Turns Enter into a request: submit_action picks the action from the selected text and what was
// typed. The call arrives deferred, so the prompt may have been dismissed in between, and then
// nothing happens.
void BlockEditor::submit_ai_prompt(Cx& cx) {
  if (!ai_prompt_) return;
  const std::string typed = trimmed(cx.app().read(ai_prompt_->input).text());
  const std::string action(ai::submit_action(ai_prompt_->selection_text, typed));
  start_ai_writing(ai::AiRequest{typed, action}, cx);
}

// The way in for the action chips. Whatever is typed in the input goes along with the chosen
// action, so a chip can be pressed with or without a prompt.
void BlockEditor::run_ai_action(std::string action, Cx& cx) {
  std::string typed = ai_prompt_ ? trimmed(cx.app().read(ai_prompt_->input).text()) : std::string();
  start_ai_writing(ai::AiRequest{std::move(typed), std::move(action)}, cx);
}

// Writes the document as markdown from its beginning to a byte offset within block `index`. Blocks
// before it go in whole and that block is cut at the offset: with "Hello world" and offset 5, the
// last block written is "Hello".
std::string BlockEditor::markdown_up_to(std::size_t index, std::size_t offset, ui::App& app) const {
  std::vector<state::blocks::Block> out;
  out.reserve(index + 1);
  for (std::size_t k = 0; k < index && k < blocks_.size(); ++k)
    out.push_back(state::blocks::Block{block_markup(k, app), blocks_[k].kind, blocks_[k].indent});
  // A caret at the very start leaves nothing before it, and the block is then left out instead of
  // being written as an empty one.
  if (index < blocks_.size() && blocks_[index].field) {
    const EditorBlock& b = blocks_[index];
    const RichText& rich = app.read(b.field).content();
    const RichText before = state::rich::split_at(rich, std::min(offset, rich.text.size())).first;
    if (!before.text.empty())
      out.push_back(state::blocks::Block{plain_kind(b.kind) ? before.text : state::rich::to_markup(before), b.kind,
                                         b.indent});
  }
  return state::blocks::write_markdown(out);
}

// Starts a request for the open prompt, replacing the one that may still be running. It gathers
// the context, stops the old request, starts the worker thread and then a view task that carries
// the thread's messages back to the editor. The request is taken by value because "Try again"
// passes the prompt's own last_request, which is overwritten here.
void BlockEditor::start_ai_writing(ai::AiRequest request, Cx& cx) {
  if (!writing_backend_ || !ai_prompt_) return;
  // Looked up by the field's id, since blocks can be inserted or removed while the prompt is open
  // and an index kept from its opening could point at another block.
  const auto i = index_of(ai_prompt_->field);
  if (!i) return;
  AiPrompt& p = *ai_prompt_;
  // All the text is collected here, before the thread starts, so the worker gets strings of its
  // own and has no need to read the editor or its views.
  std::string whole = export_markdown(cx.app());
  std::string up_to_caret = markdown_up_to(*i, p.selection_start, cx.app());
  records::WritingRequest body(request.action, request.prompt, p.selection_text, std::move(whole),
                               std::move(up_to_caret));
  // A status that is not loaded yet, or failed to load, counts as not local.
  const bool local = p.status.kind == Load::Loaded && p.status.status &&
                     p.status.status->settings.provider == records::WritingProvider::Ollama;
  // The request still running stops through its own flag; the new one gets a flag of its own.
  p.cancel_flag->exchange(true);
  p.cancel_flag = std::make_shared<std::atomic<bool>>(false);
  // Raised before anything of the new request can arrive, so messages still queued from the
  // previous one no longer match.
  const std::uint64_t number = ++p.request_number;
  p.phase = ai::AiPhase::writing(local);
  p.last_request = std::move(request);
  auto [tx, rx] = core::channel<ai::WritingMessage>();
  auto started = ui::start_named_job(
      "writing", [backend = writing_backend_, body = std::move(body), flag = p.cancel_flag, tx = std::move(tx)]() mutable {
        ai::run_writing_thread(backend, std::move(body), flag, std::move(tx));
      });
  // Without a thread no message will ever come, so the failure has to be put into the phase here;
  // otherwise the panel would stay at "Writing…".
  if (!started) {
    p.phase = ai::AiPhase::failed(started.error().message());
    cx.notify();
    return;
  }
  // The serial and the number are copied as they are now. The task must not read them from the
  // prompt later, when they may already belong to another request.
  tasks::spawn_view_task(cx, [rx = std::move(rx), serial = p.serial, number](tasks::ViewTask<BlockEditor> task) mutable {
    return run_writing_message_task(std::move(task), std::move(rx), serial, number);
  }).detach();
  cx.notify();
}

// Passes messages from the worker thread to the editor one at a time, in the order received. It
// ends when the channel yields no more, or when the update reports that the editor is gone; the
// receiver goes with it.
ui::Task<> BlockEditor::run_writing_message_task(tasks::ViewTask<BlockEditor> task, core::Receiver<ai::WritingMessage> rx,
                                                 std::uint64_t serial, std::uint64_t number) {
  for (;;) {
    auto message = co_await ui::recv(rx);
    if (!message) co_return;
    const bool alive = task.update([&](BlockEditor& e, Cx& ecx) {
      e.apply_writing_event(std::move(*message), serial, number, ecx);
    });
    if (!alive) co_return;
  }
}

// Applies one message to the prompt's phase, provided it belongs to the request now shown. Both
// numbers are needed: request_number is counted within a prompt, so the first requests of two
// prompts share the same one, and only the serial separates them.
void BlockEditor::apply_writing_event(ai::WritingMessage message, std::uint64_t serial, std::uint64_t number, Cx& cx) {
  if (!ai_prompt_ || ai_prompt_->serial != serial || ai_prompt_->request_number != number ||
      ai_prompt_->phase.kind == Phase::Asking)
    return;
  // A single message may carry an event and the end of the request. The event goes first, so the
  // last piece of text is in the phase before it is finished.
  if (message.event) ai_prompt_->phase.apply_event(*message.event);
  if (message.finished) {
    ai::apply_finished(ai_prompt_->phase, message.error);
    // Answered: the prompt that was asked has done its work, unless it was typed over since.
    if (ai_prompt_->phase.kind == Phase::Answered && ai_prompt_->last_request &&
        trimmed(cx.app().read(ai_prompt_->input).text()) == ai_prompt_->last_request->prompt)
      drafts::Drafts::confirm(cx.app(), kPromptDraftKey);
    // Fetches the status anew after every finished request, failed ones included, so the badge and
    // any reason for being blocked are current for the next one.
    load_writing_status(cx);
  }
  cx.notify();
}

// Stops the request but keeps the prompt open with its typed text. The thread is only signalled,
// not waited for, so messages may still be on their way. Raising the number makes them miss: if
// request 3 was running, the prompt is now at 4, what arrives for 3 is ignored, and the next
// request becomes 5.
void BlockEditor::stop_ai_writing(Cx& cx) {
  if (!ai_prompt_) return;
  ai_prompt_->cancel_flag->exchange(true);
  ++ai_prompt_->request_number;
  ai_prompt_->phase = ai::AiPhase{};
  cx.notify();
}

// The common end of every prompt; the other ways of closing it go through here. Callers that need
// the field or the selection must copy them beforehand, because the prompt is gone afterwards.
void BlockEditor::dismiss_ai_prompt(Cx& cx) {
  if (!ai_prompt_) return;
  // Moved out and reset before the field is updated, so anything that runs during leave_ai_prompt
  // already finds no prompt open. The local copy keeps the input and its subscriptions alive until
  // the function returns.
  AiPrompt prompt = std::move(*ai_prompt_);
  ai_prompt_.reset();
  prompt.cancel_flag->exchange(true);
  // The block may have been removed while the prompt was open; then there is no field left to
  // tell.
  if (const auto i = index_of(prompt.field))
    cx.app().update(blocks_[*i].field, [](RichField& f, FieldCx& fcx) { f.leave_ai_prompt(fcx); });
  cx.notify();
}

// Closes the prompt and also forgets the focused field, unlike discard_ai_prompt and
// close_ai_prompt, which give the focus back to the block.
void BlockEditor::apply_dismiss(Cx& cx) {
  dismiss_ai_prompt(cx);
  focused_field_.reset();
  cx.notify();
}

// Closes the prompt and puts a bare caret where the selection began. The offset is fitted to the
// text as it is now, since it was taken when the prompt opened.
void BlockEditor::discard_ai_prompt(ui::Window& window, Cx& cx) {
  if (!ai_prompt_) return;
  const ui::EntityId field = ai_prompt_->field;
  const std::size_t start = ai_prompt_->selection_start;
  dismiss_ai_prompt(cx);
  const auto i = index_of(field);
  if (!i) return;
  focused_field_ = field;
  cx.app().update_in(blocks_[*i].field, &window, [&](RichField& f, FieldCx& fcx) {
    f.focus_at(back_to_boundary(f.text(), start), window, fcx);
  });
}

// Closes the prompt and restores the whole selection it was opened with, where discard_ai_prompt
// leaves only a caret at its start.
void BlockEditor::close_ai_prompt(ui::Window& window, Cx& cx) {
  if (!ai_prompt_) return;
  const ui::EntityId field = ai_prompt_->field;
  const std::size_t s = ai_prompt_->selection_start, e = ai_prompt_->selection_end;
  dismiss_ai_prompt(cx);
  const auto i = index_of(field);
  if (!i) return;
  focused_field_ = field;
  cx.app().update_in(blocks_[*i].field, &window, [&](RichField& f, FieldCx& fcx) {
    f.select_range_and_focus(s, e, window, fcx);
  });
}

void BlockEditor::open_writing_settings(Cx& cx) {
  dismiss_ai_prompt(cx);
  cx.emit(BlockEditorEvent::of(BlockEditorEvent::Kind::OpenWritingSettings));
}

// Inserts the blocks in order, starting at `index`, and returns the index of the last one: two
// blocks put in at 3 occupy 3 and 4, and 4 is returned. With no blocks it returns the clamped
// index, which may equal blocks_.size(), so callers check before using it. Neither the focus nor
// content_changed is handled here.
std::size_t BlockEditor::insert_blocks_at(std::size_t index, const std::vector<state::blocks::Block>& blocks,
                                          ui::Window& window, Cx& cx) {
  // Put in at the end, they follow the whole document.
  if (index >= blocks_.size()) finish_loading();
  // Keeps the insert position within the vector; one past its end would be undefined behaviour.
  index = std::min(index, blocks_.size());
  for (std::size_t j = 0; j < blocks.size(); ++j) {
    const auto& b = blocks[j];
    RichText text = plain_kind(b.kind) ? RichText{b.text, {}} : state::rich::parse_markup(b.text);
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(index + j),
                   create_block(b.kind, b.indent, std::move(text), window, cx));
  }
  return blocks.empty() ? index : index + blocks.size() - 1;
}

// Puts the finished answer into the document and closes the prompt. `replace` swaps it for the
// selection, or for the block's whole text if nothing was selected; otherwise it goes in below the
// block. The caret ends up at the end of the answer.
void BlockEditor::apply_ai_answer(bool replace, ui::Window& window, Cx& cx) {
  // While a request runs, or after a failure, there is no finished text to take, and the prompt is
  // left as it is.
  const auto text = ai_prompt_ ? ai_prompt_->phase.finished_text() : std::nullopt;
  if (!text) return;
  const std::string answer = trimmed(*text);
  // These are copied now because the dismissal below destroys the prompt they live in.
  const ui::EntityId field = ai_prompt_->field;
  const std::size_t s = ai_prompt_->selection_start, e = ai_prompt_->selection_end;
  dismiss_ai_prompt(cx);
  const auto found = index_of(field);
  if (!found) return;
  const std::size_t b = *found;
  const RichField& f = cx.app().read(blocks_[b].field);
  const std::size_t n = f.text().size();
  const BlockKind kind = blocks_[b].kind;
  const std::uint8_t indent = blocks_[b].indent;
  std::size_t finish = b;
  // Inserting leaves the block alone and adds the answer after it. An empty paragraph is the
  // exception: it takes the other branch and is filled, so no blank line is left above the answer.
  if (!replace && (n > 0 || kind.tag != Tag::Paragraph)) {
    const auto parsed = state::blocks::parse_markdown(answer);
    if (parsed.empty()) return;
    finish = insert_blocks_at(b + 1, parsed, window, cx);
  } else {
    // The byte range [m, l) of the field that the answer replaces. It stays 0..0 for an empty
    // block, which makes the replacement a plain insertion.
    std::size_t m = 0, l = 0;
    if (n > 0 && replace) {
      if (s < e) {
        // Both ends are clamped to the present text, and l never falls below m, so l - m cannot
        // wrap around. In a text of 10 bytes a selection of 2..5 stays as it is, while 8..14
        // becomes 8..10.
        m = std::min(s, n);
        l = std::max(m, e <= n ? e : n);
      } else {
        l = n;
      }
    }
    const auto parsed = state::blocks::parse_markdown(answer);
    // Code and table blocks take the answer literally, markdown signs and all. An answer that
    // parses to no blocks is handled the same way.
    const bool as_plain = kind.tag == Tag::Code || kind.tag == Tag::Table || parsed.empty();
    // A lone, unindented paragraph can flow into the existing text, so the block keeps its kind:
    // replacing one word of a heading leaves it a heading. A list, or several paragraphs, needs
    // blocks of its own.
    const bool one_paragraph =
        parsed.size() == 1 && parsed.front().kind.tag == Tag::Paragraph && parsed.front().indent == 0;
    if (as_plain || one_paragraph) {
      const RichText piece = as_plain ? RichText{answer, {}} : state::rich::parse_markup(parsed.front().text);
      // One edit of the field: the user's undo takes the answer back out.
      cx.app().update(blocks_[b].field, [&](RichField& rf, FieldCx& fcx) { rf.replace_range_with_rich_text(m, l, piece, fcx); });
    } else {
      // The answer takes several blocks, so this one is split around the range. With "one two
      // three" and 4..7 selected, `before` is "one ", `rest` is "two three", and cutting `rest` at
      // 3 leaves " three" as `after`. The content is copied first, because the field is changed or
      // removed below.
      const RichText whole = f.content();
      auto [before, rest] = state::rich::split_at(whole, m);
      RichText after = state::rich::split_at(rest, l - m).second;
      std::size_t at = b + 1;
      if (!core::trim_unicode(before.text).empty()) {
        cx.app().update(blocks_[b].field, [&](RichField& rf, FieldCx& fcx) { rf.set_content(before, fcx); });
      } else {
        // Nothing but blank text stands before the answer, so the block goes and the answer starts
        // in its place. The removal shifts later blocks down by one, which is why `at` becomes b
        // and not b + 1.
        remove_block(b);
        at = b;
      }
      finish = insert_blocks_at(at, parsed, window, cx);
      // The text after the selection becomes a block of the original kind and indent, right behind
      // the answer. For b = 2 and three answer blocks with text kept before them, they take 3 to 5
      // and this one 6. `finish` is not moved, so the caret stays at the end of the answer.
      if (!core::trim_unicode(after.text).empty()) {
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(finish + 1),
                       create_block(kind, indent, std::move(after), window, cx));
      }
    }
  }
  if (finish < blocks_.size()) {
    focused_field_ = blocks_[finish].field.id();
    cx.app().update_in(blocks_[finish].field, &window,
                       [&](RichField& rf, FieldCx& fcx) { rf.focus_at(rf.text().size(), window, fcx); });
  }
  content_changed(cx);
}

// Asks the backend for its status in a task and hands the result to store_writing_status. The task
// holds its own copy of the backend handle, so it doesn't reach into the editor while it waits.
void BlockEditor::load_writing_status(Cx& cx) {
  if (!writing_backend_) return;
  tasks::start_view_task(
      cx, [backend = writing_backend_] { return backend->status(); },
      [](BlockEditor& e, core::Result<records::WritingStatus> status, Cx& ecx) {
        e.store_writing_status(std::move(status), ecx);
      })
      .detach();
}

// Keeps the result in whichever prompt is open when it arrives and drops it if there is none. A
// failure replaces an earlier status altogether, so the badge disappears and the error line is
// shown instead.
void BlockEditor::store_writing_status(core::Result<records::WritingStatus> status, Cx& cx) {
  if (!ai_prompt_) return;
  if (status) ai_prompt_->status = ai::WritingStatusLoad{Load::Loaded, {}, std::move(*status)};
  else ai_prompt_->status = ai::WritingStatusLoad{Load::LoadFailed, status.error().message(), std::nullopt};
  cx.notify();
}

// Escape works in two steps: during a request it only stops the writing and the prompt stays open;
// pressed again, it closes the prompt. Other keys pass through untouched.
void BlockEditor::handle_ai_panel_key(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx) {
  if (event.keystroke.key != "escape") return;
  // Done before the prompt is checked, so an Escape on the panel never also reaches a handler
  // further out.
  window.stop_propagation();
  if (!ai_prompt_) return;
  if (ai_prompt_->phase.kind == Phase::Writing) return stop_ai_writing(cx);
  // Outside a running request Escape is the keyboard's "Discard": the caret goes back to where the
  // prompt's selection began, so the user can type on from there.
  discard_ai_prompt(window, cx);
}

// ---- the panel ----

namespace ai {

// The box that holds the answer, scrolling once it is taller than its limit. While `streaming` is
// set, a small mark follows the text; an empty text is shown as "Writing…", so callers with a
// finished but empty answer pass words of their own.
ui::AnyElement render_answer_box(const ui::Look& look, const std::string& text, bool streaming) {
  const auto& c = look.c();
  auto box = ui::div()
                 .id("ai-answer")
                 .max_h(look.px(288))
                 .overflow_y_scroll()
                 .pt(ui::rems(0.5f))
                 .pb(ui::rems(0.5f))
                 .px(ui::rems(0.75f))
                 .rounded(look.px(8))
                 .border_1()
                 .border_color(ui::hsla(c.accent()).scale_alpha(0.3f))
                 .bg(ui::hsla(c.accent()).scale_alpha(0.08f))
                 .text_size(look.px(13))
                 .line_height(look.px(20))
                 .text_color(ui::hsla(c.fg()))
                 .flex_row()
                 .flex_wrap()
                 .items_end();
  if (text.empty())
    box = std::move(box).child(ui::div().text_color(ui::hsla(c.fg_faint())).child(ui::text("Writing\u2026")));
  else
    box = std::move(box).child(ui::div().min_w(ui::px(0)).max_w(ui::relative(1.0f)).whitespace_normal().child(ui::text(text)));
  if (streaming)
    box = std::move(box).child(ui::div()
                                   .id("ai-writing-mark")
                                   .flex_none()
                                   .w(look.px(6))
                                   .h(look.px(14))
                                   .mb(look.px(3))
                                   .bg(ui::hsla(c.accent()).scale_alpha(0.6f)));
  return ui::AnyElement(std::move(box));
}

// A note on the left and the buttons on the right. The note's part may shrink to nothing and is
// cut short, while the buttons keep their width, so a long note can't push them out of the panel.
ui::AnyElement render_panel_footer(const ui::Look& look, const std::string& note, std::vector<ui::AnyElement> buttons) {
  const auto& c = look.c();
  auto right = ui::div().flex_row().flex_none().items_center().gap(ui::rems(0.25f));
  for (auto& b : buttons) right = std::move(right).child(std::move(b));
  return ui::AnyElement(ui::div()
                            .id("ai-footer")
                            .flex_row()
                            .items_center()
                            .justify_between()
                            .gap(ui::rems(0.5f))
                            .px(ui::rems(0.25f))
                            .text_size(look.px(12))
                            .text_color(ui::hsla(c.fg_faint()))
                            .child(ui::div().flex_1().min_w(ui::px(0)).child(ui::text(note).truncate()))
                            .child(std::move(right)));
}

}  // namespace ai

// Builds the panel for the open prompt, and an empty element when there is no prompt, its block is
// gone or the field has no caret bounds to hang it on. In that last case the prompt itself stays
// open.
ui::AnyElement BlockEditor::render_ai_panel(ui::Window& window, Cx& cx) {
  if (!ai_prompt_) return {};
  const auto i = index_of(ai_prompt_->field);
  if (!i) return {};
  const auto caret = cx.app().read(blocks_[*i].field).caret_bounds();
  if (!caret) return {};
  const AiPrompt& p = *ai_prompt_;
  const ui::Look look(cx.app());
  const auto& c = look.c();
  const ai::AiPhase& phase = p.phase;
  // Null until a status has loaded. It points into ai_prompt_, so it is good only while this panel
  // is being built.
  const records::WritingStatus* status = p.status.kind == Load::Loaded && p.status.status ? &*p.status.status : nullptr;

  auto header = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.5f))
                    .px(ui::rems(0.25f))
                    .child(ui::make_icon("sparkles", look.zoomed(14), ui::hsla(c.accent())))
                    .child(ui::div().flex_1().min_w(ui::px(0)).child(ui::AnyElement(
                        ui::kit::text_input(p.input).id("ai-input").appearance(false).text_size(look.zoomed(13)))));
  if (status) {
    const bool answered = phase.kind == Phase::Writing || phase.kind == Phase::Answered;
    // An answer is labelled with the model that is writing or wrote it. Until the phase knows its
    // model, and outside Writing and Answered, the badge shows the one in the settings. If the
    // settings change after an answer, its label therefore still names the model it came from.
    const bool from_phase = answered && !phase.model.empty();
    const bool local = from_phase ? phase.local : status->settings.provider == records::WritingProvider::Ollama;
    const std::string model = from_phase ? phase.model : status->model_label();
    const ui::Hsla tone = ui::hsla(local ? c.done() : c.warning());
    auto badge = ui::div()
                     .id("ai-badge")
                     .flex_row()
                     .items_center()
                     .gap(ui::rems(0.25f))
                     .pt(look.px(2))
                     .pb(look.px(2))
                     .px(look.px(6))
                     .rounded(look.px(6))
                     .max_w(look.px(200))
                     .flex_none()
                     .bg(tone.scale_alpha(0.15f))
                     .text_color(tone)
                     .text_size(look.px(11))
                     .font_weight(500)
                     .child(ui::div().flex_none().w(look.px(6)).h(look.px(6)).rounded_full().bg(tone))
                     .child(ui::div().min_w(ui::px(0)).child(
                         ui::text(std::string(local ? "Local" : "Cloud") + " \u00b7 " + model).truncate()));
    header = std::move(header).child(ui::AnyElement(ui::set_text_tooltip(
        std::move(badge), "ai-badge", state::writing_texts::describe_route(status->settings.provider, model))));
  }

  auto panel = ui::div()
                   .id("ai-panel")
                   .flex_col()
                   .p(ui::rems(0.5f))
                   .gap(ui::rems(0.5f))
                   .w(look.px(560))
                   .rounded(look.px(12))
                   .border_1()
                   .border_color(ui::hsla(c.menu_line()))
                   .bg(ui::hsla(c.menu()))
                   .shadow_lg()
                   .text_size(look.px(13))
                   .text_color(ui::hsla(c.fg()))
                   // The panel floats over the blocks and the tail: presses on it stay its own.
                   .occlude()
                   .on_key_down(cx.listener([](BlockEditor& e, const ui::KeyDownEvent& ev, ui::Window& w, Cx& ecx) {
                     e.handle_ai_panel_key(ev, w, ecx);
                   }))
                   .child(std::move(header));
  if (p.status.kind == Load::LoadFailed)
    panel = std::move(panel).child(ui::div().id("ai-status-error").text_size(look.px(12)).text_color(ui::hsla(c.danger()))
                                       .whitespace_normal()
                                       .child(ui::text("Could not reach the writing assistant: " + p.status.message)));

  // Makes one small button whose click handler receives the editor through cx.listener, so it need
  // not capture the editor itself.
  auto button = [&](std::string id, std::string label, ui::kit::ButtonVariant variant, bool enabled, auto click) {
    return ui::AnyElement(ui::kit::button(std::move(id), std::move(label))
                              .variant(variant)
                              .size(ui::kit::ButtonSize::Small)
                              .disabled(!enabled)
                              .on_click(cx.listener(click)));
  };
  // Cancel stops the running request and leaves the prompt open; Discard, below, closes the
  // prompt.
  auto cancel = [&] {
    return button("ai-cancel", "Cancel", ui::kit::ButtonVariant::Ghost, true,
                  [](BlockEditor& e, const ui::ClickEvent&, ui::Window&, Cx& ecx) { e.stop_ai_writing(ecx); });
  };
  auto discard = [&] {
    return button("ai-discard", "Discard", ui::kit::ButtonVariant::Ghost, true,
                  [](BlockEditor& e, const ui::ClickEvent&, ui::Window& w, Cx& ecx) { e.discard_ai_prompt(w, ecx); });
  };
  switch (phase.kind) {
    case Phase::Asking:
      // The error line added above already says why nothing is offered, so the chips are left out.
      if (p.status.kind == Load::LoadFailed) break;
      if (status && status->blocked) {
        panel = std::move(panel).child(
            ui::div()
                .id("ai-blocked")
                .flex_row()
                .flex_wrap()
                .gap(ui::rems(0.25f))
                .text_size(look.px(12))
                .text_color(ui::hsla(c.fg_subtle()))
                .child(ui::div().whitespace_normal().child(ui::text(*status->blocked)))
                .child(ui::div()
                           .id("ai-open-settings")
                           .text_color(ui::hsla(c.accent()))
                           .cursor(ui::Cursor::PointingHand)
                           .child(ui::text("Open settings"))
                           .on_click(cx.listener([](BlockEditor& e, const ui::ClickEvent&, ui::Window&, Cx& ecx) {
                             e.on_open_settings_click(ecx);
                           }))));
      } else {
        // Also reached while the status is still loading, so the actions are on offer at once and
        // don't wait for the backend.
        auto chips = ui::div().id("ai-chips").flex_row().flex_wrap().gap(ui::rems(0.25f));
        for (const auto& chip : ai::offered_actions(p.selection_text))
          chips = std::move(chips).child(render_ai_chip(cx.app(), chip, cx.weak_view()));
        panel = std::move(panel).child(std::move(chips));
      }
      break;
    case Phase::Writing: {
      panel = std::move(panel).child(ai::render_answer_box(look, phase.text, true));
      std::vector<ui::AnyElement> buttons;
      buttons.push_back(cancel());
      panel = std::move(panel).child(ai::render_panel_footer(look, "Writing\u2026 Esc stops", std::move(buttons)));
      break;
    }
    case Phase::Answered: {
      // An answer of nothing but blanks gets a line saying so, and Replace and Insert are
      // disabled; otherwise replacing would wipe the selected text and put nothing in its place.
      const bool blank = ai::is_blank(phase.text);
      panel = std::move(panel).child(ai::render_answer_box(look, blank ? "(The model wrote nothing.)" : phase.text, false));
      const std::string note =
          phase.usage ? state::writing_texts::describe_cost(phase.usage->billing, phase.usage->cost_usd) : std::string();
      std::vector<ui::AnyElement> buttons;
      buttons.push_back(discard());
      buttons.push_back(button("ai-replace",
                               ai::is_blank(p.selection_text) ? "Replace block" : "Replace selection",
                               ui::kit::ButtonVariant::Default, !blank,
                               [](BlockEditor& e, const ui::ClickEvent&, ui::Window& w, Cx& ecx) {
                                 e.apply_ai_answer(true, w, ecx);
                               }));
      buttons.push_back(button("ai-insert", "Insert", ui::kit::ButtonVariant::Primary, !blank,
                               [](BlockEditor& e, const ui::ClickEvent&, ui::Window& w, Cx& ecx) {
                                 e.apply_ai_answer(false, w, ecx);
                               }));
      panel = std::move(panel).child(ai::render_panel_footer(look, note, std::move(buttons)));
      break;
    }
    case Phase::Failed: {
      panel = std::move(panel).child(ui::div().id("ai-error").text_size(look.px(12)).text_color(ui::hsla(c.danger()))
                                         .whitespace_normal()
                                         .child(ui::text(phase.message)));
      std::vector<ui::AnyElement> buttons;
      buttons.push_back(discard());
      buttons.push_back(button("ai-retry", "Try again", ui::kit::ButtonVariant::Ghost, true,
                               [](BlockEditor& e, const ui::ClickEvent&, ui::Window&, Cx& ecx) {
                                 // Repeats the last request as it was sent, not what the input
                                 // holds now. The prompt is checked at the click, since it may
                                 // have changed after the panel was drawn.
                                 if (!e.ai_prompt() || !e.ai_prompt()->last_request) return;
                                 e.start_ai_writing(*e.ai_prompt()->last_request, ecx);
                               }));
      panel = std::move(panel).child(ai::render_panel_footer(look, "", std::move(buttons)));
      break;
    }
  }
  (void)window;
  // Just below the caret: its top plus its height plus a small gap. With the caret at y = 100, 20
  // high, and a gap of 6, the panel starts at 126, unless the window's edge makes it snap back
  // inside.
  const ui::Point at{caret->origin.x, caret->origin.y + caret->size.height + look.zoomed(6)};
  return ui::AnyElement(
      ui::deferred(ui::anchored().position(at).snap_to_window_with_margin(look.zoomed(8)).child(ui::AnyElement(std::move(panel))))
          .priority(2));
}

// One action offered under the prompt. The click handler outlives this call, so it holds its own
// copy of the id and only a weak reference to the editor: a chip doesn't keep a closed editor
// alive, and the result of the update is ignored on purpose.
ui::AnyElement render_ai_chip(ui::App& app, const ai::ActionChip& action, ui::WeakView<BlockEditor> editor) {
  const ui::Look look(app);
  const auto& c = look.c();
  return ui::AnyElement(ui::div()
                            .id("ai-chip-" + std::string(action.id))
                            .rounded(look.px(6))
                            .border_1()
                            .border_color(ui::hsla(c.line()))
                            .bg(ui::hsla(c.panel()))
                            .py(look.px(3))
                            .px(ui::rems(0.5f))
                            .text_size(look.px(12))
                            .text_color(ui::hsla(c.fg_muted()))
                            .cursor(ui::Cursor::PointingHand)
                            .hover(ui::HoverStyle().bg(ui::hsla(c.hover())).text_color(ui::hsla(c.fg())))
                            .child(ui::text(std::string(action.label)))
                            .on_click([id = std::string(action.id), editor = std::move(editor)](
                                          const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                              (void)editor.update_in(a, w, [&](BlockEditor& e, Cx& ecx) { e.run_ai_action(id, ecx); });
                            }));
}

}  // namespace views::block_editor
