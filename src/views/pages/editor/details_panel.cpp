// The document's details beside the editor page: where it lives, what it links to, when it was
// made and changed, how long it is, its headings, its links and what links back to it. Drawn from
// the page on every render; what it says of the body is worked out once for each change of it, and
// the headings and links build only the rows in sight.
#include "api/failure.hpp"
#include <fmt/format.h>

#include <chrono>

#include "api/client_documents.hpp"
#include "core/strings.hpp"
#include "core/text.hpp"
#include "ui/kit/root.hpp"
#include "ui/list.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/detail_rows.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/request_mark.hpp"
#include "views/blocks/tips.hpp"
#include "views/host_call.hpp"
#include "views/model/document_outline/document_outline.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/pages/editor/editor_page.hpp"
#include "views/pages/pull_request/pull_request_page.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/model/lists/record_lists.hpp"

namespace views::pages::editor {

using Cx = EditorPage::Cx;
using ui::hsla;
namespace outline = state::document_outline;

namespace {

// Wall-clock milliseconds since the epoch, the scale the created and updated times are compared
// on. A clock set before the epoch gives 0 rather than a negative time.
std::int64_t now_ms() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return ms < 0 ? 0 : ms;
}

ui::AnyElement plain_value(const ui::Look& look, std::string id, std::string text) {
  return ui::AnyElement(ui::div()
                            .id(std::move(id))
                            .flex_row()
                            .items_center()
                            .px(ui::rems(0.5f))
                            .h(look.px(28))
                            .text_size(look.px(13))
                            .text_color(hsla(look.c().fg_muted()))
                            .child(ui::text(std::move(text))));
}

// Builds the click handler shared by the rows that lead to another page. It holds the page weakly,
// so a row still on screen does not keep the page alive.
std::function<void(const ui::ClickEvent&, ui::Window&, ui::App&)> open_on_click(ui::WeakView<EditorPage> weak,
                                                                                PageLocation location) {
  return [weak, location = std::move(location)](const ui::ClickEvent&, ui::Window&, ui::App& app) {
    // The handler can run once per click and its captures are const, so each click sends a
    // duplicate and leaves the stored location whole for the next one.
    PageLocation copy = location.duplicate_for_event();
    (void)weak.update(app, [&](EditorPage& page, Cx& pcx) { page.emit_open_location(std::move(copy), pcx); });
  };
}

}  // namespace

// Works as a cursor: each call builds the row at `position` and moves it on by one, and the end of
// the list, or backlinks that have not come, gives nullopt. The caller starts at 0 and loops until
// then.
std::optional<ui::AnyElement> next_backlink_document_row(const std::optional<records::DocumentBacklinks>& backlinks,
                                                         std::size_t& position, const ui::Look& look,
                                                         const ui::WeakView<EditorPage>& page) {
  if (!backlinks || position >= backlinks->documents.size()) return std::nullopt;
  const std::size_t i = position++;
  const auto& d = backlinks->documents[i];
  auto icon = ui::AnyElement(ui::make_icon("document", look.zoomed(14), hsla(look.c().fg_subtle())));
  return ui::AnyElement(ui::render_link_row(look, fmt::format("details-back-{}", i), std::move(icon), d.title)
                            .on_click(open_on_click(page, PageLocation(page_location::Document{d.id}))));
}

// The same kind of cursor for issues, with two counters: `position` walks the list, while
// `row_number` only makes the element ids. Both must outlive the loop and start where the caller
// wants the numbering to begin.
std::optional<ui::AnyElement> next_backlink_issue_row(const std::optional<records::DocumentBacklinks>& backlinks,
                                                      std::size_t& position, std::size_t& row_number, ui::App& app,
                                                      const ui::Look& look, const ui::WeakView<EditorPage>& page) {
  if (!backlinks || position >= backlinks->issues.size()) return std::nullopt;
  const auto& issue = backlinks->issues[position++];
  const std::size_t n = row_number++;
  return ui::AnyElement(
      ui::render_link_row(look, fmt::format("details-issue-{}", n),
                              ui::AnyElement(views::issues::render_issue_status_icon(app, issue.status, look.zoomed(14))),
                              fmt::format("{}  {}", issue.identifier, issue.title))
          .on_click(open_on_click(page, PageLocation(page_location::Issue{issue.identifier}))));
}

