#include "views/editor/block_editor_host_hooks.hpp"
#include "core/strings.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/open_page.hpp"
#include "views/common/forge_text/forge_text.hpp"
#include "views/host_call.hpp"
#include "views/pages/editor/editor_page.hpp"

#include <algorithm>
#include <cctype>
#include <span>

#include "api/client_documents.hpp"
#include "api/client_host.hpp"
#include "api/failure.hpp"
#include "api/client_issues.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "json/json.hpp"
#include "theme/colors.hpp"
#include "ui/channel.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/look.hpp"
#include "views/drafts.hpp"
#include "views/tasks/app_task.hpp"
#include "views/host_session.hpp"
#include "views/menu/document_entries.hpp"
#include "views/model/issues/issue_texts.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::sidebar {

// A "Link to" entry of the editor details' "Add link" menu: toggles the page's link, while the
// page is there. The sidebar's document rows have their own, which goes through the sidebar.
menu::MenuEntry make_toggle_menu_entry_twin(const ui::WeakView<pages::editor::EditorPage>& page,
                                            std::span<const records::DocumentLink> links,
                                            records::DocumentLinkKind kind, const std::string& target_id,
                                            const std::string& name, std::string icon) {
  return menu::make_link_toggle_entry(
      links, records::DocumentLink{kind, target_id}, name, std::move(icon),
      [page](const records::DocumentLink& link, ui::Window& w, ui::App& app) {
        (void)page.update(app, [&](pages::editor::EditorPage& p, pages::editor::EditorPage::Cx& pcx) {
          p.toggle_link(link, w, pcx);
        });
      });
}

}  // namespace views::sidebar

namespace views::pages::editor {

using block_editor::BlockEditor;
using block_editor::BlockEditorEvent;
using Cx = EditorPage::Cx;
using views::sidebar::make_toggle_menu_entry_twin;

// One "Link to" entry per group of the workspace, in listing order, on when the page links it.
std::vector<menu::MenuEntry> make_group_link_entries(const std::vector<std::pair<std::string, std::string>>& groups,
                                                     std::span<const records::DocumentLink> links,
                                                     const ui::WeakView<EditorPage>& page) {
  std::vector<menu::MenuEntry> out;
  out.reserve(groups.size());
  for (const auto& [id, name] : groups)
    out.push_back(make_toggle_menu_entry_twin(page, links, records::DocumentLinkKind::Group, id, name, "folder"));
  return out;
}

namespace {

std::vector<std::string> document_titles(const PlaceContext& context) {
  return records::DocumentEntry::collect_document_titles(context.documents);
}

// The fields of a draft: only the parts that differ from what the host holds.
std::vector<state::DraftField> draft_fields(const std::optional<std::string>& title, const std::optional<std::string>& content) {
  std::vector<state::DraftField> fields;
  if (title) fields.push_back({"title", *title});
  if (content) fields.push_back({"content", *content});
  return fields;
}

std::string draft_label(std::string_view title) { return title.empty() ? std::string("Untitled") : std::string(title); }

std::optional<std::string> workspace_of(const PlaceContext& context) {
  if (context.documents.empty()) return std::nullopt;
  return context.documents.front().workspace_id;
}

}  // namespace

std::vector<std::string> EditorPage::collect_selected_issue_ids(
    const std::vector<std::pair<std::string, std::uint8_t>>& attachments, const std::unordered_set<std::string>& selected) {
  std::vector<std::string> out;
  for (const auto& [id, kind] : attachments)
    if (kind == 1 && selected.contains(id)) out.push_back(id);
  return out;
}

LinkTarget classify_link(std::string_view target) {
  if (auto ref = state::issue_view::parse_entity_ref(target))
    return {ref->first == "doc" ? LinkTarget::Kind::Document : LinkTarget::Kind::Issue, std::move(ref->second)};
  if (target.size() < 5) return {};
  if (target.starts_with("wiki:")) {
    const std::string name = ::strings::replace_text(target.substr(5), "%20", " ");
    return {LinkTarget::Kind::Wiki, core::to_lower_unicode(core::trim_unicode(name))};
  }
  if (target.size() >= 7 &&
      (target.starts_with("http://") || target.starts_with("https://") || target.starts_with("mailto:")))
    return {LinkTarget::Kind::Web, std::string(target)};
  return {};
}

std::string joined_title_text(std::string_view title, std::size_t* caret) {
  std::string out;
  out.reserve(title.size());
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < title.size();) {
    if (caret && !at && i == *caret) at = out.size();
    if (title[i] != '\r' && title[i] != '\n') {
      out += title[i++];
      continue;
    }
    const std::size_t run = i;
    while (i < title.size() && (title[i] == '\r' || title[i] == '\n')) ++i;
    // One blank for the run, unless it would open the text, follow a blank, stand before one or
    // end the text.
    if (!out.empty() && out.back() != ' ' && i < title.size() && title[i] != ' ') out += ' ';
    if (caret && !at && *caret > run && *caret <= i) at = out.size();
  }
  if (caret) *caret = at.value_or(out.size());
  return out;
}

