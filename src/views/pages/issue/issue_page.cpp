// The issue page.
//
// `pages/issue/` holds `IssuePage`: the title (a text area) and the description (a block editor)
// save themselves 400 ms after the last edit, sending only the text that changed, and the page's
// release sends what is still unsaved; a load never overwrites text that is focused or on its way.
// Property changes (the panel `IssueProperties`, shown in the window's context column) show at once, count as pending until answered and
// reload the issue after every answer; one whose answer could not be read is said not saved only when
// that reload does not show it made. A comment shows at once, marked "Sending…" until the host takes it; a
// refusal or no answer takes it away and puts its text back in the box; one still on its way stays through a reload of the issue. The page fetches only its issue and the workspace's labels:
// the root view hands it the sidebar's issues (its shared list, compared by pointer), documents and
// spaces tree (`push_sidebar_issue_context`). Its rules without a view (link labels, the timeline's order,
// sub-issues, text patches) are `pages/issue/issue_rules.hpp`; the forms it opens are
// `issues/issue_forms.hpp`.

#include "views/open_page.hpp"
#include "views/pages/issue/issue_page.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <span>

#include "api/client_host.hpp"
#include "api/client_issues.hpp"
#include "api/failure.hpp"
#include "records/unreadable.hpp"
#include "core/text.hpp"
#include "views/tasks/app_task.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/drafts.hpp"
#include "api/client_pulls.hpp"
#include "core/clock.hpp"
#include "core/unicode_case.hpp"
#include "json/json.hpp"
#include "state/changes/changes.hpp"
#include "theme/colors.hpp"
#include "views/tasks/prompts.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/look.hpp"
#include "views/change_counters.hpp"
#include "views/dialogs.hpp"
#include "views/editor/block_editor_host_hooks.hpp"
#include "views/common/title_input.hpp"
#include "views/common/forge_text/forge_text.hpp"
#include "views/host_call.hpp"
#include "views/host_session.hpp"
#include "ui/kit/root.hpp"
#include "views/issues/issue_forms.hpp"
#include "views/menu/page_link.hpp"
#include "views/pages/editor/editor_page.hpp"
#include "views/pages/issue/issue_menus.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "views/pages/issue/issue_rules.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/issues/issues_order.hpp"