ui::AnyElement DocumentDetailsView::render(ui::Window& window, ui::Context<DocumentDetailsView>& cx) {
  auto box = ui::div().id("document-details-view").w_full();
  // The view keeps no copy of the document. Each frame it reads the page through its weak handle,
  // and it draws an empty box when the page is gone or render_details has nothing to show yet.
  if (auto page = page_.upgrade()) {
    const EditorPage& shown = page->read(cx.app());
    // Must come before the staleness test below: render_details calls details_facts, which brings
    // a short body's facts up to date on the spot. What is still stale afterwards is left to the
    // deferred refresh, which changes the page and so cannot run on the const page read here.
    if (auto panel = shown.render_details(window, cx.app(), page_)) {
      box = std::move(box).child(std::move(*panel));
      // A long body changed: its facts are read aside and come with a later frame.
      if (shown.details_facts_stale())
        cx.defer([](DocumentDetailsView& view, ui::Context<DocumentDetailsView>& vcx) {
          (void)view.page_.update(vcx.app(), [](EditorPage& p, Cx& pcx) { p.refresh_details_facts(pcx); });
        });
    }
  }
  return ui::AnyElement(std::move(box));
}

// Depends on its arguments alone and touches no page state, so it serves both the in-place path in
// details_facts and the task in refresh_details_facts. Headings and words come from the lines
// outside code fences, so a "# note" inside a fence is neither listed nor counted. The wiki links
// are collected from the content as given.
DetailsFacts read_details_facts(std::string_view content, const std::vector<records::DocumentEntry>& documents,
                                std::string_view shown_id) {
  const auto prose = outline::lines_outside_code_fences(content);
  DetailsFacts facts;
  facts.outline = outline::collect_outline(prose);
  facts.words = ::strings::count_words(prose);
  facts.links = EditorPage::drop_self_links(outline::collect_wiki_links(content, documents), shown_id);
  return facts;
}

// Const, yet it may replace the cached facts_ and facts_version_. The result is null until any
// facts exist, and for a long body it may describe an earlier version. The pointer belongs to
// facts_, so a caller that needs the facts beyond this frame has to copy the shared pointer
// instead.
const DetailsFacts* EditorPage::details_facts(ui::App& app) const {
  // A document whose rest is still being read is a long one.
  const auto& editor = app.read(editor_);
  // Three conditions together: the facts are out of date, the body has at most kFactsInPlaceBlocks
  // blocks, and the editor is done loading. Without the last, a document half read could pass for
  // a short one and be counted from its first blocks.
  if (details_facts_stale() && editor.blocks().size() <= kFactsInPlaceBlocks && !editor.loading()) {
    const auto [title, content] = current_title_and_content(app);
    facts_ = std::make_shared<const DetailsFacts>(read_details_facts(content, context_.documents, document_id_));
    facts_version_ = body_version_;
  }
  // Falls through to here for a long body too, so the last facts stay on show while newer ones are
  // being read.
  return facts_.get();
}