std::vector<records::DocumentLink> toggled_links(std::vector<records::DocumentLink> links,
                                                 const records::DocumentLink& link) {
  if (const auto at = std::find(links.begin(), links.end(), link); at != links.end()) links.erase(at);
  else links.push_back(link);
  return links;
}

EditorPage::EditorPage(api::client::Client api, std::string document_id, PlaceContext context, Cx& cx)
    : api_(std::move(api)),
      document_id_(std::move(document_id)),
      context_(std::move(context)),
      title_(cx.app().new_view<ui::kit::InputState>([](ui::Context<ui::kit::InputState>&) {
        ui::kit::InputState state;
        state.placeholder("Untitled").multi_line(1, 12);
        return state;
      })),
      editor_(build_block_editor(cx)),
      details_(cx.app().new_view<DocumentDetailsView>(
          [weak = cx.weak_view()](ui::Context<DocumentDetailsView>&) { return DocumentDetailsView(weak); })) {
  editor_.update(cx.app(), [&](BlockEditor& e, ui::Context<BlockEditor>&) { e.follow_caret_in(scroll_handle_); });
  subscriptions_.push_back(cx.subscribe<ui::kit::InputChangeEvent>(
      title_, [](EditorPage& page, const auto&, const ui::kit::InputChangeEvent& e, Cx& pcx) { page.on_title_event(e, pcx); }));
  subscriptions_.push_back(cx.subscribe<BlockEditorEvent>(
      editor_, [](EditorPage& page, const auto&, const BlockEditorEvent& event, Cx& pcx) { page.on_editor_event(event, pcx); }));
  subscriptions_.push_back(cx.subscribe<ui::kit::InputEnterEvent>(
      title_, [](EditorPage& page, const auto&, const ui::kit::InputEnterEvent& e, Cx& pcx) { page.on_title_event(e, pcx); }));
  cx.on_release([](EditorPage& page, ui::App& app) { page.flush_on_release(app); });
}

ui::View<BlockEditor> EditorPage::build_block_editor(Cx& cx) const {
  auto editor = cx.app().new_view<BlockEditor>([](ui::Context<BlockEditor>& ecx) { return BlockEditor(ecx); });
  editor.update(cx.app(), [&](BlockEditor& e, ui::Context<BlockEditor>& ecx) {
    e.set_diagram_renderer([api = api_](const std::string& source, const json::Value& palette) {
      return block_editor::host_render_diagram(api, source, palette);
    }, ecx);
    e.set_document_titles(document_titles(context_));
    e.set_mention_source([api = api_] { return block_editor::host_list_mentionables(api); }, workspace_of(context_));
    e.set_path_fetcher([api = api_](const std::string& path) { return block_editor::host_fetch_bytes(api, path); });
    e.set_writing_generator(block_editor::ai::host_writing_backend(api_));
  });
  return editor;
}

// ---- load -------------------------------------------------------------------------------------

