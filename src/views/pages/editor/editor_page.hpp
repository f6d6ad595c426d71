#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "api/client.hpp"
#include "records/documents.hpp"
#include "state/drafts_file.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/editor/block_editor.hpp"
#include "views/menu/entries.hpp"
#include "views/menu/popup.hpp"
#include "views/model/document_outline/document_outline.hpp"
#include "views/page_event.hpp"
#include "views/page_request.hpp"

namespace views::ui {
struct Look;

// Keeps a title input on one line: when its text holds CR or LF, each run of them becomes one
// space, the text is set back and the cursor keeps its place in the text; otherwise nothing
// changes.
void join_title_lines(const ::ui::View<::ui::kit::InputState>& input, ::ui::App& app);
}  // namespace views::ui

// The page of one library document: its title, its links to groups and spaces, its attachments
// and a block editor holding its body, with a details panel beside it. Edits save by themselves,
// 400 ms after the last one, sending only the parts that changed; links save at once; a load that
// comes while something is unsaved is dropped so that the user's edits win; what is still unsaved
// when the page goes is sent on the way out.
namespace views::pages::editor {

// The workspace around the document, as the sidebar holds it (the root view hands it in).
struct PlaceContext {
  std::vector<records::DocumentEntry> documents;
  std::vector<std::pair<std::string, std::string>> groups;  // (id, name)
  std::vector<std::pair<std::string, std::string>> spaces;  // (id, name)
  std::optional<std::string> workspace_name;
  bool operator==(const PlaceContext&) const = default;
};

enum class SaveState : std::uint8_t { Saved, Saving, NotSaved };
enum class LoadState : std::uint8_t { Loading = 0, Loaded = 1, Missing = 2, Failed = 3 };

// What a link in the document leads to.
struct LinkTarget {
  enum class Kind : std::uint8_t { None, Document, Issue, Wiki, Web };
  Kind kind = Kind::None;
  std::string value;  // the id, the document name (trimmed, lower-cased), or the address
  bool operator==(const LinkTarget&) const = default;
};
// "doc:" or "issue:" and a 36-character id; "wiki:" and a name ("%20" read as a space); an
// address beginning "http://", "https://" or "mailto:"; anything else leads nowhere.
LinkTarget classify_link(std::string_view target);
// A title without its line breaks: each run of CR and LF becomes one space, except at the start,
// after a space or before one, and a run that ends the text is dropped. With `caret`, the caret's
// place in `title` goes in and its place in the result comes out.
std::string joined_title_text(std::string_view title, std::size_t* caret = nullptr);
// The link removed (its first copy) when the list has it, else appended.
std::vector<records::DocumentLink> toggled_links(std::vector<records::DocumentLink> links,
                                                 const records::DocumentLink& link);

// What the details panel tells of the body: its headings, its "[[Title]]" links but those that
// lead to the document `shown_id` itself, and its words. Worked out once for each version of the
// body, not at each frame: a long document takes tens of milliseconds to write and read.
struct DetailsFacts {
  std::vector<state::document_outline::OutlineItem> outline;
  std::vector<state::document_outline::WikiLink> links;
  std::size_t words = 0;
  bool operator==(const DetailsFacts&) const = default;
};
DetailsFacts read_details_facts(std::string_view content, const std::vector<records::DocumentEntry>& documents,
                                std::string_view shown_id);

class EditorPage;

// The context panel's view of the page's details: it draws what the page gives.
class DocumentDetailsView {
 public:
  static constexpr std::string_view kTypeName = "DocumentDetailsView";
  explicit DocumentDetailsView(ui::WeakView<EditorPage> page) : page_(std::move(page)) {}
  ui::AnyElement render(ui::Window& window, ui::Context<DocumentDetailsView>& cx);

