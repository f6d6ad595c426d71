#include "views/pages/editor/editor_page.hpp"

#include <algorithm>
#include <cctype>

#include "api/client_documents.hpp"
#include "api/client_issues.hpp"
#include "api/client_host.hpp"
#include "core/text.hpp"
#include "json/json.hpp"
#include "theme/colors.hpp"
#include "core/unicode_case.hpp"
#include "views/blocks/look.hpp"
#include "views/host_session.hpp"
#include "views/task_frame.hpp"

namespace views::pages::editor {

using block_editor::BlockEditor;
using block_editor::BlockEditorEvent;
using Cx = ui::Context<EditorPage>;

namespace {

bool is_id_char(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == '-'; }

// The theme the host draws diagrams in: the current colours by role, as hex texts.
json::Value diagram_palette(ui::App& app) {
  const blocks::Look look(app);
  const auto& c = look.c();
  auto hex = [](const theme::Color& color) {
    const theme::Color rgba = theme::hsla_to_rgba(color);
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return theme::format_hex_color((byte(rgba.x) << 16) | (byte(rgba.y) << 8) | byte(rgba.z));
  };
  json::Object palette;
  palette.insert("bg", json::Value(hex(c.app())));
  palette.insert("fg", json::Value(hex(c.fg())));
  palette.insert("muted", json::Value(hex(c.fg_muted())));
  palette.insert("line", json::Value(hex(c.line())));
  palette.insert("surface", json::Value(hex(c.panel())));
  palette.insert("surface-alt", json::Value(hex(c.control())));
  palette.insert("border", json::Value(hex(c.panel_line())));
  palette.insert("accent", json::Value(hex(c.accent())));
  palette.insert("font", json::Value("Inter"));
  palette.insert("font-mono", json::Value("JetBrains Mono"));
  return json::Value(std::move(palette));
}

}  // namespace

LinkTarget classify_link(std::string_view target) {
  for (const auto& [prefix, kind] : {std::pair{std::string_view("doc:"), LinkTarget::Kind::Document},
                                     std::pair{std::string_view("issue:"), LinkTarget::Kind::Issue}}) {
    if (!target.starts_with(prefix)) continue;
    const std::string_view id = target.substr(prefix.size());
    if (id.size() == 36 && std::all_of(id.begin(), id.end(), is_id_char)) return {kind, std::string(id)};
  }
  if (target.starts_with("wiki:")) {
    const std::string name = core::replace_all(target.substr(5), "%20", " ");
    return {LinkTarget::Kind::Wiki, core::to_lower_unicode(core::trim_unicode(name))};
  }
  if (target.starts_with("http://") || target.starts_with("https://") || target.starts_with("mailto:"))
    return {LinkTarget::Kind::Web, std::string(target)};
  return {};
}

std::string flatten_title(std::string_view title) {
  std::string out;
  out.reserve(title.size());
  for (std::size_t i = 0; i < title.size();) {
    const char c = title[i];
    if (c != '\r' && c != '\n') {
      out += c;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < title.size() && (title[end] == '\r' || title[end] == '\n')) ++end;
    const bool at_end = end == title.size();
    const bool space_follows = !at_end && title[end] == ' ';
    if (!out.empty() && !out.ends_with(' ') && !at_end && !space_follows) out += ' ';
    i = end;
  }
  return out;
}

EditorPage::EditorPage(api::client::Client api, std::string document_id, Cx& cx)
    : api_(std::move(api)),
      document_id_(std::move(document_id)),
      title_(cx.app().new_view<ui::kit::InputState>([](ui::Context<ui::kit::InputState>&) {
        ui::kit::InputState state;
        state.placeholder("Untitled").multi_line(1, 12);
        return state;
      })),
      editor_(cx.app().new_view<BlockEditor>([](ui::Context<BlockEditor>& ecx) { return BlockEditor(ecx); })) {
  subscriptions_.push_back(cx.subscribe<BlockEditorEvent>(
      editor_, [](EditorPage& page, const auto&, const BlockEditorEvent& event, Cx& pcx) { page.on_editor_event(event, pcx); }));
  subscriptions_.push_back(cx.subscribe<ui::kit::InputChangeEvent>(
      title_, [](EditorPage& page, const auto&, const ui::kit::InputChangeEvent&, Cx& pcx) { page.on_title_change(pcx); }));
  subscriptions_.push_back(cx.subscribe<ui::kit::InputEnterEvent>(
      title_, [](EditorPage& page, const auto&, const ui::kit::InputEnterEvent&, Cx& pcx) { page.on_title_enter(pcx); }));
  // What is unsaved when the page goes is sent on the way out, with copies of its own.
  cx.on_release([](EditorPage& page, ui::App& app) {
    if (!page.loaded_ || !page.has_unsaved_changes(app)) return;
    auto [title, body] = page.read_title_and_body(app);
    std::optional<std::string> t, c;
    if (title != page.saved_title_) t = std::move(title);
    if (body != page.saved_body_) c = std::move(body);
    app.background_executor().submit([api = page.api_, id = page.document_id_, t = std::move(t), c = std::move(c)] {
      (void)api::client::update_document(api, id, t, c, std::nullopt);
    });
  });
}

void EditorPage::load_document(bool, Cx& cx) {
  load_ = tasks::start_view_task(
      cx, [api = api_, id = document_id_] { return api::client::get_document(api, id); },
      [](EditorPage& page, core::Result<records::DocumentDetail> answer, ui::Window& window, Cx& pcx) {
        if (!answer) {
          if (core::icontains_ascii(answer.error().message(), "not found")) page.missing_ = true;
          else if (!page.loaded_) page.load_failure_ = answer.error().message();
          pcx.notify();
          return;
        }
        if (page.loaded_ && page.has_unsaved_changes(pcx.app())) return;  // the user's edits win
        records::DocumentDetail detail = std::move(*answer);
        std::string title = detail.document.title;
        if (title == "Untitled" && detail.content.empty()) title.clear();
        pcx.app().update_in(page.title_, &window, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& scx) {
          s.set_text(title, scx);
        });
        pcx.app().update_in(page.editor_, &window,
                            [&](BlockEditor& e, ui::Context<BlockEditor>& ecx) { e.set_markdown(detail.content, window, ecx); });
        page.body_edited_ = false;
        page.saved_title_ = title;
        page.saved_body_ = detail.content;
        page.load_failure_.reset();
        page.missing_ = false;
        const std::string workspace = detail.document.workspace_id;
        pcx.app().update(page.editor_, [&](BlockEditor& e, ui::Context<BlockEditor>&) {
          e.set_mention_source([api = page.api_] { return api::client::list_mentionables(api); }, workspace);
          e.set_diagram_renderer([api = page.api_, palette = diagram_palette(pcx.app())](const std::string& source) {
            return api::client::render_diagram(api, source, palette);
          });
        });
        page.loaded_ = std::move(detail.document);
        page.attachments_ = tasks::start_view_task(
            pcx,
            [api = page.api_, id = page.document_id_] {
              // A failed list reads as no attachments; nothing is shown for it.
              auto list = api::client::list_document_attachments(api, id);
              return list ? std::move(*list) : std::vector<records::DocumentAttachment>{};
            },
            [](EditorPage& p, std::vector<records::DocumentAttachment> list, Cx& acx) {
              std::unordered_map<std::string, records::DocumentAttachment> by_id;
              for (auto& a : list) by_id[a.id] = a;
              acx.app().update(p.editor_, [&](BlockEditor& e, ui::Context<BlockEditor>& ecx) {
                e.set_attachments(std::move(by_id), ecx);
              });
            });
        page.documents_ = tasks::start_view_task(
            pcx,
            [api = page.api_, workspace] {
              // A failed list keeps the titles the editor has.
              auto docs = api::client::list_documents(api, workspace);
              return docs ? std::move(*docs) : std::vector<records::DocumentEntry>{};
            },
            [](EditorPage& p, std::vector<records::DocumentEntry> docs, Cx& dcx) {
              if (docs.empty()) return;
              p.workspace_documents_ = std::move(docs);
              std::vector<std::string> titles;
              for (const auto& d : p.workspace_documents_)
                if (d.kind == records::DocumentKind::Document) titles.push_back(d.title);
              dcx.app().update(p.editor_, [&](BlockEditor& e, ui::Context<BlockEditor>&) { e.set_document_titles(titles); });
            });
        pcx.notify();
      });
}

