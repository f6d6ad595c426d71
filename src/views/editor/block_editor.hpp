#pragma once

// The block editor and forge text.
//
// The block editor edits with two pure modules, its field and itself:
//
// - Blocks (`model/blocks/markdown_blocks.hpp`, `state::blocks`): a document is a list of `Block`s
//   (paragraph, heading, bullet, numbered, checklist item, quote, code, divider, attachment, table)
//   read from markdown line by line (`parse_markdown` never fails: every line lands in a block) and
//   written back (`write_markdown`) so that the reader reads the same blocks; the table blocks' cells
//   (`parse_table`, `write_table`, `find_adjacent_table_cell`; `find_table_cell` for the cell a click
//   on the drawn table names by row and column, the kit's markdown view telling it through
//   `on_table_cell_click`; `widen_to_written_cells`, so that tidying a table never drops what was
//   typed past a row's last bar) and the shortcuts typed at a block's start (`detect_block_shortcut`).
// - Rich text (`model/rich/rich_text.hpp`, `state::rich`): a block's text with its marks (bold,
//   italic, strike, code, links; "wiki:<name>" links a document) over byte ranges, the one edit step
//   `replace_range` and the rules for marks at an edit's edges, and the inline markup a block's text
//   travels in (`parse_markup`, `to_markup`; `apply_markup_shortcut` for markup the user closes).
//
// - The field (`rich_text/rich_text_field.hpp`, `views::rich_text::RichField`): one block's text; it
//   edits its own `RichText` (typing and the input method in UTF-16 at the platform's side, bytes
//   inside; its own undo list of 200 snapshots, one per run of typing) and reports what crosses
//   blocks as `RichFieldEvent`s. Its actions are `rich_field`'s (`rich_field.hpp`), its keys the
//   "RichField" key context's (`rich_text_keys.hpp`).
//   Its look is a `RichTextStyle` by block kind (`style_for_block_kind`); its text area is a
//   measured layout leaf (`RichField::measure`), so its height follows the width it is given in
//   the same frame.
// - The editor (`editor/block_editor.hpp`, `views::block_editor::BlockEditor`): the block list,
//   one field per block, turning the fields' events into structural edits and the slash menu; it
//   never calls the host: its owner puts markdown in (`set_markdown`, no change event), reads it
//   back (`export_markdown`) and saves on its `BlockEditorEvent::Changed`; the host calls it needs
//   (mentionables, diagram drawings) are services its owner installs. A long document builds only
//   the blocks within a screenful of sight; the others stand as boxes of their last measured (or
//   estimated) heights, and a probe on the editor asks for a render as the page scrolls near them.
//   A block gets its field when it is first drawn or edited; a field a few screens out of sight
//   that holds nothing more than its text (no caret, selection, composition, undo step, menu or
//   prompt at it) goes again, a text it changed kept as the block's for its next field and the saves.
//   The editor page (`pages/editor/`) is the owner that saves a library document, 400 ms after the
//   last edit. A diagram or image block shows its picture in a `DiagramFrame` view
//   (`diagram/diagram_frame.hpp`) with an inline and an expanded camera (`diagram/diagram_camera.hpp`: zoom,
//   drag, fit); a press and release on it without a drag reaches the editor as the frame's event.
//
// The editor page (`pages/editor/editor_page.hpp`, `EditorPage`) loads one document, saves its title
// and body by themselves (only the changed fields, 400 ms after the last edit; what is unsaved when
// the page goes is sent on the way out; what is sent stays a draft, `views/drafts.hpp`, until the
// host took it, and a draft left from an earlier session shows over the host's text, unsent, with
// "Save now" and "Discard") and its group and space links at once. The root view hands
// it the workspace around the document (`PlaceContext`, built from the sidebar's copies in
// `root/navigation/sidebar_document.cpp` whenever they change), and a newer version from the host
// reloads the page only while nothing is pending. Its details (`pages/editor/details_panel.cpp`: folder,
// links, dates, words and reading time, outline, links, backlinks and issues) are the
// `DocumentDetailsView` the panel column shows while the page is current; the outline, wiki links
// and word count are the pure rules of `model/document_outline/document_outline.hpp`. Attachments
// (`pages/editor/editor_attachments.cpp`, their folders in `pages/editor/attachments/`) are read whole
// and sent as one body, opened from a cache folder or downloaded under a free name.
//
// The vault's page (`pages/document/document_page.hpp`, `DocumentPage`) browses the host's vault by
// keys ("@" + workspace id + "/" + vault path, `model/vault/vault.hpp`): the top of the tree, a
// folder's entries, or a file, markdown drawn as forge text after its wiki links are rewritten, with
// a clicked link opened inside the vault when it names one of its files. It fetches the tree itself
// (the workspaces, then each one's vault) and follows the vault topic; its file load and link task
// are `pages/document/document_load.hpp`. The sidebar's documents view lists the vault's top
// entries from its own copy of the tree ("Vault", `sidebar/documents_view.cpp`); each opens the page
// at its key. A markdown file's front matter is read by
// `model/markdown_frontmatter/markdown_frontmatter.hpp` and shown as a table above it
// (`forge_text::render_markdown_file`).
//
// Forge texts are drawn by `common/forge_text/forge_text.hpp` (`render_forge_text`): each text converts
// once per app, and its fenced code, `<details>` sections and mermaid diagrams are drawn by the
// piece's own blocks: code highlighted by the host (`POST /api/highlight`, at most 8192 bytes),
// sections that open and close together wherever the same section shows, diagrams drawn by the host.
// Pictures (from the web, or a pane's file as "vasdel-asset:" addresses), highlights and diagrams
// are fetched once per app into one cache, whatever number of views show them; a failure is asked
// again by the first render 15 seconds after it. The page factory installs the host they come from
// (`install_connection`). A text from 32 KiB is converted off the UI thread (its place says
// "Loading…" until then). A long text (from 24 KiB) is drawn in parts of about 120 lines while they
// are in sight; the others stand as boxes, of their estimated height until first drawn and of their
// drawn height after.
//
// Forge texts (request and issue bodies, comments) go through `model/forge_markdown/forge_convert.hpp`
// (`convert_forge_markdown`): the markdown is compiled to HTML, the HTML read as a tree by the
// forgiving parser of `model/forge_markdown/html_markdown.hpp` (linear, nesting bounded) and written back in
// the one dialect the forge text view draws; nothing in the HTML runs, and link and image addresses
// that would run code are dropped; the HTML the markdown compiles to is made valid UTF-8 before it
// is read. Both readers take text from outside, so both are fuzzed (`tests/fuzz/run_fuzz.sh
// markdown_blocks` and `forge_markdown`; their seed corpora replay in the suite as
// `fuzz.markdown_blocks` and `fuzz.forge_markdown`, and each is run for a few seconds under libFuzzer
// as `fuzz.<name>.libfuzzer`), and so is the whole of a forge text drawn in a window
// (`fuzz.forge_text`, with the kit's markdown view alone as `fuzz.markdown_view`).