namespace views::pages::issue {

using block_editor::BlockEditor;
using block_editor::BlockEditorEvent;
using ui::Look;
using Cx = IssuePage::Cx;

namespace {

bool is_missing(const core::AppError& e) {
  const auto* host = e.host_error();
  return (host && host->http_status() == 404) || e.message().find("not found") != std::string::npos;
}

std::int64_t now_ms() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(core::wall_now().time_since_epoch()).count();
  return ms < 0 ? 0 : ms;
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

// A comment kept as handed to the host carries this mark besides its "body": only such a draft
// can have become one of the issue's comments.
const state::DraftField kSentMark{"sent", "yes"};

std::vector<state::DraftField> sent_comment_fields(const std::string& text) { return {{"body", text}, kSentMark}; }

// How far the host's clock may run behind this computer's for a comment of the host to still be
// the post of one sent here.
constexpr std::int64_t kClockSlackMs = 10'000;

// Whether the host's comment `c` can be the post of `text` the user sent at `sent_ms`: the user's,
// of the same words, and not made before it was sent.
bool could_be_post_of(const records::IssueComment& c, const std::string& text, std::int64_t sent_ms) {
  return c.author == "owner" && c.created_at + kClockSlackMs >= sent_ms && trimmed(c.content) == text;
}

// The notice of a property change the host did not make.
constexpr std::string_view kChangeFailureTitle = "Issue change not saved";

// The menu widths at 100 %.
constexpr float kMenuWidth = 220;
constexpr float kParentMenuWidth = 300;


// The block editors' host services, bound to the page's connection: the mentions (no workspace
// first) and the writing assistant, and the diagram renderer.
void install_assistant_services(BlockEditor& editor, const api::client::Client& api) {
  editor.set_mention_source([api] { return block_editor::host_list_mentionables(api); }, std::nullopt);
  editor.set_writing_generator(block_editor::ai::host_writing_backend(api));
}

void install_diagram_renderer(BlockEditor& editor, const api::client::Client& api, ui::Context<BlockEditor>& cx) {
  editor.set_diagram_renderer([api](const std::string& source, const json::Value& palette) {
    return block_editor::host_render_diagram(api, source, palette);
  }, cx);
}

bool is_folder(const records::DocumentEntry& d) { return d.kind == records::DocumentKind::Folder; }

}  // namespace

// ---- construction, lists and links

IssuePage::IssuePage(api::client::Client api, std::string issue_id, ui::Window& window, Cx& cx)
    : client_(std::move(api)), issue_id_(std::move(issue_id)) {
  // Diagrams, highlights and pictures in the issue's texts come from this page's host.
  forge_text::install_connection(cx.app(), client_);
  const float z = Look(cx.app()).zoomed(1);
  title_input_ = views::pages::issue::new_title_input_state(cx.app(), "Issue title");
  description_editor_ = cx.app().new_view<BlockEditor>([&](ui::Context<BlockEditor>& ecx) {
    BlockEditor editor(ecx);
    editor.set_tail_height(24 * z);
    editor.follow_caret_in(scroll_);
    install_diagram_renderer(editor, client_, ecx);
    install_assistant_services(editor, client_);
    return editor;
  });
  comment_editor_ = cx.app().new_view<BlockEditor>([&](ui::Context<BlockEditor>& ecx) {
    BlockEditor editor(ecx);
    editor.set_tail_height(12 * z);
    editor.follow_caret_in(scroll_);
    editor.set_placeholder("Leave a comment, or type / for commands\u2026", ecx);
    install_assistant_services(editor, client_);
    install_diagram_renderer(editor, client_, ecx);
    return editor;
  });
  subscriptions_.push_back(cx.subscribe<ui::kit::InputChangeEvent>(
      title_input_, [](IssuePage& page, const auto&, const ui::kit::InputChangeEvent& e, Cx& pcx) { page.on_title_event(e, pcx); }));
  subscriptions_.push_back(cx.subscribe<ui::kit::InputEnterEvent>(
      title_input_, [](IssuePage& page, const auto&, const ui::kit::InputEnterEvent& e, Cx& pcx) { page.on_title_event(e, pcx); }));
  subscriptions_.push_back(cx.subscribe<BlockEditorEvent>(
      description_editor_, [](IssuePage& page, const auto&, const BlockEditorEvent& e, Cx& pcx) { page.on_description_event(e, pcx); }));
  subscriptions_.push_back(cx.subscribe<BlockEditorEvent>(
      comment_editor_, [](IssuePage& page, const auto&, const BlockEditorEvent& e, Cx& pcx) { page.on_comment_event(e, pcx); }));
  // What is unsaved when the page goes is sent on the way out, with copies of its own; the
  // armed autosave goes with the page and never fires.
  cx.on_release([](IssuePage& page, ui::App& app) {
    if (page.detail_) drafts::Drafts::set_typing(app, page.text_draft_key(), false);
    // A restored draft nobody sent stays for the next time the issue opens.
    if (!page.detail_ || page.restored_draft_ || !page.has_unsaved_edits(app)) return;
    const auto [title, content] = page.read_edits(app);
    records::IssuePatch patch = page.make_text_patch(title, content);
    auto fields = text_draft_fields(patch);
    drafts::Drafts::keep(app, page.text_draft_key(), title, fields);
    tasks::start_release_save(
        app, [api = page.client_, id = page.detail_->issue.id, patch = std::move(patch)] { return api::client::update_issue(api, id, patch).has_value(); },
        [key = page.text_draft_key(), fields = std::move(fields)](ui::App& a) {
          drafts::Drafts::confirm_sent(a, key, fields);
          // No page is left to hand the answer on: the lists that show the issue (the sidebar's
          // among them) read it again.
          state::changes::bump(state::changes::ChangeTopic::issues);
        });
  });
  start_refresh_loop(window, cx);
  properties_ = cx.new_view<IssueProperties>(
      [&](ui::Context<IssueProperties>& pcx) { return IssueProperties(cx.weak_view(), pcx); });
  // The panel draws again with every change of the page, once the page exists.
  cx.defer([](IssuePage& page, Cx& pcx) {
    page.properties_.update(pcx.app(), [&](IssueProperties& p, ui::Context<IssueProperties>& c) {
      p.page_observer_ = c.observe(pcx.view(), [](IssueProperties&, ui::View<IssuePage>&,
                                                  ui::Context<IssueProperties>& c2) { c2.notify(); });
    });
  });
}

void IssuePage::load(Cx& cx) {
  if (!window_) {
    reload_requested_ = true;  // the first frame loads
    cx.notify();
    return;
  }
  // Until the issue first came, a refresh does not ask again while a request waits: each new one
  // would drop the answer of the one before, so a host that never answers would leave the page
  // loading for good instead of saying so once the request gives up. A refresh after a failure
  // leaves the failure and its Retry shown until its own answer comes (only the Retry shows the
  // issue coming again): a host that keeps not answering would otherwise have the page back to
  // loading at each refresh, saying why for moments only.
  if (!detail_) {
    if (first_load_waiting_) return;
    first_load_waiting_ = true;
    issue_slow_ = false;
    issue_patience_ = tasks::start_load_patience(cx, [](IssuePage& page, Cx& pcx) {
      if (page.detail_ || !page.first_load_waiting_) return;
      page.issue_slow_ = true;
      pcx.notify();
    });
  }
  const std::string id = detail_ ? detail_->issue.id : issue_id_;
  const std::uint64_t seq = ++load_seq_;
  run_host_call(
      client_,
      [id](const api::client::Client& api) { return api::client::get_issue(api, id); },
      [seq](IssuePage& page, core::Result<records::IssueDetail> answer, ui::Window& w, Cx& pcx) {
        page.first_load_waiting_ = false;
        page.issue_slow_ = false;
        // A newer load is on its way: this older answer may predate a change saved since, and
        // would show the old value and tell the lists of it (AnOlderLoadAnsweringLate… in the
        // issue page tests).
        if (seq != page.load_seq_) return;
        page.apply_loaded_issue(std::move(answer), w, pcx);
      },
      window_, cx);
}

void IssuePage::start_refresh_loop(ui::Window& window, Cx& cx) {
  // Bound to the page's window: once the page or that window is gone the loop ends.
  refresh_task_ = tasks::spawn_view_task(cx, window.handle(), [](tasks::ViewTask<IssuePage> task) -> ui::Task<> {
    for (;;) {
      std::vector<change_counters::ChangeTopic> topics{change_counters::ChangeTopic::issues};  // named: GCC 12
      co_await state::changes::wait_for_change(kRefreshTimeout, std::move(topics));
      if (!task.update_in_window([](IssuePage& page, ui::Window& w, Cx& pcx) { page.reload_on_change(w, pcx); }))
        co_return;
    }
  });
}

void IssuePage::reload_on_change(ui::Window&, Cx& cx) { load(cx); }

void IssuePage::apply_loaded_issue(core::Result<records::IssueDetail> answer, ui::Window& window, Cx& cx) {
  settle_unconfirmed_changes(answer ? &answer->issue : nullptr, window, cx);
  if (!answer) {
    // A failed reload keeps the issue shown; nothing is said of it.
    if (!detail_) load_state_ = is_missing(answer.error()) ? IssueLoadState::Missing : IssueLoadState::Failed;
    load_failure_ = api::load_failure_reason(answer.error());
    settle_unanswered_comments(nullptr, cx);
    cx.notify();
    return;
  }
  records::IssueDetail d = std::move(*answer);
  const bool first = !detail_;
  settle_unanswered_comments(&d, cx);
  // A comment still on its way stays at the end of the timeline as being sent until its own answer
  // comes, unless the host's list shows it already: a reload while it waits (coming back to the
  // issue, a change elsewhere) would otherwise make it vanish with no word of whether it went. Each
  // of the host's comments can stand for one of them only, and only for one sent before it was
  // made: an older comment of the same words is someone else's.
  if (detail_ && comments_in_flight_ > 0) {
    std::vector<bool> taken(d.comments.size(), false);
    for (const auto& c : detail_->comments) {
      if (!c.id.starts_with("pending-")) continue;
      bool shown = false;
      for (std::size_t i = 0; i < d.comments.size() && !shown; ++i)
        if (!taken[i] && could_be_post_of(d.comments[i], c.content, c.created_at)) taken[i] = shown = true;
      if (!shown) d.comments.push_back(c);
    }
  }
  auto fill_inputs = [&] {
    ui::set_input_text(cx.app(), title_input_, d.issue.title, &window);
    cx.app().update_in(description_editor_, &window,
                       [&](BlockEditor& e, ui::Context<BlockEditor>& ecx) { e.set_markdown(d.content, window, ecx); });
    description_edited_ = false;
    saved_title_ = d.issue.title;
    saved_content_ = d.content;
  };
  if (first) {
    fill_inputs();
    restore_text_draft(d.issue.id, window, cx);
    settle_comment_draft(d, window, cx);
    load_state_ = IssueLoadState::Loaded;
    if (!focus_handle_.is_focused(window)) focus_handle_.focus(window);
  } else if (d.issue.title != saved_title_ || d.content != saved_content_) {
    // Someone else changed the texts: they are taken only while nothing of the user's is on its way
    // (a writing assistant's request included, whose answer goes into the text it was opened on).
    const BlockEditor& editor = cx.app().read(description_editor_);
    const bool busy = cx.app().read(title_input_).focus_handle().is_focused(window) || editor.focused_field().has_value() ||
                      editor.slash_menu().has_value() || editor.ai_prompt().has_value();
    if (save_state_.kind == SaveState::Kind::Idle && !busy && !has_unsaved_edits(cx.app())) fill_inputs();
  }
  if (detail_ && pending_patches_ > 0) {
    // The held record carries changes the host has not answered yet.
    detail_->comments = std::move(d.comments);
    detail_->activity = std::move(d.activity);
  } else if (!detail_) {
    detail_ = std::move(d);
  } else {
    if (!(d.issue == detail_->issue)) cx.emit(PageEvent{page_event::IssueChanged{d.issue}});
    detail_ = std::move(d);
  }
  hand_editors_context(cx);
  load_labels(cx);
  // An issue an agent made is marked reviewed once the owner has seen it, once per page.
  if (wants_review_mark(detail_->issue) && !review_requested_) {
    review_requested_ = true;
    run_host_call(
        client_,
        [entry = detail_->issue](const api::client::Client& api) -> std::optional<records::IssueEntry> {
          if (!api::client::request_issue_review(api, entry.id)) return std::nullopt;
          return entry;
        },
        [](IssuePage& page, std::optional<records::IssueEntry> entry, Cx& pcx) {
          if (entry) page.apply_review_marked(std::move(*entry), pcx);
        },
        cx);
  }
  cx.notify();
}

void IssuePage::load_labels(Cx& cx) {
  if (!detail_) return;
  // The workspace's labels, afresh with every load; a failed fetch keeps the ones shown.
  run_host_call(
      client_,
      [ws = detail_->issue.workspace_id](const api::client::Client& api) {
        return api::client::list_issue_labels(api, ws);
      },
      [](IssuePage& page, core::Result<std::vector<records::IssueLabel>> labels, Cx& pcx) {
        if (labels) return page.apply_labels(std::move(*labels), pcx);
        // Labels never read are not labels the workspace lacks: the row and its menu say why.
        if (page.labels_.empty()) page.labels_failure_ = api::load_failure_reason(labels.error());
        pcx.notify();
      },
      cx);
}

void IssuePage::apply_labels(std::vector<records::IssueLabel> labels, Cx& cx) {
  labels_ = std::move(labels);
  labels_failure_.reset();
  cx.notify();
}

void IssuePage::apply_review_marked(records::IssueEntry entry, Cx& cx) {
  const auto now = now_ms();
  if (detail_) detail_->issue.reviewed_at = now;
  entry.reviewed_at = now;
  cx.emit(PageEvent{page_event::IssueChanged{std::move(entry)}});
  // The host's record now carries its own mark and activity entry: the next frame loads it.
  reload_requested_ = true;
  cx.notify();
}

const std::vector<records::IssueEntry>& IssuePage::issues() const {
  static const std::vector<records::IssueEntry> kNone;
  return issues_ ? *issues_ : kNone;
}

void IssuePage::set_context(std::shared_ptr<const std::vector<records::IssueEntry>> issues,
                            std::vector<records::DocumentEntry> documents, records::SpaceListing spaces, Cx& cx) {
  const auto count = [](const records::SpaceListing& l) { return l.groups.size() + l.ungrouped.size(); };
  const auto entries = [](const std::shared_ptr<const std::vector<records::IssueEntry>>& list) {
    return list ? std::span<const records::IssueEntry>(*list) : std::span<const records::IssueEntry>();
  };
  // A new list with the same entries is no change: the app hands the lists again on every sync.
  const bool same_issues = issues == issues_ || std::ranges::equal(entries(issues), entries(issues_));
  const bool changed = !same_issues || documents != documents_ || count(spaces) != count(spaces_);
  // The list let go may be the last of a long one: freed off the UI thread.
  if (issues != issues_) ui::release_in_background(std::exchange(issues_, std::move(issues)));
  documents_ = std::move(documents);
  spaces_ = std::move(spaces);
  hand_editors_context(cx);
  if (changed) cx.notify();
}

void IssuePage::hand_editors_context(Cx& cx) {
  std::optional<std::string> workspace;
  if (detail_) workspace = detail_->issue.workspace_id;
  const std::vector<std::string> titles = records::DocumentEntry::collect_workspace_document_titles(documents_, workspace);
  for (const auto* editor : {&description_editor_, &comment_editor_})
    editor->update(cx.app(), [&](BlockEditor& e, ui::Context<BlockEditor>&) {
      e.set_document_titles(titles);
      e.set_mention_source([api = client_] { return block_editor::host_list_mentionables(api); }, workspace);
    });
}

void IssuePage::open_link(const std::string& link, Cx& cx) {
  using editor::LinkTarget;
  const LinkTarget target = editor::classify_link(link);
  switch (target.kind) {
    case LinkTarget::Kind::Issue: return ui::emit_open_issue_page(target.value, cx);
    case LinkTarget::Kind::Document: return ui::emit_open_document_page(target.value, cx);
    case LinkTarget::Kind::Web:
      if (auto opener = cx.app().services().opener) (void)opener->open_url(target.value);
      return;
    case LinkTarget::Kind::Wiki: {
      if (!detail_) return;
      for (const auto& d : documents_) {
        if (d.workspace_id != detail_->issue.workspace_id || is_folder(d)) continue;
        if (editor::classify_link("wiki:" + d.title).value != target.value) continue;
        return ui::emit_open_document_page(d.id, cx);
      }
      return;
    }
    case LinkTarget::Kind::None: return;
  }
}

// ---- inputs

void IssuePage::on_title_event(const ui::kit::InputChangeEvent&, Cx& cx) {
  // A title is one line: pasted or typed line breaks become spaces before the change is saved.
  // The field is typed into only once the page is drawn, which names its window.
  ui::Window* w = page_window(cx);
  if (!w) return;
  views::ui::fold_line_breaks(title_input_, *w, cx.app());
  schedule_save(*w, cx);
}

void IssuePage::on_title_event(const ui::kit::InputEnterEvent&, Cx& cx) {
  const auto& blocks = cx.app().read(description_editor_).blocks();
  ui::Window* window = page_window(cx);
  if (blocks.empty() || !window) return;
  cx.app().update_in(blocks.front().field, window, [&](rich_text::RichField& f, ui::Context<rich_text::RichField>& fcx) {
    f.focus_at(0, *window, fcx);
  });
}

void IssuePage::on_description_event(const BlockEditorEvent& event, Cx& cx) {
  switch (event.kind) {
    case BlockEditorEvent::Kind::Changed:
      description_edited_ = true;
      // The editor is typed into only once the page is drawn, which names its window.
      if (ui::Window* w = page_window(cx)) schedule_save(*w, cx);
      return;
    case BlockEditorEvent::Kind::OpenLink: return open_link(event.target, cx);
    case BlockEditorEvent::Kind::OpenWritingSettings:
      return ui::emit_open_writing_settings(cx);
    default: return;
  }
}

void IssuePage::on_comment_event(const BlockEditorEvent& event, Cx& cx) {
  switch (event.kind) {
    case BlockEditorEvent::Kind::Changed: return cx.notify();
    case BlockEditorEvent::Kind::OpenLink: return open_link(event.target, cx);
    case BlockEditorEvent::Kind::Submit: return send_comment(cx);
    case BlockEditorEvent::Kind::OpenWritingSettings:
      return ui::emit_open_writing_settings(cx);
    default: return;
  }
}

// ---- drafts: what is typed here stays on this computer until the host took it

std::string IssuePage::text_draft_key() const { return "issue:" + (detail_ ? detail_->issue.id : issue_id_); }
std::string IssuePage::comment_draft_key() const { return "comment:" + (detail_ ? detail_->issue.id : issue_id_); }

std::vector<state::DraftField> IssuePage::text_draft_fields(const records::IssuePatch& patch) {
  std::vector<state::DraftField> fields;
  if (patch.title) fields.push_back({"title", *patch.title});
  if (patch.content) fields.push_back({"description", *patch.content});
  return fields;
}

void IssuePage::keep_comment_draft(ui::App& app) {
  const std::string text = trimmed(app.read(comment_editor_).export_markdown(app));
  // The text of a post that may have reached the host, back in the box, stays marked as sent: the
  // next time the issue opens it is looked for among the comments, so that it is not posted twice.
  if (const state::Draft* held = drafts::Drafts::find(app, comment_draft_key());
      held && held->field("sent") && held->field("body") && *held->field("body") == text)
    return;
  if (!text.empty()) drafts::Drafts::keep(app, comment_draft_key(), "a comment", {{"body", text}});
  else if (comments_in_flight_ == 0) drafts::Drafts::confirm(app, comment_draft_key());
}

void IssuePage::restore_text_draft(const std::string& id, ui::Window& window, Cx& cx) {
  const state::Draft* draft = drafts::Drafts::find(cx.app(), "issue:" + id);
  if (!draft) return;
  const std::string* title = draft->field("title");
  const std::string* description = draft->field("description");
  // The host holds it already (its answer to the save was what got lost): nothing to restore.
  if ((!title || *title == saved_title_) && (!description || *description == saved_content_)) {
    drafts::Drafts::confirm(cx.app(), "issue:" + id);
    return;
  }
  restored_draft_ = true;
  if (title) {
    const std::string text = *title;
    ui::set_input_text(cx.app(), title_input_, text, &window);
  }
  if (description) {
    const std::string text = *description;
    cx.app().update_in(description_editor_, &window, [&](BlockEditor& e, ui::Context<BlockEditor>& ecx) { e.set_markdown(text, window, ecx); });
    description_edited_ = true;
  }
  save_state_ = SaveState{SaveState::Kind::Failed, "the host has not confirmed it yet"};
}

void IssuePage::settle_comment_draft(const records::IssueDetail& loaded, ui::Window& window, Cx& cx) {
  const state::Draft* draft = drafts::Drafts::find(cx.app(), "comment:" + loaded.issue.id);
  const std::string* body = draft ? draft->field("body") : nullptr;
  // Only a comment that was sent can be on the host; text only typed stays, whatever is there.
  if (!body || !draft->field("sent")) return;
  // The host holds it already (its answer to the post was what got lost): the box the kept text
  // came back into is emptied, so that it is not sent twice.
  const auto sent_ms = static_cast<std::int64_t>(draft->updated_ms);
  if (std::ranges::none_of(loaded.comments, [&](const records::IssueComment& c) { return could_be_post_of(c, *body, sent_ms); }))
    return;
  drafts::Drafts::confirm(cx.app(), "comment:" + loaded.issue.id);
  if (trimmed(cx.app().read(comment_editor_).export_markdown(cx.app())) != *body) return;
  cx.app().update_in(comment_editor_, &window, [&](BlockEditor& e, ui::Context<BlockEditor>& ecx) {
    e.set_markdown("", window, ecx);
    ecx.notify();
  });
  ui::kit::Notification n;
  n.message = "Comment posted: the host took it before its answer was lost, and the issue shows it.";
  ui::kit::push_notification(window, std::move(n));
}

void IssuePage::save_restored_draft(ui::Window& window, Cx& cx) {
  restored_draft_ = false;
  save_state_ = SaveState{SaveState::Kind::Saving, {}};
  save_text_edits(window, cx);
  cx.notify();
}

void IssuePage::discard_restored_draft(ui::Window& window, Cx& cx) {
  restored_draft_ = false;
  drafts::Drafts::confirm(cx.app(), text_draft_key());
  const std::string title = saved_title_, content = saved_content_;
  ui::set_input_text(cx.app(), title_input_, title, &window);
  cx.app().update_in(description_editor_, &window, [&](BlockEditor& e, ui::Context<BlockEditor>& ecx) { e.set_markdown(content, window, ecx); });
  description_edited_ = false;
  save_task_ = {};
  save_state_ = {};
  cx.notify();
}

// ---- title and description

std::pair<std::string, std::string> IssuePage::read_edits(ui::App& app) const {
  std::string title = app.read(title_input_).text();
  if (trimmed(title).empty()) title = saved_title_;  // a title is never saved blank
  std::string content = description_edited_ ? app.read(description_editor_).export_markdown(app) : saved_content_;
  return {std::move(title), std::move(content)};
}

records::IssuePatch IssuePage::make_text_patch(const std::string& title, const std::string& content) const {
  return text_patch(title, content, saved_title_, saved_content_);
}

bool IssuePage::has_unsaved_edits(ui::App& app) const {
  const auto [title, content] = read_edits(app);
  return title != saved_title_ || content != saved_content_;
}

ui::Window* IssuePage::page_window(Cx& cx) const { return window_ ? cx.app().window(*window_) : nullptr; }

void IssuePage::schedule_save(ui::Window& window, Cx& cx) {
  if (!detail_) return;
  // Until the save goes out the text is only on screen: the window asks before it closes.
  drafts::Drafts::set_typing(cx.app(), text_draft_key(), true);
  restored_draft_ = false;
  save_state_ = SaveState{SaveState::Kind::Saving, {}};
  save_task_ = tasks::spawn_view_task(cx, window.handle(), [](tasks::ViewTask<IssuePage> task) -> ui::Task<> {
    co_await task.timer(kSaveDelay);
    (void)task.update_in_window([](IssuePage& page, ui::Window& w, Cx& pcx) { page.save_text_edits(w, pcx); });
  });
  cx.notify();
}

void IssuePage::save_text_edits(ui::Window& window, Cx& cx) {
  auto [title, content] = read_edits(cx.app());
  drafts::Drafts::set_typing(cx.app(), text_draft_key(), false);
  if (title == saved_title_ && content == saved_content_) {
    drafts::Drafts::confirm(cx.app(), text_draft_key());
    save_state_ = {};
    cx.notify();
    return;
  }
  if (!detail_) return;
  records::IssuePatch patch = make_text_patch(title, content);
  // Kept on this computer until the host confirms it.
  drafts::Drafts::keep(cx.app(), text_draft_key(), title, text_draft_fields(patch));
  run_host_call(
      client_,
      [id = detail_->issue.id, patch = std::move(patch)](const api::client::Client& api) {
        return api::client::update_issue(api, id, patch);
      },
      [title = std::move(title), content = std::move(content)](IssuePage& page, core::Result<records::IssueEntry> answer,
                                                               ui::Window& w, Cx& pcx) mutable {
        page.apply_text_save_result(std::move(answer), std::move(title), std::move(content), w, pcx);
      },
      window, cx);
}

void IssuePage::apply_text_save_result(core::Result<records::IssueEntry> answer, std::string title, std::string content,
                                       ui::Window&, Cx& cx) {
  if (!answer) {
    save_state_ = SaveState{SaveState::Kind::Failed, api::failure_with_detail(answer.error())};
    cx.notify();
    return;
  }
  drafts::Drafts::confirm_sent(cx.app(), text_draft_key(),
                               text_draft_fields(make_text_patch(title, content)));
  saved_title_ = std::move(title);
  saved_content_ = std::move(content);
  cx.emit(PageEvent{page_event::IssueChanged{*answer}});
  if (detail_ && pending_patches_ == 0) detail_->issue = std::move(*answer);
  // Typing went on while this was on its way: its own autosave is armed and keeps "Saving…".
  if (!has_unsaved_edits(cx.app())) save_state_ = {};
  cx.notify();
}

// ---- properties

void IssuePage::change(std::function<void(records::IssueEntry&)> apply, records::IssuePatch patch, ui::Window& window,
                       Cx& cx) {
  if (!detail_) return;
  apply(detail_->issue);
  cx.emit(PageEvent{page_event::IssueChanged{detail_->issue}});
  change_failure_.reset();
  ++pending_patches_;
  cx.notify();
  records::IssuePatch sent = patch;
  run_host_call(
      client_,
      [id = detail_->issue.id, patch = std::move(patch)](const api::client::Client& api) {
        return api::client::update_issue(api, id, patch);
      },
      [sent = std::move(sent)](IssuePage& page, core::Result<records::IssueEntry> answer, ui::Window& w,
                                Cx& pcx) mutable { page.apply_patch_result(std::move(answer), std::move(sent), w, pcx); },
      window, cx);
}

void IssuePage::apply_patch_result(core::Result<records::IssueEntry> answer, records::IssuePatch sent,
                                   ui::Window& window, Cx& cx) {
  if (pending_patches_ > 0) --pending_patches_;
  // A failure is not rolled back here: the reload below brings the host's value.
  if (!answer) {
    if (records::is_unreadable_answer(answer.error())) {
      // The host answered, so it has most likely made the change: saying "not saved" beside the
      // value the reload then shows would leave the user not knowing which to believe. The
      // reload tells which it is.
      unconfirmed_changes_.push_back({std::move(sent), answer.error()});
    } else {
      notify_failure(window, kChangeFailureTitle, answer.error());
      change_failure_ = api::failure_with_detail(answer.error());
    }
  }
  if (answer) {
    // Each answer is the host's record as it now stands; a later change still on its way shows
    // again with its own answer, and the reload below settles the rest.
    cx.emit(PageEvent{page_event::IssueChanged{*answer}});
    if (detail_) detail_->issue = std::move(*answer);
  }
  load(cx);
  cx.notify();
}

void IssuePage::settle_unconfirmed_changes(const records::IssueEntry* held, ui::Window& window, Cx&) {
  for (const auto& change : unconfirmed_changes_) {
    if (held && holds_patch(*held, change.sent)) continue;
    notify_failure(window, kChangeFailureTitle, change.error);
    change_failure_ = api::failure_with_detail(change.error);
  }
  unconfirmed_changes_.clear();
}

void IssuePage::set_status(records::IssueStatus status, ui::Window& window, Cx& cx) {
  records::IssuePatch patch;
  patch.status = status;
  change([status](records::IssueEntry& e) { e.status = status; }, std::move(patch), window, cx);
}

void IssuePage::set_priority(records::IssuePriority priority, ui::Window& window, Cx& cx) {
  records::IssuePatch patch;
  patch.priority = priority;
  change([priority](records::IssueEntry& e) { e.priority = priority; }, std::move(patch), window, cx);
}

void IssuePage::toggle_label(const std::string& label_id, ui::Window& window, Cx& cx) {
  if (!detail_) return;
  auto ids = detail_->issue.label_ids;
  if (auto it = std::find(ids.begin(), ids.end(), label_id); it != ids.end()) ids.erase(it);
  else ids.push_back(label_id);
  set_labels(std::move(ids), window, cx);
}

void IssuePage::set_labels(std::vector<std::string> label_ids, ui::Window& window, Cx& cx) {
  records::IssuePatch patch;
  patch.label_ids = label_ids;
  change([ids = std::move(label_ids)](records::IssueEntry& e) { e.label_ids = ids; }, std::move(patch), window, cx);
}

void IssuePage::on_label_remove_click(std::size_t position, ui::Window& window, Cx& cx) {
  if (!detail_) return;
  auto ids = detail_->issue.label_ids;
  if (position >= ids.size()) return;
  ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(position));
  set_labels(std::move(ids), window, cx);
}

