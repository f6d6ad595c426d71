// The editor page's render: the header with the crumbs and the save status, the body by load
// state, and the loaded document's title, links, buttons and block editor.
#include <fmt/format.h>

#include "views/blocks/buttons.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/scroll_area.hpp"
#include "views/blocks/tips.hpp"
#include "views/pages/editor/editor_page.hpp"
#include "views/editor/block_editor_page_escape.hpp"
#include "views/drafts.hpp"
#include "views/common/page_header.hpp"

namespace views::pages::editor {

using Cx = EditorPage::Cx;
using ui::hsla;

namespace {

// The document's column, centred in the page.
ui::Div document_column(const ui::Look& look) {
  return ui::div().w_full().max_w(look.px(760)).pt(ui::rems(2)).px(ui::rems(2)).flex_col().gap(ui::rems(0.75f));
}

// The linked space's or group's name, looked up in its own table; none when it is gone.
std::optional<std::string> name_of_link(const records::DocumentLink& link, const PlaceContext& context) {
  const bool group = link.kind == records::DocumentLinkKind::Group;
  for (const auto& [id, name] : group ? context.groups : context.spaces)
    if (id == link.id) return name;
  return std::nullopt;
}

}  // namespace

// A link is named by its place in the list (a document may link a group and a space of the same
// id). A link whose target is gone stays, in the faint colour, so that it can still be taken away.
ui::AnyElement EditorPage::render_link_row(const records::DocumentLink& link, std::size_t index, const PlaceContext& context,
                                           ui::App& app, ui::WeakView<EditorPage> weak) {
  const ui::Look look(app);
  const auto& c = look.c();
  const bool group = link.kind == records::DocumentLinkKind::Group;
  const auto name = name_of_link(link, context);
  const std::string n = std::to_string(index);
  auto label = ui::div()
                   .id("link-open-" + n)
                   .min_w(ui::px(0))
                   .text_color(hsla(name ? c.fg_subtle() : c.fg_faint()))
                   .child(ui::div().truncate().child(ui::text(name ? *name : group ? "Missing group" : "Missing space")));
  if (!group && name)
    label = std::move(label).cursor_pointer().hover(ui::HoverStyle().text_color(hsla(c.fg())));
  label = std::move(label).on_click([weak, link](const ui::ClickEvent&, ui::Window&, ui::App& a) {
    (void)weak.update(a, [&](EditorPage& p, Cx& pcx) { p.open_link(link, pcx); });
  });
  auto remove = ui::div()
                    .id("link-remove-" + n)
                    .size(look.px(16))
                    .flex_none()
                    .flex_row()
                    .items_center()
                    .justify_center()
                    .rounded(ui::px(9999))
                    .cursor_pointer()
                    .hover(ui::HoverStyle().bg(hsla(c.hover())))
                    .on_click([weak, link](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                      (void)weak.update(a, [&](EditorPage& p, Cx& pcx) { p.remove_link(link, w, pcx); });
                    })
                    .child(ui::make_icon("close", look.zoomed(10), hsla(c.fg_faint())));
  return ui::AnyElement(
      ui::div()
          .id("link-" + n)
          .h(look.px(24))
          .pl(look.px(8))
          .pr(look.px(4))
          .flex_row()
          .items_center()
          .gap(look.px(6))
          .rounded(ui::px(9999))
          .border_1()
          .border_color(hsla(c.line()))
          .text_size(look.px(12))
          .child(ui::div().flex_none().child(ui::make_icon(group ? "folder" : "branch", look.zoomed(12), hsla(c.fg_subtle()))))
          .child(std::move(label))
          .child(ui::set_text_tooltip(std::move(remove), "link-remove-" + n, "Unlink")));
}

std::function<void(ui::Window&, ui::App&)> EditorPage::link_to_page(ui::WeakView<EditorPage> page, PageLocation location) {
  return [page, location = std::move(location)](ui::Window&, ui::App& app) {
    // The closure keeps its own location for the next click; the event takes a copy.
    PageLocation copy = location.duplicate_for_event();
    (void)page.update(app, [&](EditorPage& p, Cx& pcx) { p.emit_open_location(std::move(copy), pcx); });
  };
}

ui::AnyElement EditorPage::render(ui::Window& window, Cx& cx) {
  window_ = window.handle();
  // The first load starts with the first frame: its answer fills the editor's fields, which
  // belong to the page's window.
  if (!first_load_started_) {
    first_load_started_ = true;
    load(true, cx);
  } else if (reload_requested_) {
    reload_requested_ = false;
    load(false, cx);
  }
  const ui::Look look(cx.app());
  const auto& c = look.c();
  const auto weak = cx.weak_view();

  std::vector<ui::BreadcrumbItem> crumbs;
  if (context_.workspace_name) crumbs.push_back({*context_.workspace_name, link_to_page(weak, PageLocation(page_location::Home{}))});
  crumbs.push_back({"Documents", link_to_page(weak, PageLocation(page_location::List{ListingKind::documents}))});
  for (const auto& a : records::DocumentEntry::collect_ancestors(context_.documents, document_id_))
    crumbs.push_back({a.title.empty() ? "Untitled" : a.title, link_to_page(weak, PageLocation(page_location::Folder{a.id}))});
  // Until its own answer comes (or when it could not load) the page names the document as the
  // list the user opened it from does, not as a new empty one.
  std::string own = detail_ ? detail_->document.title : std::string();
  if (!detail_)
    for (const auto& d : context_.documents)
      if (d.id == document_id_) own = d.title;
  // The last crumb is always there: a document with no title known yet reads "Untitled".
  crumbs.push_back({own.empty() ? std::string("Untitled") : own,
                    link_to_page(weak, PageLocation(page_location::Document{document_id_}))});

  ui::AnyElement status = ui::AnyElement(ui::div());
  if (load_state_ == LoadState::Loaded) {
    std::string text;
    switch (save_state_) {
      case SaveState::Saved: text = "Saved"; break;
      case SaveState::Saving: text = "Saving\u2026"; break;
      case SaveState::NotSaved: text = "Not saved: " + save_failure_; break;
    }
    // Short of room the state gives way before the crumbs, cut with "…": the document's name
    // stays, and a failure never reads as one more crumb. A failure cut short still says why in
    // full under the pointer.
    const bool failed = save_state_ == SaveState::NotSaved;
    auto line = ui::div()
                    .id("editor-save-state")
                    .min_w(ui::px(0))
                    .text_size(look.px(12))
                    .text_color(hsla(failed ? c.danger() : c.fg_faint()))
                    .child(ui::text(text).truncate());
    status = failed ? ui::AnyElement(ui::set_text_tooltip(std::move(line), "editor-save-state", std::move(text)))
                    : ui::AnyElement(std::move(line));
  }

  ui::AnyElement body = ui::AnyElement(ui::div().flex_1());
  switch (load_state_) {
    case LoadState::Loading:
      // Nothing is drawn while the document is on its way; the empty body still takes a press,
      // which gives the page the keyboard.
      body = ui::AnyElement(ui::div().id("editor-loading").flex_1());
      break;
    case LoadState::Loaded: body = render_body(window, cx); break;
    case LoadState::Missing:
      body = ui::AnyElement(ui::div()
                                .id("editor-missing")
                                .flex_1()
                                .p(ui::rems(2))
                                .text_color(hsla(c.fg_subtle()))
                                .child(ui::text("This document no longer exists.")));
      break;
    case LoadState::Failed:
      body = ui::render_load_failed(cx.app(), "this document", load_failure_,
                                    cx.listener([](EditorPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                      p.reload_requested_ = true;
                                      pcx.notify();
                                    }));
      break;
  }
  return ui::AnyElement(
      ui::div()
          .id("editor-page")
          .size_full()
          .min_h(ui::px(0))
          .flex_col()
          .relative()
          .bg(hsla(c.app()))
          .text_color(hsla(c.fg()))
          .track_focus(focus_handle_)
          // While the document loads there is no field yet: a press on the page gives it the
          // keyboard, so that what is typed waits for the document instead of firing the window's
          // one-key shortcuts.
          .on_mouse_down(ui::MouseButton::Left,
                         cx.listener([](EditorPage& p, const ui::MouseDownEvent&, ui::Window& w, Cx&) {
                           if (p.load_state_ == LoadState::Loading && !p.focus_handle_.contains_focused(w))
                             p.focus_handle_.focus(w);
                         }))
          // Seen before the block's own keys, which would keep the keyboard in the block.
          .capture_key_down(cx.listener([](EditorPage& p, const ui::KeyDownEvent& e, ui::Window& w, Cx& pcx) {
            p.hold_early_key(e, w, pcx);
            p.on_escape(e, w, pcx);
          }))
          .on_key_down(cx.listener([](EditorPage& p, const ui::KeyDownEvent& e, ui::Window& w, Cx& pcx) {
            p.close_empty_writing_prompt(e, w, pcx);
          }))
          .child(ui::render_page_header(cx.app(), std::move(crumbs), ui::AnyElement(), ui::AnyElement(),
                                            std::move(status)))
          .child(restored_draft_ ? render_restored_draft(cx) : ui::AnyElement(ui::div()))
          .child(std::move(body))
          .child(views::ui::render_open_menu(cx.app(), link_menu_)));
}

ui::AnyElement EditorPage::render_restored_draft(Cx& cx) {
  return drafts::render_restored_note(
      cx.app(), cx.listener([](EditorPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) { p.save_restored_draft(pcx); }),
      cx.listener([](EditorPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) { p.discard_restored_draft(w, pcx); }));
}

void EditorPage::on_escape(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx) {
  if (event.keystroke.key != "escape" || link_menu_.has_value()) return;
  if (!block_editor::end_editing_on_escape(editor_, cx.app())) return;
  window.stop_propagation();
  if (!focus_handle_.is_focused(window)) focus_handle_.focus(window);
}

void EditorPage::hold_early_key(const ui::KeyDownEvent& event, ui::Window& window, Cx&) {
  if (load_state_ != LoadState::Loading || !focus_handle_.is_focused(window)) return;
  // Commands (held with control, alt or the system key) and Escape go on as ever.
  const auto& k = event.keystroke;
  if (k.modifiers.control || k.modifiers.alt || k.modifiers.platform || k.key == "escape") return;
  early_keys_.push_back(k);
  window.stop_propagation();
}

void EditorPage::close_empty_writing_prompt(const ui::KeyDownEvent& event, ui::Window& window, Cx& cx) {
  if (event.keystroke.key != "escape" || link_menu_.has_value()) return;
  ui::App& app = cx.app();
  const auto& editor = app.read(editor_);
  const auto& prompt = editor.ai_prompt();
  if (!prompt || editor.slash_menu() || prompt->phase.kind != block_editor::ai::AiPhase::Kind::Asking ||
      !app.read(prompt->input).text().empty())
    return;
  editor_.update(app, [](block_editor::BlockEditor& b, ui::Context<block_editor::BlockEditor>& bcx) {
    b.dismiss_ai_prompt(bcx);
  });
  focus_handle_.focus(window);
}

ui::AnyElement EditorPage::render_body(ui::Window&, Cx& cx) {
  const ui::Look look(cx.app());
  const auto& c = look.c();
  const auto weak = cx.weak_view();
  auto pill = [&](std::string id, std::string_view icon, std::string label, std::string tip) {
    auto button = ui::div()
                      .id(id)
                      .relative()
                      .h(look.px(24))
                      .px(ui::rems(0.5f))
                      .gap(ui::rems(0.25f))
                      .flex_row()
                      .items_center()
                      .rounded(ui::px(9999))
                      .cursor_pointer()
                      .text_size(look.px(12))
                      .text_color(hsla(c.fg_faint()))
                      .hover(ui::HoverStyle().bg(hsla(c.hover())).text_color(hsla(c.fg_subtle())))
                      .child(ui::make_icon(icon, look.zoomed(12), hsla(c.fg_faint())))
                      .child(ui::text(std::move(label)));
    return std::pair{std::move(button), std::move(tip)};
  };
  auto [link_button, link_tip] = pill("link-add", "plus", "Link", "Link a group or space");
  link_button = std::move(link_button)
                    .on_click(cx.listener([](EditorPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                      p.open_link_menu(w, pcx);
                    }))
                    .child(ui::canvas([slot = link_menu_slot_](ui::Bounds b, ui::Window&, ui::App&) { *slot = b; })
                               .absolute()
                               .top(ui::px(0))
                               .left(ui::px(0))
                               .size_full());
  auto [attach_button, attach_tip] = pill("attach-file", "paperclip", "Attach", "Attach a file (a recording, an image\u2026)");
  attach_button = std::move(attach_button).on_click(cx.listener([](EditorPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
    p.attach_file(w, pcx);
  }));

  auto actions = ui::div().id("editor-actions").flex_row().flex_wrap().items_center().gap(look.px(6)).pl(look.px(10));
  if (detail_)
    for (std::size_t i = 0; i < detail_->document.links.size(); ++i)
      actions = std::move(actions).child(render_link_row(detail_->document.links[i], i, context_, cx.app(), weak));
  actions = std::move(actions)
                .child(ui::set_text_tooltip(std::move(link_button), "link-add", std::move(link_tip)))
                .child(ui::set_text_tooltip(std::move(attach_button), "attach-file", std::move(attach_tip)));
  if (status_) {
    std::string text = status_->first;
    actions = std::move(actions).child(ui::div()
                                           .id("attachment-status")
                                           .text_size(look.px(12))
                                           .text_color(hsla(status_->second ? c.danger() : c.fg_faint()))
                                           .child(ui::text(std::move(text))));
  }

  auto column = document_column(look)
                    .id("editor-column")
                    .child(ui::div()
                               .id("editor-title")
                               .pl(look.px(10))  // in line with the editor's text
                               .child(ui::kit::text_input(title_)
                                          .appearance(false)
                                          .font_weight(ui::FontWeight::kSemibold)
                                          .text_size(look.zoomed(28))
                                          .line_height(look.zoomed(36))))
                    .child(std::move(actions))
                    .child(ui::div().w_full().h(look.px(1)).bg(hsla(c.panel_line())))
                    .child(ui::cached(editor_));
  auto centred = ui::div().w_full().flex_col().items_center().child(std::move(column));
  return ui::AnyElement(ui::render_scroll_area("document-scroll", scroll_handle_, ui::AnyElement(std::move(centred)))
                            .on_drop<ui::ExternalPaths>([weak](const ui::ExternalPaths& dropped, ui::Window& w, ui::App& app) {
                              if (dropped.paths.empty()) return;
                              (void)weak.update(app, [&](EditorPage& p, Cx& pcx) { p.attach_path(std::filesystem::path(dropped.paths.front()), w.handle(), pcx); });
                            }));
}

}  // namespace views::pages::editor