 private:
  ui::WeakView<EditorPage> page_;
};

class EditorPage {
 public:
  static constexpr std::string_view kTypeName = "EditorPage";
  static constexpr std::chrono::milliseconds kSaveDelay{400};
  // How long typed text may be only on screen: while the typing goes on (and the save waits for
  // its pause), what the page holds is kept on this computer at most this long after an edit.
  static constexpr std::chrono::milliseconds kKeepDelay{200};
  using Cx = ui::Context<EditorPage>;

  // The attachments of kind 1 (an issue) that are selected, in attachment order: what the
  // integrate action counts and hands on.
  static std::vector<std::string> collect_selected_issue_ids(
      const std::vector<std::pair<std::string, std::uint8_t>>& attachments, const std::unordered_set<std::string>& selected);

  EditorPage(api::client::Client api, std::string document_id, PlaceContext context, Cx& cx);
  ui::AnyElement render(ui::Window& window, Cx& cx);

  // ---- load and save ----
  void load(bool focus, Cx& cx);
  void schedule_save(Cx& cx);
  std::pair<std::string, std::string> current_title_and_content(ui::App& app) const;
  bool has_unsaved_changes(ui::App& app) const;

  // ---- links and context ----
  // The window shows a refusal.
  // Escape on the page while no menu of it is open: a block being edited (no writing prompt, no
  // editor menu) stops being edited, and the page takes the keyboard.
  void on_escape(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx);
  // Escape that reached the page itself: a writing prompt that holds nothing yet (no question
  // typed, nothing asked) closes, and the page takes the keyboard.
  void close_empty_writing_prompt(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx);
  // Keys typed on the page before its document is there are kept, and typed into it once it is.
  void hold_early_key(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx);
  void give_early_keys(bool into_title, bool keys_on_page, ui::Window& window, Cx& cx);
  void toggle_link(const records::DocumentLink& link, ui::Window& window, Cx& cx);
  // A link chip's label: a space link opens that space's page; a group link does nothing.
  void open_link(const records::DocumentLink& link, Cx& cx);
  // A link chip's cross: the link leaves the document and the links are saved; a link the document
  // no longer holds (a chip drawn before a reload) changes nothing.
  void remove_link(const records::DocumentLink& link, ui::Window& window, Cx& cx);
  // The chip of the `index`-th link ("link-<index>"): its space's or group's name from its own
  // table of `context` ("Missing space" or "Missing group" in the faint colour when gone), a label
  // that opens the link and a cross that removes it.
  static ui::AnyElement render_link_row(const records::DocumentLink& link, std::size_t index, const PlaceContext& context,
                                        ui::App& app, ui::WeakView<EditorPage> weak);
  // What a crumb does: the page, while it is there, asks to open `location`.
  static std::function<void(ui::Window&, ui::App&)> link_to_page(ui::WeakView<EditorPage> page, PageLocation location);
  void save_links(std::vector<records::DocumentLink> links, ui::Window& window, Cx& cx);
  std::vector<menu::MenuEntry> build_link_menu_entries(ui::WeakView<EditorPage> weak) const;
  // The workspace around the page and its documents, as the root view hands them on: another one
  // than held gives the block editor its documents' titles and mentions and the links again.
  void set_context(PlaceContext context, Cx& cx);
  void open_link(const std::string& target, Cx& cx);
  void open_link_menu(ui::Window& window, Cx& cx);
  // The outgoing "[[Title]]" links the details list: all but those that lead to the shown document
  // `shown_id`; an unresolved link stays.
  static std::vector<state::document_outline::WikiLink> drop_self_links(std::vector<state::document_outline::WikiLink> links,
                                                                       std::string_view shown_id);