#include <cstddef>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "records/answers.hpp"
#include "records/dashboards.hpp"
#include "records/documents.hpp"
#include "core/error.hpp"
#include "json/json.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/diagram/diagram_camera.hpp"
#include "views/diagram/diagram_frame.hpp"
#include "views/model/blocks/markdown_blocks.hpp"
#include "views/editor/block_editor_offsets.hpp"
#include "views/editor/picker_texts.hpp"
#include "views/rich_text/rich_text_field.hpp"
#include "views/editor/slash_menu/slash_items.hpp"
#include "views/editor/slash_menu/slash_menu.hpp"
#include "views/editor/ai/writing_assistant.hpp"

namespace views::tasks {
template <typename V>
class ViewTask;
}  // namespace views::tasks

// The block editor: one markdown document as a list of blocks, each edited in a `RichField` of
// its own. The fields edit their own text; the editor turns what they report into structural
// edits (splitting, merging, indenting, markdown shortcuts, the slash menu) and tells its owner
// through `BlockEditorEvent`s when the document changed. It never calls the host: its owner
// loads and saves the markdown (`set_markdown`, `export_markdown`).
namespace views::block_editor {

struct BlockEditorEvent {
  enum class Kind : std::uint8_t { Changed = 0, OpenLink = 1, Submit = 2, OpenAttachment = 3, OpenWritingSettings = 4 };
  Kind kind = Kind::Changed;
  std::string target;         // OpenLink: the link; OpenAttachment: the attachment id
  bool open = false;          // OpenAttachment: open (true) or download (false)

  static BlockEditorEvent of(Kind kind, std::string target = {}, bool open = false) {
    BlockEditorEvent e;
    e.kind = kind;
    e.target = std::move(target);
    e.open = open;
    return e;
  }
};

struct EditorBlock {
  state::blocks::BlockKind kind;
  // The block's field, made when the block is first drawn or edited (the first block's with the
  // document): a long document opens at the cost of the blocks in sight. Until then the block's
  // text is the document's as it was loaded (`loaded_at`, `loaded_size`). A field far from sight
  // that holds nothing more than its text is let go again (`release_far_fields`); a text it
  // changed stays with the editor (`kept_`), and `text` points to it.
  ui::View<rich_text::RichField> field;
  std::uint8_t indent = 0;
  // The block's height where it was last drawn; below 0 before.
  float drawn_height = -1;
  // Where the field's text lies, for a save to take it without going through the field; without
  // a field, the text the last one left if it changed the loaded one.
  const state::rich::RichText* text = nullptr;
  const rich_text::SharedRichText* owner = nullptr;
  // The block across edits and renders, field or none (the editor's count, never reused).
  std::uint64_t id = 0;
  // Where the block's text lies in the text loaded with the document, as the document wrote it
  // (inline markup for the kinds that carry marks); nothing for a block made by an edit.
  std::size_t loaded_at = 0, loaded_size = 0;
};

// One block as a save takes it: its field's text where it lay, or the text its last field left
// (or, for a block without either, its text as loaded), its kind and indent.
struct ExportBlock {
  const state::rich::RichText* text = nullptr;
  state::blocks::BlockKind kind;
  std::uint8_t indent = 0;
  std::string_view loaded;
};

// The document as a save takes it: what it reads stays as it was while the save holds `pin`,
// `loaded` and `kept`.
struct ExportSnapshot {
  std::vector<ExportBlock> blocks;
  std::shared_ptr<const void> pin;
  std::shared_ptr<const std::string> loaded;
  std::vector<std::shared_ptr<const state::rich::RichText>> kept = {};
};

// The slash menu's modes; 255 is the root list.
enum class SlashMenuMode : std::uint8_t {
  CodeLanguage = 0,
  Diagram = 1,
  DocumentLink = 2,
  Mention = 3,
  MentionIssue = 4,
  MentionDocument = 5,
  Root = 255,
};

struct SlashMenuState {
  ui::EntityId field;
  std::string query;
  std::size_t anchor = 0;  // the trigger character's byte offset
  std::size_t selected = 0;
  SlashMenuMode mode = SlashMenuMode::Root;
};

// One row the slash menu shows.
using state::slash_menu::SlashMenuItem;

// The most mentions the "@" menu offers at once.
inline constexpr std::size_t kMentionLimit = 40;

using state::slash_menu::LabeledText;
// The code block languages and the diagram templates the slash menu offers, in their order.
const std::vector<LabeledText>& code_languages();
struct DiagramTemplate {
  std::string_view key;
  std::string_view label;
  std::string_view text;
};
const std::vector<DiagramTemplate>& diagram_templates();
// The table the "Table" entry inserts: three columns, a header and two empty rows.
inline constexpr std::string_view kTableTemplate =
    "| Column 1 | Column 2 | Column 3 |\n| --- | --- | --- |\n|  |  |  |\n|  |  |  |";
inline constexpr std::string_view kPlaceholder = "Write, type / for commands, # for a heading, - for a list\u2026";

}  // namespace views::block_editor