void EditorPage::load(bool focus, Cx& cx) {
  // Asked again after a failure with nothing shown: the page shows it is loading once more.
  if (!detail_ && load_state_ == LoadState::Failed) load_state_ = LoadState::Loading;
  load_task_ = tasks::start_view_task(
      cx, [api = api_, id = document_id_] { return api::client::get_document(api, id); },
      [focus](EditorPage& page, core::Result<records::DocumentDetail> answer, ui::Window& window, Cx& pcx) {
        page.apply_loaded_document(std::move(answer), focus, window, pcx);
      });
}

void EditorPage::apply_loaded_document(core::Result<records::DocumentDetail> answer, bool focus, ui::Window& window,
                                       Cx& cx) {
  if (!answer) {
    if (answer.error().message().find("not found") != std::string::npos)
      load_state_ = LoadState::Missing;
    else if (!detail_) load_state_ = LoadState::Failed;
    load_failure_ = api::load_failure_reason(answer.error());
    cx.notify();
    return;
  }
  if (detail_ && has_unsaved_changes(cx.app())) return;  // the user's edits win
  records::DocumentDetail loaded = std::move(*answer);
  std::string title = loaded.document.title;
  if (title == "Untitled" && loaded.content.empty()) title.clear();
  fill_title_input(title, window, cx);
  cx.app().update_in(editor_, &window,
                     [&](BlockEditor& e, ui::Context<BlockEditor>& ecx) { e.set_markdown(loaded.content, window, ecx); });
  body_edited_ = false;
  ++body_version_;
  saved_title_ = title;
  saved_content_ = loaded.content;
  detail_ = std::move(loaded);
  load_state_ = LoadState::Loaded;
  restore_draft(window, cx);
  load_backlinks(cx);
  load_attachments(cx);
  // A dialog the user opened while the document came keeps the keyboard: the caret is theirs.
  bool in_dialog = false;
  for (const auto& context : window.context_stack()) in_dialog |= context.contains("Dialog");
  const bool keys_on_page = focus_handle_.contains_focused(window);
  if (focus && !in_dialog) {
    if (title.empty()) {
      focus_title_input(window, cx);
      // What was typed while the page opened belongs in the title it now shows.
      cx.emit(PageEvent{page_event::TitleTakesKeys{}});
    } else {
      focus_handle_.focus(window);
    }
  }
  give_early_keys(title.empty(), keys_on_page, window, cx);
  cx.notify();
}

void EditorPage::give_early_keys(bool into_title, bool keys_on_page, ui::Window& window, Cx& cx) {
  if (early_keys_.empty()) return;
  std::vector<core::Keystroke> keys = std::move(early_keys_);
  early_keys_.clear();
  // Typed on the page: they go where the caret now is, unless the user has gone on to a field
  // elsewhere (a dialog, the sidebar), where they were never meant to land.
  if (!keys_on_page) return;
  if (into_title) {
    focus_title_input(window, cx);
  } else {
    // Typed into the body the user clicked: at the end of the text they were looking at.
    const std::size_t blocks = cx.app().read(editor_).blocks().size();
    if (blocks == 0) {
      focus_title_input(window, cx);
    } else {
      cx.app().update_in(editor_, &window, [&](BlockEditor& e, ui::Context<BlockEditor>& ecx) {
        e.focus_block(blocks - 1, ecx);
      });
    }
  }
  // The field takes text once it has been drawn with the keyboard.
  window.on_next_frame([keys = std::move(keys)](ui::Window& w, ui::App&) {
    for (const auto& k : keys) (void)w.dispatch_keystroke(k);
  });
  window.refresh();
}

void EditorPage::fill_title_input(const std::string& title, ui::Window& window, Cx& cx) {
  ui::set_input_text(cx.app(), title_, title, &window);
}

void EditorPage::focus_title_input(ui::Window& window, Cx& cx) {
  cx.app().update_in(title_, &window, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& scx) {
    s.focus(window, scx);
  });
}

