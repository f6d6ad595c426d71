#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "state/drafts_file.hpp"
#include "api/client.hpp"
#include "records/documents.hpp"
#include "records/issues.hpp"
#include "records/pulls.hpp"
#include "records/workspaces.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/blocks/look.hpp"
#include "views/editor/block_editor.hpp"
#include "views/menu/popup.hpp"
#include "views/page_request.hpp"
#include "views/page_event.hpp"
#include "views/pages/issue/issue_menus.hpp"
#include "views/pages/issue/sub_issue_rows.hpp"
#include "views/issues/issues_order.hpp"

// The page of one issue: its title and description, edited in place and saved by themselves
// 400 ms after the last keystroke (and on the way out when the page closes first), its
// sub-issues, its timeline of activity and comments with a box for a new comment, and beside it
// the properties panel whose rows (status, priority, labels, due date, parent, links) and archive
// button change the issue on the host. Each property change shows at once and is then sent; a
// refused one is reported and the issue reloaded. Text the user is typing is never overwritten by
// an answer of the host.
namespace views::pages::issue {

// Oldest first; equal times keep their order in a stable sort (activity rows, collected first,
// stay before comments).
template <typename Row>
bool is_timeline_row_before(const Row& a, const Row& b) {
  return a.time < b.time;
}

class IssueProperties;

enum class IssueLoadState : std::uint8_t { Loading, Loaded, Missing, Failed };

struct SaveState {
  enum class Kind : std::uint8_t { Idle, Saving, Failed };
  Kind kind = Kind::Idle;
  std::string message;  // Failed: why
};

// Where each menu button of the panel was last painted; its menu opens under it.
enum class Anchor : std::uint8_t { Status, Priority, Labels, Parent, Due, Link };

// One row of the issue's timeline: when it happened (Unix ms) and what the page draws for it.
struct IssueTimelineRow {
  std::int64_t time = 0;
  ui::AnyElement element;
};

class IssuePage {
  friend class IssueProperties;

 public:
  static constexpr std::string_view kTypeName = "IssuePage";

  // Appends one row per issue, in order: "sub-issue-" + id, its status icon, its identifier and its
  // title (subtle once done or canceled); a click hands the issue's id to `open`. Each row is also a
  // link to the issue's page, titled with its identifier.
  static void build_sub_issue_rows(ui::App& app, std::span<const records::IssueEntry* const> issues,
                                   const OpenIssue& open, std::vector<ui::AnyElement>& rows);
  using Cx = ui::Context<IssuePage>;

  // The issues whose parent is the shown one, in list order.
  static order::issues::IssueRefs select_sub_issues(std::span<const records::IssueEntry> issues,
                                                    const records::IssueEntry& shown);
  // Every row `next_activity_row` gives for the issue's activity, in its order, each with its time.
  static std::vector<IssueTimelineRow> collect_activity_rows(
      const std::vector<records::IssueActivity>& activity, const ui::Look& look, std::int64_t now_ms, ui::App& app);
  // Oldest first; equal times keep their order (activity rows come before comments).
  template <typename Row>
  static void sort_timeline(std::vector<Row>& rows) {
    std::ranges::stable_sort(rows, is_timeline_row_before<Row>);
  }
  // The linked requests' pages, errors skipped, each (space, number) once.
  static std::vector<records::saved_page::PullRequest> collect_pull_request_pages(const records::PullRequestSet& set);
  static constexpr std::chrono::milliseconds kSaveDelay{400};
  static constexpr std::chrono::seconds kRefreshTimeout{60};

  // `window` is the one that shows the page: its refresh loop runs there and ends when it closes.
  IssuePage(api::client::Client api, std::string issue_id, ui::Window& window, Cx& cx);
  // The due-date menu with one more shortcut: `label`, the day `days` after `today` beside it,
  // which a choice works out again on the day it is made.
  static std::vector<menu::MenuEntry> make_due_shortcut_entry(std::vector<menu::MenuEntry> menu, std::string label,
                                                              int days, Day today, DueDateSetter set);
  ui::AnyElement render(ui::Window& window, Cx& cx);
  // Escape while the description is being edited and no menu is open: the editing ends, the key
  // goes no further and the page takes the keyboard.
  void on_escape(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx);

  // Fetches the issue again; its answer is applied in the page's window.
  void load(Cx& cx);
  // The workspace's issues, documents and spaces tree, as the root view lists them; the issues
  // are the sidebar's own shared list (none while not loaded), never changed here.
  void set_context(std::shared_ptr<const std::vector<records::IssueEntry>> issues,
                   std::vector<records::DocumentEntry> documents, records::SpaceListing spaces, Cx& cx);
  // Follows a link of the description or a comment: an issue or document page, a document by
  // its wiki name, a web or mail address; anything else is ignored.
  void open_link(const std::string& link, Cx& cx);

