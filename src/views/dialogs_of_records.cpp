/*
 * Shows finished records in dialogs: labelled details that can be copied, an archived conversation
 * and a picture. Each opener moves its content into a shared constant and gives the kit a builder
 * that passes it to the matching render function, which reads it and never changes it. Buttons
 * that lead elsewhere close their dialog first and then run an action supplied by the caller.
 * Parts without data are left out rather than drawn empty, and an archived conversation with
 * nothing to show gets a sentence in their place.
 */
#include "views/dialogs_of_records.hpp"
#include "views/blocks/ui/toolkit_button.hpp"

#include <algorithm>

#include "ui/kit/button.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/detail_rows.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/runs.hpp"
#include "views/blocks/status.hpp"
#include "views/last_action_block.hpp"

namespace views::dialogs {

namespace {

using ui::hsla;
using ui::Look;

// A long title wraps onto further lines instead of being cut; the image viewer builds its own
// title because it needs the opposite.
ui::AnyElement dialog_title(const Look& look, std::string title) {
  return ui::div()
      .text_size(look.px(13))
      .font_weight(500)
      .text_color(hsla(look.c().fg()))
      .child(ui::text(std::move(title)).whitespace_normal());
}

// A button that closes the dialog first, then runs the opener's action (which may open a dialog).
ui::kit::Button closing(ui::kit::Button button, Action action) {
  return std::move(button).on_click([action = std::move(action)](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
    ui::kit::close_dialog(w);
    // Both the pointer and the function behind it may be empty; the button then only closes the
    // dialog.
    if (action && *action) (*action)(w, a);
  });
}

// The rows are taken by value and moved into the element, so a caller hands its vector over and
// must not use it afterwards.
ui::AnyElement section(const Look& look, std::string heading, std::vector<ui::AnyElement> rows) {
  return ui::div()
      .flex_col()
      .gap(look.px(8))
      .child(ui::div().text_size(look.px(12)).font_weight(500).text_color(hsla(look.c().fg_subtle())).child(
          ui::text(std::move(heading))))
      .children(std::move(rows));
}

ui::AnyElement labelled_icon(const Look& look, std::string_view icon, std::string text) {
  return ui::div()
      .flex_row()
      .items_center()
      .gap(look.px(6))
      .child(ui::make_icon(icon, look.zoomed(12), hsla(look.c().fg_subtle())))
      .child(ui::text(std::move(text)));
}

}  // namespace

// Converts plain pairs into rows, keeping their order and any repeated labels, and leaves the rest
// to `open_details`.
void open_details_dialog(std::string title, const std::vector<std::pair<std::string, std::string>>& details,
                  std::string copy_text, ui::Window& window) {
  std::vector<DetailRow> rows;
  rows.reserve(details.size());
  for (const auto& [label, value] : details) rows.push_back({label, value});
  open_details(std::move(title), std::move(rows), std::move(copy_text), window);
}

void open_details(std::string title, std::vector<DetailRow> rows, std::string copy_text, ui::Window& window) {
  // The members are filled by position: the copy text, then the rows, then the title.
  auto content = std::make_shared<const DetailsContent>(
      DetailsContent{std::move(copy_text), std::move(rows), std::make_shared<const std::string>(std::move(title))});
  ui::kit::open_dialog(window, [content](ui::kit::Dialog& d, ui::Window& w, ui::App& a) {
    render_details_dialog(*content, d, w, a);
  });
}

// The copy text is the caller's own and is not derived from the rows, so a change to one has to be
// made in the other as well.
void render_details_dialog(const DetailsContent& content, ui::kit::Dialog& d, ui::Window&, ui::App& a) {
  const Look look(a);
  d.width = 520 * look.z;
  d.title = dialog_title(look, *content.title);
  auto body = ui::div().id("details-rows").flex_col().gap(ui::rems(0.5f)).text_size(look.px(12));
  // Rows are added straight into the body's child list, which has to happen before the body is
  // moved into the dialog.
  ui::extend_children_with_detail_rows(body.child_elements(), content.rows, look);
  d.content.push_back(std::move(body));
  d.footer = ui::div()
                 .flex_row()
                 .justify_end()
                 .gap(ui::rems(0.5f))
                 .child(views::ui::new_toolkit_button_static_id("details-copy")
                            .label("Copy details")
                            .ghost()
                            .on_click([copied = content.copy_text](const ui::ClickEvent&, ui::Window&, ui::App& app) {
                              // Copying leaves the dialog open, so the details can still be read.
                              // The closure owns its copy of the text and does not refer to
                              // `content`.
                              app.clipboard().write_text(copied);
                            }))
                 .child(views::ui::new_toolkit_button_static_id("details-ok").label("Close").primary().on_click(
                     [](const ui::ClickEvent&, ui::Window& w, ui::App&) { ui::kit::close_dialog(w); }));
}

void open_archived_conversation_dialog(ArchivedConversation content, ui::Window& window) {
  auto c = std::make_shared<const ArchivedConversation>(std::move(content));
  ui::kit::open_dialog(window, [c](ui::kit::Dialog& d, ui::Window& w, ui::App& a) { render_archived_conversation(*c, d, w, a); });
}

// `content` is only borrowed for this call. Whatever a later click needs, such as the two actions,
// is copied into the button's closure.
void render_archived_conversation(const ArchivedConversation& content, ui::kit::Dialog& d, ui::Window&, ui::App& a) {
  const ArchivedConversation* c = &content;
  const Look look(a);
  // Counted anew at each build: with three steps of which two are done, the ring gets 2 of 3 and
  // the text beside it reads "2/3".
  const auto done = static_cast<std::uint64_t>(std::ranges::count_if(c->steps, [](const auto& s) { return s.done; }));
  d.width = 600 * look.z;
  d.title = dialog_title(look, c->title);

  auto header = ui::div()
                    .id("archived-header")
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.75f))
                    .text_size(look.px(12))
                    .text_color(hsla(look.c().fg_subtle()))
                    .child(ui::div().text_color(hsla(look.c().fg_faint())).child(ui::text("Archived")))
                    .child(labelled_icon(look, "space", c->space_name.value_or("Removed space")));
  // `child` consumes the element it is called on, so an optional part is added by moving the
  // header through the call and storing the result again. The footer and the viewer's title are
  // built the same way.
  if (c->branch) header = std::move(header).child(labelled_icon(look, "branch", *c->branch));

  // The order of the blocks below is the order on screen: summary, last action, steps, written
  // files.
  std::vector<ui::AnyElement> sections;
  if (!c->summary_paragraphs.empty()) {
    ui::Children paragraphs;
    push_summary_lines(a, paragraphs, c->summary_paragraphs);
    sections.push_back(section(look, "Summary", std::move(paragraphs)));
  }
  if (c->last_action) {
    std::vector<ui::AnyElement> rows;
    // The note is read once the work is over: the action is shown whole, not cut to a glance.
    rows.push_back(last_action::render_last_action(a, *c->last_action, std::nullopt, false));
    sections.push_back(section(look, "Last action", std::move(rows)));
  }
  // The test also means that the progress ring is never asked to draw with a total of zero.
  if (!c->steps.empty()) {
    std::vector<ui::AnyElement> rows;
    rows.push_back(ui::div()
                       .id("archived-step-count")
                       .flex_row()
                       .items_center()
                       .gap(look.px(6))
                       .text_size(look.px(12))
                       .text_color(hsla(look.c().fg_faint()))
                       .child(ui::make_progress_ring(a, done, c->steps.size(), look.zoomed(12)))
                       .child(ui::text(std::to_string(done) + "/" + std::to_string(c->steps.size()))));
    // Appended after the count row, so the steps stand below their own progress.
    ui::extend_children_with_step_rows(rows, c->steps, look);
    sections.push_back(section(look, "Steps", std::move(rows)));
  }
  if (!c->written_paths.empty()) {
    std::vector<ui::AnyElement> rows;
    for (const auto& path : c->written_paths) rows.push_back(render_written_file_line(a, path));
    sections.push_back(section(look, "Files written", std::move(rows)));
  }
  // Reached with an empty list only when the summary, last action, steps and files are all
  // missing; the scrolling body then still has something to show.
  if (sections.empty())
    sections.push_back(ui::div().text_color(hsla(look.c().fg_subtle())).child(ui::text("Its status note is empty.")));

  // The header sits outside the scrolling element, so the space and branch stay visible while a
  // long record scrolls within its height limit.
  d.content.push_back(ui::div()
                          .flex_col()
                          .gap(ui::rems(1))
                          .child(std::move(header))
                          .child(ui::div()
                                     .id("archived-conversation-body")
                                     .overflow_y_scroll()
                                     .max_h(look.px(420))
                                     .flex_col()
                                     .gap(look.px(20))
                                     .text_size(look.px(13))
                                     .children(std::move(sections))));
  auto footer = ui::div().flex_row().justify_end().gap(ui::rems(0.5f));
  // A missing action leaves its button out. With both present the row reads "Open its space",
  // "Close", "Resume", which keeps the primary button at the right end.
  if (c->open_space)
    footer = std::move(footer).child(closing(ui::kit::button("archived-open-space", "Open its space").ghost(), c->open_space));
  footer = std::move(footer).child(ui::kit::button("archived-close", "Close").ghost().on_click(
      [](const ui::ClickEvent&, ui::Window& cw, ui::App&) { ui::kit::close_dialog(cw); }));
  if (c->resume) footer = std::move(footer).child(closing(ui::kit::button("archived-resume", "Resume").primary(), c->resume));
  d.footer = std::move(footer);
}