void IssuePage::set_due_date(std::optional<std::string> day, ui::Window& window, Cx& cx) {
  records::IssuePatch patch;
  patch.due_date.emplace(day);
  change([day](records::IssueEntry& e) { e.due_date = day; }, std::move(patch), window, cx);
}

void IssuePage::set_parent(std::optional<std::string> parent_id, ui::Window& window, Cx& cx) {
  records::IssuePatch patch;
  patch.parent_id.emplace(parent_id);
  change([parent_id](records::IssueEntry& e) { e.parent_id = parent_id; }, std::move(patch), window, cx);
}

void IssuePage::set_links(std::vector<records::IssueLink> links, ui::Window& window, Cx& cx) {
  records::IssuePatch patch;
  patch.links = links;
  change([links](records::IssueEntry& e) { e.links = links; }, std::move(patch), window, cx);
}

void IssuePage::remove_link(std::size_t index, ui::Window& window, Cx& cx) {
  if (!detail_) return;
  auto links = detail_->issue.links;
  if (index >= links.size()) return;
  links.erase(links.begin() + static_cast<std::ptrdiff_t>(index));
  set_links(std::move(links), window, cx);
}

void IssuePage::on_link_click(const records::IssueLink& link, Cx& cx) {
  using L = records::IssueLink;
  std::visit(
      [&](const auto& l) {
        using T = std::decay_t<decltype(l)>;
        if constexpr (std::is_same_v<T, L::Document>) {
          emit_open_page(page_location::Document{l.id}, cx);
        } else if constexpr (std::is_same_v<T, L::Space>) {
          emit_open_page(page_location::Space{l.id}, cx);
        } else if constexpr (std::is_same_v<T, L::Conversation>) {
          cx.emit(PageEvent{page_event::OpenConversation{l.id}});
        } else if constexpr (std::is_same_v<T, L::Pr> || std::is_same_v<T, L::Url>) {
          if (auto opener = cx.app().services().opener) (void)opener->open_url(l.url);
        }
      },
      static_cast<const L::variant&>(link));
}