// The slow counterpart of details_facts, for bodies too long to read while drawing. It collects
// its input from the page here, lets a task do the reading, and take_details_facts stores the
// answer.
void EditorPage::refresh_details_facts(Cx& cx) {
  // One reading at a time: facts_running_ stays set until take_details_facts clears it, so frames
  // drawn meanwhile start no second task. An edit made during the reading waits for a later frame
  // to ask again.
  if (!details_facts_stale() || facts_running_ || load_state_ != LoadState::Loaded) return;
  facts_running_ = true;
  block_editor::ExportSnapshot blocks;
  std::string content;
  if (body_edited_)
    cx.app().update(editor_, [&](block_editor::BlockEditor& e, ui::Context<block_editor::BlockEditor>&) {
      // Only the snapshot is taken here. Writing it out as text is the long part and is left to
      // the task. An unedited body skips both and uses the saved text.
      blocks = e.snapshot_export_blocks();
    });
  else
    content = saved_content_;
  // The task gets its own content, document list and id, because the page may change while it
  // runs. The edited flag is captured with them, so the task picks the input that was really
  // filled even if body_edited_ changes later.
  facts_task_ = tasks::start_view_task(
      cx,
      [blocks = std::move(blocks), content = std::move(content), edited = body_edited_, documents = context_.documents,
       id = document_id_]() mutable {
        if (edited) {
          content = block_editor::BlockEditor::write_export_snapshot(blocks);
          blocks = {};  // read: the fields may change their texts in place again
        }
        return read_details_facts(content, documents, id);
      },
      [version = body_version_](EditorPage& page, DetailsFacts facts, Cx& pcx) {
        // `version` was captured in the same call as the text, so the two belong together. Reading
        // body_version_ at this point instead would label old facts with a newer edit's number.
        page.take_details_facts(std::move(facts), version, pcx);
      });
}

// Ends the run begun by refresh_details_facts. Clearing the flag comes with storing the facts, so
// the next stale frame can start another reading.
void EditorPage::take_details_facts(DetailsFacts facts, std::uint64_t version, Cx& cx) {
  facts_running_ = false;
  // A new object is made rather than the old one changed in place: row builders of a frame already
  // drawn still hold the former facts and index into them.
  facts_ = std::make_shared<const DetailsFacts>(std::move(facts));
  // The version the text was read at, which may be behind body_version_ by now. For example, facts
  // read at version 7 are stored as 7 even when the body has reached 9.
  facts_version_ = version;
  // The details are drawn by a view of their own, so that view is notified here besides the page
  // itself.
  redraw_details(cx.app());
  cx.notify();
}

void EditorPage::redraw_details(ui::App& app) {
  details_.update(app, [](DocumentDetailsView&, ui::Context<DocumentDetailsView>& dcx) { dcx.notify(); });
}

// Removes links that resolve to the shown document and keeps unresolved ones, which have no id to
// compare. With "a" shown, links to "a", "b" and an unknown title leave "b" and the unknown title,
// in their order.
std::vector<outline::WikiLink> EditorPage::drop_self_links(std::vector<outline::WikiLink> links, std::string_view shown_id) {
  std::erase_if(links, [&](const outline::WikiLink& l) { return l.document_id && *l.document_id == shown_id; });
  return links;
}