// The steps that turn the matcher's ranked positions (best first, each inside the list it was
// ranked from) into the slash menu's items.

namespace views::block_editor {
// The ordinals of numbered items (0 for every other block): one counter per depth; bullets and
// checklist items between numbered items keep the count, any other block ends the list.
std::vector<std::uint32_t> list_ordinals(const std::vector<EditorBlock>& blocks);
// The same for the blocks [from, to) only (to - from values), reading back no further than the
// start of the list `from` stands in.
std::vector<std::uint32_t> list_ordinals(const std::vector<EditorBlock>& blocks, std::size_t from, std::size_t to);
// The list ordinals of the blocks from `first` on, as one render builds them: a long document
// numbers only the stretch it draws.
struct ListOrdinals {
  std::size_t first = 0;
  std::vector<std::uint32_t> numbers;
  // The number of block `index` (0 for a block outside the stretch or not a numbered item).
  std::uint32_t of(std::size_t index) const {
    return index >= first && index - first < numbers.size() ? numbers[index - first] : 0;
  }
};
// The row's top gap before block `index`, in px at 100%.
float top_gap(const std::vector<EditorBlock>& blocks, std::size_t index);

// A picture an attachment block shows: the attachment's id, where to fetch it and its name.
struct ImageEntry {
  std::string id;
  std::string url;
  std::string name;
  bool operator==(const ImageEntry&) const = default;
};
using AttachmentMap = std::unordered_map<std::string, records::DocumentAttachment>;

// The writing assistant's pending prompt: the block it belongs to (by its field, so it follows
// the block), what was selected there when it opened, its input and the request it runs.
struct AiPrompt {
  ai::WritingStatusLoad status;
  ai::AiPhase phase;
  std::string selection_text;
  std::optional<ai::AiRequest> last_request;
  ui::EntityId field;
  ui::View<ui::kit::InputState> input;
  std::shared_ptr<std::atomic<bool>> cancel_flag;
  std::size_t selection_start = 0, selection_end = 0;
  ui::Subscription input_subscription;
  // Keeps what is typed in the prompt until the assistant has answered it.
  ui::Subscription kept_subscription;
  std::uint64_t request_number = 0;
  // Which prompt this is, so that a request of an earlier prompt never reaches a later one.
  std::uint64_t serial = 0;
};

class BlockEditor {
 public:
  static constexpr std::string_view kTypeName = "BlockEditor";

  // The texts the picker matches its query against, per candidate in order: its label, or
  // "{prefix} {label}" when it has a prefix.
  static std::vector<std::string> build_candidate_texts(const std::vector<views::editor::PickerCandidate>& candidates);

  // The mentionables the "@" menu offers: mode 4 the issues, mode 5 the documents, any other all.
  static std::vector<const records::Mentionable*> select_mentionables(
      std::span<const records::Mentionable> mentionables, std::uint8_t mode);
  // The main menu's "Recent" section: the block choices the recent ids name, in their order, ids
  // that name none skipped, at most three.
  static std::vector<state::slash_menu::SlashEntry> collect_recent_entries(std::span<const std::string> recent,
                                                                           std::span<const state::slash_menu::SlashEntry> entries);

  explicit BlockEditor(ui::Context<BlockEditor>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<BlockEditor>& cx);