std::pair<std::string, std::string> EditorPage::read_title_and_body(ui::App& app) const {
  std::string title = app.read(title_).text();
  std::string body = body_edited_ ? app.read(editor_).export_markdown(app) : saved_body_;
  return {std::move(title), std::move(body)};
}

bool EditorPage::has_unsaved_changes(ui::App& app) const {
  const auto [title, body] = read_title_and_body(app);
  return title != saved_title_ || body != saved_body_;
}

void EditorPage::on_editor_event(const BlockEditorEvent& event, Cx& cx) {
  switch (event.kind) {
    case BlockEditorEvent::Kind::Changed:
      body_edited_ = true;
      schedule_save(cx);
      return;
    case BlockEditorEvent::Kind::OpenLink: return open_link(event.target, cx);
    default: return;
  }
}

void EditorPage::on_title_change(Cx& cx) {
  const std::string text = cx.app().read(title_).text();
  if (text.find_first_of("\r\n") != std::string::npos) {
    const std::size_t caret = cx.app().read(title_).cursor();
    const std::string flat = flatten_title(text);
    const std::size_t at = flatten_title(std::string_view(text).substr(0, caret)).size();
    cx.app().update(title_, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& scx) {
      s.replace_text(flat, {std::min(at, flat.size()), std::min(at, flat.size())}, scx);
    });
  }
  schedule_save(cx);
}