// Adds one row per linked space or group to `out`. `first` shifts the numbers in the element ids,
// so that rows added in several calls need not share an id.
std::size_t EditorPage::render_link_rows(const std::vector<records::DocumentLink>& list, std::size_t first,
                                         ui::WeakView<EditorPage> weak, const ui::Look& look,
                                         std::vector<ui::AnyElement>& out) const {
  const auto& c = look.c();
  for (std::size_t k = 0; k < list.size(); ++k) {
    const std::size_t i = first + k;
    // Copied, not referenced: the unlink handler below keeps it after this call, when the page's
    // list may already have changed.
    const auto link = list[k];
    const bool group = link.kind == records::DocumentLinkKind::Group;
    // The fallback label, kept when the loop finds no space or group with this id. The row still
    // appears then, so the link can be removed.
    std::string name = fmt::format("Missing {}", group ? "group" : "space");
    for (const auto& [id, n] : group ? context_.groups : context_.spaces)
      if (id == link.id) {
        name = n;
        break;
      }
    auto row = ui::render_link_row(look, fmt::format("details-link-{}", i),
                               ui::AnyElement(ui::make_icon(group ? "folder" : "branch", look.zoomed(14), hsla(c.fg_subtle()))),
                               std::move(name))
                   .flex_grow(1)
                   .flex_shrink(1);
    // Space rows open their space. A group row gets no click handler, leaving the unlink button as
    // its one action.
    if (!group) row = std::move(row).on_click(open_on_click(weak, PageLocation(page_location::Space{link.id})));
    auto unlink = ui::build_icon_button(look, {fmt::format("details-unlink-{}", i), "close", hsla(c.fg_faint()), 24, 12, 6})
                      .on_click([weak, link](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                        (void)weak.update(a, [&](EditorPage& p, Cx& pcx) { p.toggle_link(link, w, pcx); });
                      });
    // The button sits beside the link row, not inside it, so opening and unlinking are separate
    // click targets.
    out.push_back(ui::AnyElement(ui::div().flex_row().items_center().child(std::move(row)).child(
        ui::set_text_tooltip(std::move(unlink), fmt::format("details-unlink-{}", i), "Unlink"))));
  }
  // The size of the whole output, including rows that were in `out` before the call, not the
  // number added.
  return out.size();
}

// Draws a slice of the outline. `first` is the slice's place in the full outline, and min_level
// must not exceed any level in the slice, because the indent subtracts it from an unsigned level.
std::size_t EditorPage::render_outline_rows(std::span<const outline::OutlineItem> list, std::uint32_t min_level,
                                            std::size_t first, ui::WeakView<EditorPage> weak, const ui::Look& look,
                                            std::vector<ui::AnyElement>& out) {
  for (std::size_t k = 0; k < list.size(); ++k) {
    // The index in the whole document, not in the slice: it names the row and is what
    // scroll_to_heading looks up. In a slice starting at 40, the third row is heading 42.
    const std::size_t i = first + k;
    // Each level below the shallowest adds 12 to a base padding of 8. With min_level 2, a level 2
    // heading gets 8 and a level 4 heading 8 + 12 * 2 = 32, before zoom.
    out.push_back(ui::AnyElement(
        ui::render_link_row(look, fmt::format("details-heading-{}", i), std::nullopt, list[k].title)
            .pl(look.px(8 + 12 * static_cast<float>(static_cast<std::uint8_t>(list[k].level - min_level))))
            .on_click([weak, i](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
              (void)weak.update(a, [&](EditorPage& p, Cx& pcx) { p.scroll_to_heading(i, w, pcx); });
            })));
  }
  return out.size();
}

// Draws a slice of the wiki links under the text of their target. As with the outline, `first`
// keeps a row's id tied to its place in the full list, so scrolling does not give one link
// another's id.
std::size_t EditorPage::render_outgoing_link_rows(std::span<const outline::WikiLink> list, std::size_t first,
                                                  ui::WeakView<EditorPage> weak, const ui::Look& look,
                                                  std::vector<ui::AnyElement>& out) {
  const auto& c = look.c();
  for (std::size_t k = 0; k < list.size(); ++k) {
    const auto& l = list[k];
    auto row = ui::render_link_row(look, fmt::format("details-out-{}", first + k),
                                   ui::AnyElement(ui::make_icon("document", look.zoomed(14), hsla(c.fg_subtle()))),
                                   l.target);
    if (l.document_id)
      row = std::move(row).on_click(open_on_click(weak, PageLocation(page_location::Document{*l.document_id})));
    else  // a title no document has: nothing to open, so it does not look like it opens
      row = std::move(row).text_color(hsla(c.fg_faint())).cursor(ui::Cursor::Arrow).hover(ui::HoverStyle());
    out.push_back(ui::AnyElement(std::move(row)));
  }
  return out.size();
}