  // Loading is not editing: no change event. A long document shows its start at once and reads
  // the rest on another thread (`loading` until it is in); a save, or a block put at the end,
  // reads it at once if it has not come yet.
  void set_markdown(std::string_view markdown, ui::Window& window, ui::Context<BlockEditor>& cx);
  bool loading() const { return rest_ != nullptr; }
  std::string export_markdown(ui::App& app) const;
  // One export record per block, in order: the text as it is for a code block, an attachment
  // or a table, as forge markdown otherwise, with the block's kind and indent. Appends them to
  // `out` and returns its new length.
  std::size_t collect_export_blocks(ui::App& app, std::vector<state::blocks::Block>& out) const;
  // The document as it stands, taken for a count a block so that a save writes it on another
  // thread (`write_export_snapshot`); later edits leave it as it was taken.
  ExportSnapshot snapshot_export_blocks();
  // The markdown `export_markdown` gives for the document the snapshot was taken of, on any thread.
  static std::string write_export_snapshot(const ExportSnapshot& snapshot);
  void append_attachment_block(const records::DocumentAttachment& attachment, ui::Window& window,
                               ui::Context<BlockEditor>& cx);
  void focus_block(std::size_t index, ui::Context<BlockEditor>& cx);
  // A click on a block that shows its field's text only while focused (a table, a diagram): the
  // block of that field takes the focus, unless it has it already.
  void focus_clicked_block(ui::EntityId field, ui::Context<BlockEditor>& cx);
  // A click on an attachment's picture: the first attachment block of that attachment takes the
  // focus, whichever of its blocks showed the picture clicked.
  void on_preview_click(const std::string& attachment_id, ui::Context<BlockEditor>& cx);
  // Every attachment block of `attachment_id` takes the focus in turn, so the last one keeps it.
  // A card's own click focuses its block by index instead: with one attachment shown twice, the
  // id alone cannot tell the cards apart.
  void focus_block_with_id(const std::string& attachment_id, ui::Context<BlockEditor>& cx);
  void set_placeholder(std::string placeholder, ui::Context<BlockEditor>& cx);
  void set_document_titles(std::vector<std::string> titles) { document_titles_ = std::move(titles); }
  const std::vector<std::string>& document_titles() const { return document_titles_; }
  const std::optional<std::string>& workspace_id() const { return workspace_id_; }
  // The empty area below the last block that a click puts the caret into, in window pixels.
  void set_tail_height(float px) { tail_height_ = px; }
  // The scroll area the editor stands in: typing, Enter and moving between blocks scroll it so
  // that the caret (and a menu opened at it) stays in sight, as the user scrolling it does not.
  void follow_caret_in(ui::ScrollHandle scroll) { follow_ = std::move(scroll); }
  // Where the caret of the block being edited stood in the last frame, in window pixels: as
  // painted when its field was, else one line at the block's place among the blocks' offsets.
  std::optional<ui::Bounds> caret_in_frame(ui::Window& window) const;
  // Where the mention menus' records come from (called off the UI thread, at most every 15 s),
  // and the workspace whose records are listed first.
  using MentionSource = std::function<core::Result<std::vector<records::Mentionable>>()>;
  void set_mention_source(MentionSource source, std::optional<std::string> workspace_id) {
    mention_source_ = std::move(source);
    workspace_id_ = std::move(workspace_id);
  }
  void refresh_mentionables(ui::Context<BlockEditor>& cx);
  // The loaded mentionables take the place of the menus' list.
  void store_suggestions(std::vector<records::Mentionable> list, ui::Context<BlockEditor>& cx);
  // A link chosen in the document: the owner opens it.
  void emit_text_event(std::string text, ui::Context<BlockEditor>& cx);
  // Draws a "mermaid" code block's source as a picture in the theme's diagram colours (called off
  // the UI thread, 250 ms after the source last changed); without one, diagrams are code blocks,
  // so the editor draws again when one comes.
  using DiagramRenderer =
      std::function<core::Result<records::RenderedDiagram>(const std::string& source, const json::Value& palette)>;
  void set_diagram_renderer(DiagramRenderer renderer, ui::Context<BlockEditor>& cx) {
    diagram_renderer_ = std::move(renderer);
    cx.notify();
  }
  // The bytes at a host path (an attachment's address; called off the UI thread): with it and the
  // attachments, an image attachment shows a preview of its picture.
  using FileFetcher = std::function<core::Result<std::string>(const std::string& path)>;
  void set_path_fetcher(FileFetcher fetcher) { file_fetcher_ = std::move(fetcher); }
  struct AttachmentPreview {
    enum class State : std::uint8_t { Loading, Failed, Ready } state = State::Loading;
    std::string size_text;  // "640×480"
    std::string name;
    ui::Size natural;
    std::shared_ptr<const ui::RenderImage> image;
  };
  // Every picture still to fetch, in block order: each attachment block's image record whose id
  // is not in `requested` (`next_image_attachment_to_load` walked to its end).
  static std::vector<ImageEntry> collect_image_entries(std::span<const EditorBlock> blocks,
                                                       const AttachmentMap& attachments,
                                                       const std::unordered_map<std::string, AttachmentPreview>& requested);
  const AttachmentPreview* image_preview(const std::string& attachment_id) const {
    const auto it = image_previews_.find(attachment_id);
    return it == image_previews_.end() ? nullptr : &it->second;
  }
  // The picture for a diagram block: its source's, else the last one the block showed.
  std::shared_ptr<const records::RenderedDiagram> cached_diagram(ui::EntityId field, const std::string& source) const;
  // Whether a drawing of `source` has been asked for and not answered yet.
  bool diagram_pending(const std::string& source) const {
    const auto it = diagram_renders_.find(source);
    return it != diagram_renders_.end() && it->second.state == DiagramRenderState::State::Pending;
  }
  // Whether the last wave of drawings is still on its way: in its pause, or with calls out.
  bool diagrams_on_their_way() const {
    return std::ranges::any_of(diagram_jobs_, [](const auto& job) { return job.second.valid() && !job.second.is_ready(); });
  }
  // Whether a picture of the editor is shown over the whole window.
  bool diagram_expanded(const ui::App& app) const;
  // The inline camera of a diagram or image block that has been drawn.
  const diagram_frame::DiagramCamera* diagram_camera(ui::EntityId field, const ui::App& app) const;
  const std::vector<records::Mentionable>& mentionables() const { return mentionables_; }
  // The attachments the document's blocks are shown by, keyed by id (the later of two with one id
  // wins); replaces those known before (an empty list: a listing that failed, none known).
  void set_attachments(const std::vector<records::DocumentAttachment>& attachments, ui::Context<BlockEditor>& cx);