void EditorPage::on_title_enter(Cx& cx) {
  const auto& blocks = cx.app().read(editor_).blocks();
  if (blocks.empty()) return;
  ui::Window* window = cx.window();
  if (!window) return;
  cx.app().update_in(blocks.front().field, window, [&](rich_text::RichField& f, ui::Context<rich_text::RichField>& fcx) {
    f.place_caret_and_focus(0, *window, fcx);
  });
}

void EditorPage::open_link(const std::string& target, Cx& cx) {
  const LinkTarget link = classify_link(target);
  switch (link.kind) {
    case LinkTarget::Kind::Document: return cx.emit(PageEvent{page_event::Open{PageLocation(page_location::Document{link.value})}});
    case LinkTarget::Kind::Issue: return cx.emit(PageEvent{page_event::Open{PageLocation(page_location::Issue{link.value})}});
    case LinkTarget::Kind::Web: (void)cx.app().services().opener->open_url(link.value); return;
    case LinkTarget::Kind::Wiki: {
      auto matches = [&](const records::DocumentEntry& d) {
        return core::to_lower_unicode(core::trim_unicode(d.title)) == link.value;
      };
      const auto doc = std::find_if(workspace_documents_.begin(), workspace_documents_.end(), [&](const auto& d) {
        return d.kind == records::DocumentKind::Document && matches(d);
      });
      if (doc != workspace_documents_.end())
        cx.emit(PageEvent{page_event::Open{PageLocation(page_location::Document{doc->id})}});
      return;
    }
    case LinkTarget::Kind::None: return;
  }
}

void EditorPage::schedule_save(Cx& cx) {
  if (!loaded_) return;
  save_state_ = SaveState::Saving;
  save_failure_.clear();
  pending_save_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<EditorPage> task) -> ui::Task<> {
    auto wait = task.timer(kSaveDelay);
    co_await wait;
    (void)task.update([](EditorPage& page, Cx& pcx) { page.save_now(pcx); });
  });
  cx.notify();
}