  // ---- details panel ----
  // None unless the document is loaded.
  std::optional<ui::AnyElement> render_details(ui::Window& window, ui::App& app, ui::WeakView<EditorPage> weak) const;
  // A body of up to this many blocks has its facts read again at once when it changed; a longer one
  // on another thread (`refresh_details_facts`), the facts it had shown until the new ones come.
  static constexpr std::size_t kFactsInPlaceBlocks = 2000;
  // The body's facts as last worked out (none before the first time), read again first when the
  // body changed and is short.
  const DetailsFacts* details_facts(ui::App& app) const;
  // The body or the documents its links name changed since its facts were worked out.
  bool details_facts_stale() const { return facts_version_ != body_version_; }
  // A long body's facts worked out on another thread from its blocks as they stand; while one
  // reading runs, another waits for it to end, so that steady typing still sees facts come.
  void refresh_details_facts(Cx& cx);
  // The rows of the details lists, numbered from `first` in list order, appended to `out`; each
  // returns the new length of `out`. Clicks hold only `weak`, so a page gone by then does nothing.
  std::size_t render_link_rows(const std::vector<records::DocumentLink>& list, std::size_t first,
                               ui::WeakView<EditorPage> weak, const ui::Look& look,
                               std::vector<ui::AnyElement>& out) const;
  // Each heading indented by its depth below `min_level`; a click scrolls to that heading.
  static std::size_t render_outline_rows(std::span<const state::document_outline::OutlineItem> list,
                                         std::uint32_t min_level, std::size_t first, ui::WeakView<EditorPage> weak,
                                         const ui::Look& look, std::vector<ui::AnyElement>& out);
  // A resolved link opens its document; an unresolved one is drawn faint and takes no click.
  static std::size_t render_outgoing_link_rows(std::span<const state::document_outline::WikiLink> list,
                                               std::size_t first, ui::WeakView<EditorPage> weak,
                                               const ui::Look& look, std::vector<ui::AnyElement>& out);
  void load_backlinks(Cx& cx);
  // The backlinks' answer: a list replaces the one shown; a failure (none) keeps it.
  void apply_backlinks(std::optional<records::DocumentBacklinks> answer, Cx& cx);
  // A details row or a crumb that carries a page: the page asks to open it.
  // `location` is the caller's own copy: the event carries it.
  void emit_open_location(PageLocation location, Cx& cx);
  void scroll_to_heading(std::size_t index, ui::Window& window, Cx& cx);
  void move_to_folder(std::optional<std::string> target, ui::Window& window, Cx& cx);
  // The host's answer to a move into `target` (none: the top level): a failure is said in the
  // window and changes nothing; else the page's entry of the document takes its new folder.
  void finish_folder_change(core::Result<void> moved, const std::optional<std::string>& target, ui::Window& window,
                            Cx& cx);
  void open_folder_menu(ui::Window& window, Cx& cx);
  // One entry of the folder menu: checked when `target` is `current` (none for the top level),
  // moving the document there when chosen.
  static menu::MenuEntry make_folder_menu_entry(ui::WeakView<EditorPage> page, const std::optional<std::string>& current,
                                                std::string label, std::string icon, std::optional<std::string> target);
  void open_details_link_menu(ui::Window& window, Cx& cx);

  // ---- attachments ----
  void attach_file(ui::Window& window, Cx& cx);
  // The new block goes into the editor shown in `window`.
  void attach_path(const std::filesystem::path& path, ui::WindowHandle window, Cx& cx);
  void open_attachment(const std::string& id, bool open, Cx& cx);

  const ui::View<block_editor::BlockEditor>& editor() const { return editor_; }
  const ui::View<ui::kit::InputState>& title_field() const { return title_; }
  const ui::View<DocumentDetailsView>& details() const { return details_; }
  const std::string& document_id() const { return document_id_; }
  SaveState save_state() const { return save_state_; }
  LoadState load_state() const { return load_state_; }
  const std::string& save_failure() const { return save_failure_; }
  // The page shows text kept from an earlier session that the host has not confirmed; "Save now"
  // sends it, "Discard" goes back to the host's text and drops the draft.
  bool restored_draft() const { return restored_draft_; }
  void save_restored_draft(Cx& cx);
  void discard_restored_draft(ui::Window& window, Cx& cx);
  const std::optional<records::DocumentDetail>& detail() const { return detail_; }
  const std::optional<records::DocumentBacklinks>& backlinks() const { return backlinks_; }
  const std::vector<records::DocumentAttachment>& attachments() const { return attachments_; }
  const std::optional<std::pair<std::string, bool>>& status() const { return status_; }
  const PlaceContext& context() const { return context_; }
  const std::optional<menu::OpenMenu>& link_menu() const { return link_menu_; }