// The shared constant keeps the picture and its texts available for as long as the builder exists.
void open_image_viewer(ImageViewer content, ui::Window& window) {
  auto c = std::make_shared<const ImageViewer>(std::move(content));
  ui::kit::open_dialog(window, [c](ui::kit::Dialog& d, ui::Window& w, ui::App& a) { render_image_viewer(*c, d, w, a); });
}

void render_image_viewer(const ImageViewer& content, ui::kit::Dialog& d, ui::Window&, ui::App& a) {
  const Look look(a);
  // Only the 32 of room around the picture is scaled; the picture's own width is used as given,
  // the same value that sizes its box below.
  d.width = content.width + 32 * look.z;
  // The name gives way to the caption and the link.
  auto title = ui::div()
                   .flex_row()
                   .items_center()
                   .gap(ui::rems(0.5f))
                   .min_w(ui::px(0))
                   .child(ui::div()
                              .id("image-viewer-title")
                              .flex_1()
                              .min_w(ui::px(0))
                              .text_size(look.px(13))
                              .font_weight(500)
                              .text_color(hsla(look.c().fg()))
                              .child(ui::text(content.title).truncate()));
  // The caption and the link refuse to shrink, while the name may shrink to nothing and is cut
  // off, so a long file name cannot push them out of the row.
  if (content.caption)
    title = std::move(title).child(
        ui::div().flex_none().text_size(look.px(12)).text_color(hsla(look.c().fg_faint())).child(ui::text(*content.caption)));
  // The label alone decides whether the link is drawn. The action is tested at the click, so a
  // label without an action gives a link that just closes the viewer.
  if (content.open_label)
    title = std::move(title).child(
        ui::div()
            .id("image-viewer-open")
            .flex_none()
            .flex_row()
            .items_center()
            .gap(ui::rems(0.25f))
            .h(look.px(24))
            .px(ui::rems(0.5f))
            .rounded(look.px(6))
            .cursor(ui::Cursor::PointingHand)
            .hover(ui::HoverStyle().bg(hsla(look.c().hover())))
            .text_size(look.px(12))
            .text_color(hsla(look.c().fg_subtle()))
            .child(ui::make_icon("open", look.zoomed(12), hsla(look.c().fg_subtle())))
            .child(ui::text(*content.open_label))
            .on_click([open = content.open](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
              // Closed before the action runs, so that whatever dialog the action opens stays
              // open.
              ui::kit::close_dialog(w);
              if (open && *open) (*open)(w, app);
            }));
  d.title = std::move(title);
  // The box has a fixed size and does not shrink, and the picture fills it; the caller therefore
  // chooses the width and height it is shown at.
  d.content.push_back(ui::div()
                          .id("image-viewer-box")
                          .w(ui::px(content.width))
                          .h(ui::px(content.height))
                          .flex_none()
                          .flex_row()
                          .items_center()
                          .justify_center()
                          .child(ui::img(content.image).size_full()));
}

// The path is copied into the element, so the view passed in need not outlive the call.
ui::AnyElement render_written_file_line(ui::App& app, std::string_view path) {
  const Look look(app);
  return ui::div().text_size(look.px(12)).text_color(hsla(look.c().fg_muted())).child(ui::text(std::string(path)));
}

}  // namespace views::dialogs

namespace views::ui {

// Inside this namespace a plain `ui` would name the namespace itself, so the window type needs its
// leading colons to reach the global one.
void show_details(std::string title, std::vector<std::pair<std::string, std::string>> details, std::string copy_text,
                  ::ui::Window& window) {
  dialogs::open_details_dialog(std::move(title), details, std::move(copy_text), window);
}

}  // namespace views::ui