  // The property changes: applied at once, announced to the root view, then sent (one member).
  void set_status(records::IssueStatus status, ui::Window& window, Cx& cx);
  void set_priority(records::IssuePriority priority, ui::Window& window, Cx& cx);
  void toggle_label(const std::string& label_id, ui::Window& window, Cx& cx);
  // Sends the issue's whole label list.
  void set_labels(std::vector<std::string> label_ids, ui::Window& window, Cx& cx);
  // A label chip's close button: takes the label at that place of the issue's list off; a place
  // past the end (the list changed since the chip was drawn) or an issue not loaded does nothing.
  void on_label_remove_click(std::size_t position, ui::Window& window, Cx& cx);
  void set_due_date(std::optional<std::string> day, ui::Window& window, Cx& cx);
  void set_parent(std::optional<std::string> parent_id, ui::Window& window, Cx& cx);
  void set_links(std::vector<records::IssueLink> links, ui::Window& window, Cx& cx);
  // Archives (then shows the active issues) or restores the issue.
  void toggle_archived(ui::Window& window, Cx& cx);
  void remove_link(std::size_t index, ui::Window& window, Cx& cx);
  void on_link_click(const records::IssueLink& link, Cx& cx);
  // A page link shown on the page (a crumb, a sub-issue, a linked document or space): the root
  // view opens it.
  void emit_open_page(PageLocation location, Cx& cx);

  // The comment box's send: shown at once as a pending comment, then posted. An empty box sends
  // nothing and takes the keyboard.
  void send_comment(Cx& cx);
  // The comment box takes the keyboard (its last block), unless one of its blocks has it.
  void focus_comment_box(Cx& cx);
  // Arms the title and description autosave in the page's window (a newer edit replaces the
  // armed one; a closed window never saves from it).
  void schedule_save(ui::Window& window, Cx& cx);
  // The title as typed (the saved one when it is blank) and the description (the saved one
  // until the user edits it).
  std::pair<std::string, std::string> read_edits(ui::App& app) const;
  bool has_unsaved_edits(ui::App& app) const;
  // The patch of what differs from the saved texts: "title" and "content" only when changed.
  records::IssuePatch make_text_patch(const std::string& title, const std::string& content) const;

  // The body's buttons and the panel's "Open together".
  void move_in_progress(ui::Window& window, Cx& cx);
  void start_agent(ui::Window& window, Cx& cx);
  void open_links_together(Cx& cx);

  // The prompts behind "New label…", the due date's "Custom…" and the links' "URL…".
  void prompt_new_label(ui::Window& window, Cx& cx);
  void prompt_due_date(ui::Window& window, Cx& cx);
  void prompt_address_link(ui::Window& window, Cx& cx);
  // The work of the two prompts on the typed text. The address, trimmed of white space, joins
  // `links` (the issue's links when the menu was built) as a "url" link without a title, and the
  // whole list is sent; the due date is read with `parse_due_date` and sent alone (null clears
  // it), nothing being sent for a text that does not read.
  static core::Result<void> submit_address_link(const api::client::Client& api, const std::string& issue_id,
                                                std::vector<records::IssueLink> links, std::string_view text);
  static core::Result<void> submit_due_date(const api::client::Client& api, const std::string& issue_id,
                                            std::string_view text);
  // What "New label" works on, taken when its prompt opens: the label's colour and the issue's
  // labels as they were then.
  struct NewLabelContext {
    api::client::Client client;
    std::string issue_id;
    std::string workspace_id;
    std::vector<std::string> label_ids;
    std::string color;
  };
  // The trimmed name made a label of the issue's workspace, then given to the issue after its
  // labels; "Name the label." and nothing sent for a blank name.
  static core::Result<void> submit_new_label(const NewLabelContext& context, const std::string& text);