void IssuePage::emit_open_page(PageLocation location, Cx& cx) { cx.emit(PageEvent{page_event::Open{std::move(location)}}); }

void IssuePage::toggle_archived(ui::Window& window, Cx& cx) {
  if (!detail_) return;
  const bool archiving = !detail_->issue.archived_at;
  records::IssuePatch patch;
  patch.archived = archiving;
  const auto at = now_ms();
  change(
      [archiving, at](records::IssueEntry& e) {
        if (archiving) e.archived_at = at;
        else e.archived_at.reset();
      },
      std::move(patch), window, cx);
  // An archived issue leaves the window for the active issues.
  if (archiving) cx.emit(PageEvent{page_event::Open{page_location::Issues{"active"}}});
}

// ---- comments, actions and their answers

void IssuePage::focus_comment_box(Cx& cx) {
  // What is typed next is the comment, not the window's one-key shortcuts (a "c" would open a
  // new issue and take the rest).
  if (ui::Window* w = window_ ? cx.app().window(*window_) : nullptr)
    cx.app().update_in(comment_editor_, w, [](BlockEditor& e, ui::Context<BlockEditor>& ecx) {
      if (!e.focused_field() && !e.blocks().empty()) e.focus_block(e.blocks().size() - 1, ecx);
    });
}