  // The host's writing assistant; without it the prompt never opens and "Write with AI" is not offered.
  void set_writing_generator(std::shared_ptr<ai::WritingBackend> backend) { writing_backend_ = std::move(backend); }
  bool has_writing_backend() const { return writing_backend_ != nullptr; }
  // The slash menu's entries without "Write with AI" while the editor has no writing assistant.
  std::vector<state::slash_menu::SlashEntry> drop_ai_slash_entry(std::vector<state::slash_menu::SlashEntry> entries) const;
  const std::optional<AiPrompt>& ai_prompt() const { return ai_prompt_; }
  void open_ai_prompt(std::size_t index, ui::Window& window, ui::Context<BlockEditor>& cx);
  void submit_ai_prompt(ui::Context<BlockEditor>& cx);
  void run_ai_action(std::string action, ui::Context<BlockEditor>& cx);
  void start_ai_writing(ai::AiRequest request, ui::Context<BlockEditor>& cx);
  void stop_ai_writing(ui::Context<BlockEditor>& cx);
  void dismiss_ai_prompt(ui::Context<BlockEditor>& cx);
  // What Escape on the page that holds the editor ends: a writing prompt still open, and the
  // editing of the active block (no block is being edited afterwards).
  void apply_dismiss(ui::Context<BlockEditor>& cx);
  // Ends the prompt and puts the caret back at the start of what was selected.
  void discard_ai_prompt(ui::Window& window, ui::Context<BlockEditor>& cx);
  // Ends the prompt and gives the block back the selection it had when the prompt opened.
  void close_ai_prompt(ui::Window& window, ui::Context<BlockEditor>& cx);
  void apply_ai_answer(bool replace, ui::Window& window, ui::Context<BlockEditor>& cx);
  void open_writing_settings(ui::Context<BlockEditor>& cx);
  ui::AnyElement render_ai_panel(ui::Window& window, ui::Context<BlockEditor>& cx);
  void handle_ai_panel_key(const ui::KeyDownEvent& event, ui::Window& window, ui::Context<BlockEditor>& cx);
  void load_writing_status(ui::Context<BlockEditor>& cx);
  void store_writing_status(core::Result<records::WritingStatus> status, ui::Context<BlockEditor>& cx);
  // The diagram render cycle's steps: whether a block still shows `source` after the pause, and
  // the host's picture of it (or why it failed) kept for the blocks that show it.
  bool diagram_still_wanted(const std::string& source, ui::App& app) const;
  void store_render(const std::string& source, core::Result<records::RenderedDiagram> answer, ui::Context<BlockEditor>& cx);
  // The links clicked in the rendered tables, in order, each opened through the editor's event
  // (a document link's "%20" read as a space), until the channel closes or the editor is gone.
  static ui::Task<> run_link_relay(tasks::ViewTask<BlockEditor> task, core::Receiver<std::string> clicked);
  // The UI thread's side of a writing request: every message the request's thread sends, in
  // order, goes to `apply_writing_event`, until the channel closes or the editor is gone.
  static ui::Task<> run_writing_message_task(tasks::ViewTask<BlockEditor> task, core::Receiver<ai::WritingMessage> rx,
                                             std::uint64_t serial, std::uint64_t number);
  // A message of the request numbered `number` of the prompt `serial`; anything else is dropped.
  void apply_writing_event(ai::WritingMessage message, std::uint64_t serial, std::uint64_t number,
                             ui::Context<BlockEditor>& cx);
  // Puts `blocks` in at `index` with fields of their own; the index of the last one put in.
  std::size_t insert_blocks_at(std::size_t index, const std::vector<state::blocks::Block>& blocks, ui::Window& window,
                               ui::Context<BlockEditor>& cx);

  const std::vector<EditorBlock>& blocks() const { return blocks_; }
  std::optional<ui::EntityId> focused_field() const { return focused_field_; }
  const std::optional<SlashMenuState>& slash_menu() const { return slash_menu_; }
  std::vector<SlashMenuItem> visible_slash_items(ui::App& app) const;
  // One slash-menu item per matched diagram template index, in match order.
  static std::vector<SlashMenuItem> make_diagram_items(const std::vector<std::uint64_t>& templates);
  void apply_slash_item(const SlashMenuItem& item, ui::Window& window, ui::Context<BlockEditor>& cx);
  void close_slash_menu(ui::Context<BlockEditor>& cx);
  std::optional<ui::Bounds> nth_heading_bounds(std::size_t n) const;
  // The document's text of block `index` as its field holds it (inline markup for text kinds).
  std::string block_markup(std::size_t index, ui::App& app) const;