  // Opens a menu under the anchor's button (`width` at 100 %), in the page's one menu slot.
  // `press`: the press of the click that asked for the menu (none from the keyboard).
  void show_menu(std::vector<menu::MenuEntry> entries, float width, Anchor anchor, ui::Window& window, Cx& cx);
  // The dismissal of every menu `show_menu` opens (a choice or a click elsewhere): the page's menu
  // menu and its subscription are dropped and the slot is left empty.
  static void close_menu(IssuePage& page);
  // The property menus, each under its own button; none while no issue is loaded.
  // `shown`: the status the panel showed when it was drawn, the one the menu marks.
  void open_status_menu(records::IssueStatus shown, ui::Window& window, Cx& cx);
  void open_priority_menu(records::IssuePriority shown, ui::Window& window, Cx& cx);
  // `label_ids`: the issue's labels as its button showed them, which the menu marks.
  void open_labels_menu(std::vector<std::string> label_ids, ui::Window& window, Cx& cx);
  void open_due_date_menu(ui::Window& window, Cx& cx);
  void open_parent_menu(ui::Window& window, Cx& cx);
  // While the parent menu is open, a typed character or Backspace changes its query and the menu
  // is shown again with the candidates of the whole list that match it.
  void type_in_parent_menu(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx);
  void open_link_menu(ui::Window& window, Cx& cx);
  // The parent's title opens its page; the cross beside it takes the parent off.
  void open_parent(const std::string& parent_id, Cx& cx);
  void clear_parent(ui::Window& window, Cx& cx);
  // The sub-issues' "+": the root view opens the new-issue form under this issue.
  void request_sub_issue(Cx& cx);


  const std::optional<records::IssueDetail>& detail() const { return detail_; }
  const records::IssueEntry* issue() const { return detail_ ? &detail_->issue : nullptr; }
  IssueLoadState load_state() const { return load_state_; }
  // The title and description show text kept from an earlier session that the host has not
  // confirmed; "Save now" sends it, "Discard" goes back to the host's text and drops the draft.
  bool restored_draft() const { return restored_draft_; }
  void save_restored_draft(ui::Window& window, Cx& cx);
  void discard_restored_draft(ui::Window& window, Cx& cx);
  const SaveState& save_state() const { return save_state_; }
  // An autosave is set and its delay has not run out yet.
  bool autosave_armed() const { return save_task_.valid() && !save_task_.is_ready(); }
  const std::string& saved_title() const { return saved_title_; }
  const std::string& saved_content() const { return saved_content_; }
  const std::vector<records::IssueLabel>& labels() const { return labels_; }
  const std::vector<records::IssueEntry>& issues() const;
  const std::shared_ptr<const std::vector<records::IssueEntry>>& issue_list() const { return issues_; }
  const std::vector<records::DocumentEntry>& documents() const { return documents_; }
  const records::SpaceListing& spaces() const { return spaces_; }
  // Changes sent and not yet answered.
  std::uint32_t pending_patches() const { return pending_patches_; }
  const std::optional<menu::OpenMenu>& menu_slot() const { return open_menu_; }
  const ui::View<IssueProperties>& properties() const { return properties_; }
  const ui::View<ui::kit::InputState>& title_input() const { return title_input_; }
  const ui::View<block_editor::BlockEditor>& description_editor() const { return description_editor_; }
  const ui::View<block_editor::BlockEditor>& comment_editor() const { return comment_editor_; }

  // One chip per label of the issue, in its order, each with the place of its id in the issue's
  // list (which its close button takes out).
  static void push_label_chips(std::vector<ui::AnyElement>& out,
                               std::span<const std::pair<std::size_t, const records::IssueLabel*>> labels, ui::App& app,
                               const ui::WeakView<IssuePage>& page);

