/*
 * Keeps a document as a list of blocks, draws those near the window and turns what fields, menus
 * and clicks report into edits of that list. Markdown is read into blocks whose texts lie in one
 * shared string; a block gets a field when it is drawn or edited, and a field far from the view is
 * released with its changed text kept aside. A block's text is therefore looked for in its field,
 * then in the kept text, then in the loaded string. Heights measured while painting decide which
 * blocks the next render builds.
 */
#include "views/editor/block_editor.hpp"
#include "core/strings.hpp"
#include "views/editor/slash_menu/slash_items.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "json/writer.hpp"
#include "theme/theme.hpp"
#include "views/model/rich/rich_order.hpp"
#include "ui/kit/markdown.hpp"
#include "views/blocks/canvas_choices.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/tips.hpp"
#include "views/diagram/frame_height.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/runner_texts.hpp"
#include "views/common/texts.hpp"
#include "views/editor/picker_texts.hpp"
#include "views/editor/slash_menu/slash_matches.hpp"
#include "views/common/forge_text/forge_text.hpp"
#include "views/model/vault/vault.hpp"
#include "views/model/forge_markdown/forge_convert.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::block_editor {

using rich_text::RichTextStyle;
using rich_text::style_for_block_kind;
using rich_text::RichField;
using rich_text::RichFieldEvent;
using rich_text::SlashMenuKey;
using state::blocks::BlockKind;
using state::rich::Mark;
using state::rich::RichText;
using Tag = BlockKind::Tag;
using Cx = ui::Context<BlockEditor>;
using FieldCx = ui::Context<RichField>;

namespace {

// How much of a long document is read before its first frame: screens of blocks; the rest is read
// on another thread.
constexpr std::size_t kFirstPartBytes = 32 * 1024;
// The rest's blocks are made with room before them for the blocks of the first part and as many
// more as edits add meanwhile, and take ids far past those edits'.
constexpr std::size_t kRoomForEdits = 1024;
// With next_block_id_ at 200, edits made while the rest is being read take 201, 202 and so on,
// while the rest's first block takes 2^40 + 201, so ids handed out on two threads do not meet.
// append_read then lifts the counter to the higher of both.
constexpr std::uint64_t kRestIds = std::uint64_t{1} << 40;
// How many screens past the blocks built a block keeps its field.
constexpr float kKeptScreens = 2;

// The text of these kinds is literal: stars and brackets in it are characters, not marks. Reading,
// writing back and the comparison made before a field is released share this one test, and they
// must agree, or a code block could be written back differently from how it was read.
bool is_plain_kind(const BlockKind& k) { return k.tag == Tag::Code || k.tag == Tag::Attachment || k.tag == Tag::Table; }

RichText text_for(const BlockKind& kind, std::string_view text) {
  if (is_plain_kind(kind)) return RichText{std::string(text), {}};
  return state::rich::parse_markup(text);
}

}  // namespace

const std::vector<LabeledText>& code_languages() {
  static const std::vector<LabeledText> rows = {
      {"", "Plain text"}, {"ts", "TypeScript"}, {"tsx", "TSX"},   {"js", "JavaScript"}, {"json", "JSON"},
      {"bash", "Shell"},  {"python", "Python"}, {"rust", "Rust"}, {"go", "Go"},         {"sql", "SQL"},
      {"html", "HTML"},   {"css", "CSS"},       {"yaml", "YAML"}, {"toml", "TOML"},     {"diff", "Diff"},
      {"md", "Markdown"}, {"swift", "Swift"},   {"kotlin", "Kotlin"}};
  return rows;
}

// Picks the mentions one menu offers. The mode for issues keeps kind "issue", the one for
// documents keeps "doc", and any other mode leaves the filter empty, which lets every entry
// through. The pointers go into the caller's span; visible_slash_items subtracts its start to get
// an index, so the list must stay unchanged while they are in use.
std::vector<const records::Mentionable*> BlockEditor::select_mentionables(
    std::span<const records::Mentionable> mentionables, std::uint8_t mode) {
  const std::string_view kind = mode == state::rich::kMentionIssues ? "issue" : mode == state::rich::kMentionDocuments ? "doc" : "";
  std::vector<const records::Mentionable*> out;
  for (const auto& m : mentionables)
    if (kind.empty() || m.kind == kind) out.push_back(&m);
  return out;
}

}  // namespace views::block_editor

namespace views::block_editor {

const std::vector<DiagramTemplate>& diagram_templates() {
  static const std::vector<DiagramTemplate> rows = {
      {"flowchart", "Flowchart", "flowchart LR\n  A[Start] --> B{Decide}\n  B -->|Yes| C[Do it]\n  B -->|No| D[Skip]"},
      {"sequence", "Sequence",
       "sequenceDiagram\n  participant A as Client\n  participant B as Server\n  A->>B: Request\n  B-->>A: Response"},
      {"gantt", "Gantt",
       "gantt\n  title Plan\n  dateFormat YYYY-MM-DD\n  section Work\n  First task :a1, 2026-01-01, 3d\n  Second task "
       ":after a1, 2d"},
      {"class", "Class", "classDiagram\n  class Animal {\n    +name: string\n    +speak()\n  }\n  Animal <|-- Dog"},
      {"state", "State", "stateDiagram-v2\n  [*] --> Idle\n  Idle --> Running: start\n  Running --> Idle: stop"},
      {"er", "Entity relationship", "erDiagram\n  CUSTOMER ||--o{ ORDER : places\n  ORDER ||--|{ LINE : contains"},
      {"pie", "Pie", "pie title Share\n  \"A\" : 40\n  \"B\" : 35\n  \"C\" : 25"},
      {"mindmap", "Mind map", "mindmap\n  root((Topic))\n    Idea\n    Question"},
  };
  return rows;
}

namespace {
// The languages and templates as the slash menu matches them: by their label, known by their id.
const std::vector<state::slash_menu::LabeledRow>& language_rows() {
  // Built once from code_languages() and in its order. A search answers with positions in these
  // rows, and make_language_items is given the same positions with code_languages(), so the two
  // lists must stay parallel.
  static const std::vector<state::slash_menu::LabeledRow> rows = [] {
    std::vector<state::slash_menu::LabeledRow> out;
    for (const auto& l : code_languages()) out.push_back({std::string(l.id), std::string(l.label)});
    return out;
  }();
  return rows;
}
const std::vector<state::slash_menu::LabeledRow>& diagram_rows() {
  static const std::vector<state::slash_menu::LabeledRow> rows = [] {
    std::vector<state::slash_menu::LabeledRow> out;
    for (const auto& d : diagram_templates()) out.push_back({std::string(d.key), std::string(d.label)});
    return out;
  }();
  return rows;
}
}  // namespace

}  // namespace views::block_editor

namespace views::block_editor {

// Numbers the blocks in [from, to), with 0 for one that is not a numbered item. counters holds one
// running number per indent, and an item cuts off the deeper ones, so a nested list starts over
// once its parent moved on: numbered items at indents 0, 1, 1, 0, 1 get 1, 1, 2, 2, 1. Bullets and
// checkboxes leave the counters as they are; a block outside a list clears them.
std::vector<std::uint32_t> list_ordinals(const std::vector<EditorBlock>& blocks, std::size_t from, std::size_t to) {
  to = std::min(to, blocks.size());
  from = std::min(from, to);
  // Any block that is not a list item ends the count: the list `from` stands in starts after it.
  std::size_t j = from;
  while (j > 0 && blocks[j - 1].kind.is_list()) --j;
  std::vector<std::uint32_t> out(to - from, 0);
  std::vector<std::uint32_t> counters;
  for (; j < to; ++j) {
    const auto& b = blocks[j];
    if (b.kind.tag == Tag::Numbered) {
      const std::size_t d = b.indent;
      if (counters.size() > d + 1) counters.resize(d + 1);
      if (counters.size() < d + 1) counters.resize(d + 1, 0);
      ++counters[d];
      if (j >= from) out[j - from] = counters[d];
    } else if (!b.kind.is_list()) {
      counters.clear();
    }
  }
  return out;
}

std::vector<std::uint32_t> list_ordinals(const std::vector<EditorBlock>& blocks) {
  return list_ordinals(blocks, 0, blocks.size());
}

// The gap is in unscaled units, and the callers apply the zoom. The list test comes first, so
// items following each other stand 2 apart, while the first item after a paragraph gets 8. A
// heading gets 24 at levels 1 and 2, 20 at 3 and 4, and 16 below that.
float top_gap(const std::vector<EditorBlock>& blocks, std::size_t index) {
  if (index == 0 || index >= blocks.size()) return 0;
  const BlockKind& k = blocks[index].kind;
  if (k.is_list() && blocks[index - 1].kind.is_list()) return 2;
  if (k.tag == Tag::Heading) return k.level <= 2 ? 24 : k.level <= 4 ? 20 : 16;
  return 8;
}

// ---- state ----

BlockEditor::BlockEditor(Cx& cx)
    : tail_height_(480 * theme::ui_zoom_factor(cx.app())), styled_zoom_(theme::ui_zoom_factor(cx.app())) {
  // A link in a rendered table is clicked in a callback that has the app and a window but no
  // editor context. It sends the link into this channel, and the relay task at the other end emits
  // it from inside the editor.
  auto [links, clicked] = core::channel<std::string>();
  link_sender_ = std::move(links);
  link_task_ = tasks::spawn_view_task(cx, [clicked = std::move(clicked)](tasks::ViewTask<BlockEditor> task) mutable {
    return run_link_relay(std::move(task), std::move(clicked));
  });
}

// Takes one link after another until the channel is closed or an update reports that the editor is
// gone. Targets beginning with wiki: are rewritten, so wiki:My%20Page is emitted as wiki:My Page;
// a %20 in another link is part of its address and stays.
ui::Task<> BlockEditor::run_link_relay(tasks::ViewTask<BlockEditor> task, core::Receiver<std::string> clicked) {
  for (;;) {
    auto link = co_await ui::recv(clicked);
    if (!link) co_return;
    // A document link's name travels with its spaces written "%20".
    std::string target = link->size() >= 5 && link->starts_with("wiki:")
                             ? "wiki:" + ::strings::replace_text(link->substr(5), "%20", " ")
                             : std::move(*link);
    if (!task.update([&](BlockEditor& e, Cx& ecx) { e.emit_text_event(std::move(target), ecx); })) co_return;
  }
}

void BlockEditor::restyle_fields(Cx& cx) {
  // A field made later takes the zoom of its time.
  for (const auto& b : blocks_) {
    if (!b.field) continue;
    const RichTextStyle style = style_for_block_kind(b.kind, styled_zoom_);
    cx.app().update(b.field, [&](RichField& f, FieldCx& fcx) { f.set_text_style(style, fcx); });
  }
}

// Makes a block with its field but does not put it into blocks_; the caller inserts it. found_at_
// is handed on as a guess of its position, which find_fielded corrects later. The id comes from a
// counter that set_markdown does not reset, so heights and kept texts recorded under an old id are
// not taken for a new block's.
EditorBlock BlockEditor::create_block(BlockKind kind, std::uint8_t indent, RichText text, ui::Window& window, Cx& cx) {
  EditorBlock b{std::move(kind), {}, indent};
  b.id = ++next_block_id_;
  // Made by an edit, mostly beside the block being edited.
  give_field(b, std::move(text), window, cx, found_at_);
  return b;
}

// Makes the block's field on first use, from the kept text if there is one, as that is newer than
// the loaded one. The window comes from the caller, else from the context, else from the last
// render; with none of them the view returned is empty. The reference points into blocks_ and ends
// with the next insertion or removal, so code that changes the list copies the view first. index
// must be in range.
const ui::View<RichField>& BlockEditor::field_at(std::size_t index, ui::Window* window, Cx& cx) {
  EditorBlock& b = blocks_[index];
  if (b.field) return b.field;
  if (!window) window = cx.window();
  if (!window && drawn_in_) window = cx.app().window(*drawn_in_);
  if (!window) return b.field;
  const auto kept = kept_.find(b.id);
  give_field(b, kept != kept_.end() ? *kept->second : text_for(b.kind, loaded_text(b)), *window, cx, index);
  return b.field;
}

// Reads a block without making a field for it, which keeps measuring and the search for diagrams
// cheap in a long document. The view points into the field, the kept text or loaded_, so it must
// be copied before these change.
std::string_view BlockEditor::shown_text(const EditorBlock& block, const ui::App& app) const {
  if (block.field) return app.read(block.field).text();
  return block.text ? std::string_view(block.text->text) : loaded_text(block);
}

// Ties a new field to its block: its content is shared with save_pins_, its events and repaints
// are subscribed to, and its place is noted in fielded_. The callbacks hold the window's handle
// and look the window up at each call, since it may be closed by then.
void BlockEditor::give_field(EditorBlock& block, RichText text, ui::Window& window, Cx& cx, std::size_t at) {
  auto field = RichField::create(block.kind, std::move(text), window, cx.app());
  cx.app().update(field, [&](RichField& f, FieldCx&) { f.share_content_with(save_pins_); });
  const ui::WindowHandle handle = window.handle();
  FieldHooks hooks;
  hooks.events = cx.subscribe<RichFieldEvent>(
      field, [handle](BlockEditor& editor, const ui::View<RichField>& f, const RichFieldEvent& event, Cx& ecx) {
        ui::Window* w = ecx.app().window(handle);
        if (!w) return;
        editor.handle_field_event(f, event, *w, ecx);
      });
  hooks.repaints = cx.observe(field, [handle](BlockEditor& editor, const ui::View<RichField>& f, Cx& ecx) {
    ui::Window* w = ecx.app().window(handle);
    if (!w) return;
    editor.follow_moved_caret(f, *w, ecx);
  });
  field_subscriptions_[field.id()] = std::move(hooks);
  // owner is the address of the field's own pointer to its content, text the content it points to
  // now. An edit may give the field other content and leave text behind; snapshot_export_blocks
  // then follows owner to the current one. Both end with the field, so release_far_fields resets
  // them together with it.
  const rich_text::SharedRichText& owner = cx.app().read(field).shared_content();
  block.field = std::move(field);
  block.text = &*owner;
  block.owner = &owner;
  fielded_[block.id] = at;
}

// Brings the positions in fielded_ up to date after blocks came or went. An entry is looked for at
// its old index and then in growing steps below and above it, up to 64 away, with the id deciding:
// after three blocks were inserted above, it is found at d = 3. This has to run before the
// positions are used as indices.
void BlockEditor::find_fielded() {
  // Mostly where it was, or a few blocks off after an edit above it.
  constexpr std::size_t kNear = 64;
  const std::size_t n = blocks_.size();
  auto found_near = [&](std::uint64_t id, std::size_t& at) {
    for (std::size_t d = 0; d <= kNear; ++d) {
      if (at + d < n && blocks_[at + d].id == id) return at += d, true;
      if (d > 0 && d <= at && at - d < n && blocks_[at - d].id == id) return at -= d, true;
    }
    return false;
  };
  bool all = true;
  for (auto& [id, at] : fielded_) all = found_near(id, at) && all;
  if (all) return;
  // Far off (a paste of many blocks above, say): one walk over the blocks finds them all.
  std::unordered_map<std::uint64_t, std::size_t> now;
  now.reserve(fielded_.size());
  for (std::size_t i = 0; i < n; ++i)
    if (blocks_[i].field) now.emplace(blocks_[i].id, i);
  fielded_.swap(now);
}

// Tells whether a field carries state that its text alone would not bring back, such as focus, a
// selection, undo history, an open menu or prompt, or a table edit waiting for its commit. Such a
// field is kept however far away it is, since a new one starts from the text. Anything else stored
// by field id that must outlast scrolling belongs in this test. The block must have a field.
bool BlockEditor::field_holds_more(const EditorBlock& block, ui::Window& window, const ui::App& app) const {
  const ui::EntityId id = block.field.id();
  if (focused_field_ == id || (slash_menu_ && slash_menu_->field == id) || (ai_prompt_ && ai_prompt_->field == id) ||
      (table_snapshot_ && table_snapshot_->first == id) || (dismissed_menu_ && dismissed_menu_->first == id))
    return true;
  const RichField& f = app.read(block.field);
  if (f.focus_handle().is_focused(window) || f.selection_start() != f.selection_end() || f.marked_range() ||
      f.in_ai_prompt() || f.slash_keys() || f.has_history())
    return true;
  // A picture left as it is drawn again as it was; one zoomed, panned or opened stays.
  if (const auto it = diagram_frames_.find(id); it != diagram_frames_.end()) {
    const diagram_frame::DiagramFrame& frame = it->second.view.read(app);
    if (frame.is_expanded() || frame.inline_camera().manual ||
        frame.inline_camera().drag_state != diagram_frame::DragState::None)
      return true;
  }
  return false;
}

// Gives up the fields outside [from, to) that hold nothing but their text. render passes the
// blocks from three screens above the window's top edge to four below it, so with screens 800 high
// fields stay between -2400 and 3200. The first block is exempt. Positions are refreshed first,
// because i indexes blocks_ directly.
void BlockEditor::release_far_fields(std::size_t from, std::size_t to, ui::Window& window, Cx& cx) {
  find_fielded();
  const ui::App& app = cx.app();
  for (auto it = fielded_.begin(); it != fielded_.end();) {
    const std::size_t i = it->second;
    EditorBlock& b = blocks_[i];
    if (i == 0 || (i >= from && i < to) || field_holds_more(b, window, app)) {
      ++it;
      continue;
    }
    // What a save writes stays what the field would have written: a text changed stays as the
    // field holds it.
    const RichText& now = app.read(b.field).content();
    auto kept = kept_.find(b.id);
    // Without a kept text, the loaded one is read the way field_at would read it and compared with
    // the field. Equal means that the field added nothing and no copy is needed, so scrolling
    // through an unedited document does not fill kept_. For a plain kind the strings are compared
    // directly, which saves building a RichText.
    const bool as_before = kept != kept_.end()       ? *kept->second == now
                           : is_plain_kind(b.kind) ? now.spans.empty() && now.text == loaded_text(b)
                                                   : text_for(b.kind, loaded_text(b)) == now;
    if (!as_before) kept = kept_.insert_or_assign(b.id, std::make_shared<const RichText>(now)).first;
    const ui::EntityId id = b.field.id();
    field_subscriptions_.erase(id);
    diagram_frames_.erase(id);
    last_pictures_.erase(id);
    heading_bounds_->erase(id);
    if (followed_caret_ && followed_caret_->first == id) followed_caret_.reset();
    b.field = {};
    b.owner = nullptr;
    // The pointer leads to the shared text and not into the map's own storage, so it holds when
    // kept_ grows. Null sends the readers on to the loaded text.
    b.text = kept != kept_.end() ? kept->second.get() : nullptr;
    it = fielded_.erase(it);
  }
}

std::vector<state::slash_menu::SlashEntry> BlockEditor::drop_ai_slash_entry(
    std::vector<state::slash_menu::SlashEntry> entries) const {
  if (!writing_backend_)
    std::erase_if(entries, [](const auto& e) { return e.action.kind == state::slash_menu::SlashKind::WriteWithAi; });
  return entries;
}

// Drops what is stored under the block's id and its field's id while both can still be read at
// this index. Later blocks move up by one, so indices past this one are off afterwards and
// references into blocks_ are void. No event is sent; callers finish with content_changed.
void BlockEditor::remove_block(std::size_t index) {
  if (index >= blocks_.size()) return;
  fielded_.erase(blocks_[index].id);
  kept_.erase(blocks_[index].id);
  field_subscriptions_.erase(blocks_[index].field.id());
  diagram_frames_.erase(blocks_[index].field.id());
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(index));
}