// Builds the whole panel from the page's present state, and gives nullopt until the document is
// loaded. It is const and gets the page's weak handle as well, because the click handlers it
// creates change the page later, through that handle.
std::optional<ui::AnyElement> EditorPage::render_details(ui::Window&, ui::App& app, ui::WeakView<EditorPage> weak) const {
  if (load_state_ != LoadState::Loaded || !detail_) return std::nullopt;
  const ui::Look look(app);
  const auto& c = look.c();
  // The entry in the context's document list wins over the one loaded with the page, which serves
  // when the list lacks this document. The choice decides the "Updated" time; "Created" and the
  // links come from detail_.
  const records::DocumentEntry* shown = &detail_->document;
  for (const auto& d : context_.documents)
    if (d.id == document_id_) shown = &d;
  const auto ancestors = records::DocumentEntry::collect_ancestors(context_.documents, document_id_);
  // Before a long body's first facts come, it is told as holding nothing yet.
  static const auto none = std::make_shared<const DetailsFacts>();
  // Called before facts_ is copied, since this call may replace it. The raw pointer serves only as
  // a test for null; the shared copy is what the list closures capture, so their facts live on
  // when a newer reading takes over.
  const DetailsFacts* read = details_facts(app);
  const std::shared_ptr<const DetailsFacts> facts = read ? facts_ : none;
  const std::size_t words = facts->words;
  // Taken once, so that "Created" and "Updated" are measured against the same moment.
  const std::int64_t now = now_ms();

  // Properties.
  auto folder = ui::render_property_trigger(app, "details-folder", folder_anchor_)
                    .on_click([weak](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                      (void)weak.update(a, [&](EditorPage& p, Cx& pcx) { p.open_folder_menu(w, pcx); });
                    })
                    .child(ui::make_icon("folder", look.zoomed(14), hsla(c.fg_subtle())))
                    // Filling the row, a long path stays on the mark's line and is cut there.
                    .child(ui::make_filling_text(state::describe_document_location(ancestors)));

  // The page's own copy of the links, the one an unlink click toggles: it changes at once, while the
  // sidebar's entry only follows the host's answer, and a row shown from it could be clicked again
  // and put the link back.
  std::vector<ui::AnyElement> link_chips;
  render_link_rows(detail_->document.links, 0, weak, look, link_chips);
  auto linked = ui::div().flex_col().children(std::move(link_chips));
  linked = std::move(linked).child(ui::render_property_trigger(app, "details-link-add", link_anchor_)
                                       .on_click([weak](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                                         (void)weak.update(a, [&](EditorPage& p, Cx& pcx) {
                                           // The menu is placed by link_anchor_, the anchor given
                                           // to this trigger, just as the folder menu uses
                                           // folder_anchor_.
                                           p.open_details_link_menu(w, pcx);
                                         });
                                       })
                                       .child(ui::div().text_color(hsla(c.fg_subtle())).child(ui::text("Add link"))));

  // Zero minutes is drawn as a dash instead of "0 min", which also covers a long body whose first
  // facts have not come.
  const std::uint32_t minutes = outline::reading_minutes(words);
  auto properties = ui::div()
                        .flex_col()
                        .gap(ui::rems(0.25f))
                        .child(ui::render_property_row(look, "Folder", ui::AnyElement(std::move(folder))))
                        .child(ui::render_property_row(look, "Linked", ui::AnyElement(std::move(linked))))
                        .child(ui::render_property_row(look, "Created", plain_value(look, "details-created",
                            state::relative_time::format_ago(detail_->document.created_at, now))))
                        .child(ui::render_property_row(look, "Updated", plain_value(look, "details-updated",
                            state::relative_time::format_ago(shown->updated_at, now))))
                        .child(ui::render_property_row(look, "Words", plain_value(look, "details-words", std::to_string(words))))
                        .child(ui::render_property_row(look, "Reading", plain_value(look, "details-reading",
                            minutes == 0 ? std::string("\u2014") : fmt::format("{} min", minutes))));

  // Outline and links: rows of one height, of which only those in sight are built, so that a
  // document of thousands of headings costs what the panel shows.
  std::uint32_t min_level = 6;
  // Finds the shallowest heading, which gets no extra indent. Levels 3, 2, 4 give 2, so a document
  // without a level 1 heading still starts at the left edge.
  for (const auto& item : facts->outline) min_level = std::min(min_level, item.level);
  if (facts->outline.empty()) min_level = 1;
  const float row_height = look.zoomed(28);
  // Wraps a row builder in a virtual list and returns it as a vector of one element, the form the
  // sections take. With no items the vector is empty, so no list of zero height is made.
  auto rows_in_sight = [&](std::string id, std::size_t count, auto render_range) {
    std::vector<ui::AnyElement> out;
    if (count == 0) return out;
    // The list takes the height of all its rows although few are built, so the scroll range is
    // right from the start: 100 rows at a row_height of 28 make 2800 pixels. This holds only while
    // each row is really row_height tall.
    out.push_back(ui::AnyElement(
        ui::uniform_list(std::move(id), count,
                         [render_range = std::move(render_range), count](ui::ItemRange range, ui::Window&, ui::App& a) {
                           std::vector<ui::AnyElement> rows;
                           rows.reserve(range.size());
                           // The end is cut to `count`, since the builders take a subspan that
                           // must stay inside the facts. Look is made anew because this closure
                           // runs after render_details has returned and its own `look` is gone.
                           render_range(range.start, std::min(range.end, count), ui::Look(a), rows);
                           return rows;
                         })
            .in_flow()
            .w_full()
            .h(ui::px(row_height * static_cast<float>(count)))));
    return out;
  };
  // Captures by value what the rows need, above all the shared facts, so `from` and `to` index the
  // very list that was counted. A range of 10 to 25 becomes a subspan of 15 starting at 10, with
  // 10 passed on as `first`.
  auto outline_rows = rows_in_sight("details-outline-rows", facts->outline.size(),
                                    [facts, min_level, weak](std::size_t from, std::size_t to, const ui::Look& l,
                                                             std::vector<ui::AnyElement>& rows) {
                                      render_outline_rows(std::span(facts->outline).subspan(from, to - from), min_level,
                                                          from, weak, l, rows);
                                    });
  // The same arrangement for the outgoing links, without a level to indent by.
  auto link_rows = rows_in_sight("details-links-rows", facts->links.size(),
                                 [facts, weak](std::size_t from, std::size_t to, const ui::Look& l,
                                               std::vector<ui::AnyElement>& rows) {
                                   render_outgoing_link_rows(std::span(facts->links).subspan(from, to - from), from, weak,
                                                             l, rows);
                                 });

  // Backlink and issue rows are all built at once, unlike the two lists above, so their cost grows
  // with the number of backlinks.
  std::vector<ui::AnyElement> back_rows, issue_rows;
  std::size_t back_position = 0;
  while (auto row = next_backlink_document_row(backlinks_, back_position, look, weak)) back_rows.push_back(std::move(*row));
  std::size_t issue_position = 0, issue_number = 0;
  // `app` is passed here and not for the documents because the status icon is drawn from it.
  while (auto row = next_backlink_issue_row(backlinks_, issue_position, issue_number, app, look, weak))
    issue_rows.push_back(std::move(*row));
  const std::size_t outline_count = facts->outline.size(), links_count = facts->links.size();
  // Backlinks that have not come count as 0, like an empty answer. The hint text below is what
  // tells the two apart.
  const std::size_t back_count = backlinks_ ? backlinks_->documents.size() : 0;
  const std::size_t issue_count = backlinks_ ? backlinks_->issues.size() : 0;
  // Gives the empty-section hint only once an answer is there. Before that, or after a first load
  // that failed, the section gets nullopt and does not suggest that nothing links here.
  auto when_loaded = [&](std::string text) { return backlinks_ ? std::optional<std::string>(std::move(text)) : std::nullopt; };
  return ui::AnyElement(
      ui::div()
          .id("document-details")
          .w_full()
          .flex_col()
          .p(look.px(12))
          .child(std::move(properties))
          .child(ui::render_details_section(look, "details-section-outline", "Outline", outline_count,
                                        "Headings (# Title) show here, to jump between sections.", std::move(outline_rows)))
          .child(ui::render_details_section(look, "details-section-links", "Links", links_count, "[[Title]] links to other documents show here.",
                                        std::move(link_rows)))
          .child(ui::render_details_section(look, "details-section-backlinks", "Backlinks", back_count,
                                        when_loaded("Documents that link here with [[Title]] show here."), std::move(back_rows)))
          .child(ui::render_details_section(look, "details-section-issues", "Issues", issue_count,
                                        when_loaded("Issues that link or cite this document show here."), std::move(issue_rows))));
}