void IssuePage::send_comment(Cx& cx) {
  const std::string text = trimmed(cx.app().read(comment_editor_).export_markdown(cx.app()));
  if (!detail_) return;
  if (text.empty()) return focus_comment_box(cx);
  comment_failure_.reset();
  const auto now = now_ms();
  records::IssueComment pending;
  pending.id = "pending-" + std::to_string(now);
  pending.issue_id = detail_->issue.id;
  pending.author = "owner";
  pending.content = text;
  pending.created_at = now;
  detail_->comments.push_back(std::move(pending));
  if (ui::Window* w = window_ ? cx.app().window(*window_) : nullptr)
    cx.app().update_in(comment_editor_, w, [&](BlockEditor& e, ui::Context<BlockEditor>& ecx) {
      e.set_markdown("", *w, ecx);
      ecx.notify();
    });
  // The next comment is typed where the last one was: the keyboard would otherwise be on the
  // window, whose one-key shortcuts take the next letters. The box sits at the foot of the page,
  // under the comment just added: the page follows it down so that it stays in sight.
  focus_comment_box(cx);
  scroll_.scroll_to_bottom();
  // Kept until the host took it (the box's own draft becomes the sent one).
  drafts::Drafts::keep(cx.app(), comment_draft_key(), "a comment", sent_comment_fields(text));
  ++comments_in_flight_;
  cx.notify();
  run_host_call(
      client_,
      [id = detail_->issue.id, text](const api::client::Client& api) -> std::optional<core::AppError> {
        auto r = api::client::add_issue_comment(api, id, text);
        if (r) return std::nullopt;
        return std::move(r.error());
      },
      [text](IssuePage& page, std::optional<core::AppError> failure, Cx& pcx) {
        page.apply_comment_result(text, std::move(failure), pcx);
      },
      cx);
}