// found_at_ is a cache that this const method updates. It is checked by id before use, so a stale
// value costs a walk and gives no wrong answer. Nothing is returned for a field whose block was
// removed, which callers holding an id across a deferred call must expect.
std::optional<std::size_t> BlockEditor::index_of(ui::EntityId field) const {
  // The block asked for last (the one being typed in, mostly) first: a keystroke far down a long
  // document does not walk the blocks above it.
  auto is = [&](std::size_t i) { return blocks_[i].field && blocks_[i].field.id() == field; };
  if (found_at_ < blocks_.size() && is(found_at_)) return found_at_;
  for (std::size_t i = 0; i < blocks_.size(); ++i)
    if (is(i)) return found_at_ = i;
  return std::nullopt;
}

void BlockEditor::sync_placeholders(Cx& cx) {
  // Only a lone paragraph shows the placeholder; the field that showed it before gives it up, and
  // no other field holds one, so a long document is not walked at every keystroke.
  const bool single = blocks_.size() == 1 && blocks_.front().kind.tag == Tag::Paragraph && !placeholder_.empty();
  // The field that showed the placeholder is held weakly and may be gone by now. It loses the text
  // when the document is no longer a lone paragraph, or when that paragraph has another field.
  if (!placeholder_field_.is_released() && (!single || placeholder_field_.id() != blocks_.front().field.id()))
    (void)placeholder_field_.update(cx.app(), [](RichField& f, FieldCx& fcx) { f.set_placeholder(std::string(), fcx); });
  placeholder_field_ = {};
  if (!single || !field_at(0, nullptr, cx)) return;
  placeholder_field_ = blocks_.front().field.downgrade();
  if (cx.app().read(blocks_.front().field).placeholder() == placeholder_) return;
  cx.app().update(blocks_.front().field, [&](RichField& f, FieldCx& fcx) { f.set_placeholder(placeholder_, fcx); });
}

void BlockEditor::content_changed(Cx& cx) {
  sync_placeholders(cx);
  cx.emit(BlockEditorEvent::of(BlockEditorEvent::Kind::Changed));
  cx.notify();
}

void BlockEditor::set_placeholder(std::string placeholder, Cx& cx) {
  placeholder_ = std::move(placeholder);
  sync_placeholders(cx);
  cx.notify();
}

// Until the first call attachments_ holds no map at all, and render_block tells the two states
// apart: before it, an unknown attachment shows an ellipsis; after it, even with an empty list,
// the card says that the attachment is not in this document. Of two entries with one id the later
// wins.
void BlockEditor::set_attachments(const std::vector<records::DocumentAttachment>& attachments, Cx& cx) {
  std::unordered_map<std::string, records::DocumentAttachment> by_id;
  for (const auto& a : attachments) by_id.insert_or_assign(a.id, a);
  attachments_ = std::move(by_id);
  cx.notify();
}

// Replaces the document. What is keyed by an old block or field is dropped before the new text is
// read, as are an open menu, the prompt and a remainder still being read. The part up to the cut
// is read here and the remainder on another thread. At least one block exists afterwards, an empty
// paragraph for an empty text, which field_at(0) below needs.
void BlockEditor::set_markdown(std::string_view markdown, ui::Window& window, Cx& cx) {
  field_subscriptions_.clear();
  fielded_.clear();
  kept_.clear();
  // The room a longer document grew goes with it.
  std::vector<EditorBlock>().swap(blocks_);
  // What was measured and drawn of the old blocks goes with them.
  measure_->placed.clear();
  measure_->remeasured.clear();
  last_pictures_.clear();
  diagram_frames_.clear();
  focused_field_.reset();
  slash_menu_.reset();
  dismissed_menu_.reset();
  table_snapshot_.reset();
  dismiss_ai_prompt(cx);
  rest_.reset();
  rest_read_ = {};
  loaded_.reset();
  // A long document's first part is read here and the rest on another thread: the first frame
  // shows the start while the rest is read.
  std::size_t cut = state::blocks::first_part_end(markdown, kFirstPartBytes);
  ReadBlocks first = read_blocks(markdown.substr(0, cut), {}, 0, next_block_id_);
  if (first.blocks.empty() && cut < markdown.size()) {
    // Nothing but blank lines before the cut: the whole is read here.
    cut = markdown.size();
    first = read_blocks(markdown, {}, 0, next_block_id_);
  }
  append_read(std::move(first));
  if (blocks_.empty()) blocks_.push_back(create_block(BlockKind::paragraph(), 0, RichText{}, window, cx));
  if (cut < markdown.size()) {
    // The remainder is copied, because markdown is a view into the caller's string and the thread
    // may still run after this call has returned.
    rest_ = std::make_shared<const std::string>(markdown.substr(cut));
    // The thread gets the first part's texts as base, so that the string it builds can replace
    // loaded_ without moving the offsets of the blocks already there. room is space for those
    // blocks: with 200 of them it is 1224, and append_read can put them in front without a new
    // allocation unless edits added more than 1024.
    rest_read_ = tasks::start_view_task(
        cx,
        [rest = rest_, base = loaded_, room = blocks_.size() + kRoomForEdits, ids = next_block_id_ + kRestIds] {
          return read_blocks(*rest, *base, room, ids);
        },
        [rest = rest_](BlockEditor& e, ReadBlocks read, Cx& ecx) {
          // Read here already (a save asked for it first), the rest is drawn now.
          if (e.rest_ == rest) {
            e.rest_.reset();
            e.append_read(std::move(read));
          }
          ecx.notify();
        });
  }
  drawn_in_ = window.handle();
  // Only the first block, which the page's title hands the caret to, has its field at once.
  field_at(0, &window, cx);
  sync_placeholders(cx);
  cx.notify();
}

// Parses markdown into blocks without fields and uses no state of the editor, so it can run on
// another thread. The texts are packed behind base into one string, and a block holds offset and
// size: with a base of 10 bytes, the texts ab and cde get offsets 10 and 12 and the string ends at
// 15. Ids count up from ids_after + 1.
BlockEditor::ReadBlocks BlockEditor::read_blocks(std::string_view markdown, const std::string& base, std::size_t room,
                                                 std::uint64_t ids_after) {
  auto parsed = state::blocks::parse_markdown(markdown);
  // The blocks keep their texts in one piece until each is drawn or edited.
  std::size_t total = base.size();
  for (const auto& b : parsed) total += b.text.size();
  auto texts = std::make_shared<std::string>();
  texts->reserve(total);
  texts->append(base);
  ReadBlocks out;
  out.blocks.reserve(room + parsed.size());
  out.last_id = ids_after;
  for (auto& b : parsed) {
    EditorBlock block{std::move(b.kind), {}, b.indent};
    block.id = ++out.last_id;
    block.loaded_at = texts->size();
    block.loaded_size = b.text.size();
    texts->append(b.text);
    out.blocks.push_back(std::move(block));
  }
  out.texts = std::move(texts);
  return out;
}

// Puts the blocks read behind those already in the editor. The texts read must begin with the
// present loaded_, as they replace it while the earlier blocks keep their offsets. The counter
// moves up to the last id read but not down, so blocks made afterwards get new ids.
void BlockEditor::append_read(ReadBlocks read) {
  // The blocks there go before the ones read, in the room left for them where those were made.
  read.blocks.insert(read.blocks.begin(), std::make_move_iterator(blocks_.begin()), std::make_move_iterator(blocks_.end()));
  blocks_.swap(read.blocks);
  next_block_id_ = std::max(next_block_id_, read.last_id);
  loaded_ = std::move(read.texts);
}

// Reads the remainder at once on the calling thread. What needs the true end of the document or
// its whole text, such as a save or an appended block, calls this first. rest_ is cleared before
// the blocks are appended, which makes the background answer fail its comparison, so the remainder
// is not added twice.
void BlockEditor::finish_loading() {
  if (!rest_) return;
  const auto rest = std::exchange(rest_, nullptr);
  append_read(read_blocks(*rest, loaded_ ? *loaded_ : std::string(), blocks_.size(), next_block_id_));
}

namespace {

// A block's text in the document: as typed for a code block, an attachment or a table, as inline
// markup otherwise.
std::string export_text(const RichText& text, const BlockKind& kind) {
  return is_plain_kind(kind) ? text.text : state::rich::to_markup(text);
}

// The same for a block that never had a field, from its text as loaded: what its field would
// have written.
std::string export_loaded_text(std::string_view loaded, const BlockKind& kind) {
  // Without a character that opens a mark or a link, the markup reads as the text itself and is
  // written back as it is.
  const bool unmarked = loaded.find_first_of("`[*_~") == std::string_view::npos && loaded.find("://") == std::string_view::npos;
  // An unmarked text skips a parse and a write, which counts when a long document with few fields
  // is saved. The signs tested above must cover what parse_markup treats as the start of a mark,
  // or a block without a field would be written differently from the same block with one.
  if (is_plain_kind(kind) || unmarked) return std::string(loaded);
  return state::rich::to_markup(state::rich::parse_markup(loaded));
}

}  // namespace

std::string BlockEditor::block_markup(std::size_t index, ui::App& app) const {
  const EditorBlock& b = blocks_[index];
  if (!b.field) return b.text ? export_text(*b.text, b.kind) : export_loaded_text(loaded_text(b), b.kind);
  return export_text(app.read(b.field).content(), b.kind);
}

// Appends to out and returns its new size. Being const, it cannot take the unread remainder into
// the editor, so it parses rest_ anew at each call.
std::size_t BlockEditor::collect_export_blocks(ui::App& app, std::vector<state::blocks::Block>& out) const {
  out.reserve(out.size() + blocks_.size());
  for (std::size_t i = 0; i < blocks_.size(); ++i)
    out.push_back(state::blocks::Block{block_markup(i, app), blocks_[i].kind, blocks_[i].indent});
  // The part of the document still being read follows as its blocks will write it.
  if (rest_)
    for (auto& b : state::blocks::parse_markdown(*rest_))
      out.push_back(state::blocks::Block{export_loaded_text(b.text, b.kind), b.kind, b.indent});
  return out.size();
}

std::string BlockEditor::export_markdown(ui::App& app) const {
  std::vector<state::blocks::Block> blocks;
  collect_export_blocks(app, blocks);
  return state::blocks::write_markdown(blocks);
}