void EditorPage::load_attachments(Cx& cx) {
  const std::size_t known = attachments_.size();
  attachments_task_ = tasks::start_view_task(
      cx,
      [api = api_, id = document_id_] {
        // A failed list reads as no attachments; nothing is shown for it.
        auto list = api::client::list_document_attachments(api, id);
        return list ? std::move(*list) : std::vector<records::DocumentAttachment>{};
      },
      [known](EditorPage& page, std::vector<records::DocumentAttachment> list, Cx& acx) {
        page.apply_attachment_list(std::move(list), known, acx);
      });
}

void EditorPage::apply_attachment_list(std::vector<records::DocumentAttachment> listed, std::size_t known, Cx& cx) {
  // The attachments known before the list was asked for are replaced by its answer, so one
  // deleted on the host, or a list that failed, leaves no card that looks as it did; only a file
  // attached while the list was on its way is added to it.
  for (std::size_t i = known; i < attachments_.size(); ++i) {
    const auto& mine = attachments_[i];
    if (std::none_of(listed.begin(), listed.end(), [&](const auto& a) { return a.id == mine.id; })) listed.push_back(mine);
  }
  attachments_ = std::move(listed);
  cx.app().update(editor_, [&](BlockEditor& e, ui::Context<BlockEditor>& ecx) { e.set_attachments(attachments_, ecx); });
}

std::pair<std::string, std::string> EditorPage::current_title_and_content(ui::App& app) const {
  std::string title = app.read(title_).text();
  std::string content = body_edited_ ? app.read(editor_).export_markdown(app) : saved_content_;
  return {std::move(title), std::move(content)};
}

bool EditorPage::has_unsaved_changes(ui::App& app) const {
  const auto [title, content] = current_title_and_content(app);
  return title != saved_title_ || content != saved_content_;
}

// ---- edits and saves --------------------------------------------------------------------------

void EditorPage::on_editor_event(const BlockEditorEvent& event, Cx& cx) {
  switch (event.kind) {
    case BlockEditorEvent::Kind::Changed:
      body_edited_ = true;
      ++body_version_;
      schedule_save(cx);
      return;
    case BlockEditorEvent::Kind::OpenLink: return open_link(event.target, cx);
    case BlockEditorEvent::Kind::OpenAttachment: return open_attachment(event.target, event.open, cx);
    case BlockEditorEvent::Kind::OpenWritingSettings:
      return ui::emit_open_writing_settings(cx);
    case BlockEditorEvent::Kind::Submit: return;
  }
}

void EditorPage::on_title_event(const ui::kit::InputChangeEvent&, Cx& cx) {
  views::ui::join_title_lines(title_, cx.app());
  schedule_save(cx);
}

void EditorPage::on_title_event(const ui::kit::InputEnterEvent&, Cx& cx) {
  ui::Window* window = window_ ? cx.app().window(*window_) : nullptr;
  if (!window) return;
  const auto& blocks = cx.app().read(editor_).blocks();
  if (blocks.empty()) return;
  cx.app().update_in(blocks.front().field, window, [&](rich_text::RichField& f, ui::Context<rich_text::RichField>& fcx) {
    f.focus_at(0, *window, fcx);
  });
}

std::string EditorPage::draft_key() const { return "document:" + document_id_; }

void EditorPage::restore_draft(ui::Window& window, Cx& cx) {
  if (restored_draft_) return;
  const state::Draft* draft = drafts::Drafts::find(cx.app(), draft_key());
  if (!draft) return;
  const std::string* title = draft->field("title");
  const std::string* content = draft->field("content");
  // The host holds it already (its answer to the save was what got lost): nothing to restore.
  if ((!title || *title == saved_title_) && (!content || *content == saved_content_)) {
    drafts::Drafts::confirm(cx.app(), draft_key());
    return;
  }
  restored_draft_ = true;
  if (title) {
    const std::string text = *title;
    ui::set_input_text(cx.app(), title_, text, &window);
  }
  if (content) {
    const std::string text = *content;
    cx.app().update_in(editor_, &window, [&](BlockEditor& e, ui::Context<BlockEditor>& ecx) { e.set_markdown(text, window, ecx); });
    body_edited_ = true;
    ++body_version_;
  }
  save_state_ = SaveState::NotSaved;
  save_failure_ = "the host has not confirmed it yet";
}