 private:
  void change(std::function<void(records::IssueEntry&)> apply, records::IssuePatch patch, ui::Window& window, Cx& cx);
  // The host's answer to one property change, `sent` being what the change sent.
  void apply_patch_result(core::Result<records::IssueEntry> answer, records::IssuePatch sent, ui::Window& window,
                          Cx& cx);
  // Tells of each change whose answer could not be read that `held` (the host's issue as a reload
  // brought it; none when the reload failed) does not show as made.
  void settle_unconfirmed_changes(const records::IssueEntry* held, ui::Window& window, Cx& cx);
  void apply_loaded_issue(core::Result<records::IssueDetail> answer, ui::Window& window, Cx& cx);
  void apply_labels(std::vector<records::IssueLabel> labels, Cx& cx);
  void load_labels(Cx& cx);
  void apply_review_marked(records::IssueEntry entry, Cx& cx);
  void save_text_edits(ui::Window& window, Cx& cx);
  void apply_text_save_result(core::Result<records::IssueEntry> answer, std::string title, std::string content,
                              ui::Window& window, Cx& cx);
  // The window the page was drawn in, while it is open: the edits' autosave runs in it.
  ui::Window* page_window(Cx& cx) const;
  void apply_comment_result(std::string text, std::optional<core::AppError> failure, Cx& cx);
  // Puts the text of a comment that was not sent back into the box, before anything typed since.
  void give_back_comment(const std::string& text, ui::Window& window, Cx& cx);
  // The comments whose post ended with no answer the client could read (the connection dropped,
  // the answer broke or never came), settled against the issue as the host lists it next: one it
  // shows was posted, and is said so; else its text is back in the box with why it was not sent.
  // None given: the issue could not be read either, and each is told as not sent.
  void settle_unanswered_comments(const records::IssueDetail* loaded, Cx& cx);
  // The drafts' keys of the title and description, and of the comment box (`views/drafts.hpp`).
  std::string text_draft_key() const;
  std::string comment_draft_key() const;
  static std::vector<state::DraftField> text_draft_fields(const records::IssuePatch& patch);
  void keep_comment_draft(ui::App& app);
  // After the first load: the text a draft kept for the issue replaces the host's, unsent.
  void restore_text_draft(const std::string& id, ui::Window& window, Cx& cx);
  // After the first load: a kept comment the host shows by now is not offered again.
  void settle_comment_draft(const records::IssueDetail& loaded, ui::Window& window, Cx& cx);
  void apply_agent_started(const records::StartedIssue& started, Cx& cx);
  void open_linked_requests(core::Result<records::PullRequestSet> answer, ui::Window& window, Cx& cx);
  // The title input: a change folds its line breaks and arms the autosave; Enter moves to the
  // first block of the text below.
  void on_title_event(const ui::kit::InputChangeEvent& event, Cx& cx);
  void on_title_event(const ui::kit::InputEnterEvent& event, Cx& cx);
  void on_description_event(const block_editor::BlockEditorEvent& event, Cx& cx);
  void on_comment_event(const block_editor::BlockEditorEvent& event, Cx& cx);
  void start_refresh_loop(ui::Window& window, Cx& cx);
  // The refresh loop's wake (the host's issues changed, or a minute passed): load again.
  void reload_on_change(ui::Window& window, Cx& cx);
  void hand_editors_context(Cx& cx);
  ui::AnyElement render_body(ui::Window& window, Cx& cx);
  // The issue's column before the issue is shown: the title the list gave (or, while `coming`,
  // a bar in its place); the caller adds what goes under it.
  ui::Div render_standin(bool coming, Cx& cx) const;
  ui::AnyElement render_actions(Cx& cx);
  ui::AnyElement render_save_state(Cx& cx);
  // Appends, per comment in order, its time and its block: a bordered panel card with the author's
  // badge, name and age over the comment as forge text; the caller orders the timeline.
  void render_comments(const std::vector<records::IssueComment>& comments, const ui::Look& look, std::int64_t now_ms,
                       std::vector<IssueTimelineRow>& entries, Cx& cx);
  // After a prompt changed the issue on the host: fetch it again.
  static void reload_after(ui::WeakView<IssuePage> weak, ui::App& app);