  // What the render's own mouse handlers do, each inside an update of the editor.
  void on_open_settings_click(ui::Context<BlockEditor>& cx) { open_writing_settings(cx); }
  void on_menu_item_click(const SlashMenuItem& item, ui::Window& window, ui::Context<BlockEditor>& cx) {
    apply_slash_item(item, window, cx);
  }
  void on_tail_click(ui::Window& window, ui::Context<BlockEditor>& cx) { click_tail(window, cx); }
  void on_block_click(std::size_t index, ui::Context<BlockEditor>& cx) { focus_block(index, cx); }
  void on_table_click(ui::EntityId field, ui::Context<BlockEditor>& cx) { focus_clicked_block(field, cx); }
  // A click on a table's cell puts the caret at the end of that cell's text in the table's source.
  void on_table_cell_click(ui::EntityId field, std::size_t row, std::size_t column, ui::Context<BlockEditor>& cx);
  void on_check_click(std::size_t index, ui::Context<BlockEditor>& cx) { toggle_check(index, cx); }
  // What an attachment block's button hands to the owner: the attachment, and open (true) or
  // download (false).
  struct AttachmentAction {
    std::string attachment;
    bool open = false;
  };
  void on_attachment_button_click(const AttachmentAction& action, ui::Window& window, ui::Context<BlockEditor>& cx);
  // One action button of the attachment block at `index`: id "attachment-{name}-{index}", a circle
  // 28 across holding the icon `name` and showing `tooltip` under the pointer; a primary one sits
  // on the control colour. A click hands `attachment` on, to be opened when `primary`, else
  // downloaded.
  ui::AnyElement render_attachment_button(std::string_view name, std::string tooltip, bool primary, std::string attachment,
                                          std::size_t index, ui::Context<BlockEditor>& cx);


 private:
  EditorBlock create_block(state::blocks::BlockKind kind, std::uint8_t indent, state::rich::RichText text,
                           ui::Window& window, ui::Context<BlockEditor>& cx);
  // Makes `block`'s field with `text`; the block keeps where its text lies for the saves. `at`:
  // where the block stands, if known.
  void give_field(EditorBlock& block, state::rich::RichText text, ui::Window& window, ui::Context<BlockEditor>& cx,
                  std::size_t at = 0);
  // The blocks that have a field, by id, each with where it stood when last looked for (blocks
  // put in or taken out above move it a little; `find_fielded` follows them).
  std::unordered_map<std::uint64_t, std::size_t> fielded_;
  // By block id: the text a field let go held when it differed from the block's loaded one. The
  // block's next field starts from it and a save while it has none writes it; never changed, so a
  // save may hold it.
  std::unordered_map<std::uint64_t, std::shared_ptr<const state::rich::RichText>> kept_;
  // Brings `fielded_` up to where the blocks stand now.
  void find_fielded();
  // Whether the field of `block` holds what its text alone cannot: the caret or a menu or prompt
  // at it, a selection, a composition, steps to undo or redo, a picture moved or opened over the
  // window.
  bool field_holds_more(const EditorBlock& block, ui::Window& window, const ui::App& app) const;
  // Lets go of the fields of the blocks outside [from, to) that hold nothing more than their text
  // (the first block's stays, the page's title hands it the caret); a text they changed is kept
  // as the block's text, which its next field starts from and a save writes.
  void release_far_fields(std::size_t from, std::size_t to, ui::Window& window, ui::Context<BlockEditor>& cx);
  // Gives block `index` its field, made from its loaded text, if it has none yet; in `window`, else
  // in the editor's own (the one it was loaded or drawn in). The block's field.
  const ui::View<rich_text::RichField>& field_at(std::size_t index, ui::Window* window, ui::Context<BlockEditor>& cx);
  // The block's text as its field holds it, else as its last field left it, else as loaded (inline
  // markup for the marked kinds).
  std::string_view shown_text(const EditorBlock& block, const ui::App& app) const;
  std::string_view loaded_text(const EditorBlock& block) const {
    return loaded_ ? std::string_view(*loaded_).substr(block.loaded_at, block.loaded_size) : std::string_view();
  }
  void remove_block(std::size_t index);
  std::optional<std::size_t> index_of(ui::EntityId field) const;
  mutable std::size_t found_at_ = 0;  // where `index_of` found a block last
  void sync_placeholders(ui::Context<BlockEditor>& cx);
  void content_changed(ui::Context<BlockEditor>& cx);
  void set_block_kind(std::size_t index, state::blocks::BlockKind kind, ui::Context<BlockEditor>& cx);
  // Every field's text style at the zoom `styled_zoom_`.
  void restyle_fields(ui::Context<BlockEditor>& cx);
  std::size_t place_block(std::size_t index, state::blocks::BlockKind kind, state::rich::RichText text,
                          ui::Window& window, ui::Context<BlockEditor>& cx);
  void split_block(std::size_t index, std::size_t offset, ui::Window& window, ui::Context<BlockEditor>& cx);
  void handle_field_event(const ui::View<rich_text::RichField>& field, const rich_text::RichFieldEvent& event,
                          ui::Window& window, ui::Context<BlockEditor>& cx);
  void field_changed(std::size_t index, ui::Window& window, ui::Context<BlockEditor>& cx);
  void backspace_at_start(std::size_t index, ui::Window& window, ui::Context<BlockEditor>& cx);
  void move_vertically(std::size_t index, bool up, float x, ui::Window& window, ui::Context<BlockEditor>& cx);
  // Up or Down into a table block that is not the focused one: it opens on its source (handled).
  bool move_into_table(std::size_t index, bool up, ui::Context<BlockEditor>& cx);
  void indent(std::size_t index, bool outdent, ui::Window& window, ui::Context<BlockEditor>& cx);
  void tab_in_table(std::size_t index, bool backwards, ui::Window& window, ui::Context<BlockEditor>& cx);
  void commit_table_edit(ui::EntityId field, ui::Window& window, ui::Context<BlockEditor>& cx);
  void menu_key(rich_text::SlashMenuKey key, ui::Window& window, ui::Context<BlockEditor>& cx);
  void remove_slash_query(std::size_t index, std::size_t anchor, std::size_t caret, bool take_space,
                          ui::Context<BlockEditor>& cx);
  void insert_code_block(std::size_t index, std::size_t anchor, std::size_t caret, std::string language,
                         std::string_view text, ui::Window& window, ui::Context<BlockEditor>& cx);
  void focus_later(ui::EntityId field, std::function<void(rich_text::RichField&, ui::Window&,
                                                          ui::Context<rich_text::RichField>&)> place,
                   ui::Context<BlockEditor>& cx);
  void click_tail(ui::Window& window, ui::Context<BlockEditor>& cx);
  // After the next frame, scrolls `follow_` by as little as brings the caret and a line around it
  // into sight; once it moved, one more frame places what stands at the caret and refines a
  // place that was estimated.
  void keep_caret_in_sight(ui::Window& window, ui::Context<BlockEditor>& cx, bool after_move = false);
  // The same once the focused field's caret stands elsewhere than where it was last followed: the
  // arrow keys, a click, a table's source shown with the caret at its end move it without an event.
  void follow_moved_caret(const ui::View<rich_text::RichField>& field, ui::Window& window,
                          ui::Context<BlockEditor>& cx);
  void toggle_check(std::size_t index, ui::Context<BlockEditor>& cx);
  // `ordinals`: the list ordinals of the blocks being built (ListOrdinals::of gives this block's).
  ui::AnyElement render_block(std::size_t index, const ListOrdinals& ordinals, ui::Window& window,
                              ui::Context<BlockEditor>& cx);
  ui::AnyElement render_slash_popup(ui::Window& window, ui::Context<BlockEditor>& cx);
  // The document up to the prompt's caret, as markdown: the blocks before block `index` and the
  // start of that block.
  std::string markdown_up_to(std::size_t index, std::size_t offset, ui::App& app) const;