void EditorPage::save_now(Cx& cx) {
  auto [title, body] = read_title_and_body(cx.app());
  if (title == saved_title_ && body == saved_body_) {
    save_state_ = SaveState::Saved;
    cx.notify();
    return;
  }
  std::optional<std::string> t, c;
  if (title != saved_title_) t = title;
  if (body != saved_body_) c = body;
  // Its own slot: this runs inside the pending save's task, which must not be replaced under itself.
  save_call_ = tasks::start_view_task(
      cx, [api = api_, id = document_id_, t, c] { return api::client::update_document(api, id, t, c, std::nullopt); },
      [title, body, t, c](EditorPage& page, core::Result<records::DocumentDetail> answer, Cx& pcx) {
        if (!answer) {
          page.save_state_ = SaveState::NotSaved;
          page.save_failure_ = answer.error().message();
          pcx.notify();
          return;
        }
        if (t) page.saved_title_ = title;
        if (c) page.saved_body_ = body;
        page.loaded_ = answer->document;
        page.save_state_ = page.has_unsaved_changes(pcx.app()) ? SaveState::Saving : SaveState::Saved;
        if (page.save_state_ == SaveState::Saving) page.schedule_save(pcx);
        pcx.emit(PageEvent{page_event::DocumentChanged{answer->document}});
        pcx.notify();
      });
}

ui::AnyElement EditorPage::render(ui::Window&, Cx& cx) {
  // The first load starts with the first frame: its answer fills the editor's fields, which
  // belong to the page's window.
  if (!load_started_) {
    load_started_ = true;
    load_document(true, cx);
  }
  const blocks::Look look(cx.app());
  const auto& c = look.c();
  auto page = ui::div().id("editor-page").size_full().flex_col().bg(blocks::hsla(c.app())).text_color(blocks::hsla(c.fg()));
  if (missing_ || (load_failure_ && !loaded_)) {
    const std::string text = missing_ ? "This document no longer exists" : "Could not open the document: " + *load_failure_;
    return ui::AnyElement(std::move(page).items_center().justify_center().child(
        ui::div().id("editor-message").text_color(blocks::hsla(c.fg_subtle())).child(ui::text(text))));
  }
  std::string status;
  switch (save_state_) {
    case SaveState::Saved: status = "Saved"; break;
    case SaveState::Saving: status = "Saving\u2026"; break;
    case SaveState::NotSaved: status = "Not saved: " + save_failure_; break;
  }
  auto header = ui::div()
                    .flex_row()
                    .justify_end()
                    .px(look.px(24))
                    .py(look.px(8))
                    .text_size(look.px(12))
                    .text_color(blocks::hsla(save_state_ == SaveState::NotSaved ? c.danger() : c.fg_faint()))
                    .child(ui::div().id("editor-save-state").child(ui::text(status)));
  auto column = ui::div()
                    .id("editor-column")
                    .w_full()
                    .max_w(look.px(760))
                    .px(look.px(32))
                    .flex_col()
                    .child(ui::div()
                               .id("editor-title")
                               .text_size(look.px(32))
                               .line_height(look.px(40))
                               .font_weight(ui::FontWeight::kBold)
                               .pb(look.px(12))
                               .pl(look.px(10))  // in line with the editor's text
                               .child(ui::kit::text_input(title_).appearance(false).text_size(look.zoomed(32)).line_height(look.zoomed(40))))
                    .child(ui::cached(editor_));
  auto body = ui::div()
                  .id("editor-scroll")
                  .flex_1()
                  .min_h(ui::px(0))
                  .overflow_y_scroll()
                  .flex_col()
                  .items_center()
                  .child(std::move(column));
  return ui::AnyElement(std::move(page).child(std::move(header)).child(std::move(body)));
}

std::optional<ui::AnyView> build_editor_page(const PageRequest& request, ui::App& app) {
  const auto* location = std::get_if<page_location::Document>(&request.location);
  if (!location) return std::nullopt;
  return ui::AnyView(app.new_view<EditorPage>([&](Cx& cx) { return EditorPage(host_api(app), location->id, cx); }));
}

}  // namespace views::pages::editor