void EditorPage::save_restored_draft(Cx& cx) {
  restored_draft_ = false;
  save_state_ = SaveState::Saving;
  save_failure_.clear();
  save_now(cx);
  cx.notify();
}

void EditorPage::discard_restored_draft(ui::Window& window, Cx& cx) {
  restored_draft_ = false;
  drafts::Drafts::confirm(cx.app(), draft_key());
  drafts::Drafts::set_typing(cx.app(), draft_key(), false);
  save_task_ = {};
  save_write_ = {};  // the discarded text being written goes nowhere
  keep_task_ = {};
  keep_write_ = {};
  keep_pending_ = false;
  kept_edits_ = edits_;
  const std::string title = saved_title_, content = saved_content_;
  fill_title_input(title, window, cx);
  cx.app().update_in(editor_, &window, [&](BlockEditor& e, ui::Context<BlockEditor>& ecx) { e.set_markdown(content, window, ecx); });
  body_edited_ = false;
  ++body_version_;
  save_state_ = SaveState::Saved;
  save_failure_.clear();
  cx.notify();
}

void EditorPage::schedule_save(Cx& cx) {
  if (!detail_) return;  // edits before the first load are not sent
  // Until the save goes out the text is only on screen: the window asks before it closes.
  drafts::Drafts::set_typing(cx.app(), draft_key(), true);
  ++edits_;
  restored_draft_ = false;
  save_state_ = SaveState::Saving;
  save_failure_.clear();
  save_task_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<EditorPage> task) -> ui::Task<> {
    auto wait = task.timer(kSaveDelay);
    co_await wait;
    (void)task.update([](EditorPage& page, Cx& pcx) { page.save_now(pcx); });
  });
  // The save waits for a pause in the typing; the text is kept on this computer meanwhile, so
  // that a crash while typing goes on does not take it.
  if (!keep_pending_) {
    keep_pending_ = true;
    keep_task_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<EditorPage> task) -> ui::Task<> {
      auto wait = task.timer(kKeepDelay);
      co_await wait;
      (void)task.update([](EditorPage& page, Cx& pcx) { page.keep_typed(pcx); });
    });
  }
  cx.notify();
}

void EditorPage::keep_typed(Cx& cx) {
  keep_pending_ = false;
  std::string title = cx.app().read(title_).text();
  const std::uint64_t edits = edits_;
  if (!body_edited_) return keep_typed_text(title, saved_content_, edits, cx);
  block_editor::ExportSnapshot blocks;
  cx.app().update(editor_, [&](BlockEditor& e, ui::Context<BlockEditor>&) { blocks = e.snapshot_export_blocks(); });
  keep_write_ = tasks::start_view_task(
      cx,
      [blocks = std::move(blocks)]() mutable {
        std::string content = BlockEditor::write_export_snapshot(blocks);
        blocks = {};
        return content;
      },
      [title = std::move(title), edits](EditorPage& page, std::string content, Cx& pcx) {
        page.keep_typed_text(title, content, edits, pcx);
      });
}

void EditorPage::keep_typed_text(const std::string& title, const std::string& content, std::uint64_t edits, Cx& cx) {
  if (edits <= kept_edits_ || !detail_ || restored_draft_) return;
  if (title == saved_title_ && content == saved_content_) return;  // nothing the host lacks
  std::optional<std::string> t, c;
  if (title != saved_title_) t = title;
  if (content != saved_content_) c = content;
  kept_edits_ = edits;
  drafts::Drafts::keep(cx.app(), draft_key(), draft_label(title), draft_fields(t, c));
}