  std::shared_ptr<ai::WritingBackend> writing_backend_;
  std::optional<AiPrompt> ai_prompt_;
  std::uint64_t prompts_opened_ = 0;

  std::vector<EditorBlock> blocks_;
  std::uint64_t next_block_id_ = 0;
  // The texts of the document as loaded, one after the other, that the blocks without a field
  // read theirs from; never changed, so a save on another thread may read it while it holds it.
  std::shared_ptr<const std::string> loaded_;
  // The blocks read from a piece of markdown, with ids from after `ids_after` on up to `last_id`
  // and `room` for as many blocks more before them; their texts in `texts` after a copy of `base`.
  struct ReadBlocks {
    std::vector<EditorBlock> blocks;
    std::shared_ptr<const std::string> texts;
    std::uint64_t last_id = 0;
  };
  static ReadBlocks read_blocks(std::string_view markdown, const std::string& base, std::size_t room,
                                std::uint64_t ids_after);
  // The blocks read put after the last one; their texts become the loaded ones.
  void append_read(ReadBlocks read);
  // The markdown past the blocks loaded so far while it is read on another thread.
  std::shared_ptr<const std::string> rest_;
  ui::Task<> rest_read_;
  // The rest read here and now, when it has not come yet.
  void finish_loading();
  // Per field: its events, and its repaints, which tell of a caret that moved without an event.
  struct FieldHooks {
    ui::Subscription events;
    ui::Subscription repaints;
  };
  std::unordered_map<ui::EntityId, FieldHooks> field_subscriptions_;
  std::shared_ptr<rich_text::SavePins> save_pins_ = std::make_shared<rich_text::SavePins>();
  // The focused field's caret as the page last followed it.
  std::optional<std::pair<ui::EntityId, std::size_t>> followed_caret_;
  std::optional<ui::EntityId> focused_field_;
  std::optional<SlashMenuState> slash_menu_;
  std::optional<std::pair<ui::EntityId, std::size_t>> dismissed_menu_;
  std::optional<std::pair<ui::EntityId, std::string>> table_snapshot_;
  std::string placeholder_{kPlaceholder};
  std::vector<std::string> document_titles_;
  std::optional<std::unordered_map<std::string, records::DocumentAttachment>> attachments_;
  std::shared_ptr<std::unordered_map<ui::EntityId, ui::Bounds>> heading_bounds_ =
      std::make_shared<std::unordered_map<ui::EntityId, ui::Bounds>>();
  float tail_height_ = 480;
  std::optional<ui::ScrollHandle> follow_;
  bool caret_reveal_pending_ = false;
  // The UI zoom the fields' text styles were made at: a change of zoom restyles them all.
  float styled_zoom_ = 1;
  MentionSource mention_source_;
  DiagramRenderer diagram_renderer_;
  FileFetcher file_fetcher_;
  std::unordered_map<std::string, AttachmentPreview> image_previews_;
  struct DiagramRenderState {
    enum class State : std::uint8_t { Pending, Rendered, Failed } state = State::Pending;
    std::shared_ptr<const records::RenderedDiagram> picture;
    std::string failure;
  };
  std::unordered_map<std::string, DiagramRenderState> diagram_renders_;
  // Removes the entry of `source` and hands it back (none when there is none).
  std::optional<DiagramRenderState> take_render_entry(const std::string& source);
  // The theme the pictures were drawn in and its diagram colours: another theme draws them again.
  std::shared_ptr<const void> diagram_theme_;
  json::Value diagram_palette_;
  std::string diagram_palette_text_;
  std::unordered_map<ui::EntityId, std::shared_ptr<const records::RenderedDiagram>> last_pictures_;
  // The render jobs under way, by source: one each, so a source waiting or drawn starts no other.
  std::unordered_map<std::string, ui::Task<>> diagram_jobs_;
  void diagram_upkeep(ui::App& app, ui::Context<BlockEditor>& cx);
  void start_render_job(std::string source, ui::Context<BlockEditor>& cx);
  using DiagramSource = std::pair<ui::EntityId, std::string>;
  // Each mermaid code block's field and a copy of its text, in block order.
  std::vector<DiagramSource> collect_mermaid_sources(ui::App& app) const;
  // The texts of those blocks.
  static std::unordered_set<std::string> collect_source_set(std::span<const DiagramSource> sources);
  ui::AnyElement render_diagram_block(std::size_t index, ui::Context<BlockEditor>& cx);
  // The frame a diagram block's picture or an attachment block's image preview is shown in, made
  // when first needed and handed the block's current picture; none while there is no picture.
  std::optional<ui::View<diagram_frame::DiagramFrame>> picture_frame(std::size_t index, ui::Context<BlockEditor>& cx);
  struct PictureFrame {
    std::string stem;  // "diagram-frame-" and the diagram's field, or "image-frame-" and the attachment
    ui::View<diagram_frame::DiagramFrame> view;
    ui::Subscription clicked;
  };
  std::unordered_map<ui::EntityId, PictureFrame> diagram_frames_;
  std::optional<ui::WindowHandle> drawn_in_;  // the window of the last render or load
  void preview_upkeep(ui::Context<BlockEditor>& cx);
  ui::AnyElement render_image_preview(std::size_t index, const records::DocumentAttachment& record,
                                      ui::Context<BlockEditor>& cx);
  std::optional<std::string> workspace_id_;
  std::vector<records::Mentionable> mentionables_;
  std::optional<std::chrono::steady_clock::time_point> mentions_loaded_at_;
  // What a rendered table's link handler sends a clicked link through (the relay takes it).
  core::Sender<std::string> link_sender_;
  ui::Task<> link_task_;
  // What the windowed render knows: each block's height where it was drawn, where the editor
  // stood at its last paint, the blocks' offsets and the range built at the last render.
  struct Measure {
    std::optional<float> top;
    // The blocks' ids as of the last render.
    BlockOffsets<std::uint64_t> placed;
    const std::vector<float>& offsets() const { return placed.offsets(); }
    std::pair<std::size_t, std::size_t> rendered{0, 0};
    bool asked = false;  // a render is on its way
    // The blocks the paint measured anew since the last render (`EditorBlock::id`), with their
    // index at that render and the height measured.
    struct Measured {
      std::uint64_t id = 0;
      std::size_t index = 0;
      float height = 0;
    };
    std::vector<Measured> remeasured;
  };
  std::shared_ptr<Measure> measure_ = std::make_shared<Measure>();
  // At the UI zoom `z`.
  float estimated_height(std::size_t index, float z, ui::App& app) const;
  // Brings the blocks' offsets up to the blocks as they stand.
  void update_offsets(ui::App& app);
  // The field that shows the placeholder, if any: no other field holds one.
  ui::WeakView<rich_text::RichField> placeholder_field_;
};

// The attachment ids whose pictures were already asked for, with what came of asking.
using RequestedImages = std::unordered_map<std::string, BlockEditor::AttachmentPreview>;
// The document's pictures still to fetch: one step of the walk over the blocks from block `next`
// on (moved past the blocks looked at) gives the next attachment block whose record is an
// "image" whose id is not in `requested`. It only reads the set, so a picture two blocks show is
// given for each block until it is asked for.
std::optional<ImageEntry> next_image_attachment_to_load(std::span<const EditorBlock> blocks, std::size_t& next,
                                                        const AttachmentMap& attachments,
                                                        const RequestedImages& requested);

// The writing assistant's prompt input: Enter asks the assistant, for the selection ("improve"),
// the typed prompt ("draft") or neither ("continue"); the input's other events do nothing.
void on_assistant_prompt_event(BlockEditor& editor, const ui::kit::InputEnterEvent& event, ui::Context<BlockEditor>& cx);

// "ai-chip-<id>": one of the writing assistant's action chips; a click asks the editor for that
// action with what the panel's instruction input holds. A click after the editor is gone does
// nothing.
ui::AnyElement render_ai_chip(ui::App& app, const ai::ActionChip& action, ui::WeakView<BlockEditor> editor);

}  // namespace views::block_editor