// Asks the host for the backlinks of this document, with the id copied into the call. Any failure
// is folded into nullopt, so apply_backlinks has just two cases to handle.
void EditorPage::load_backlinks(Cx& cx) {
  run_host_call(
      api_,
      [id = document_id_](const api::client::Client& api) -> std::optional<records::DocumentBacklinks> {
        auto answer = api::client::get_document_backlinks(api, id);
        if (!answer) return std::nullopt;
        return std::move(*answer);
      },
      [](EditorPage& page, std::optional<records::DocumentBacklinks> answer, Cx& pcx) {
        page.apply_backlinks(std::move(answer), pcx);
      },
      cx);
}

void EditorPage::apply_backlinks(std::optional<records::DocumentBacklinks> answer, Cx& cx) {
  if (!answer) return;  // a failure is silent: what was shown stays
  // Replaces the earlier answer whole, so documents and issues that no longer link here disappear.
  // From the first success on, backlinks_ has a value even when both lists are empty.
  backlinks_ = std::move(*answer);
  cx.notify();
}

// The page does not navigate by itself: it emits an Open event, and whoever listens to the page
// acts on it. The clicks made by open_on_click end here.
void EditorPage::emit_open_location(PageLocation location, Cx& cx) { cx.emit(PageEvent{page_event::Open{std::move(location)}}); }