// Collects what a save needs without writing any markup; write_export_snapshot later works from
// the snapshot alone. The blocks carry plain pointers and views, while the pin, the shared loaded_
// and the copied kept_ pointers travel along to hold the texts these refer to. Moved texts are
// looked up first, or the copies below would point to their old place.
ExportSnapshot BlockEditor::snapshot_export_blocks() {
  finish_loading();
  // A field whose text moved since the last save tells where it lies now.
  const auto moved = save_pins_->take_moved();
  if (!moved.empty()) {
    const std::unordered_set<const rich_text::SharedRichText*> at(moved.begin(), moved.end());
    for (EditorBlock& b : blocks_)
      if (b.owner && at.contains(b.owner)) b.text = &**b.owner;
  }
  ExportSnapshot out{{}, save_pins_->pin(), loaded_};
  out.blocks.reserve(blocks_.size());
  for (const EditorBlock& b : blocks_)
    out.blocks.push_back(ExportBlock{b.text, b.kind, b.indent, b.text ? std::string_view() : loaded_text(b)});
  out.kept.reserve(kept_.size());
  for (const auto& [id, text] : kept_) out.kept.push_back(text);
  return out;
}

std::string BlockEditor::write_export_snapshot(const ExportSnapshot& snapshot) {
  std::vector<state::blocks::Block> out;
  out.reserve(snapshot.blocks.size());
  for (const ExportBlock& b : snapshot.blocks)
    out.push_back(state::blocks::Block{b.text ? export_text(*b.text, b.kind) : export_loaded_text(b.loaded, b.kind), b.kind,
                                       b.indent});
  return state::blocks::write_markdown(out);
}

// The remainder is read first, or the attachment would land in the middle of the document once the
// rest arrived behind it. A lone empty paragraph is replaced rather than left above the card. The
// record joins attachments_ if that list has come; otherwise the card would call the attachment
// missing until the next list.
void BlockEditor::append_attachment_block(const records::DocumentAttachment& attachment, ui::Window& window, Cx& cx) {
  finish_loading();
  if (blocks_.size() == 1 && blocks_.front().kind.tag == Tag::Paragraph && shown_text(blocks_.front(), cx.app()).empty())
    remove_block(0);
  blocks_.push_back(create_block(BlockKind::attachment(attachment.id), 0, RichText{attachment.embed, {}}, window, cx));
  if (attachments_) (*attachments_)[attachment.id] = attachment;
  content_changed(cx);
}

// Focuses in two steps. focused_field_ is set now, so the next draw shows a table's or an
// attachment's source with its field; the caret is placed by the deferred call. By then blocks may
// have moved, so the field is found again by id, and nothing happens if its block was removed or
// the window closed.
void BlockEditor::focus_later(ui::EntityId field, std::function<void(RichField&, ui::Window&, FieldCx&)> place, Cx& cx) {
  focused_field_ = field;
  cx.notify();
  // A click on a picture reaches the editor through its frame's event, outside any window: the
  // editor's own window is the one it was drawn in.
  ui::Window* window = cx.window();
  const std::optional<ui::WindowHandle> handle = window ? std::optional(window->handle()) : drawn_in_;
  cx.defer([field, place = std::move(place), handle](BlockEditor& editor, Cx& ecx) {
    const auto i = editor.index_of(field);
    if (!i) return;
    ui::Window* w = handle ? ecx.app().window(*handle) : nullptr;
    if (!w) return;
    ecx.app().update_in(editor.blocks_[*i].field, w, [&](RichField& f, FieldCx& fcx) { place(f, *w, fcx); });
  });
}

// Gives the caret's place in window coordinates. The field's own answer counts if it was painted
// in the last frame. Otherwise the place follows from the editor's top and the block offsets: with
// the top at -500 and the block at 900 it is y = 400, at most one line high. Nothing is returned
// before the first paint or for a block beyond the measured offsets.
std::optional<ui::Bounds> BlockEditor::caret_in_frame(ui::Window& window) const {
  if (!focused_field_) return std::nullopt;
  const auto i = index_of(*focused_field_);
  if (!i) return std::nullopt;
  const RichField& f = window.app().read(blocks_[*i].field);
  if (f.painted_frame() && *f.painted_frame() + 1 == window.frame_count()) return f.caret_bounds();
  // Out of sight the field was not painted: its first line where the blocks above end.
  const Measure& m = *measure_;
  if (!m.top || *i + 1 >= m.offsets().size()) return std::nullopt;
  const float height = std::min(f.style().line_height, m.offsets()[*i + 1] - m.offsets()[*i]);
  return ui::Bounds{{0, *m.top + m.offsets()[*i]}, {1, std::max(height, 1.0f)}};
}

// Scrolls at the next frame, once the changed text can be laid out. caret_reveal_pending_ folds
// several requests into one. A scroll that moved the page asks for one more pass with after_move
// set, as a block out of sight was placed by an estimate before; the second pass does not ask
// again, which ends the chain.
void BlockEditor::keep_caret_in_sight(ui::Window& window, Cx& cx, bool after_move) {
  if (!follow_ || caret_reveal_pending_) return;
  caret_reveal_pending_ = true;
  window.on_next_frame([weak = cx.weak_view(), after_move](ui::Window& w, ui::App& app) {
    (void)weak.update(app, [&](BlockEditor& e, Cx& ecx) {
      e.caret_reveal_pending_ = false;
      const auto caret = e.caret_in_frame(w);
      if (!e.follow_ || !caret) return;
      const ui::ScrollHandle& scroll = *e.follow_;
      const ui::Bounds view = scroll.bounds();
      // A line of room beyond the caret, less when the area is only a few lines high.
      const float room = std::clamp((view.size.height - caret->size.height) / 2, 0.0f, caret->size.height);
      // In a view from 100 to 500, a caret 20 high whose bottom is at 510 gets a room of 20, so dy
      // is 510 + 20 - 500 = 30 and an offset of -200 becomes -230. Offsets run from 0 at the top
      // of the page down to minus the largest scroll, which the clamp keeps.
      float dy = 0;
      if (caret->bottom() + room > view.bottom()) dy = caret->bottom() + room - view.bottom();
      else if (caret->top() - room < view.top()) dy = caret->top() - room - view.top();
      const ui::Point offset = scroll.offset();
      const float y = std::clamp(offset.y - dy, -scroll.max_offset().y, 0.0f);
      if (std::abs(y - offset.y) >= 0.5f) {
        scroll.set_offset({offset.x, y});
        ecx.notify();
        if (!after_move) e.keep_caret_in_sight(w, ecx, true);
      } else if (after_move && (e.slash_menu_ || e.ai_prompt_)) {
        // The menu or the writing prompt at the caret was placed from where the caret was
        // painted before the scroll.
        ecx.notify();
      }
    });
  });
}

// Runs at each notification of a field, and these come for more than a moved caret. Remembering
// field and caret position means that a repaint alone does not pull back a page the user has
// scrolled away from the caret.
void BlockEditor::follow_moved_caret(const ui::View<RichField>& field, ui::Window& window, Cx& cx) {
  if (focused_field_ != field.id()) return;
  const std::pair at{field.id(), cx.app().read(field).caret()};
  if (followed_caret_ == at) return;
  followed_caret_ = at;
  keep_caret_in_sight(window, cx);
}

void BlockEditor::focus_block(std::size_t index, Cx& cx) {
  if (index >= blocks_.size()) return;
  const ui::View<RichField> field = field_at(index, nullptr, cx);
  if (!field) return;
  focus_later(field.id(),
              [](RichField& f, ui::Window& w, FieldCx& fcx) { f.focus_at(f.text().size(), w, fcx); }, cx);
}

void BlockEditor::focus_clicked_block(ui::EntityId field, Cx& cx) {
  if (focused_field_ == field) return;
  if (const auto index = index_of(field)) focus_block(*index, cx);
}

void BlockEditor::on_table_cell_click(ui::EntityId field, std::size_t row, std::size_t column, Cx& cx) {
  if (!index_of(field)) return;
  focus_later(field,
              [row, column](RichField& f, ui::Window& w, FieldCx& fcx) {
                // The cell is looked up when the deferred call runs, in the text the field has
                // then. A row or column that is not found puts the caret at the end of the source.
                const auto cell = state::blocks::find_table_cell(f.text(), row, column);
                f.focus_at(cell ? cell->second : f.text().size(), w, fcx);
              },
              cx);
}

void BlockEditor::on_preview_click(const std::string& attachment_id, Cx& cx) {
  for (std::size_t i = 0; i < blocks_.size(); ++i)
    if (blocks_[i].kind.tag == Tag::Attachment && blocks_[i].kind.text == attachment_id) {
      if (focused_field_ != blocks_[i].field.id()) focus_block(i, cx);
      return;
    }
}

void BlockEditor::focus_block_with_id(const std::string& attachment_id, Cx& cx) {
  for (std::size_t i = 0; i < blocks_.size(); ++i)
    if (blocks_[i].kind.tag == Tag::Attachment && blocks_[i].kind.text == attachment_id) focus_block(i, cx);
}

// Changes the kind in place and keeps the text. The indent belongs to list items and is reset for
// other kinds, so a heading made from a nested item starts at the margin. No event is sent, so the
// caller has to report the change.
void BlockEditor::set_block_kind(std::size_t index, BlockKind kind, Cx& cx) {
  if (index >= blocks_.size()) return;
  blocks_[index].kind = std::move(kind);
  if (!blocks_[index].kind.is_list()) blocks_[index].indent = 0;
  if (!blocks_[index].field) return;  // its field takes the kind's style when it is made
  const RichTextStyle style = style_for_block_kind(blocks_[index].kind, theme::ui_zoom_factor(cx.app()));
  cx.app().update(blocks_[index].field, [&](RichField& f, FieldCx& fcx) { f.set_text_style(style, fcx); });
}

// Puts a block at index or right after it. An empty paragraph there is turned into the block, so a
// command typed on a line of its own leaves no blank line behind; otherwise a block is inserted.
// The result is where the block ended up, index or index + 1, and callers must go on with that.
std::size_t BlockEditor::place_block(std::size_t index, BlockKind kind, RichText text, ui::Window& window, Cx& cx) {
  field_at(index, &window, cx);
  const EditorBlock& b = blocks_[index];
  if (b.kind.tag == Tag::Paragraph && cx.app().read(b.field).text().empty()) {
    set_block_kind(index, std::move(kind), cx);
    cx.app().update(blocks_[index].field, [&](RichField& f, FieldCx& fcx) { f.set_content(std::move(text), fcx); });
    return index;
  }
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(index + 1),
                 create_block(std::move(kind), 0, std::move(text), window, cx));
  return index + 1;
}

// Handles Enter. An empty list item moves out one level, or at the margin becomes a paragraph and
// so ends the list. Elsewhere the text is cut: hello world cut at 5 keeps hello and moves the
// space and world to a new block below. An offset past the end counts as the end. List items are
// followed by their own kind, a new checkbox being unticked, and other kinds by a paragraph.
void BlockEditor::split_block(std::size_t j, std::size_t offset, ui::Window& window, Cx& cx) {
  EditorBlock& b = blocks_[j];
  const RichField& field = cx.app().read(b.field);
  if (b.kind.is_list() && field.text().empty()) {
    if (b.indent > 0) --b.indent;
    else set_block_kind(j, BlockKind::paragraph(), cx);
    return content_changed(cx);
  }
  const std::size_t at = std::min(offset, field.text().size());
  auto [before, after] = state::rich::split_at(field.content(), at);
  cx.app().update(b.field, [&](RichField& f, FieldCx& fcx) {
    f.set_content(std::move(before), fcx);
    // The field is told which text left it; this has to come before after is moved into the new
    // block below.
    f.split_off_history(after.text);
  });
  BlockKind kind = BlockKind::paragraph();
  std::uint8_t indent = 0;
  if (b.kind.tag == Tag::Bullet || b.kind.tag == Tag::Numbered) kind = BlockKind{b.kind.tag, 0, false, {}};
  if (b.kind.tag == Tag::Check) kind = BlockKind::check(false);
  // Kind and indent are read from b before the insertion, which may move the blocks and leave b
  // dangling.
  if (b.kind.is_list()) indent = b.indent;
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(j + 1),
                 create_block(std::move(kind), indent, std::move(after), window, cx));
  const ui::EntityId id = blocks_[j + 1].field.id();
  focused_field_ = id;
  cx.app().update_in(blocks_[j + 1].field, &window,
                     [&](RichField& f, FieldCx& fcx) { f.focus_at_start(window, fcx); });
  content_changed(cx);
}

// ---- field events ----

void BlockEditor::handle_field_event(const ui::View<RichField>& field, const RichFieldEvent& event, ui::Window& window,
                                     Cx& cx) {
  const auto found = index_of(field.id());
  if (!found) return;
  const std::size_t j = *found;
  using K = RichFieldEvent::Kind;
  // The first switch looks after the caret, the second does the work. The scroll can be asked for
  // beforehand, since it takes place in the next frame, when the edit is done.
  switch (event.kind) {
    case K::Changed:
    case K::Enter:
    case K::BackspaceAtStart:
    case K::LeaveUp:
    case K::LeaveDown:
    case K::Indent:
      // What the user does at the caret, not a change made to another block (a box ticked).
      if (focused_field_ == field.id()) keep_caret_in_sight(window, cx);
      break;
    default: break;
  }
  switch (event.kind) {
    case K::Changed: return field_changed(j, window, cx);
    case K::Enter: return split_block(j, event.at, window, cx);
    case K::BackspaceAtStart: return backspace_at_start(j, window, cx);
    case K::LeaveUp: return move_vertically(j, true, event.x, window, cx);
    case K::LeaveDown: return move_vertically(j, false, event.x, window, cx);
    case K::Indent:
      if (blocks_[j].kind.tag == Tag::Table) return tab_in_table(j, event.outdent, window, cx);
      return indent(j, event.outdent, window, cx);
    case K::Escape:
      // Escape reaching the editor from a block while the writing prompt is still open (its
      // answer not being written) closes the prompt and gives the block back what was selected.
      if (ai_prompt_ && ai_prompt_->phase.kind != ai::AiPhase::Kind::Writing) return close_ai_prompt(window, cx);
      focused_field_.reset();
      commit_table_edit(field.id(), window, cx);
      cx.notify();
      return;
    case K::OpenLink: return emit_text_event(event.target, cx);
    case K::Focused:
      dismiss_ai_prompt(cx);
      focused_field_ = field.id();
      // Entering a table remembers its text, which commit_table_edit compares when the table is
      // left. A snapshot of the same field is kept as it is, because one set by the slash menu or
      // by an earlier focus is the starting point of the edit.
      if (blocks_[j].kind.tag == Tag::Table && (!table_snapshot_ || table_snapshot_->first != field.id()))
        table_snapshot_ = std::pair{field.id(), cx.app().read(field).text()};
      // Its caret may have been placed before the editor knew it as the focused field.
      follow_moved_caret(field, window, cx);
      cx.notify();
      return;
    case K::Blurred:
      // When the caret goes to another block, focused_field_ may already name that block's field
      // by the time the old one reports its blur, so it is cleared only if it still names this
      // one.
      if (focused_field_ == field.id()) focused_field_.reset();
      close_slash_menu(cx);
      commit_table_edit(field.id(), window, cx);
      cx.notify();
      return;
    case K::Submit: return cx.emit(BlockEditorEvent::of(BlockEditorEvent::Kind::Submit));
    case K::WriteWithAi: return open_ai_prompt(j, window, cx);
    case K::MenuKey: return menu_key(event.key, window, cx);
  }
}