void IssuePage::apply_comment_result(std::string text, std::optional<core::AppError> failure, Cx& cx) {
  // A post that ended with no answer to read may have been stored all the same: the issue as
  // the host lists it next tells, and the comment stays on its way until then.
  if (failure && !failure->host_error() && detail_) {
    std::int64_t sent_ms = now_ms();
    for (const auto& c : detail_->comments)
      if (c.id.starts_with("pending-") && c.content == text) sent_ms = std::min(sent_ms, c.created_at);
    unanswered_comments_.push_back({std::move(text), sent_ms, std::move(*failure)});
    load(cx);
    cx.notify();
    return;
  }
  if (comments_in_flight_ > 0) --comments_in_flight_;
  if (!failure) drafts::Drafts::confirm_sent(cx.app(), comment_draft_key(), sent_comment_fields(text));
  if (failure) {
    if (detail_)
      std::erase_if(detail_->comments,
                    [&](const records::IssueComment& c) { return c.id.starts_with("pending-") && c.content == text; });
    ui::Window* w = window_ ? cx.app().window(*window_) : nullptr;
    if (w) give_back_comment(text, *w, cx);
    comment_failure_ = format_failure_text("Comment not sent", *failure);
    if (w) notify_failure(*w, "Comment not sent", *failure);
  }
  load(cx);
  cx.notify();
}

void IssuePage::give_back_comment(const std::string& text, ui::Window& window, Cx& cx) {
  const std::string typed = trimmed(cx.app().read(comment_editor_).export_markdown(cx.app()));
  if (typed == text) return;
  const bool had_keyboard = cx.app().read(comment_editor_).focused_field().has_value();
  // What was typed while the comment was on its way follows the unsent text after a blank line:
  // both stay, in the order they were written, and the kept draft holds both.
  cx.app().update_in(comment_editor_, &window, [&](BlockEditor& e, ui::Context<BlockEditor>& ecx) {
    e.set_markdown(typed.empty() ? text : text + "\n\n" + typed, window, ecx);
    ecx.notify();
  });
  if (!typed.empty()) keep_comment_draft(cx.app());
  if (had_keyboard) focus_comment_box(cx);
}

void IssuePage::settle_unanswered_comments(const records::IssueDetail* loaded, Cx& cx) {
  if (unanswered_comments_.empty()) return;
  auto unanswered = std::exchange(unanswered_comments_, {});
  ui::Window* w = window_ ? cx.app().window(*window_) : nullptr;
  std::vector<bool> taken(loaded ? loaded->comments.size() : 0, false);
  // Each of the host's comments stands for one post only; those still on their way keep theirs.
  if (loaded && detail_)
    for (const auto& c : detail_->comments) {
      if (!c.id.starts_with("pending-")) continue;
      if (std::ranges::any_of(unanswered, [&](const auto& u) { return u.text == c.content; })) continue;
      for (std::size_t i = 0; i < taken.size(); ++i)
        if (!taken[i] && could_be_post_of(loaded->comments[i], c.content, c.created_at)) {
          taken[i] = true;
          break;
        }
    }
  for (auto& u : unanswered) {
    if (comments_in_flight_ > 0) --comments_in_flight_;
    if (detail_) {
      const auto pending = std::ranges::find_if(detail_->comments, [&](const records::IssueComment& c) {
        return c.id.starts_with("pending-") && c.content == u.text;
      });
      if (pending != detail_->comments.end()) detail_->comments.erase(pending);
    }
    bool posted = false;
    for (std::size_t i = 0; i < taken.size() && !posted; ++i)
      if (!taken[i] && could_be_post_of(loaded->comments[i], u.text, u.sent_ms)) taken[i] = posted = true;
    if (posted) {
      drafts::Drafts::confirm_sent(cx.app(), comment_draft_key(), sent_comment_fields(u.text));
      if (w) {
        ui::kit::Notification n;
        n.message = "Comment posted: the host took it before its answer was lost, and the issue shows it.";
        ui::kit::push_notification(*w, std::move(n));
      }
      continue;
    }
    if (w) give_back_comment(u.text, *w, cx);
    comment_failure_ = format_failure_text("Comment not sent", u.failure);
    if (w) notify_failure(*w, "Comment not sent", u.failure);
  }
  cx.notify();
}

void IssuePage::move_in_progress(ui::Window& window, Cx& cx) { set_status(records::IssueStatus::InProgress, window, cx); }

void IssuePage::start_agent(ui::Window& window, Cx& cx) {
  if (!detail_) return;
  issues::StartRequest request;
  request.issue = detail_->issue;
  const auto linked = records::IssueEntry::find_linked_space(spaces_, request.issue);
  request.spaces = linked.spaces;
  request.preselected_space = linked.preselected;
  request.branch = linked.branch;
  request.on_started = [weak = cx.weak_view()](const records::StartedIssue& started, ui::Window&, ui::App& app) {
    (void)weak.update(app, [&](IssuePage& page, Cx& pcx) { page.apply_agent_started(started, pcx); });
  };
  (void)issues::StartState::open_dialog(client_, std::move(request), window, window.app());
}

void IssuePage::apply_agent_started(const records::StartedIssue& started, Cx& cx) {
  cx.emit(PageEvent{page_event::IssueChanged{started.issue}});
  // The host need not tell of the tab and conversation it made: the sidebar asks for its lists
  // now, so the new agent is listed at once rather than at its next minute's look.
  cx.emit(PageEvent{page_event::TabsChanged{}});
  cx.emit(PageEvent{page_event::OpenSpace{started.space_id, started.tab_id, started.conversation_id}});
  reload_requested_ = true;
  cx.notify();
}