 private:
  // The page's block editor with the host's services and the documents' titles; made while the
  // page is (its client and documents are set by then).
  ui::View<block_editor::BlockEditor> build_block_editor(Cx& cx) const;
  void take_details_facts(DetailsFacts facts, std::uint64_t version, Cx& cx);
  // The details view draws again (it is a view of its own, not redrawn with the page).
  void redraw_details(ui::App& app);
  void apply_loaded_document(core::Result<records::DocumentDetail> answer, bool focus, ui::Window& window, Cx& cx);
  // The title text area's whole text becomes the loaded title to show.
  void fill_title_input(const std::string& title, ui::Window& window, Cx& cx);
  // The title text area takes the window's keyboard focus, its caret blinking afresh.
  void focus_title_input(ui::Window& window, Cx& cx);
  void on_editor_event(const block_editor::BlockEditorEvent& event, Cx& cx);
  // The title input: a change folds its line breaks and arms the autosave; Enter moves to the
  // first block of the text below.
  void on_title_event(const ui::kit::InputChangeEvent& event, Cx& cx);
  void on_title_event(const ui::kit::InputEnterEvent& event, Cx& cx);
  void save_now(Cx& cx);
  // What the page holds now, kept as the document's draft (not sent): a kill or a crash in the
  // middle of the typing loses at most what came since. A text taken before one already kept
  // (by a save or an earlier keep) is dropped.
  void keep_typed(Cx& cx);
  void keep_typed_text(const std::string& title, const std::string& content, std::uint64_t edits, Cx& cx);
  // The title and the content written for a save, taken when the page had seen `edits` edits:
  // kept as a draft and sent when they differ from the saved ones.
  void send_save(std::string title, std::string content, std::uint64_t edits, Cx& cx);
  // A save's answer: the title and content it sent become the saved ones (an edit after they
  // were taken keeps the page saving); a failure says why and keeps the edits.
  void apply_save_answer(core::Result<records::DocumentDetail> answer, const std::string& title, const std::string& content,
                         const std::vector<state::DraftField>& fields, std::uint64_t edits, Cx& cx);
  // A links save's answer: the change told to the sidebar, or the failure said and the host's
  // links loaded again.
  void apply_links_answer(core::Result<records::DocumentDetail> answer, ui::Window& window, Cx& cx);
  void flush_on_release(ui::App& app);
  // The drafts' key of this document's unconfirmed title and body (`views/drafts.hpp`).
  std::string draft_key() const;
  // After the first load: the text a draft kept for the document replaces the host's, unsent.
  void restore_draft(ui::Window& window, Cx& cx);
  void load_attachments(Cx& cx);
  // The listed attachments (none when the list failed) replace the page's and the editor's; those
  // from `known` on were attached while the list was on its way and stay.
  void apply_attachment_list(std::vector<records::DocumentAttachment> listed, std::size_t known, Cx& cx);
  // `name`: the file's name as the failure tells it.
  void finish_attachment_upload(const std::string& name, core::Result<records::DocumentAttachment> made,
                                ui::Window& window, Cx& cx);
  // `press`: the press of the click that asked for the menu (none from the keyboard).
  void open_menu_at(std::shared_ptr<ui::Bounds> anchor, std::vector<menu::MenuEntry> entries, ui::Window& window,
                    Cx& cx);
  // The page's menu dismissed: its slot is closed and left empty.
  static void dismiss_menu(EditorPage& page);
  ui::AnyElement render_body(ui::Window& window, Cx& cx);
  // The note over a restored draft, with its "Save now" and "Discard".
  ui::AnyElement render_restored_draft(Cx& cx);