// Runs after a change of a field's text: first a typed prefix may turn the block into another
// kind, then the text at the caret may open, narrow or close the slash or mention menu. field and
// text are copies, as the steps below can grow blocks_ and rewrite the field.
void BlockEditor::field_changed(std::size_t j, ui::Window& window, Cx& cx) {
  const ui::View<RichField> field = blocks_[j].field;
  const RichField& f = cx.app().read(field);
  const std::string text = f.text();
  std::optional<std::pair<BlockKind, std::size_t>> shortcut;
  // A shortcut is the new kind and the number of bytes to cut from the front. Besides those for
  // paragraphs, a bullet beginning with [ ] and a space becomes an unticked checkbox and loses 4
  // bytes, or 3 when there is nothing between the brackets. In other kinds the same signs stay
  // text.
  if (blocks_[j].kind.tag == Tag::Paragraph) shortcut = state::blocks::detect_block_shortcut(text);
  else if (blocks_[j].kind.tag == Tag::Bullet && text.starts_with("[] ")) shortcut = std::pair{BlockKind::check(false), 3};
  else if (blocks_[j].kind.tag == Tag::Bullet && text.starts_with("[ ] ")) shortcut = std::pair{BlockKind::check(false), 4};
  if (shortcut) {
    const std::size_t prefix = shortcut->second;
    cx.app().update(field, [&](RichField& rf, FieldCx& fcx) { rf.apply_block_shortcut(prefix, shortcut->first, fcx); });
    set_block_kind(j, shortcut->first, cx);
    if (shortcut->first.tag == Tag::Divider) {
      blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(j + 1),
                     create_block(BlockKind::paragraph(), 0, RichText{}, window, cx));
      focused_field_ = blocks_[j + 1].field.id();
      cx.app().update_in(blocks_[j + 1].field, &window,
                         [&](RichField& rf, FieldCx& fcx) { rf.focus_at_start(window, fcx); });
    } else {
      cx.app().update_in(field, &window, [&](RichField& rf, FieldCx& fcx) { rf.focus_at_start(window, fcx); });
    }
  }
  const Tag tag = blocks_[j].kind.tag;
  // A change of a field's text redraws the field alone; the editor draws again only when its
  // blocks or its menu changed.
  auto finish = [&] {
    sync_placeholders(cx);
    cx.emit(BlockEditorEvent::of(BlockEditorEvent::Kind::Changed));
    if (shortcut) cx.notify();
  };
  if (tag == Tag::Code || tag == Tag::Table) {
    dismissed_menu_.reset();
    close_slash_menu(cx);
    return finish();
  }
  // The field is read again because a shortcut may have cut its text and moved the caret. The
  // slash is looked for first; the at sign counts only without one and only when there is a source
  // of mentions.
  const RichField& now = cx.app().read(field);
  auto trigger = state::slash_menu::find_trigger(now.text(), now.caret(), '/');
  bool mention = false;
  if (!trigger && mention_source_) {
    trigger = state::slash_menu::find_trigger(now.text(), now.caret(), '@');
    mention = trigger.has_value();
  }
  if (!trigger) {
    dismissed_menu_.reset();
    close_slash_menu(cx);
  } else if (dismissed_menu_ && *dismissed_menu_ == std::pair{field.id(), trigger->offset}) {
    // The menu was dismissed at this very trigger, so typing on after it does not open it again.
    // The mark is dropped as soon as no trigger is found, and a trigger at another offset does not
    // match it.
    close_slash_menu(cx);
  } else {
    if (mention) refresh_mentionables(cx);
    // The same trigger with another query keeps the menu and its mode, so a list of languages
    // stays open while it is searched; a changed query puts the selection back to the first row.
    // Another field or offset starts a new menu.
    if (slash_menu_ && slash_menu_->field == field.id() && slash_menu_->anchor == trigger->offset) {
      if (slash_menu_->query != trigger->query) slash_menu_->selected = 0;
      slash_menu_->query = trigger->query;
    } else {
      close_slash_menu(cx);
      slash_menu_ = SlashMenuState{field.id(), trigger->query, trigger->offset, 0,
                                   mention ? SlashMenuMode::Mention : SlashMenuMode::Root};
    }
    cx.app().update(field, [](RichField& rf, FieldCx& fcx) { rf.set_option_byte(1, fcx); });
    cx.notify();
    // The menu sits at the caret, which the field lays out for its new text only when it paints,
    // after this editor drew the frame: draw once more when that frame is done.
    window.on_next_frame([weak = cx.weak_view()](ui::Window&, ui::App& app) {
      (void)weak.update(app, [](BlockEditor&, Cx& ecx) { ecx.notify(); });
    });
  }
  finish();
}

// Backspace with the caret before the first character. A paragraph joins the block above, or
// removes a divider there and stays; the first block has nothing to join. A list item moves out
// level by level, then becomes a paragraph. A table changes only when it is empty, and the
// remaining kinds become a paragraph and keep their text.
void BlockEditor::backspace_at_start(std::size_t j, ui::Window& window, Cx& cx) {
  EditorBlock& b = blocks_[j];
  switch (b.kind.tag) {
    case Tag::Paragraph: {
      if (j == 0) return;
      if (blocks_[j - 1].kind.tag == Tag::Divider) {
        remove_block(j - 1);
        return content_changed(cx);
      }
      // The content is copied before the removal, as it goes with its field. join is where the
      // moved text will begin, 3 when bar is added to foo, so it is measured before the merge.
      // target is a copy of the view, because the removal voids references into blocks_.
      const RichText moved = cx.app().read(b.field).content();
      const ui::View<RichField> target = field_at(j - 1, &window, cx);
      const std::size_t join = cx.app().read(target).text().size();
      remove_block(j);
      focused_field_ = target.id();
      cx.app().update_in(target, &window, [&](RichField& f, FieldCx& fcx) { f.merge_into(moved, join, window, fcx); });
      return content_changed(cx);
    }
    case Tag::Bullet:
    case Tag::Numbered:
    case Tag::Check:
      if (b.indent > 0) --b.indent;
      else set_block_kind(j, BlockKind::paragraph(), cx);
      return content_changed(cx);
    case Tag::Table:
      if (!cx.app().read(b.field).text().empty()) return;
      set_block_kind(j, BlockKind::paragraph(), cx);
      return content_changed(cx);
    default:
      set_block_kind(j, BlockKind::paragraph(), cx);
      return content_changed(cx);
  }
}

void BlockEditor::move_vertically(std::size_t j, bool up, float x, ui::Window& window, Cx& cx) {
  std::optional<std::size_t> target;
  if (up) {
    // k is lowered after the comparison, so the body sees j - 1 down to 0 and the unsigned index
    // does not wrap; for j = 0 the loop does not run.
    for (std::size_t k = j; k-- > 0;)
      if (blocks_[k].kind.tag != Tag::Divider) {
        target = k;
        break;
      }
  } else {
    for (std::size_t k = j + 1; k < blocks_.size(); ++k)
      if (blocks_[k].kind.tag != Tag::Divider) {
        target = k;
        break;
      }
  }
  if (!target || !field_at(*target, &window, cx) || move_into_table(*target, up, cx)) return;
  const EditorBlock& t = blocks_[*target];
  cx.app().update_in(t.field, &window, [&](RichField& f, FieldCx& fcx) {
    if (up) f.enter_from_below(x, window, fcx);
    else f.enter_from_above(x, window, fcx);
  });
}

bool BlockEditor::move_into_table(std::size_t target, bool up, Cx& cx) {
  const EditorBlock& t = blocks_[target];
  if (t.kind.tag != Tag::Table || focused_field_ == t.field.id()) return false;
  // The table shows its source once its field is the focused one; the caret follows a cycle later.
  focus_later(t.field.id(), [up](RichField& f, ui::Window& w, FieldCx& fcx) { f.focus_at(up ? f.text().size() : 0, w, fcx); },
              cx);
  return true;
}

// An item may go one level deeper than the item above it, up to level 8. Below an item at level 1,
// one at level 1 moves to 2; a second Tab finds 1 smaller than 2 and changes nothing. Without a
// list item directly above it cannot go deeper. Items nested below are not moved along.
void BlockEditor::indent(std::size_t j, bool outdent, ui::Window&, Cx& cx) {
  EditorBlock& b = blocks_[j];
  if (!b.kind.is_list()) return;
  if (outdent) {
    if (b.indent > 0) --b.indent;
  } else if (j > 0 && blocks_[j - 1].kind.is_list() && blocks_[j - 1].indent >= b.indent && b.indent < 8) {
    ++b.indent;
  }
  content_changed(cx);
}

// Tab selects the next cell, or the previous one with backwards. Past the last cell it adds a row
// with one empty cell per header column, searches on from the old end of the text and selects the
// cell found there. Going back from the first cell has no effect, and a text that does not parse
// as a table gets no row.
void BlockEditor::tab_in_table(std::size_t j, bool backwards, ui::Window& window, Cx& cx) {
  const ui::View<RichField> field = blocks_[j].field;
  const RichField& f = cx.app().read(field);
  const std::string text = f.text();
  if (const auto cell = state::blocks::find_adjacent_table_cell(text, f.caret(), backwards)) {
    cx.app().update_in(field, &window,
                       [&](RichField& rf, FieldCx& fcx) { rf.select_range_and_focus(cell->first, cell->second, window, fcx); });
    return;
  }
  if (backwards) return;
  const auto table = state::blocks::parse_table(text);
  if (!table) return;
  std::string row = "\n|";
  for (std::size_t i = 0; i < table->header.size(); ++i) row += "  |";
  cx.app().update_in(field, &window, [&](RichField& rf, FieldCx& fcx) {
    rf.insert_text_at(text.size(), row, fcx);
    const std::string now = rf.text();
    if (const auto next = state::blocks::find_adjacent_table_cell(now, text.size(), false))
      rf.select_range_and_focus(next->first, next->second, window, fcx);
  });
}

// Tidies a table when it is left. The snapshot is taken out first, so a blur that follows an
// Escape finds none and the work is not done twice; an unchanged text is left alone. The source is
// free text, so it is parsed as a document: a single table is rewritten in its tidy form, and
// anything else replaces the block with the blocks the text now makes, or with one default block
// when it makes none.
void BlockEditor::commit_table_edit(ui::EntityId field, ui::Window& window, Cx& cx) {
  auto snapshot = std::exchange(table_snapshot_, std::nullopt);
  if (!snapshot || snapshot->first != field) return;
  const auto j = index_of(field);
  if (!j || blocks_[*j].kind.tag != Tag::Table) return;
  const std::string text = cx.app().read(blocks_[*j].field).text();
  if (text == snapshot->second) return;
  auto parsed = state::blocks::parse_markdown(text);
  // Tidied, a table keeps what was typed past its last bar as a cell of a column of its own.
  for (auto& b : parsed)
    if (b.kind.tag == Tag::Table)
      if (auto t = state::blocks::parse_table(b.text)) {
        state::blocks::widen_to_written_cells(*t);
        b.text = state::blocks::write_table(*t);
      }
  if (parsed.size() == 1 && parsed.front().kind.tag == Tag::Table) {
    if (parsed.front().text != text) {
      cx.app().update(blocks_[*j].field,
                      [&](RichField& f, FieldCx& fcx) { f.set_plain(parsed.front().text, fcx); });
      content_changed(cx);
    }
    return;
  }
  remove_block(*j);
  if (parsed.empty()) parsed.push_back(state::blocks::Block{});
  std::size_t at = *j;
  for (auto& b : parsed) {
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(at++),
                   create_block(b.kind, b.indent, text_for(b.kind, b.text), window, cx));
  }
  if (focused_field_ == field) focused_field_.reset();
  content_changed(cx);
}

void BlockEditor::toggle_check(std::size_t index, Cx& cx) {
  if (index >= blocks_.size() || blocks_[index].kind.tag != Tag::Check) return;
  set_block_kind(index, BlockKind::check(!blocks_[index].kind.checked), cx);
  content_changed(cx);
}

// Handles a click below the last block. The remainder is read first, so that the last block is the
// document's real end. An empty paragraph there is used again, so repeated clicks do not pile up
// blank ones. Adding a paragraph sends no Changed event here.
void BlockEditor::click_tail(ui::Window& window, Cx& cx) {
  finish_loading();
  const bool reuse = !blocks_.empty() && blocks_.back().kind.tag == Tag::Paragraph &&
                     shown_text(blocks_.back(), cx.app()).empty();
  if (!reuse) {
    blocks_.push_back(create_block(BlockKind::paragraph(), 0, RichText{}, window, cx));
    sync_placeholders(cx);
  }
  field_at(blocks_.size() - 1, &window, cx);
  const EditorBlock& last = blocks_.back();
  focused_field_ = last.field.id();
  cx.app().update_in(last.field, &window, [&](RichField& f, FieldCx& fcx) { f.focus_at_start(window, fcx); });
  cx.notify();
}

// n counts headings from 0. The place comes from the editor's top and the block offsets when both
// are known, x and width from the heading's last paint if there was one. With the top at -300 and
// the block between offsets 1000 and 1040, the answer is y = 700 and height 40. Nothing is
// returned past the last heading, or for one neither measured nor painted.
std::optional<ui::Bounds> BlockEditor::nth_heading_bounds(std::size_t n) const {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    const auto& b = blocks_[i];
    if (b.kind.tag != Tag::Heading) continue;
    if (seen++ != n) continue;
    // A heading never drawn has no field, and no bounds.
    const auto it = b.field ? heading_bounds_->find(b.field.id()) : heading_bounds_->end();
    // A heading out of sight is not painted (or was painted where it stood before a scroll):
    // its place follows from where the editor stood and the blocks' offsets above it.
    const Measure& m = *measure_;
    if (m.top && i + 1 < m.offsets().size()) {
      const float y = *m.top + m.offsets()[i];
      const float h = m.offsets()[i + 1] - m.offsets()[i];
      if (it != heading_bounds_->end()) return ui::Bounds{{it->second.origin.x, y}, {it->second.size.width, h}};
      return ui::Bounds{{0, y}, {0, h}};
    }
    if (it == heading_bounds_->end()) return std::nullopt;
    return it->second;
  }
  return std::nullopt;
}