// `index` is the outline's number for a heading and is used as the editor's number too, so both
// must count headings in the same order. If the editor has no bounds for it, the scroll position
// stays as it is.
void EditorPage::scroll_to_heading(std::size_t index, ui::Window& window, Cx& cx) {
  const auto bounds = cx.app().read(editor_).nth_heading_bounds(index);
  if (!bounds) return;
  const float z = ui::Look(cx.app()).z;
  // The heading's bounds and this top edge are in the same coordinates, so their difference is how
  // far the heading is from the top of the visible area.
  const float top = scroll_handle_.bounds().origin.y;
  const ui::Point offset = scroll_handle_.offset();
  const float max = scroll_handle_.max_offset().y;
  // Offsets run from 0 at the top down to -max. At offset -100, with the heading at 500, the top
  // at 80 and zoom 1, the result is -100 - 420 + 24 = -496, which leaves 24 above the heading.
  // With a max of 400 it stops at -400.
  const float y = std::clamp(offset.y - (bounds->origin.y - top) + 24 * z, -max, 0.0f);
  scroll_handle_.set_offset({offset.x, y});
  window.refresh();
  cx.notify();
}

// A nullopt target means the top level. Nothing on the page changes until the host has answered,
// and `target` is captured by both callbacks because the second has to apply what the first asked
// for.
void EditorPage::move_to_folder(std::optional<std::string> target, ui::Window& window, Cx& cx) {
  run_host_call(
      api_,
      [id = document_id_, target](const api::client::Client& api) {
        return api::client::move_document(api, id, target, std::nullopt);
      },
      [target](EditorPage& page, core::Result<void> moved, ui::Window& window, Cx& pcx) {
        page.finish_folder_change(std::move(moved), target, window, pcx);
      },
      window, cx);
}