  api::client::Client client_;
  std::string issue_id_;
  std::optional<records::IssueDetail> detail_;
  std::string saved_title_;
  std::string saved_content_;
  std::vector<records::IssueLabel> labels_;
  // Why the workspace's labels could not be read while none ever were.
  std::optional<std::string> labels_failure_;
  std::shared_ptr<const std::vector<records::IssueEntry>> issues_;
  std::vector<records::DocumentEntry> documents_;
  records::SpaceListing spaces_;
  std::vector<ui::Subscription> subscriptions_;
  SaveState save_state_;
  ui::FocusHandle focus_handle_;
  ui::Task<> refresh_task_;
  ui::Task<> save_task_;
  std::optional<menu::OpenMenu> open_menu_;
  // The text typed into the open parent menu; none while another menu, or no menu, is open.
  std::optional<std::string> parent_query_;
  ui::View<ui::kit::InputState> title_input_;
  ui::View<block_editor::BlockEditor> description_editor_;
  ui::View<block_editor::BlockEditor> comment_editor_;
  ui::ScrollHandle scroll_;  // "issue-scroll": the editors keep their caret in it
  // Where the properties panel last drew each control its menus open under.
  std::shared_ptr<ui::Bounds> status_anchor_ = std::make_shared<ui::Bounds>();
  std::shared_ptr<ui::Bounds> priority_anchor_ = std::make_shared<ui::Bounds>();
  std::shared_ptr<ui::Bounds> labels_anchor_ = std::make_shared<ui::Bounds>();
  std::shared_ptr<ui::Bounds> parent_anchor_ = std::make_shared<ui::Bounds>();
  std::shared_ptr<ui::Bounds> due_anchor_ = std::make_shared<ui::Bounds>();
  std::shared_ptr<ui::Bounds> link_anchor_ = std::make_shared<ui::Bounds>();
  const std::shared_ptr<ui::Bounds>& anchor_cell(Anchor anchor) const {
    switch (anchor) {
      case Anchor::Status: return status_anchor_;
      case Anchor::Priority: return priority_anchor_;
      case Anchor::Labels: return labels_anchor_;
      case Anchor::Parent: return parent_anchor_;
      case Anchor::Due: return due_anchor_;
      case Anchor::Link: break;
    }
    return link_anchor_;
  }
  ui::View<IssueProperties> properties_;
  std::uint32_t pending_patches_ = 0;
  // Why the last property change the host refused was not saved: the notice of it leaves after a
  // moment, while the value it changed has gone back by then; the header keeps saying so until
  // the next change.
  std::optional<std::string> change_failure_;
  // Property changes whose answer came but could not be read: the host may well have made them,
  // so they are neither said to have failed nor taken as made until the reload that follows shows
  // which; the header says "Saving…" meanwhile.
  struct UnconfirmedChange {
    records::IssuePatch sent;
    core::AppError error;
  };
  std::vector<UnconfirmedChange> unconfirmed_changes_;
  // Numbers the loads: only the newest one's answer is shown, so an older answer that comes in
  // late cannot bring back what a later change replaced.
  std::uint64_t load_seq_ = 0;
  bool first_load_waiting_ = false;  // a request for the issue not shown yet is on its way
  // Set once the first request for the issue has been awaited `tasks::kLoadPatience` with no
  // answer: the page then says it is still waiting, where a host that keeps the request shows
  // only the stand-in lines until the request's own time runs out.
  bool issue_slow_ = false;
  ui::Task<> issue_patience_;
  bool description_edited_ = false;
  bool restored_draft_ = false;
  std::uint32_t comments_in_flight_ = 0;
  struct UnansweredComment {
    std::string text;
    std::int64_t sent_ms = 0;
    core::AppError failure;
  };
  std::vector<UnansweredComment> unanswered_comments_;  // still counted in `comments_in_flight_`
  // Why the comment given back to the box was not sent: said beside the box until the next send,
  // since the notice of the moment may have come and gone while the user looked away.
  std::optional<std::string> comment_failure_;
  bool review_requested_ = false;
  // Set at construction too: the first load starts with the first frame, once the page has its
  // window (the loaded texts go into inputs that belong to it).
  bool reload_requested_ = true;
  IssueLoadState load_state_ = IssueLoadState::Loading;
  std::string load_failure_;  // why the last load failed, in the user's words (`api::failure_reason`)
  std::optional<ui::WindowHandle> window_;
};

// The page's properties as the window's context column shows them, while the page has an issue;
// else an empty full-width box.
class IssueProperties {
 public:
  static constexpr std::string_view kTypeName = "IssueProperties";

  // The known label of each id, in the ids' order; unknown ids give nothing.
  static std::vector<const records::IssueLabel*> resolve_labels(std::span<const std::string> label_ids,
                                                                std::span<const records::IssueLabel> labels);

  IssueProperties(ui::WeakView<IssuePage> page, ui::Context<IssueProperties>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<IssueProperties>& cx);
  // The row of the next link from `next` that gets one ("issue-link-" and its place in `links`),
  // moving `next` past it; none when the list is done. The studio mode gives branches no row.
  // The properties part for `issue`, "issue-properties"; its controls act on the page through `weak`.
  static ui::AnyElement render_panel(const IssuePage& page, const records::IssueEntry& issue,
                                     ui::WeakView<IssuePage> weak, ui::App& app);
  // One property row: its name in the label cell, the value beside it.
  static ui::AnyElement render_row(ui::App& app, std::string label, ui::AnyElement value);
  static std::optional<ui::AnyElement> render_link_row(const IssuePage& page, const std::vector<records::IssueLink>& links,
                                                       std::size_t& next, bool studio, ui::WeakView<IssuePage> weak,
                                                       ui::App& app);

 private:
  friend class IssuePage;
  ui::WeakView<IssuePage> page_;
  ui::Subscription page_observer_;
};

// The issue page's properties, which the window shows in its context column; none for another page.
std::optional<ui::AnyView> properties_view_of(const ui::AnyView& page, ui::App& app);

// The next activity from `position` on (moved past it) that is no description edit, as its time
// and its row ("issue-activity-<index>"): who did it and what, with how long ago; none at the end.
std::optional<IssueTimelineRow> next_activity_row(const std::vector<records::IssueActivity>& activity, std::size_t& position,
                                                  const ui::Look& look, std::int64_t now_ms, ui::App& app);

// The page factory's entry for an issue location.
std::optional<ui::AnyView> build_issue_page(const PageRequest& request, ui::Window& window, ui::App& app);

}  // namespace views::pages::issue