void IssuePage::open_links_together(Cx& cx) {
  if (!detail_ || !window_) return;
  run_host_call(
      client_,
      [id = detail_->issue.id](const api::client::Client& api) {
        return api::client::get_pull_request_set(api, id);
      },
      [](IssuePage& page, core::Result<records::PullRequestSet> answer, ui::Window& w, Cx& pcx) {
        page.open_linked_requests(std::move(answer), w, pcx);
      },
      window_, cx);
}

void IssuePage::open_linked_requests(core::Result<records::PullRequestSet> answer, ui::Window& window, Cx& cx) {
  if (!answer) {
    std::fprintf(stderr, "could not list the issue's linked requests: %s\n", answer.error().message().c_str());
    // The button did nothing the user can see otherwise.
    notify_failure(window, "Could not open the requests", answer.error());
    return;
  }
  // Each through the window's page opener, which gives each a tab of its own: one page after
  // another in the page's own place would leave only one of them open.
  for (auto& page : IssuePage::collect_pull_request_pages(*answer))
    page_link::open_page_via_handler(records::SavedPage(std::move(page)), window, cx.app());
}

// ---- prompts and menus

void IssuePage::reload_after(ui::WeakView<IssuePage> weak, ui::App& app) {
  (void)weak.update(app, [](IssuePage& page, Cx& pcx) {
    page.reload_requested_ = true;
    pcx.notify();
  });
}

void IssuePage::prompt_new_label(ui::Window& window, Cx& cx) {
  if (!detail_) return;
  const auto& issue = detail_->issue;
  dialogs::PromptRequest request;
  request.title = "New label";
  request.placeholder = "Bug";
  request.submit_label = "Create label";
  // The label's colour and the issue's labels as they are now: the submit works on these copies.
  NewLabelContext context{client_, issue.id, issue.workspace_id, issue.label_ids,
                          std::string(tasks::prompts::label_color(labels_.size()))};
  request.on_submit = std::make_shared<const dialogs::PromptSubmit>(
      [context = std::move(context)](const std::string& text) { return submit_new_label(context, text); });
  request = std::move(request).then([weak = cx.weak_view()](ui::Window&, ui::App& app) { reload_after(weak, app); });
  dialogs::open_prompt(std::move(request), window);
}

void IssuePage::prompt_due_date(ui::Window& window, Cx& cx) {
  if (!detail_) return;
  dialogs::PromptRequest request;
  request.title = "Due date";
  request.hint = "A day as YYYY-MM-DD; empty clears it.";
  request.placeholder = "YYYY-MM-DD";
  request.text = detail_->issue.due_date.value_or("");
  request.submit_label = "Set";
  request.on_submit = std::make_shared<const dialogs::PromptSubmit>(
      [api = client_, id = detail_->issue.id](std::string text) { return submit_due_date(api, id, text); });
  request = std::move(request).then([weak = cx.weak_view()](ui::Window&, ui::App& app) { reload_after(weak, app); });
  dialogs::open_prompt(std::move(request), window);
}

core::Result<void> IssuePage::submit_new_label(const NewLabelContext& context, const std::string& text) {
  const std::string name(core::trim(text));
  if (name.empty()) return core::fail(api::plain_refusal("Name the label."));
  auto label = api::client::create_issue_label(context.client, context.workspace_id, name, context.color);
  if (!label) return std::unexpected(std::move(label.error()));
  records::IssuePatch patch;
  patch.label_ids = context.label_ids;
  patch.label_ids->push_back(label->id);
  if (auto r = api::client::update_issue(context.client, context.issue_id, patch); !r) return std::unexpected(std::move(r.error()));
  return {};
}

core::Result<void> IssuePage::submit_due_date(const api::client::Client& api, const std::string& issue_id,
                                              std::string_view text) {
  auto day = parse_due_date(text);
  if (!day) return core::fail(api::plain_refusal(day.error().message()));
  records::IssuePatch patch;
  patch.due_date = std::move(*day);
  if (auto r = api::client::update_issue(api, issue_id, patch); !r) return std::unexpected(std::move(r.error()));
  return {};
}

core::Result<void> IssuePage::submit_address_link(const api::client::Client& api, const std::string& issue_id,
                                                  std::vector<records::IssueLink> links, std::string_view text) {
  records::IssuePatch patch;
  links.push_back(records::IssueLink::Url{std::string(core::trim_unicode(text)), std::nullopt});
  patch.links = std::move(links);
  if (auto r = api::client::update_issue(api, issue_id, patch); !r) return std::unexpected(std::move(r.error()));
  return {};
}

void IssuePage::prompt_address_link(ui::Window& window, Cx& cx) {
  if (!detail_) return;
  dialogs::PromptRequest request;
  request.title = "Link a URL";
  request.placeholder = "https://";
  request.submit_label = "Link";
  request.on_submit = std::make_shared<const dialogs::PromptSubmit>(
      [api = client_, id = detail_->issue.id, links = detail_->issue.links](std::string text) {
        return submit_address_link(api, id, links, text);
      });
  request = std::move(request).then([weak = cx.weak_view()](ui::Window&, ui::App& app) { reload_after(weak, app); });
  dialogs::open_prompt(std::move(request), window);
}

void IssuePage::show_menu(std::vector<menu::MenuEntry> entries, float width, Anchor anchor,
                                ui::Window& window, Cx& cx) {
  const Look look(cx.app());
  const ui::Bounds& b = *anchor_cell(anchor);
  const ui::Point at{b.origin.x, b.origin.y + b.size.height + look.zoomed(4)};
  // The press on this button that just closed the open menu must not open it again.
  if (menu::consume_recent_dismissal(cx.app(), at)) return;
  auto opened =
      menu::open_popup_menu(at, look.zoomed(width), std::move(entries), window, cx, &IssuePage::close_menu);
  views::ui::close_menu_slot(open_menu_);
  open_menu_ = std::move(opened);
  parent_query_.reset();
  cx.notify();
}

void IssuePage::close_menu(IssuePage& page) {
  views::ui::close_menu_slot(page.open_menu_);
  page.open_menu_.reset();
  page.parent_query_.reset();
}

namespace {

using Weak = ui::WeakView<IssuePage>;

// A menu choice that runs on the page, in the window it was made in; a closed page drops it.
template <typename F>
auto on_page_choice(Weak weak, F f) {
  return [weak, f](auto value, ui::Window& w, ui::App& app) {
    (void)weak.update_in(app, w, [&](IssuePage& p, ui::Context<IssuePage>& pcx) { f(p, std::move(value), w, pcx); });
  };
}
template <typename F>
auto on_page_action(Weak weak, F f) {
  return [weak, f](ui::Window& w, ui::App& app) {
    (void)weak.update_in(app, w, [&](IssuePage& p, ui::Context<IssuePage>& pcx) { f(p, w, pcx); });
  };
}

}  // namespace

void IssuePage::open_status_menu(records::IssueStatus shown, ui::Window& window, Cx& cx) {
  show_menu(views::issues::build_status_menu_entries(cx.app(), shown,
                                 on_page_choice(cx.weak_view(), [](IssuePage& p, records::IssueStatus s, ui::Window& w,
                                                                   Cx& c) { p.set_status(s, w, c); })),
                  kMenuWidth, Anchor::Status, window, cx);
}