void EditorPage::finish_folder_change(core::Result<void> moved, const std::optional<std::string>& target,
                                      ui::Window& window, Cx& cx) {
  // The move was not applied beforehand, so a failure needs no undoing: it is told in a
  // notification and the document keeps its old folder on screen.
  if (!moved) {
    ui::kit::Notification n;
    // In the user's words: a parser's or a request line's are for the log.
    n.message = api::failure_sentence(moved.error());
    n.kind = ui::kit::NotificationKind::Error;
    ui::kit::push_notification(window, std::move(n));
    return;
  }
  // Updates the page's own list, from which the folder row and the check mark in the folder menu
  // are worked out. If the list does not hold this document, no DocumentChanged event goes out.
  for (auto& d : context_.documents)
    if (d.id == document_id_) {
      // Set before the event is emitted, so that the entry it carries already has the new parent.
      d.parent_id = target;
      cx.emit(PageEvent{page_event::DocumentChanged{d}});
    }
  window.refresh();
  cx.notify();
}

menu::MenuEntry EditorPage::make_folder_menu_entry(ui::WeakView<EditorPage> page, const std::optional<std::string>& current,
                                                   std::string label, std::string icon, std::optional<std::string> target) {
  // Compared here, before `target` is moved into the handler below. Two empty values are equal, so
  // "Top level" is checked for a document without a parent.
  const bool here = target == current;
  // Chosen, also where the document is already: the host is asked all the same.
  return menu::MenuEntry::item(std::move(label))
      .with_icon(menu::MenuIcon::named(std::move(icon)))
      .with_check(here)
      .on_select([page, target = std::move(target)](ui::Window& w, ui::App& app) {
        (void)page.update(app, [&](EditorPage& p, Cx& pcx) { p.move_to_folder(target, w, pcx); });
      });
}

// Builds the menu afresh on each opening, from the documents the page knows at that moment.
// `current` stays empty for a document at the top level, and also for one that is not in the list.
void EditorPage::open_folder_menu(ui::Window& window, Cx& cx) {
  std::optional<std::string> current;
  for (const auto& d : context_.documents)
    if (d.id == document_id_) current = d.parent_id;
  const auto weak = cx.weak_view();
  auto entry = [&](std::string label, std::string icon, std::optional<std::string> target) {
    return make_folder_menu_entry(weak, current, std::move(label), std::move(icon), std::move(target));
  };
  std::vector<menu::MenuEntry> entries{entry("Top level", "document", std::nullopt)};
  bool separated = false;
  for (const auto* folder : pull_request::PullRequestPage::collect_document_folders(context_.documents)) {
    const auto& d = *folder;
    // The separator is added with the first folder, not ahead of the loop, so a vault without
    // folders shows "Top level" with no line under it.
    if (!separated) entries.push_back(menu::MenuEntry::separator());
    separated = true;
    // The label is the full path, which tells apart folders of the same title: "Plans" inside
    // "Team" reads "Team / Plans". The folder's own title is added last because the ancestors do
    // not include it.
    std::vector<std::string> path = records::DocumentEntry::collect_titles(records::DocumentEntry::collect_ancestors(context_.documents, d.id));
    path.push_back(d.title);
    entries.push_back(entry(::strings::join_with_separator(path, " / "), "folder", d.id));
  }
  open_menu_at(folder_anchor_, std::move(entries), window, cx);
}

// Opens the link menu at the "Add link" row. The entries get a weak handle to the page, as the
// folder entries do.
void EditorPage::open_details_link_menu(ui::Window& window, Cx& cx) {
  open_menu_at(link_anchor_, build_link_menu_entries(cx.weak_view()), window, cx);
}

}  // namespace views::pages::editor