  api::client::Client api_;
  std::string document_id_;
  PlaceContext context_;
  std::string saved_title_, saved_content_;
  std::vector<records::DocumentAttachment> attachments_;
  std::vector<ui::Subscription> subscriptions_;
  std::optional<records::DocumentDetail> detail_;
  std::optional<records::DocumentBacklinks> backlinks_;
  std::optional<std::pair<std::string, bool>> status_;  // text, is an error
  SaveState save_state_ = SaveState::Saved;
  std::string save_failure_;
  ui::FocusHandle focus_handle_;
  std::vector<core::Keystroke> early_keys_;  // typed on the page while its document loads
  ui::Task<> save_task_;
  ui::Task<> save_call_;
  ui::Task<> save_write_;  // the content of a save written as markdown aside
  ui::Task<> keep_task_;   // the wait before the typed text is kept
  ui::Task<> keep_write_;  // the content to keep written as markdown aside
  bool keep_pending_ = false;
  std::uint64_t kept_edits_ = 0;  // the edits the draft's text holds (by a keep or a save)
  std::uint64_t edits_ = 0;  // edits the autosave heard of, to tell a save's text from a later one
  // Counts the changes of the body and of the workspace's documents, which the details' facts
  // follow; `facts_version_` is the count they were worked out at.
  std::uint64_t body_version_ = 0;
  mutable std::uint64_t facts_version_ = ~std::uint64_t{0};
  mutable std::shared_ptr<const DetailsFacts> facts_;
  ui::Task<> facts_task_;
  bool facts_running_ = false;
  ui::Task<> load_task_;
  ui::Task<> attachments_task_;
  std::optional<menu::OpenMenu> link_menu_;
  ui::View<ui::kit::InputState> title_;
  ui::View<block_editor::BlockEditor> editor_;
  std::shared_ptr<ui::Bounds> link_menu_slot_ = std::make_shared<ui::Bounds>();
  ui::ScrollHandle scroll_handle_;
  ui::View<DocumentDetailsView> details_;
  std::shared_ptr<ui::Bounds> folder_anchor_ = std::make_shared<ui::Bounds>();
  std::shared_ptr<ui::Bounds> link_anchor_ = std::make_shared<ui::Bounds>();
  bool body_edited_ = false;
  bool reload_requested_ = false;
  bool first_load_started_ = false;
  // The window the page was last drawn in: Enter in the title, which comes without one, moves
  // the focus there.
  std::optional<ui::WindowHandle> window_;
  bool restored_draft_ = false;
  LoadState load_state_ = LoadState::Loading;
  std::string load_failure_;  // why the last load failed, in the user's words (`api::failure_reason`)
  // On the background executor: sends the file's bytes as an attachment of the document.
  static core::Result<records::DocumentAttachment> upload_in_background(const api::client::Client& api,
                                                                        const std::string& document_id,
                                                                        const std::filesystem::path& path);
};

std::optional<ui::AnyView> build_editor_page(const PageRequest& request, ui::App& app);

// Hands the page shown the workspace around its document; false when `page` is no editor page.
bool push_place_context(const ui::AnyView& page, PlaceContext context, ui::App& app);
// The editor page's details view, when `page` is an editor page.
std::optional<ui::AnyView> details_view_of(const ui::AnyView& page, ui::App& app);

// The "Backlinks" rows of the document details, one per call from `position` on (moved past the
// entry given); none at the end and while the backlinks are not loaded. A document row is
// "details-back-<position>", an issue row "details-issue-<row number>" (the number counts up);
// a click has the page open the document or the issue.
std::optional<ui::AnyElement> next_backlink_document_row(const std::optional<records::DocumentBacklinks>& backlinks,
                                                         std::size_t& position, const ui::Look& look,
                                                         const ui::WeakView<EditorPage>& page);
std::optional<ui::AnyElement> next_backlink_issue_row(const std::optional<records::DocumentBacklinks>& backlinks,
                                                      std::size_t& position, std::size_t& row_number, ui::App& app,
                                                      const ui::Look& look, const ui::WeakView<EditorPage>& page);

}  // namespace views::pages::editor