void EditorPage::save_now(Cx& cx) {
  std::string title = cx.app().read(title_).text();
  const std::uint64_t edits = edits_;
  if (!body_edited_) return send_save(std::move(title), saved_content_, edits, cx);
  // A long document is written as markdown on another thread from its blocks as they stand; what
  // is typed meanwhile waits for the next save.
  block_editor::ExportSnapshot blocks;
  cx.app().update(editor_, [&](BlockEditor& e, ui::Context<BlockEditor>&) { blocks = e.snapshot_export_blocks(); });
  save_write_ = tasks::start_view_task(
      cx,
      [blocks = std::move(blocks)]() mutable {
        std::string content = BlockEditor::write_export_snapshot(blocks);
        blocks = {};  // read: the fields may change their texts in place again
        return content;
      },
      [title = std::move(title), edits](EditorPage& page, std::string content, Cx& pcx) {
        page.send_save(title, std::move(content), edits, pcx);
      });
}

void EditorPage::send_save(std::string title, std::string content, std::uint64_t edits, Cx& cx) {
  // Edits made since the text was taken are not in it: they keep the page saving and the window
  // asking before it closes until their own save.
  const bool current = edits == edits_;
  if (title == saved_title_ && content == saved_content_) {
    if (!current) return;
    kept_edits_ = std::max(kept_edits_, edits);  // a text kept from before it would be older
    drafts::Drafts::confirm(cx.app(), draft_key());
    drafts::Drafts::set_typing(cx.app(), draft_key(), false);
    save_state_ = SaveState::Saved;
    cx.notify();
    return;
  }
  std::optional<std::string> t, c;
  if (title != saved_title_) t = title;
  if (content != saved_content_) c = content;
  // The text is kept on this computer until the host confirms it: a refusal, a host that never
  // answers or a window closed meanwhile loses none of it.
  auto fields = draft_fields(t, c);
  // A text kept while the typing went on after this one was taken stays the draft.
  if (edits >= kept_edits_) {
    kept_edits_ = edits;
    drafts::Drafts::keep(cx.app(), draft_key(), draft_label(title), fields);
  }
  if (current) drafts::Drafts::set_typing(cx.app(), draft_key(), false);
  // Its own slot: this runs inside the pending save's task, which must not be replaced under itself.
  save_call_ = tasks::start_view_task(
      cx, [api = api_, id = document_id_, t = std::move(t), c = std::move(c)] { return api::client::update_document(api, id, t, c, std::nullopt); },
      [title = std::move(title), content = std::move(content), fields = std::move(fields), edits](
          EditorPage& page, core::Result<records::DocumentDetail> answer, Cx& pcx) {
        page.apply_save_answer(std::move(answer), title, content, fields, edits, pcx);
      });
}

void EditorPage::apply_save_answer(core::Result<records::DocumentDetail> answer, const std::string& title,
                                   const std::string& content, const std::vector<state::DraftField>& fields,
                                   std::uint64_t edits, Cx& cx) {
  if (!answer) {
    save_state_ = SaveState::NotSaved;
    save_failure_ = api::failure_with_detail(answer.error());
    cx.notify();
    return;
  }
  saved_title_ = title;
  saved_content_ = content;
  drafts::Drafts::confirm_sent(cx.app(), draft_key(), fields);
  cx.emit(PageEvent{page_event::DocumentChanged{answer->document}});
  detail_ = std::move(*answer);
  // Nothing was edited after the text sent was taken: the page holds what the host now has.
  if (edits == edits_) save_state_ = SaveState::Saved;
  // The side panel is a view of its own: told now, its words and times agree with "Saved".
  redraw_details(cx.app());
  cx.notify();
}