// ---- the slash menu ----

void BlockEditor::close_slash_menu(Cx& cx) {
  if (!slash_menu_) return;
  const ui::EntityId field = slash_menu_->field;
  slash_menu_.reset();
  if (const auto i = index_of(field))
    cx.app().update(blocks_[*i].field, [](RichField& f, FieldCx& fcx) { f.set_option_byte(0, fcx); });
  cx.notify();
}

// row is the index into diagram_templates(), from which apply_slash_item takes the text. It comes
// from a search over diagram_rows(), built from the same list in the same order; sorting one of
// them alone would insert the wrong template.
std::vector<SlashMenuItem> BlockEditor::make_diagram_items(const std::vector<std::uint64_t>& templates) {
  std::vector<SlashMenuItem> out;
  out.reserve(templates.size());
  for (const std::uint64_t i : templates) {
    SlashMenuItem it;
    it.kind = SlashMenuItem::Kind::Diagram;
    it.row = i;
    it.glyph = "\u25c7";
    it.title = std::string(diagram_templates()[i].label);
    out.push_back(std::move(it));
  }
  return out;
}

std::vector<state::slash_menu::SlashEntry> BlockEditor::collect_recent_entries(
    std::span<const std::string> recent, std::span<const state::slash_menu::SlashEntry> entries) {
  std::vector<state::slash_menu::SlashEntry> out;
  state::slash_menu::RecentEntries walk{recent};
  while (auto e = state::slash_menu::next_recent_entry(walk, entries)) out.push_back(std::move(*e));
  return out;
}

// Builds the rows of the open menu anew at each call. The popup draws this list and menu_key
// counts in it, so both must get the same rows in the same order for selected to mean one row. An
// empty list is a valid answer: the popup shows a message for it and Enter acts as if no menu were
// open.
std::vector<SlashMenuItem> BlockEditor::visible_slash_items(ui::App&) const {
  std::vector<SlashMenuItem> out;
  if (!slash_menu_) return out;
  const std::string& query = slash_menu_->query;
  const auto recent = state::slash_menu::recent_ids();
  switch (slash_menu_->mode) {
    case SlashMenuMode::Root: {
      // The writing assistant is offered only where the owner gave the editor one.
      std::vector<state::slash_menu::SlashEntry> entries = drop_ai_slash_entry(state::slash_menu::entries());
      if (query.empty()) {
        // Without a query the recent entries lead and the full list follows, so a block used
        // lately can appear twice. clone_block_choices takes positions, hence the two lists that
        // simply count from 0.
        std::vector<state::slash_menu::SlashEntry> recent_entries = collect_recent_entries(recent, entries);
        std::vector<std::uint64_t> recent_found(recent_entries.size());
        for (std::size_t i = 0; i < recent_found.size(); ++i) recent_found[i] = i;
        out = state::slash_menu::clone_block_choices(recent_found, recent_entries);
        std::vector<std::uint64_t> all(entries.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        for (auto& it : state::slash_menu::clone_block_choices(all, entries)) out.push_back(std::move(it));
        return out;
      }
      return state::slash_menu::clone_block_choices(state::slash_menu::search_entries(entries, query, recent), entries);
    }
    // The blocks used last lead the block menu alone: a language, a template or a document title
    // that happens to read like a block's id keeps its place in its own list.
    case SlashMenuMode::CodeLanguage:
      return state::slash_menu::make_language_items(state::slash_menu::search_languages(language_rows(), query, {}),
                                                    code_languages());
    case SlashMenuMode::Diagram:
      return make_diagram_items(state::slash_menu::search_diagrams(diagram_rows(), query, {}));
    case SlashMenuMode::DocumentLink: {
      for (const std::uint64_t i : state::slash_menu::search_texts(document_titles_, query, {})) {
        if (out.size() == 50) break;
        SlashMenuItem it;
        it.kind = SlashMenuItem::Kind::Document;
        it.id = document_titles_[i];
        it.glyph = "\u25a4";
        it.title = document_titles_[i];
        out.push_back(std::move(it));
      }
      return out;
    }
    case SlashMenuMode::Mention:
    case SlashMenuMode::MentionIssue:
    case SlashMenuMode::MentionDocument: {
      const auto mode = slash_menu_->mode;
      // Best match first; among equals the mentions used most recently (an empty query ranks every
      // one alike, so the recent ones lead), then list order; this workspace's own before others.
      // The records this menu offers, each with the label it is matched by.
      std::vector<std::size_t> offered;
      std::vector<std::string> keys;
      std::vector<views::editor::PickerCandidate> candidates;
      // The cast mode is compared with constants of state::rich, so the values of SlashMenuMode
      // have to match them. offered maps a search result back to mentionables_: if that holds an
      // issue, a document and an issue, the document menu has offered = {1}, and result 0 stands
      // for entry 1. keys and candidates must be filled in step with it.
      for (const auto* m : BlockEditor::select_mentionables(mentionables_, static_cast<std::uint8_t>(mode))) {
        offered.push_back(static_cast<std::size_t>(m - mentionables_.data()));
        keys.push_back(m->id);
        candidates.push_back({m->title, m->identifier});
      }
      const std::vector<std::string> labels = build_candidate_texts(candidates);
      std::vector<std::uint64_t> ranked;
      for (const std::uint64_t k : state::slash_menu::search_records(keys, labels, query, recent))
        ranked.push_back(offered[k]);
      auto [own, others] = state::slash_menu::split_preferred_first(ranked, mentionables_, workspace_id_);
      own.insert(own.end(), others.begin(), others.end());
      return state::slash_menu::take_mention_items(std::move(own), mentionables_, kMentionLimit);
    }
    default: return out;
  }
}

// Loads the mentions in the background, starting at most one load in 15 seconds. The time is noted
// when the load starts, so keystrokes that follow while it runs start no second one, and a failed
// load waits out the same time before the next attempt.
void BlockEditor::refresh_mentionables(Cx& cx) {
  if (!mention_source_) return;
  const auto now = std::chrono::steady_clock::now();
  if (mentions_loaded_at_ && now - *mentions_loaded_at_ < std::chrono::seconds(15)) return;
  mentions_loaded_at_ = now;
  // A failed load keeps the list the menus have; an editor gone by then takes nothing.
  tasks::start_view_task(
      cx,
      [source = mention_source_] { return source(); },
      [](BlockEditor& e, core::Result<std::vector<records::Mentionable>> list, Cx& ecx) {
        if (list) e.store_suggestions(std::move(*list), ecx);
      })
      .detach();
}

void BlockEditor::store_suggestions(std::vector<records::Mentionable> list, Cx& cx) {
  mentionables_ = std::move(list);
  cx.notify();
}

void BlockEditor::emit_text_event(std::string text, Cx& cx) {
  cx.emit(BlockEditorEvent::of(BlockEditorEvent::Kind::OpenLink, std::move(text)));
}

void BlockEditor::menu_key(SlashMenuKey key, ui::Window& window, Cx& cx) {
  if (!slash_menu_) return;
  const auto items = visible_slash_items(cx.app());
  switch (key) {
    case SlashMenuKey::Up:
      // Adding the size before taking one off keeps the unsigned value from wrapping: from row 0
      // of 5, (0 + 5 - 1) % 5 gives row 4. The test for an empty list also prevents a remainder by
      // zero.
      if (!items.empty()) slash_menu_->selected = (slash_menu_->selected + items.size() - 1) % items.size();
      cx.notify();
      return;
    case SlashMenuKey::Down:
      if (!items.empty()) slash_menu_->selected = (slash_menu_->selected + 1) % items.size();
      cx.notify();
      return;
    case SlashMenuKey::Choose: {
      if (slash_menu_->selected < items.size()) return apply_slash_item(items[slash_menu_->selected], window, cx);
      const ui::EntityId field = slash_menu_->field;
      close_slash_menu(cx);
      if (const auto i = index_of(field)) split_block(*i, cx.app().read(blocks_[*i].field).caret(), window, cx);
      return;
    }
    case SlashMenuKey::Backspace:
      // In a list opened from the root menu, Backspace on an empty query goes back to the root
      // list. A menu opened with an at sign has no list behind it, so it falls through and closes
      // as the root menu does.
      if (slash_menu_->mode != SlashMenuMode::Root && slash_menu_->mode != SlashMenuMode::Mention &&
          slash_menu_->query.empty()) {
        slash_menu_->mode = SlashMenuMode::Root;
        slash_menu_->selected = 0;
        cx.notify();
        return;
      }
      [[fallthrough]];
    case SlashMenuKey::Close:
      // Field and anchor are noted before the menu is cleared, which would take them along;
      // field_changed reads them to keep the menu shut.
      dismissed_menu_ = std::pair{slash_menu_->field, slash_menu_->anchor};
      close_slash_menu(cx);
      return;
  }
}

// Deletes the text from the trigger to the caret. With take_space, a space before the trigger goes
// too if the caret is at the end of the text: in hello /tab the anchor is 6 and the caret 10, so 5
// to 10 is cut and hello remains. With text after the caret the space stays, as it separates the
// words.
void BlockEditor::remove_slash_query(std::size_t i, std::size_t anchor, std::size_t caret, bool take_space, Cx& cx) {
  cx.app().update(blocks_[i].field, [&](RichField& f, FieldCx& fcx) {
    const std::string& text = f.text();
    std::size_t a = anchor;
    if (take_space && a > 0 && caret >= text.size() && text[a - 1] == ' ') --a;
    f.delete_range(a, std::max(a, caret), fcx);
  });
}

// The command's text is removed before the block is placed, because place_block reuses only an
// empty paragraph: a command alone on its line then becomes the code block itself, and one after
// other text gets a block below. k is where it landed.
void BlockEditor::insert_code_block(std::size_t i, std::size_t anchor, std::size_t caret, std::string language,
                                    std::string_view text, ui::Window& window, Cx& cx) {
  close_slash_menu(cx);
  remove_slash_query(i, anchor, caret, true, cx);
  const std::size_t k = place_block(i, BlockKind::code(std::move(language)), RichText{std::string(text), {}}, window, cx);
  focus_later(blocks_[k].field.id(),
              [](RichField& f, ui::Window& w, FieldCx& fcx) { f.focus_at(f.text().size(), w, fcx); }, cx);
}

// Carries out the chosen row. Index, offsets and view are read at the top, since closing the menu
// clears the state they come from. Branches that break reach content_changed at the end; opening a
// sub list and starting the writing prompt return earlier.
void BlockEditor::apply_slash_item(const SlashMenuItem& item, ui::Window& window, Cx& cx) {
  if (!slash_menu_) return;
  const auto found = index_of(slash_menu_->field);
  if (!found) return;
  const std::size_t i = *found;
  const std::size_t a = slash_menu_->anchor;
  const std::size_t c = std::max(a, cx.app().read(blocks_[i].field).caret());
  const ui::View<RichField> field = blocks_[i].field;
  using state::slash_menu::SlashKind;
  switch (item.kind) {
    case SlashMenuItem::Kind::Language: insert_code_block(i, a, c, item.id, "", window, cx); break;
    case SlashMenuItem::Kind::Diagram:
      insert_code_block(i, a, c, "mermaid", diagram_templates()[item.row].text, window, cx);
      break;
    case SlashMenuItem::Kind::Mention: {
      state::slash_menu::record_use(item.mention.id);
      close_slash_menu(cx);
      // A mention with an identifier is shown by it, another one by its title. The link target is
      // kind and id with a colon between, so it does not depend on the title.
      const std::string label = item.mention.identifier.value_or(item.mention.title);
      cx.app().update(field, [&](RichField& f, FieldCx& fcx) {
        f.insert_mention(a, c, label, Mark::link(item.mention.kind + ":" + item.mention.id), fcx);
      });
      break;
    }
    case SlashMenuItem::Kind::Document:
      close_slash_menu(cx);
      cx.app().update(field, [&](RichField& f, FieldCx& fcx) { f.insert_wiki_link(a, c, item.id, fcx); });
      break;
    case SlashMenuItem::Kind::Entry: {
      const auto& action = item.entry.action;
      state::slash_menu::record_use(item.entry.id);
      auto set_kind = [&](BlockKind kind) {
        close_slash_menu(cx);
        remove_slash_query(i, a, c, true, cx);
        set_block_kind(i, std::move(kind), cx);
        cx.app().update_in(field, &window,
                           [&](RichField& f, FieldCx& fcx) { f.focus_at(f.text().size(), window, fcx); });
      };
      switch (action.kind) {
        case SlashKind::Paragraph: set_kind(BlockKind::paragraph()); break;
        case SlashKind::Heading: set_kind(BlockKind::heading(action.detail)); break;
        case SlashKind::Bulleted: set_kind(BlockKind::bullet()); break;
        case SlashKind::Numbered: set_kind(BlockKind::numbered()); break;
        case SlashKind::Checklist: set_kind(BlockKind::check(false)); break;
        case SlashKind::Quote: set_kind(BlockKind::quote()); break;
        case SlashKind::Callout: {
          close_slash_menu(cx);
          remove_slash_query(i, a, c, true, cx);
          set_block_kind(i, BlockKind::quote(), cx);
          cx.app().update_in(field, &window, [&](RichField& f, FieldCx& fcx) {
            // The label's length is taken from the parsed text, in which marks are spans and not
            // characters, and before the block's content is added behind it; later it would no
            // longer mark the end of the label.
            RichText rt = state::rich::parse_markup("**Note:** ");
            const std::size_t after_label = rt.text.size();
            state::rich::append_rich_text(rt, f.content());
            f.set_content(std::move(rt), fcx);
            // The note is written after its label, not in front of it.
            f.focus_at(after_label, window, fcx);
          });
          break;
        }
        case SlashKind::Divider: {
          close_slash_menu(cx);
          remove_slash_query(i, a, c, true, cx);
          // The divider may have landed at i or i + 1, so the paragraph that takes the caret goes
          // in after d, not after i.
          const std::size_t d = place_block(i, BlockKind::divider(), RichText{}, window, cx);
          blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(d + 1),
                         create_block(BlockKind::paragraph(), 0, RichText{}, window, cx));
          focused_field_ = blocks_[d + 1].field.id();
          cx.app().update_in(blocks_[d + 1].field, &window,
                             [&](RichField& f, FieldCx& fcx) { f.focus_at_start(window, fcx); });
          break;
        }
        case SlashKind::Table: {
          close_slash_menu(cx);
          remove_slash_query(i, a, c, true, cx);
          const std::size_t t = place_block(i, BlockKind::table(), RichText{std::string(kTableTemplate), {}}, window, cx);
          // Set before the field is focused, so the Focused event finds a snapshot of this field
          // and keeps it; a table left as the plain template then counts as unchanged. The range 2
          // to 10 selected below is counted in kTableTemplate and has to follow a change of it.
          table_snapshot_ = std::pair{blocks_[t].field.id(), std::string(kTableTemplate)};
          focus_later(blocks_[t].field.id(),
                      [](RichField& f, ui::Window& w, FieldCx& fcx) { f.select_range_and_focus(2, 10, w, fcx); }, cx);
          break;
        }
        case SlashKind::Today:
        case SlashKind::Tomorrow: {
          const std::string date = state::slash_menu::date_text(action.kind == SlashKind::Today ? 0 : 1);
          close_slash_menu(cx);
          cx.app().update(field, [&](RichField& f, FieldCx& fcx) { f.replace_range_with_text(a, c, date, fcx); });
          break;
        }
        case SlashKind::SubList: {
          // The detail is the number of the menu mode to open; kTitles in render_slash_popup names
          // 4 and 5 as the issue and document lists, which need the mentions. The menu stays open
          // at its anchor, so this branch returns before the common end.
          if (action.detail == 4 || action.detail == 5) refresh_mentionables(cx);
          slash_menu_->mode = static_cast<SlashMenuMode>(action.detail);
          slash_menu_->selected = 0;
          cx.app().update(field, [&](RichField& f, FieldCx& fcx) {
            f.delete_command_text(a, c, fcx);
          });
          cx.notify();
          return;
        }
        case SlashKind::WriteWithAi:
          close_slash_menu(cx);
          remove_slash_query(i, a, c, false, cx);
          content_changed(cx);
          open_ai_prompt(i, window, cx);
          return;
        default: break;
      }
      break;
    }
  }
  content_changed(cx);
}