void IssuePage::open_priority_menu(records::IssuePriority shown, ui::Window& window, Cx& cx) {
  if (!detail_) return;
  show_menu(views::issues::build_priority_menu_entries(cx.app(), shown,
                                   on_page_choice(cx.weak_view(), [](IssuePage& p, records::IssuePriority v, ui::Window& w,
                                                                     Cx& c) { p.set_priority(v, w, c); })),
                  kMenuWidth, Anchor::Priority, window, cx);
}

void IssuePage::open_labels_menu(std::vector<std::string> label_ids, ui::Window& window, Cx& cx) {
  if (!detail_) return;
  const auto weak = cx.weak_view();
  auto entries = label_entries(cx.app(), labels_, label_ids,
                               on_page_choice(weak, [](IssuePage& p, std::string id, ui::Window& w, Cx& c) { p.toggle_label(id, w, c); }),
                               on_page_action(weak, [](IssuePage& p, ui::Window& w, Cx& c) { p.prompt_new_label(w, c); }));
  if (labels_failure_) {
    std::vector<menu::MenuEntry> failed;
    failed.push_back(menu::MenuEntry::heading_item("Could not load the labels: " + *labels_failure_ + "."));
    failed.push_back(menu::MenuEntry::item("Retry").on_select(
        on_page_action(weak, [](IssuePage& p, ui::Window&, Cx& c) { p.load_labels(c); })));
    failed.push_back(menu::MenuEntry::separator());
    entries.insert(entries.begin(), std::make_move_iterator(failed.begin()), std::make_move_iterator(failed.end()));
  }
  show_menu(std::move(entries), kMenuWidth, Anchor::Labels, window, cx);
}

void IssuePage::open_due_date_menu(ui::Window& window, Cx& cx) {
  if (!detail_) return;
  const auto weak = cx.weak_view();
  show_menu(due_entries(local_today(), detail_->issue.due_date.has_value(),
                              on_page_choice(weak, [](IssuePage& p, std::optional<std::string> d, ui::Window& w, Cx& c) {
                                p.set_due_date(std::move(d), w, c);
                              }),
                              on_page_action(weak, [](IssuePage& p, ui::Window& w, Cx& c) { p.prompt_due_date(w, c); })),
                  kMenuWidth, Anchor::Due, window, cx);
}

void IssuePage::open_parent_menu(ui::Window& window, Cx& cx) {
  if (!detail_) return;
  show_menu(views::issues::render_issue_picker_entries(
                      cx.app(), parent_candidates(detail_->issue, issues()),
                      on_page_choice(cx.weak_view(), [](IssuePage& p, std::string id, ui::Window& w, Cx& c) { p.set_parent(id, w, c); })),
                  kParentMenuWidth, Anchor::Parent, window, cx);
  if (open_menu_) parent_query_.emplace();
}

void IssuePage::type_in_parent_menu(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx) {
  if (!detail_ || !parent_query_ || !open_menu_) return;
  const auto& k = event.keystroke;
  if (k.modifiers.control || k.modifiers.alt || k.modifiers.platform) return;
  std::string query = *parent_query_;
  if (k.key == "backspace") {
    if (query.empty()) return;
    // Drop the last whole character, never half of one.
    std::size_t cut = query.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(query[cut]) & 0xC0) == 0x80) --cut;
    query.erase(cut);
  } else if (k.key_char && !k.key_char->empty() && static_cast<unsigned char>((*k.key_char)[0]) >= 0x20 &&
             (*k.key_char)[0] != 0x7f) {
    query += *k.key_char;
  } else {
    return;
  }
  window.stop_propagation();
  // The menu opens with the first open issues only; what the user types reaches the others.
  auto entries = views::issues::render_issue_picker_entries(
      cx.app(), find_parent_candidates(detail_->issue, issues(), query),
      on_page_choice(cx.weak_view(), [](IssuePage& p, std::string id, ui::Window& w, Cx& c) { p.set_parent(id, w, c); }));
  if (!query.empty()) {
    entries.insert(entries.begin(), menu::MenuEntry::separator());
    entries.insert(entries.begin(), menu::MenuEntry::heading_item(query));
  }
  show_menu(std::move(entries), kParentMenuWidth, Anchor::Parent, window, cx);
  if (open_menu_) parent_query_ = std::move(query);
}

void IssuePage::open_parent(const std::string& parent_id, Cx& cx) { ui::emit_open_issue_page(parent_id, cx); }

void IssuePage::clear_parent(ui::Window& window, Cx& cx) { set_parent(std::nullopt, window, cx); }

void IssuePage::open_link_menu(ui::Window& window, Cx& cx) {
  if (!detail_) return;
  const auto weak = cx.weak_view();
  const auto spaces = records::SpaceListing::collect_all_spaces(spaces_);
  // Each entry keeps the links the issue had when the menu was built and adds its link to them.
  show_menu(link_entries(detail_->issue.workspace_id, documents_, spaces, detail_->issue.links,
                               on_page_action(weak, [](IssuePage& p, ui::Window& w, Cx& c) { p.prompt_address_link(w, c); }),
                               [weak](records::IssueLink link, std::vector<records::IssueLink> links, ui::Window& w, ui::App& a) {
                                 links.push_back(std::move(link));
                                 (void)weak.update_in(a, w, [&](IssuePage& p, Cx& c) { p.set_links(std::move(links), w, c); });
                               }),
                  kMenuWidth, Anchor::Link, window, cx);
}

void IssuePage::request_sub_issue(Cx& cx) {
  if (!detail_) return;
  // No preset status (255): the form starts on its own default.
  cx.emit(PageEvent{page_event::NewIssue{detail_->issue.workspace_id, detail_->issue.id, 255}});
}

IssueProperties::IssueProperties(ui::WeakView<IssuePage> page, ui::Context<IssueProperties>&) : page_(std::move(page)) {}

ui::AnyElement IssueProperties::render(ui::Window&, ui::Context<IssueProperties>& cx) {
  // Without the page or its issue the column stays empty: the page body says whether the issue
  // is coming, failed or does not exist, and offers the one Retry.
  // The empty column still takes the whole width it is given, as the filled one does.
  auto page = page_.upgrade();
  if (!page) return ui::AnyElement(ui::div().w_full());
  const IssuePage& p = page->read(cx.app());
  if (!p.issue()) return ui::AnyElement(ui::div().w_full());
  // The page builds the rows from a copy of its issue, dropped once they are built.
  const records::IssueEntry copy = *p.issue();
  return ui::AnyElement(
      ui::div().w_full().p(ui::rems(1)).child(IssueProperties::render_panel(p, copy, page_, cx.app())));
}

std::optional<ui::AnyView> properties_view_of(const ui::AnyView& page, ui::App& app) {
  auto issue = page.downcast<IssuePage>();
  if (!issue) return std::nullopt;
  return ui::AnyView(issue->read(app).properties());
}

std::optional<ui::AnyView> build_issue_page(const PageRequest& request, ui::Window& window, ui::App& app) {
  const auto* location = std::get_if<page_location::Issue>(&request.location);
  if (!location) return std::nullopt;
  return ui::AnyView(app.new_view<IssuePage>([&](Cx& cx) { return IssuePage(host_api(app), location->id, window, cx); }));
}

}  // namespace views::pages::issue