void EditorPage::flush_on_release(ui::App& app) {
  drafts::Drafts::set_typing(app, draft_key(), false);
  // A draft restored from an earlier run is sent only when the user says so: sent unasked, it
  // would overwrite whatever the host took since it was typed.
  if (!detail_ || restored_draft_ || !has_unsaved_changes(app)) return;
  auto [title, content] = current_title_and_content(app);
  std::optional<std::string> t, c;
  if (title != saved_title_) t = std::move(title);
  if (content != saved_content_) c = std::move(content);
  auto fields = draft_fields(t, c);
  drafts::Drafts::keep(app, draft_key(), draft_label(app.read(title_).text()), fields);
  // The page is gone: the last edits go out from a thread of their own holding copies of what
  // they send. The host's answer only settles the copy kept on this computer: taken, it goes;
  // refused, it stays for the next time the document opens.
  tasks::start_release_save(
      app,
      [api = api_, id = document_id_, t = std::move(t), c = std::move(c)] {
        return api::client::update_document(api, id, t, c, std::nullopt).has_value();
      },
      [key = draft_key(), fields = std::move(fields)](ui::App& a) { drafts::Drafts::confirm_sent(a, key, fields); });
}

// ---- links ------------------------------------------------------------------------------------

void EditorPage::toggle_link(const records::DocumentLink& link, ui::Window& window, Cx& cx) {
  if (!detail_) return;
  save_links(toggled_links(detail_->document.links, link), window, cx);
}

void EditorPage::open_link(const records::DocumentLink& link, Cx& cx) {
  if (link.kind != records::DocumentLinkKind::Space) return;
  cx.emit(PageEvent{page_event::Open{PageLocation(page_location::Space{link.id})}});
}

void EditorPage::remove_link(const records::DocumentLink& link, ui::Window& window, Cx& cx) {
  if (!detail_) return;
  auto links = detail_->document.links;
  const auto at = std::find(links.begin(), links.end(), link);
  if (at == links.end()) return;
  links.erase(at);
  save_links(std::move(links), window, cx);
}

void EditorPage::save_links(std::vector<records::DocumentLink> links, ui::Window& window, Cx& cx) {
  if (!detail_) return;
  detail_->document.links = links;
  cx.notify();
  run_host_call(
      api_,
      [id = document_id_, links = std::move(links)](const api::client::Client& api) {
        return api::client::update_document(api, id, std::nullopt, std::nullopt, links);
      },
      [](EditorPage& page, core::Result<records::DocumentDetail> answer, ui::Window& window, Cx& pcx) {
        page.apply_links_answer(std::move(answer), window, pcx);
      },
      window, cx);
}

void EditorPage::apply_links_answer(core::Result<records::DocumentDetail> answer, ui::Window& window, Cx& cx) {
  if (!answer) {
    // In the user's words: a parser's or a request line's are for the log.
    tasks::notify_text(window, api::failure_sentence(answer.error()));
    load(false, cx);  // the host's links come back
  } else {
    cx.emit(PageEvent{page_event::DocumentChanged{answer->document}});
  }
  cx.notify();
}

std::vector<menu::MenuEntry> EditorPage::build_link_menu_entries(ui::WeakView<EditorPage> weak) const {
  const std::span<const records::DocumentLink> links =
      detail_ ? std::span<const records::DocumentLink>(detail_->document.links) : std::span<const records::DocumentLink>();
  std::vector<menu::MenuEntry> entries = make_group_link_entries(context_.groups, links, weak);
  if (!context_.groups.empty() && !context_.spaces.empty()) entries.push_back(menu::MenuEntry::separator());
  for (const auto& [id, name] : context_.spaces)
    entries.push_back(make_toggle_menu_entry_twin(weak, links, records::DocumentLinkKind::Space, id, name, "branch"));
  if (entries.empty())
    entries.push_back(menu::MenuEntry::item("No groups or spaces in this workspace yet").as_disabled());
  return entries;
}

void EditorPage::set_context(PlaceContext context, Cx& cx) {
  const records::DocumentEntry* found = nullptr;
  for (const auto& d : context.documents)
    if (d.id == document_id_) found = &d;
  const bool newer = found && detail_ && found->updated_at > detail_->document.updated_at;
  if (context != context_) {
    context_ = std::move(context);
    ++body_version_;  // the documents the body's links name
    // The mentions keep the workspace the page was opened in.
    editor_.update(cx.app(), [&](BlockEditor& e, ui::Context<BlockEditor>&) { e.set_document_titles(document_titles(context_)); });
    load_backlinks(cx);
    redraw_details(cx.app());
    cx.notify();
  }
  // The title input is idle when it holds no composition of an input method.
  const bool title_idle = !cx.app().read(title_).marked().has_value();
  // Nor does the host's copy replace a body that a block or the writing prompt is working in.
  const BlockEditor& body = cx.app().read(editor_);
  const bool body_idle = !body.ai_prompt() && !body.focused_field();
  if (newer && save_state_ == SaveState::Saved && !has_unsaved_changes(cx.app()) && title_idle && body_idle) {
    reload_requested_ = true;
    cx.notify();
  }
}