// ---- drawing ----

void BlockEditor::on_attachment_button_click(const AttachmentAction& action, ui::Window& window, Cx& cx) {
  // The card under the button opens its raw line on a click: this one is the button's own.
  window.stop_propagation();
  cx.emit(BlockEditorEvent::of(BlockEditorEvent::Kind::OpenAttachment, action.attachment, action.open));
}

// primary decides more than the colours: it also becomes the open flag of the action sent to the
// owner, so a primary button asks to open or play the file and the other one to download it. The
// index serves to keep the element ids distinct.
ui::AnyElement BlockEditor::render_attachment_button(std::string_view name, std::string tooltip, bool primary,
                                                     std::string attachment, std::size_t index, Cx& cx) {
  const ui::Look look(cx.app());
  const auto& c = look.c();
  const std::string id = "attachment-" + std::string(name) + "-" + std::to_string(index);
  auto button = ui::div()
                    .id(id)
                    .flex_none()
                    .flex_row()
                    .items_center()
                    .justify_center()
                    .size(look.px(28))
                    .rounded_full()
                    .cursor_pointer()
                    .hover(ui::HoverStyle().bg(ui::hsla(primary ? c.control_active() : c.hover())))
                    .child(ui::make_icon(name, look.zoomed(14), ui::hsla(primary ? c.fg() : c.fg_subtle())))
                    // The press would reach the block's field and move its caret.
                    .on_mouse_down(ui::MouseButton::Left,
                                   [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
                    .on_click(cx.listener([payload = AttachmentAction{std::move(attachment), primary}](
                                              BlockEditor& e, const ui::ClickEvent&, ui::Window& w, Cx& ecx) {
                      e.on_attachment_button_click(payload, w, ecx);
                    }));
  if (primary) button = std::move(button).bg(ui::hsla(c.control()));
  return ui::attach_element_tooltip(ui::AnyElement(std::move(button)), id, ui::build_text_tooltip_owned(std::move(tooltip)));
}

// Draws one block, which must have its field already; render sees to that. The cases are tested in
// order: divider, table that parses, diagram, attachment without focus, and last the general row
// with marker and field. A table whose source does not parse falls through to that row and shows
// its raw text, so it can still be edited.
ui::AnyElement BlockEditor::render_block(std::size_t index, const ListOrdinals& ordinals,
                                         ui::Window&, Cx& cx) {
  ui::App& app = cx.app();
  const ui::Look look(app);
  const auto& c = look.c();
  const EditorBlock& b = blocks_[index];
  const RichTextStyle style = style_for_block_kind(b.kind, look.z);
  const float gap = top_gap(blocks_, index);
  const std::string row_id = "block-" + std::to_string(b.field.id().value);
  const bool focused = focused_field_ == b.field.id();

  if (b.kind.tag == Tag::Divider) {
    return ui::AnyElement(ui::div().w_full().mt(look.px(gap)).py(ui::rems(0.5f)).child(
        ui::div().w_full().h(ui::px(1)).bg(ui::hsla(c.panel_line()))));
  }

  const std::string& text = app.read(b.field).text();
  auto field_box = [&] { return ui::div().flex_1().min_w(ui::px(0)).child(ui::cached(b.field)); };
  auto code_box = [&](ui::Div inner) {
    return std::move(inner)
        .rounded(look.px(6))
        .bg(ui::hsla(c.control()))
        .pt(look.px(12))
        .pb(look.px(12))
        .pl(look.px(16))
        .pr(look.px(16));
  };

  if (b.kind.tag == Tag::Table && state::blocks::parse_table(text)) {
    auto row = ui::div().id(row_id).w_full().mt(look.px(gap)).flex_col().gap(ui::rems(0.5f));
    if (focused)
      row = std::move(row).child(code_box(ui::div().w_full().text_size(ui::px(style.font_size)).line_height(
          ui::px(style.line_height)).child(ui::cached(b.field))));
    state::forge_markdown::ForgeMarkdownOptions options;
    options.keep_empty_rows = true;  // a new table's empty rows are where the user writes
    // Works from the inside out: escaped bars in wiki links are restored, the links become
    // Markdown links, and then the table is converted. In the source the bars have to stay
    // escaped, as a bare one would end the cell.
    const std::string md = state::forge_markdown::convert_forge_markdown(
        state::vault::wiki_links_to_markdown(state::blocks::unescape_wiki_link_pipes(text)), options);
    const std::string id_text = std::to_string(b.field.id().value);
    auto table = ui::div()
                     .id("table-" + id_text)
                     .w_full()
                     .cursor(ui::Cursor::IBeam)
                     .child(forge_text::render_forge_text(
                         app, "doc-table-" + id_text, md, true,
                         [links = link_sender_](const std::string& url, ui::Window&, ui::App&) { (void)links.send(url); },
                         [weak = cx.weak_view(), field = b.field.id()](std::size_t row, std::size_t column, ui::Window&,
                                                                      ui::App& a) {
                           (void)weak.update(a, [&](BlockEditor& e, Cx& ecx) { e.on_table_cell_click(field, row, column, ecx); });
                         }));
    if (!focused)
      table = std::move(table).on_click(cx.listener([field = b.field.id()](BlockEditor& e, const ui::ClickEvent&,
                                                                           ui::Window&, Cx& ecx) {
        e.on_table_click(field, ecx);
      }));
    return ui::AnyElement(std::move(row).child(std::move(table)));
  }

  if (b.kind.tag == Tag::Code && diagram_renderer_ && state::blocks::is_mermaid_language(state::blocks::kCode, b.kind.text))
    return render_diagram_block(index, cx);

  if (b.kind.tag == Tag::Attachment && !focused) {
    const auto line = state::blocks::parse_attachment_line(text);
    std::string label = line && !line->name.empty() ? line->name : "Attachment";
    const records::DocumentAttachment* record = nullptr;
    if (attachments_)
      if (auto it = attachments_->find(b.kind.text); it != attachments_->end()) record = &it->second;
    if (const AttachmentPreview* preview = record ? image_preview(record->id) : nullptr;
        preview && preview->state == AttachmentPreview::State::Ready)
      return ui::AnyElement(ui::div().id(row_id).w_full().mt(look.px(gap)).child(render_image_preview(index, *record, cx)));
    auto card = ui::div()
                    .id("attachment-" + std::to_string(index))
                    .w_full()
                    .rounded(look.px(8))
                    .border_1()
                    .border_color(ui::hsla(c.line()))
                    .bg(ui::hsla(c.panel()))
                    .py(look.px(10))
                    .px(ui::rems(0.75f))
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.5f))
                    .cursor(ui::Cursor::IBeam)
                    .on_click(cx.listener([index](BlockEditor& e, const ui::ClickEvent&, ui::Window&, Cx& ecx) {
                      e.on_block_click(index, ecx);
                    }));
    if (record) {
      const bool media = record->kind == "audio" || record->kind == "video";
      // The card's buttons hand the file to the owner; the press is kept from the block's field so
      // a click on one neither focuses the block nor moves a caret.
      const auto attachment_button = [&](std::string_view name, std::string tooltip, bool primary) {
        return render_attachment_button(name, std::move(tooltip), primary, record->id, index, cx);
      };
      auto line_row = ui::div().flex_row().items_center().gap(ui::rems(0.5f));
      if (media) line_row = std::move(line_row).child(attachment_button("play", "Play in the system's player", true));
      else line_row = std::move(line_row).child(ui::make_icon("document", look.zoomed(14), ui::hsla(c.fg_subtle())));
      line_row = std::move(line_row).child(
          ui::div().flex_1().min_w(ui::px(0)).text_size(look.px(13)).text_color(ui::hsla(c.fg())).child(
              ui::text(record->name).truncate()));
      if (!media) line_row = std::move(line_row).child(attachment_button("open", "Open", true));
      line_row = std::move(line_row).child(attachment_button("download", "Download", false));
      auto column = ui::div().flex_1().min_w(ui::px(0)).flex_col().gap(look.px(6)).child(std::move(line_row));
      if (media)
        column = std::move(column).child(ui::div().text_size(look.px(12)).text_color(ui::hsla(c.fg_faint())).child(
            ui::text(record->name + " \u00b7 " + ui::format_byte_size(record->size)).truncate()));
      card = std::move(card).child(std::move(column));
    } else {
      card = std::move(card)
                 .text_size(look.px(12))
                 .text_color(ui::hsla(c.fg_faint()))
                 .child(ui::make_icon("document", look.zoomed(14), ui::hsla(c.fg_faint())))
                 .child(ui::text(label + (attachments_ ? " \u00b7 not found in this document" : "\u2026")));
    }
    return ui::AnyElement(ui::div().id(row_id).w_full().mt(look.px(gap)).child(std::move(card)));
  }

  // The indent is 22 units per level. For a quote the left padding is set once more further down,
  // so that expression repeats the indent and adds 12 for the bar; a change of the 22 has to be
  // made in both, and in render_diagram_block.
  auto row = ui::div()
                 .id(row_id)
                 .w_full()
                 .mt(look.px(gap))
                 .pl(look.px(static_cast<float>(b.indent) * 22))
                 .flex_row()
                 .items_start()
                 .text_size(ui::px(style.font_size))
                 .line_height(ui::px(style.line_height));
  const float lh = style.line_height;
  switch (b.kind.tag) {
    case Tag::Bullet:
      row = std::move(row).child(ui::div()
                                     .w(look.px(18))
                                     .flex_none()
                                     .text_color(ui::hsla(c.fg_subtle()))
                                     .child(ui::text(b.indent % 2 == 0 ? "\u2022" : "\u25e6")));
      break;
    case Tag::Numbered:
      row = std::move(row).child(ui::div()
                                     .min_w(look.px(18))
                                     .flex_none()
                                     .pr(ui::rems(0.25f))
                                     .text_color(ui::hsla(c.fg_subtle()))
                                     .child(ui::text(std::to_string(ordinals.of(index)) + ".")));
      break;
    case Tag::Check: {
      const bool checked = b.kind.checked;
      // The margin centres the box on the first line: at a line height of 24 and zoom 1 it is (24
      // - 16) / 2 = 4. The row aligns its children at the top, so the box stays there when the
      // text wraps.
      auto box = ui::div()
                     .id("task-" + std::to_string(index))
                     .w(look.px(16))
                     .h(look.px(16))
                     .flex_none()
                     .rounded(look.px(4))
                     .border_1()
                     .border_color(ui::hsla(checked ? c.accent() : c.fg_faint()))
                     .flex_row()
                     .items_center()
                     .justify_center()
                     .mt(ui::px((lh - look.zoomed(16)) / 2))
                     .mr(ui::rems(0.5f))
                     .cursor(ui::Cursor::PointingHand)
                     .on_mouse_down(ui::MouseButton::Left,
                                    [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
                     .on_click(cx.listener([index](BlockEditor& e, const ui::ClickEvent&, ui::Window&, Cx& ecx) {
                       e.on_check_click(index, ecx);
                     }));
      if (checked)
        box = std::move(box).bg(ui::hsla(c.accent())).child(
            ui::make_icon("check", look.zoomed(12), ui::hsla(c.on_accent())));
      row = std::move(row).child(std::move(box));
      break;
    }
    default: break;
  }
  if (b.kind.tag == Tag::Quote)
    row = std::move(row).border_l(2).border_color(ui::hsla(c.line())).pl(look.px(static_cast<float>(b.indent) * 22 + 12));
  if (b.kind.tag == Tag::Code || b.kind.tag == Tag::Table) row = code_box(std::move(row));
  row = std::move(row).child(field_box());
  if (b.kind.tag == Tag::Heading) {
    const ui::EntityId id = b.field.id();
    row = std::move(row).relative().child(
        ui::canvas([bounds = heading_bounds_, id](ui::Bounds bb, ui::Window&, ui::App&) { (*bounds)[id] = bb; })
            .in_sight_only()
            .absolute()
            .top(ui::px(0))
            .left(ui::px(0))
            .w_full()
            .h_full());
  }
  return ui::AnyElement(std::move(row));
}

// Returns an empty element when there is nothing to hang the menu on: no menu, its block gone, its
// field without focus or without a known caret. The state is left as it is, so the menu can appear
// in a later draw once the caret has a place.
ui::AnyElement BlockEditor::render_slash_popup(ui::Window& window, Cx& cx) {
  if (!slash_menu_) return {};
  const auto i = index_of(slash_menu_->field);
  if (!i) return {};
  const RichField& field = cx.app().read(blocks_[*i].field);
  if (!field.focus_handle().is_focused(window)) return {};
  const auto caret_bounds = field.caret_bounds();
  if (!caret_bounds) return {};
  const ui::Look look(cx.app());
  const auto& c = look.c();
  const auto items = visible_slash_items(cx.app());
  static constexpr std::string_view kTitles[] = {"Code block language", "Diagram", "Link to a document",
                                                 "Mention", "Mention an issue", "Mention a document"};
  const auto mode = slash_menu_->mode;
  // Below the caret's line when the whole menu fits there, else on the side with more room
  // (above the line), never over the line being typed: the list gives way to the room it has.
  const float gap = look.zoomed(4), margin = look.zoomed(8), chrome = look.zoomed(12) + 2;
  // At zoom 1 chrome is 14: 6 of padding and 1 of border, above and below. With 300 free below and
  // 200 above, the full 354 do not fit, below has more room, and the list may be 300 - 14 = 286
  // high. The lower limit of 40 leaves room for about one row.
  const float line_top = caret_bounds->origin.y, line_bottom = caret_bounds->origin.y + caret_bounds->size.height;
  const float room_below = window.viewport_size().height - margin - (line_bottom + gap);
  const float room_above = line_top - gap - margin;
  const bool below = room_below >= look.zoomed(340) + chrome || room_below >= room_above;
  const float list_max = std::max(look.zoomed(40), std::min(look.zoomed(340), (below ? room_below : room_above) - chrome));
  auto list = ui::div().id("slash-menu-list").flex_col().max_h(ui::px(list_max)).overflow_y_scroll();
  if (mode != SlashMenuMode::Root && mode != SlashMenuMode::Mention)
    list = std::move(list).child(ui::div()
                                     .pt(ui::rems(0.25f))
                                     .px(look.px(14))
                                     .pb(look.px(6))
                                     .text_size(look.px(12))
                                     .text_color(ui::hsla(c.fg_faint()))
                                     .child(ui::text(std::string(kTitles[static_cast<std::size_t>(mode)]) + " \u00b7 \u232b back")));
  if (items.empty()) {
    std::string text = "No matching command";
    if (mode == SlashMenuMode::DocumentLink) text = "No document with that title";
    if (mode == SlashMenuMode::Mention || mode == SlashMenuMode::MentionIssue || mode == SlashMenuMode::MentionDocument)
      text = mentionables_.empty() ? "Loading\u2026" : "No issue or document matches";
    list = std::move(list).child(ui::div().py(ui::rems(0.5f)).px(look.px(14)).text_color(ui::hsla(c.fg_faint())).child(
        ui::text(text)));
  }
  const std::size_t selected = items.empty() ? 0 : std::min(slash_menu_->selected, items.size() - 1);
  std::string group;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const SlashMenuItem& item = items[k];
    const std::string item_group = item.kind == SlashMenuItem::Kind::Entry ? item.group : std::string();
    // Group headings belong to the unsearched list. Search results follow their rank, so groups
    // could alternate there and repeat their headings.
    if (slash_menu_->query.empty() && !item_group.empty() && item_group != group)
      list = std::move(list).child(ui::div()
                                       .pt(look.px(k == 0 ? 4 : 10))
                                       .px(look.px(14))
                                       .pb(ui::rems(0.25f))
                                       .text_size(look.px(12))
                                       .text_color(ui::hsla(c.fg_faint()))
                                       .child(ui::text(item_group)));
    group = item_group;
    auto text_column = ui::div().flex_1().min_w(ui::px(0)).flex_col().child(
        ui::div().text_size(look.px(13)).line_height(look.px(18)).child(ui::text(item.title).truncate()));
    if (!item.detail.empty())
      text_column = std::move(text_column).child(ui::div().text_size(look.px(12)).line_height(look.px(16)).text_color(
          ui::hsla(c.fg_faint())).child(ui::text(item.detail).truncate()));
    auto row = ui::div()
                   .id("slash-row-" + std::to_string(k))
                   .flex_row()
                   .items_center()
                   .gap(look.px(10))
                   .py(look.px(4))
                   .px(look.px(8))
                   .mx(look.px(6))
                   .min_h(look.px(34))
                   .rounded(look.px(8))
                   .cursor(ui::Cursor::PointingHand)
                   .text_color(ui::hsla(k == selected ? c.fg() : c.fg_muted()))
                   .child(ui::div()
                              .w(look.px(24))
                              .h(look.px(24))
                              .flex_none()
                              .flex_row()
                              .items_center()
                              .justify_center()
                              .rounded(look.px(6))
                              .border_1()
                              .border_color(ui::hsla(c.line()))
                              .bg(ui::hsla(c.panel()))
                              .text_size(look.px(11))
                              .text_color(ui::hsla(c.fg_subtle()))
                              .child(ui::text(item.glyph)))
                   .child(std::move(text_column))
                   .on_mouse_move(cx.listener([k](BlockEditor& e, const ui::MouseMoveEvent&, ui::Window&, Cx& ecx) {
                     if (!e.slash_menu_ || e.slash_menu_->selected == k) return;
                     e.slash_menu_->selected = k;
                     ecx.notify();
                   }))
                   .on_mouse_down(ui::MouseButton::Left,
                                  [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
                   .on_click(cx.listener([item](BlockEditor& e, const ui::ClickEvent&, ui::Window& w, Cx& ecx) {
                     e.on_menu_item_click(item, w, ecx);
                   }));
    if (!item.hint.empty())
      row = std::move(row).child(ui::div()
                                     .flex_none()
                                     .font_family("monospace")
                                     .text_size(look.px(11))
                                     .text_color(ui::hsla(c.fg_faint()))
                                     .child(ui::text(item.hint)));
    if (k == selected) row = std::move(row).bg(ui::hsla(c.hover()));
    list = std::move(list).child(std::move(row));
  }
  auto frame = ui::div()
                   .id("slash-menu")
                   .w(look.px(300))
                   .py(look.px(6))
                   .rounded(look.px(12))
                   .border_1()
                   .border_color(ui::hsla(c.menu_line()))
                   .bg(ui::hsla(c.menu()))
                   .shadow_lg()
                   .child(std::move(list));
  const ui::Point at{caret_bounds->origin.x, below ? line_bottom + gap : line_top - gap};
  return ui::AnyElement(ui::deferred(ui::anchored()
                                         .position(at)
                                         .anchor(below ? ui::Corner::TopLeft : ui::Corner::BottomLeft)
                                         .snap_to_window_with_margin(margin)
                                         .child(ui::AnyElement(std::move(frame))))
                            .priority(1));
}

// Prefers the picture of this very source. While that is pending or has failed, the block's last
// picture is given instead, so a diagram being typed does not switch between picture and blank
// box. Null means that there is no picture to show yet.
std::shared_ptr<const records::RenderedDiagram> BlockEditor::cached_diagram(ui::EntityId field,
                                                                             const std::string& source) const {
  if (const auto it = diagram_renders_.find(source); it != diagram_renders_.end() && it->second.picture)
    return it->second.picture;
  if (const auto it = last_pictures_.find(field); it != last_pictures_.end()) return it->second;
  return nullptr;
}

// Sources are copied, so the result outlives changes to the fields. Blocks without a field take
// part too, with an empty field id, so their pictures are asked for before they come into view.
std::vector<BlockEditor::DiagramSource> BlockEditor::collect_mermaid_sources(ui::App& app) const {
  std::vector<DiagramSource> out;
  for (const auto& b : blocks_)
    if (b.kind.tag == Tag::Code && state::blocks::is_mermaid_language(state::blocks::kCode, b.kind.text))
      out.emplace_back(b.field.id(), std::string(shown_text(b, app)));
  return out;
}

std::unordered_set<std::string> BlockEditor::collect_source_set(std::span<const DiagramSource> sources) {
  std::unordered_set<std::string> out;
  for (const auto& [field, text] : sources) out.insert(text);
  return out;
}

// Runs in each render and brings the picture cache in line with the document: finished jobs are
// dropped, unknown sources get a pending entry and a job, and what no block uses any more is
// removed. Entries are keyed by source text, so two blocks with the same diagram share one job and
// one picture.
void BlockEditor::diagram_upkeep(ui::App& app, Cx& cx) {
  if (!diagram_renderer_) return;
  // The pictures follow the theme: drawn in other colours, every diagram is asked for again (the
  // old picture stands until the new one comes).
  if (auto colors = theme::get_or_build_current(app); colors != diagram_theme_) {
    diagram_theme_ = std::move(colors);
    json::Value palette = forge_text::diagram_theme(app);
    // A new theme object with the same diagram colours gives the same palette text and keeps the
    // pictures; a different text throws them away together with their jobs.
    std::string text = json::write_compact(palette);
    if (text != diagram_palette_text_) {
      diagram_palette_ = std::move(palette);
      diagram_palette_text_ = std::move(text);
      diagram_renders_.clear();
      diagram_jobs_.clear();
    }
  }
  std::erase_if(diagram_jobs_, [](const auto& job) { return !job.second.valid() || job.second.is_ready(); });
  std::vector<std::string> wanted;
  const auto sources = collect_mermaid_sources(app);
  for (const auto& [field, source] : sources) {
    if (core::trim_unicode(source).empty()) continue;
    const auto it = diagram_renders_.find(source);
    if (it == diagram_renders_.end()) {
      // Entered as pending right away and not when the job begins its work: the next draw, or a
      // second block with this source, then finds it and does not ask again.
      diagram_renders_[source] = DiagramRenderState{};
      wanted.push_back(source);
    } else if (it->second.state == DiagramRenderState::State::Rendered && field != ui::EntityId{}) {
      // Remembered per field, so the picture is still there when the source changes and its entry
      // is removed below. A block without a field has no id to keep it under.
      last_pictures_[field] = it->second.picture;
    }
  }
  // Sources no block shows any more are forgotten, so the cache holds what the document shows
  // (a blank block's text is never asked for, so it is never held); a job still waiting for one
  // goes with it.
  const auto in_use = collect_source_set(sources);
  std::erase_if(diagram_renders_, [&](const auto& entry) { return !in_use.contains(entry.first); });
  // A block that is no longer a diagram keeps neither its last picture nor its frame (a picture
  // of an attachment has a frame of its own, kept by its block).
  std::unordered_set<ui::EntityId> diagram_fields;
  for (const auto& [field, source] : sources) diagram_fields.insert(field);
  std::erase_if(last_pictures_, [&](const auto& entry) { return !diagram_fields.contains(entry.first); });
  std::erase_if(diagram_frames_, [&](const auto& entry) {
    return entry.second.stem.starts_with("diagram-frame-") && !diagram_fields.contains(entry.first);
  });
  std::erase_if(diagram_jobs_, [&](const auto& job) { return !in_use.contains(job.first); });
  for (std::string& source : wanted) start_render_job(std::move(source), cx);
}

// One job per source: a pause, so that a source being typed is drawn once typing stops; then the
// host draws it, unless no block holds it any more.
void BlockEditor::start_render_job(std::string source, Cx& cx) {
  // The slot holds the task, so a new job for the same source takes the place of an older one, and
  // erasing the slot gives the job up. Renderer and palette are captured as copies, so a change of
  // theme during the pause does not reach this job; diagram_upkeep starts another for the new
  // colours.
  auto& slot = diagram_jobs_[source];
  slot = tasks::spawn_view_task(cx, [renderer = diagram_renderer_, source, palette = diagram_palette_](
                                        tasks::ViewTask<BlockEditor> task) -> ui::Task<> {
    auto pause = task.timer(std::chrono::milliseconds(250));
    co_await pause;
    bool still_wanted = false;
    if (!task.update([&](BlockEditor& e, Cx& ecx) {
          still_wanted = e.diagram_still_wanted(source, ecx.app());
          // The pending entry has to go as well. Left behind, it would make diagram_upkeep take
          // the source for one already asked for if it came back, and no job would be started.
          if (!still_wanted) e.take_render_entry(source);
        }))
      co_return;
    if (!still_wanted) co_return;
    auto job = task.background([renderer, source, palette] { return renderer(source, palette); });
    auto answer = co_await job;
    (void)task.update([&](BlockEditor& e, Cx& ecx) { e.store_render(source, std::move(answer), ecx); });
  });
}

bool BlockEditor::diagram_still_wanted(const std::string& source, ui::App& app) const {
  return std::ranges::any_of(collect_mermaid_sources(app), [&](const DiagramSource& shown) { return shown.second == source; });
}

std::optional<BlockEditor::DiagramRenderState> BlockEditor::take_render_entry(const std::string& source) {
  const auto it = diagram_renders_.find(source);
  if (it == diagram_renders_.end()) return std::nullopt;
  DiagramRenderState entry = std::move(it->second);
  diagram_renders_.erase(it);
  return entry;
}

void BlockEditor::store_render(const std::string& source, core::Result<records::RenderedDiagram> answer, Cx& cx) {
  // Whatever stood under the source before (pending, an older picture or failure) is replaced; a
  // source no block shows any more is pruned by the next upkeep.
  DiagramRenderState& entry = diagram_renders_[source];
  entry = DiagramRenderState{};
  if (answer) {
    entry.state = DiagramRenderState::State::Rendered;
    entry.picture = std::make_shared<const records::RenderedDiagram>(std::move(*answer));
  } else {
    entry.state = DiagramRenderState::State::Failed;
    entry.failure = answer.error().message();
  }
  cx.notify();
}

// Chooses what to show in this order: the error text of this source, the frame with the current or
// last picture, a hint for an empty source, and a blank box while the first picture is on its way.
// The source itself appears with focus and also after a failure, so that the error can be
// corrected in place.
ui::AnyElement BlockEditor::render_diagram_block(std::size_t index, Cx& cx) {
  ui::App& app = cx.app();
  const ui::Look look(app);
  const auto& c = look.c();
  const EditorBlock& b = blocks_[index];
  const std::string id_text = std::to_string(b.field.id().value);
  const std::string& source = app.read(b.field).text();
  const bool focused = focused_field_ == b.field.id();
  const auto entry = diagram_renders_.find(source);
  const bool failed = entry != diagram_renders_.end() && entry->second.state == DiagramRenderState::State::Failed;
  ui::AnyElement picture;
  if (failed) {
    picture = ui::AnyElement(ui::div().w_full().font_family("monospace").text_size(look.px(12)).text_color(
        ui::hsla(c.danger())).child(ui::text(entry->second.failure)));
  } else if (auto frame = picture_frame(index, cx)) {
    picture = ui::AnyElement(ui::ViewElement(*frame));
  } else if (core::trim_unicode(source).empty()) {
    picture = ui::AnyElement(ui::div().text_size(look.px(12)).text_color(ui::hsla(c.fg_faint())).child(
        ui::text("Empty diagram: type Mermaid here.")));
  } else {
    picture = ui::AnyElement(ui::div().w(look.px(480)).h(look.px(160)).rounded(look.px(4)).bg(ui::hsla(c.control())));
  }
  auto row = ui::div()
                 .id("block-" + id_text)
                 .w_full()
                 .mt(look.px(top_gap(blocks_, index)))
                 .pl(look.px(static_cast<float>(b.indent) * 22))
                 .flex_col()
                 .gap(ui::rems(0.5f));
  if (focused || failed)
    row = std::move(row).child(ui::div()
                                   .w_full()
                                   .rounded(look.px(6))
                                   .bg(ui::hsla(c.control()))
                                   .py(ui::rems(0.5f))
                                   .px(ui::rems(0.75f))
                                   .text_size(ui::px(13 * look.z))
                                   .line_height(ui::px(24 * look.z))
                                   .child(ui::cached(b.field)));
  auto panel = ui::div()
                   .id("diagram-" + id_text)
                   .w_full()
                   .flex_row()
                   .justify_center()
                   .rounded(look.px(6))
                   .border_1()
                   .border_color(ui::hsla(c.line()))
                   .p(ui::rems(0.75f))
                   .child(std::move(picture));
  // A picture in its frame reports clicks through the event subscribed to in picture_frame.
  // Without a picture, the panel itself has to open the block.
  if (!focused && !cached_diagram(b.field.id(), source))
    panel = std::move(panel).cursor(ui::Cursor::IBeam).on_click(cx.listener([index](BlockEditor& e, const ui::ClickEvent&,
                                                                                     ui::Window&, Cx& ecx) {
      e.on_block_click(index, ecx);
    }));
  return ui::AnyElement(std::move(row).child(std::move(panel)));
}

// Finds or makes the frame that shows a block's picture, for attachments and diagrams alike;
// nothing is returned while there is no picture. The stem names what the frame holds: the same
// stem keeps the frame object and just hands it the present picture, while another stem, as when
// the block now shows a different attachment, gets a new frame.
std::optional<ui::View<diagram_frame::DiagramFrame>> BlockEditor::picture_frame(std::size_t index, Cx& cx) {
  if (index >= blocks_.size()) return std::nullopt;
  ui::App& app = cx.app();
  const EditorBlock& b = blocks_[index];
  const ui::EntityId field = b.field.id();
  std::string stem, title;
  std::shared_ptr<const ui::RenderImage> image;
  std::shared_ptr<const records::RenderedDiagram> drawn;
  ui::Size natural;
  if (b.kind.tag == Tag::Attachment) {
    const auto it = image_previews_.find(b.kind.text);
    if (it == image_previews_.end() || it->second.state != AttachmentPreview::State::Ready || !it->second.image) return std::nullopt;
    stem = "image-frame-" + b.kind.text;
    title = it->second.name;
    image = it->second.image;
    natural = it->second.natural;
  } else {
    drawn = cached_diagram(field, app.read(b.field).text());
    if (!drawn) return std::nullopt;
    stem = "diagram-frame-" + std::to_string(field.value);
    title = "Diagram";
    natural = ui::Size{drawn->width, drawn->height};
  }
  auto it = diagram_frames_.find(field);
  if (it == diagram_frames_.end() || it->second.stem != stem) {
    auto view = app.new_view<diagram_frame::DiagramFrame>([&](ui::Context<diagram_frame::DiagramFrame>& fcx) {
      if (image) return diagram_frame::DiagramFrame::new_for_image(stem, image, title, natural.width, natural.height, fcx);
      // This pointer shares ownership of the whole RenderedDiagram while pointing at its svg text,
      // so the picture stays alive as long as the frame holds the string.
      return diagram_frame::DiagramFrame::new_for_diagram(stem, std::shared_ptr<const std::string>(drawn, &drawn->svg), natural.width,
                                           natural.height, fcx);
    });
    // A press and release on the picture without a drag opens the block for editing: for an
    // attachment's picture, the attachment's first block.
    std::optional<std::string> attachment;
    if (b.kind.tag == Tag::Attachment) attachment = b.kind.text;
    auto clicked = cx.subscribe<diagram_frame::DiagramFrameEvent>(
        view, [field, attachment](BlockEditor& e, const ui::View<diagram_frame::DiagramFrame>&, const diagram_frame::DiagramFrameEvent&,
                                  Cx& ecx) {
          if (attachment) e.on_preview_click(*attachment, ecx);
          else e.focus_clicked_block(field, ecx);
        });
    it = diagram_frames_.insert_or_assign(field, PictureFrame{stem, std::move(view), std::move(clicked)}).first;
  }
  app.update(it->second.view, [&](diagram_frame::DiagramFrame& f, ui::Context<diagram_frame::DiagramFrame>& fcx) {
    f.set_title(std::move(title), fcx);
    if (image) f.set_image(std::move(image), natural.width, natural.height, fcx);
    // The frame holds the picture's own text: nothing is copied.
    else f.set_diagram(std::shared_ptr<const std::string>(drawn, &drawn->svg), natural.width, natural.height, fcx);
  });
  return it->second.view;
}

bool BlockEditor::diagram_expanded(const ui::App& app) const {
  return std::any_of(diagram_frames_.begin(), diagram_frames_.end(),
                     [&](const auto& entry) { return entry.second.view.read(app).is_expanded(); });
}

const diagram_frame::DiagramCamera* BlockEditor::diagram_camera(ui::EntityId field, const ui::App& app) const {
  const auto it = diagram_frames_.find(field);
  return it == diagram_frames_.end() ? nullptr : &it->second.view.read(app).inline_camera();
}

// A drawn_height below zero means not measured yet. At zoom 1 a paragraph of three lines with a
// line height of 24 is estimated at 8 + 3 * 24 = 80. Code and tables add 24 for the 12 of padding
// above and below that code_box gives them. Wrapped lines are not counted, so the estimate can be
// short until the block is painted.
float BlockEditor::estimated_height(std::size_t index, float z, ui::App& app) const {
  const EditorBlock& b = blocks_[index];
  if (b.drawn_height >= 0) return b.drawn_height;
  // A block not drawn yet is estimated from its kind and lines (its text as loaded has the lines
  // its field would have).
  const RichTextStyle style = style_for_block_kind(b.kind, z);
  const std::string_view text = shown_text(b, app);
  const float lines = 1 + static_cast<float>(std::count(text.begin(), text.end(), '\n'));
  float h = top_gap(blocks_, index) * z + style.line_height * lines;
  if (b.kind.tag == Tag::Code || b.kind.tag == Tag::Table) h += 24 * z;
  if (b.kind.tag == Tag::Divider) h = top_gap(blocks_, index) * z + 17 * z;
  return h;
}

// Takes in the heights the probes recorded while painting, then updates the running offsets, of
// which there is one more than there are blocks. A record names block id and index: the index is
// tried first and checked against the id, and a walk finds a block that has moved. The record of a
// removed block changes no height.
void BlockEditor::update_offsets(ui::App& app) {
  Measure& m = *measure_;
  bool reordered = false;
  for (const Measure::Measured& r : m.remeasured) {
    // Where it was drawn, unless blocks came or went above it since.
    EditorBlock* b = r.index < blocks_.size() && blocks_[r.index].id == r.id ? &blocks_[r.index] : nullptr;
    for (std::size_t k = 0; !b && k < blocks_.size(); ++k)
      if (blocks_[k].id == r.id) b = &blocks_[k];
    if (b) b->drawn_height = r.height;
    // If the offsets still list this id at this index, one height is set in place. The first
    // record that does not fit gives that up for the whole list, which is then cleared and built
    // anew from drawn_height and the estimates.
    const auto& held = m.placed.handles();
    if (!reordered && r.index < held.size() && held[r.index] == r.id) m.placed.set_height(r.index, r.height);
    else reordered = true;
  }
  // Measured under another order than the last render's: every height is looked up again.
  if (reordered) m.placed.clear();
  m.remeasured.clear();
  // Measured where it was drawn and estimated elsewhere.
  m.placed.update(
      blocks_.size(),
      [&](std::uint64_t was, std::size_t i) { return was == blocks_[i].id; }, [&](std::size_t i) { return blocks_[i].id; },
      [&, z = theme::ui_zoom_factor(app)](std::size_t i) { return estimated_height(i, z, app); });
}

// Draws a window onto the document. The order matters: pictures are brought up to date first
// because the blocks read them, then the offsets, from which the range of blocks to build is
// chosen, and fields outside a wider range are released before those inside are made. Boxes of the
// same height replace the blocks not built, so the page keeps its length while it is scrolled.
ui::AnyElement BlockEditor::render(ui::Window& window, Cx& cx) {
  ui::App& app = cx.app();
  drawn_in_ = window.handle();
  diagram_upkeep(app, cx);
  preview_upkeep(cx);
  const ui::Look look(app);
  if (look.z != styled_zoom_) {
    // The fields keep the text style they were made with: at a new zoom they take its sizes
    // before the next frame, as the rows around them do in this one.
    styled_zoom_ = look.z;
    cx.defer([](BlockEditor& editor, Cx& ecx) { editor.restyle_fields(ecx); });
  }
  Measure& m = *measure_;
  update_offsets(app);
  const std::size_t n = blocks_.size();
  // Only the blocks within a screenful of what the window shows are built; the others stand as
  // boxes of their heights, and the editor builds again as the page scrolls near them.
  const float screen = std::max(window.viewport_size().height, 200.0f);
  const float top = m.top ? *m.top : 0;
  // Gives the first block whose lower edge lies below y. The search runs over the ends of the
  // blocks, hence begin() + 1: with heights 10, 20 and 30 the ends are 10, 30 and 60, and with top
  // at 0, y = 15 finds 30, which is block 1. A y below everything gives n.
  auto first_at = [&](float y) {
    return static_cast<std::size_t>(std::upper_bound(m.offsets().begin() + 1, m.offsets().end(), y - top) - (m.offsets().begin() + 1));
  };
  // With a window 800 high, the blocks between -800 and 1600 are built, one screen of reserve on
  // both sides. The one added to end takes in the block that reaches across the lower limit.
  std::size_t start = first_at(-screen);
  std::size_t end = std::min(n, first_at(2 * screen) + 1);
  if (!m.top) start = 0;
  // The blocks with the caret, the menu or the prompt are built even when they are out of sight,
  // each as a range of one, so that the field in use stays part of the drawn tree.
  std::vector<std::pair<std::size_t, std::size_t>> ranges{{start, end}};
  for (const auto& id : {focused_field_, slash_menu_ ? std::optional(slash_menu_->field) : std::nullopt,
                         ai_prompt_ ? std::optional(ai_prompt_->field) : std::nullopt}) {
    if (!id) continue;
    if (const auto i = index_of(*id); i && (*i < start || *i >= end)) ranges.emplace_back(*i, *i + 1);
  }
  std::sort(ranges.begin(), ranges.end());
  m.rendered = {start, end};
  m.asked = false;
  // The fields of blocks a few screens past those built go again, so that a document scrolled
  // through holds fields for what is near the view only; the margin keeps a short scroll back
  // from making them anew.
  if (m.top) release_far_fields(first_at(-(1 + kKeptScreens) * screen), std::min(n, first_at((2 + kKeptScreens) * screen) + 1),
                                window, cx);

  auto root = ui::div()
                  .id("block-editor")
                  .flex_col()
                  .flex_none()
                  .w_full()
                  .pl(look.px(10))
                  .relative()
                  // The prompt's own panel takes its Escape first; one pressed elsewhere in the
                  // editor while the prompt is open closes it with the block's selection given back.
                  .on_key_down(cx.listener([](BlockEditor& e, const ui::KeyDownEvent& ev, ui::Window& w, Cx& ecx) {
                    if (ev.keystroke.key != "escape" || !e.ai_prompt_ ||
                        e.ai_prompt_->phase.kind == ai::AiPhase::Kind::Writing)
                      return;
                    w.stop_propagation();
                    e.close_ai_prompt(w, ecx);
                  }));
  auto spacer = [&](std::size_t a, std::size_t b) {
    if (a >= b) return;
    root = std::move(root).child(ui::div().w_full().flex_none().h(ui::px(m.offsets()[b] - m.offsets()[a])));
  };
  auto weak = cx.weak_view();
  // The probes call this while painting, so the request is deferred, and it goes through a weak
  // view, as the editor may be gone when it runs.
  auto ask_again = [weak](ui::App& a) {
    a.defer([weak](ui::App& aa) { (void)weak.update(aa, [](BlockEditor&, Cx& ecx) { ecx.notify(); }); });
  };
  std::size_t at = 0;
  for (const auto& [a, b] : ranges) {
    // Caret and menu can be in the same block, which then occurs twice in ranges when it is out of
    // sight. Starting at the larger of a and at skips what was built already, so the second one
    // yields an empty range and no spacer.
    const std::size_t from = std::max(a, at);
    spacer(at, from);
    // Only the numbers of the items built are needed.
    const ListOrdinals ordinals{from, list_ordinals(blocks_, from, b)};
    for (std::size_t i = from; i < b; ++i) {
      // A block drawn for the first time gets its field now.
      field_at(i, &window, cx);
      const std::uint64_t id = blocks_[i].id;
      // An invisible overlay compares the block's painted height with the one known. A difference
      // of half a pixel or more is recorded for update_offsets and asks for one draw, however many
      // blocks report in the same frame. known is the lambda's own copy and is updated too, so
      // painting the same tree again does not record the height twice.
      auto probe = ui::canvas([measure = measure_, id, i, known = blocks_[i].drawn_height, ask_again](
                                  ui::Bounds bb, ui::Window&, ui::App& a) mutable {
                     if (std::abs(known - bb.size.height) < 0.5f) return;
                     known = bb.size.height;
                     measure->remeasured.push_back({id, i, known});
                     if (!measure->asked) {
                       measure->asked = true;
                       ask_again(a);
                     }
                   })
                       .in_sight_only()
                       .absolute()
                       .top(ui::px(0))
                       .left(ui::px(0))
                       .w_full()
                       .h_full();
      root = std::move(root).child(
          ui::div().w_full().flex_col().relative().child(render_block(i, ordinals, window, cx)).child(std::move(probe)));
    }
    at = std::max(at, b);
  }
  spacer(at, n);
  // Where the editor stands in the window at each paint: scrolling near the blocks not built
  // asks for a render.
  root = std::move(root).child(
      ui::canvas([measure = measure_, ask_again, n](ui::Bounds bb, ui::Window& w, ui::App& a) {
        Measure& mm = *measure;
        mm.top = bb.origin.y;
        // Offsets that do not belong to the n blocks this tree was built for cannot be compared,
        // and one request is enough until the next render clears asked.
        if (mm.asked || mm.offsets().size() != n + 1) return;
        const float screen_h = w.viewport_size().height;
        auto first = [&](float y) {
          return static_cast<std::size_t>(std::upper_bound(mm.offsets().begin() + 1, mm.offsets().end(), y - bb.origin.y) -
                                          (mm.offsets().begin() + 1));
        };
        const std::size_t s = first(0), e = std::min(n, first(screen_h) + 1);
        // The blocks in sight are compared with those built, which reach a screen further on both
        // sides, so a new draw is asked for after about a screen of scrolling and not at each
        // step.
        if (s < mm.rendered.first || e > mm.rendered.second) {
          mm.asked = true;
          ask_again(a);
        }
      })
          .in_sight_only()
          .absolute()
          .top(ui::px(0))
          .left(ui::px(0))
          .w_full()
          .h_full());
  if (auto popup = render_slash_popup(window, cx)) root = std::move(root).child(std::move(popup));
  if (auto panel = render_ai_panel(window, cx)) root = std::move(root).child(std::move(panel));
  root = std::move(root).child(ui::div()
                                   .id("block-editor-tail")
                                   .w_full()
                                   .h(ui::px(tail_height_))
                                   .flex_none()
                                   .cursor(ui::Cursor::IBeam)
                                   .on_click(cx.listener([](BlockEditor& e, const ui::ClickEvent&, ui::Window& w, Cx& ecx) {
                                     e.on_tail_click(w, ecx);
                                   })));
  return ui::AnyElement(std::move(root));
}

}  // namespace views::block_editor