void EditorPage::open_link(const std::string& target, Cx& cx) {
  const LinkTarget link = classify_link(target);
  switch (link.kind) {
    case LinkTarget::Kind::Document: return ui::emit_open_document_page(link.value, cx);
    case LinkTarget::Kind::Issue: return ui::emit_open_issue_page(link.value, cx);
    case LinkTarget::Kind::Web: (void)cx.app().services().opener->open_url(link.value); return;
    case LinkTarget::Kind::Wiki:
      for (const auto& d : context_.documents)
        if (d.kind == records::DocumentKind::Document && core::to_lower_unicode(core::trim_unicode(d.title)) == link.value)
          return ui::emit_open_document_page(d.id, cx);
      return;
    case LinkTarget::Kind::None: return;
  }
}

void EditorPage::open_menu_at(std::shared_ptr<ui::Bounds> anchor, std::vector<menu::MenuEntry> entries,
                              ui::Window& window, Cx& cx) {
  const float z = ui::Look(cx.app()).z;
  const ui::Point at{anchor->origin.x, anchor->origin.y + anchor->size.height + 4 * z};
  if (menu::consume_recent_dismissal(cx.app(), at)) return;
  auto opened = menu::open_popup_menu(at, std::nullopt, std::move(entries), window, cx, &EditorPage::dismiss_menu);
  views::ui::close_menu_slot(link_menu_);
  link_menu_ = std::move(opened);
  cx.notify();
}

void EditorPage::dismiss_menu(EditorPage& page) {
  views::ui::close_menu_slot(page.link_menu_);
  page.link_menu_.reset();
}

void EditorPage::open_link_menu(ui::Window& window, Cx& cx) {
  open_menu_at(link_menu_slot_, build_link_menu_entries(cx.weak_view()), window, cx);
}

// ---- the root view's hooks --------------------------------------------------------------------

std::optional<ui::AnyView> build_editor_page(const PageRequest& request, ui::App& app) {
  const auto* location = std::get_if<page_location::Document>(&request.location);
  if (!location) return std::nullopt;
  // The workspace around it comes from the root view as soon as the page is shown.
  return ui::AnyView(
      app.new_view<EditorPage>([&](Cx& cx) { return EditorPage(host_api(app), location->id, PlaceContext{}, cx); }));
}

bool push_place_context(const ui::AnyView& page, PlaceContext context, ui::App& app) {
  auto editor = page.downcast<EditorPage>();
  if (!editor) return false;
  if (editor->read(app).context() == context) return true;
  editor->update(app, [&](EditorPage& p, Cx& pcx) { p.set_context(std::move(context), pcx); });
  return true;
}

std::optional<ui::AnyView> details_view_of(const ui::AnyView& page, ui::App& app) {
  auto editor = page.downcast<EditorPage>();
  if (!editor) return std::nullopt;
  return ui::AnyView(editor->read(app).details());
}

}  // namespace views::pages::editor

namespace views::ui {

void join_title_lines(const ::ui::View<::ui::kit::InputState>& input, ::ui::App& app) {
  const std::string text = app.read(input).text();
  if (text.find_first_of("\r\n") == std::string::npos) return;
  std::size_t at = app.read(input).cursor();
  const std::string flat = pages::editor::joined_title_text(text, &at);
  app.update(input, [&](::ui::kit::InputState& s, ::ui::Context<::ui::kit::InputState>& scx) {
    s.replace_text(flat, {at, at}, scx);
  });
}

}  // namespace views::ui
