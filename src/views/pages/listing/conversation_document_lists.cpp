// The conversations and documents listings' render: their rows, searched by title and
// sorted by the column chosen.
#include <algorithm>
#include <unordered_set>

#include "core/text.hpp"
#include "views/common/app/open_request.hpp"
#include "views/model/space_tree/space_tree.hpp"
#include "views/blocks/runner_texts.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/host_session.hpp"
#include "views/model/agents/agent_tools.hpp"
#include "views/model/document_lookup/document_lookup.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/model/running_links/log_links.hpp"
#include "views/blocks/filter_bar.hpp"
#include "views/pages/listing/runners_block.hpp"
#include "views/change_counters.hpp"
#include "state/changes/changes.hpp"
#include "api/client_host.hpp"
#include "theme/theme.hpp"
#include "ui/kit/theme.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/common/labels.hpp"
#include "views/pages/listing/listing_table.hpp"
#include "views/common/remote_image.hpp"
#include "views/common/pr_cards.hpp"
#include "views/dialogs.hpp"
#include "views/dialogs_of_records.hpp"
#include "views/menu/page_link.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/model/wording/wording.hpp"
#include "views/page_event.hpp"
#include "views/pages/listing/filter_controls.hpp"
#include "views/pages/listing/listing_filters_tasks.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/pages/listing/agent_cells.hpp"
#include "views/blocks/group_header.hpp"
#include "state/page_prefs.hpp"
#include "views/pages/listing/listing_conversations.hpp"
#include "views/pages/listing/process_kinds.hpp"
#include "views/menu/copy_entry.hpp"
#include "views/pages/listing/listing_kinds.hpp"

namespace views::pages::listing {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<ListingPage>;
using order::listing::SortDirection;

namespace {

// The rows in the sort's order, equal cells keeping the order the rows were made in; unsorted,
// the rows as made.
template <typename Row, typename CellsOf>
void sort_by_cells(std::vector<Row>& rows, CellsOf cells_of, const order::listing::ListSort& sort) {
  if (sort.direction == SortDirection::None) return;
  // One list of cells per row, index for index, so the positions that order_rows_by_column returns
  // can be used on the rows. The cells are made once up front, not again in each comparison.
  std::vector<std::vector<CellValue>> cells;
  cells.reserve(rows.size());
  for (const auto& r : rows) cells.push_back(cells_of(r));
  const auto order = ListingPage::order_rows_by_column(cells, sort);
  std::vector<Row> sorted;
  sorted.reserve(rows.size());
  // The order has to name each row exactly once. Rows are moved out here, so a repeated index
  // would yield a moved-from row, and an index left out would lose its row.
  for (auto i : order) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

// What rows made on another thread come back with: the rows, what they were made from, and the
// records they point into.
template <typename Row, typename Kept>
struct RowsMade {
  // These hold pointers to records, not copies of them, and so are valid only as long as the
  // records are.
  std::vector<Row> rows;
  // The inputs the run was started with. The page compares them with what it last asked for before
  // it takes the rows.
  Kept from;
  // A share in the page's records hold, with its type erased because it is never read. It has to
  // travel with the rows.
  std::shared_ptr<const void> hold;
};

// What a conversation's row says it did last: its last action, else its summary.
std::string last_action_text(const records::ConversationSummary& conv) {
  // An empty last action counts as none: with last_action "" and summary "Fixed the tests", the
  // row says "Fixed the tests". With neither, the text is empty.
  return conv.last_action && !conv.last_action->empty() ? *conv.last_action : conv.summary.value_or("");
}

// A document's title as its row shows it, an untitled one's as "Untitled".
const std::string& shown_title(const records::DocumentEntry& d) {
  // Static because a reference is returned, and a local string would be gone by then. The other
  // branch refers into the entry itself, so the result must not outlive it.
  static const std::string kUntitled = "Untitled";
  return d.title.empty() ? kUntitled : d.title;
}

// Every word of the query in the text, ignoring case.
bool matches_words(std::string_view text, const std::vector<std::string>& words) {
  // An empty query matches everything, and returning here spares folding the text. Below, the text
  // is folded but the words are searched for as given, so they must come in folded the same way.
  // Words may match in any order and inside longer ones: "fix" and "log" both match "Login fix".
  if (words.empty()) return true;
  const std::string hay = fold_natural(text);
  return std::ranges::all_of(words, [&](const std::string& w) { return hay.find(w) != std::string::npos; });
}

}  // namespace

ui::AnyElement render_rows_coming(ui::App& app, std::string id) {
  const Look look(app);
  auto bars = ui::div().id(std::move(id)).flex_1().min_h(ui::px(0)).flex_col().gap(look.px(14)).px(look.px(24)).py(look.px(20));
  // The widths are for a zoom of 1 and grow with it: at 1.5 the first bar is 480 wide.
  for (const float width : {320.0f, 260.0f, 300.0f, 220.0f, 280.0f})
    bars = std::move(bars).child(ui::render_placeholder_bar(app, width * look.z));
  return bars;
}

namespace {

// Both listings show this only when a query is set and leaves no row. A list that is empty without
// a query gets a wording of its own.
ui::AnyElement no_matches(ui::App& app) {
  return ui::render_empty_state(app, "search", "No matches", {"Nothing listed matches these filters."}, {})
      .id("listing-empty")
      .flex_1();
}

// One wording for the title cell, its sort value, the search text and the archived note, so that
// searching and sorting go by what the row shows.
std::string conversation_row_label(const records::ConversationSummary& c) { return conversation_label(c); }

// The order here is a contract: render_document_rows pairs its cells with these columns by index,
// and document_cells lists its sort values in the same order. A column added or moved here needs
// the same change in both, with Workspace staying fourth and under the same flag.
std::vector<ListingColumn> document_columns(bool with_workspace) {
  std::vector<ListingColumn> out = {
      {36.f, std::nullopt, "Document", "document", false, false},
      {std::nullopt, std::nullopt, "Title", std::nullopt, false, true, kTitleMinWidth},
      {160.f, std::nullopt, "Folder", std::nullopt, false, true},
  };
  if (with_workspace) out.push_back({150.f, std::nullopt, "Workspace", std::nullopt, false, true});
  out.push_back({80.f, std::nullopt, "Created", std::nullopt, true, true});
  out.push_back({80.f, std::nullopt, "Updated", std::nullopt, true, true});
  return out;
}

}  // namespace

// Cuts the base folder and the slash after it from the paths inside it, and passes other paths
// unchanged. With base "/a/b", "/a/b/c.txt" becomes "c.txt". "/a/bc/d" stays whole, as the
// character after the base is no slash, and so does "/a/b/", as nothing would be left of it. The
// base must not end in a slash, or no ordinary path below it would be cut.
std::vector<std::string> ListingPage::relative_paths(const std::vector<std::string>& paths,
                                                     const std::optional<std::string>& base) {
  std::vector<std::string> out;
  out.reserve(paths.size());
  for (const auto& path : paths)
    out.push_back(base && path.size() > base->size() + 1 && path.starts_with(*base) && path[base->size()] == '/'
                      ? path.substr(base->size() + 1)
                      : path);
  return out;
}

// Row closures hold a weak view of the page and no context of their own, so they come back through
// here to emit as the page.
void ListingPage::emit_open_request(const PageEvent& request, Cx& cx) { cx.emit(request); }

// Makes the click of a conversation's row: a live one asks for its space to be opened, an archived
// one opens a note. `place` is empty when the space isn't known, and otherwise points into the
// page's spaces. The closures therefore capture copies of what they need, never those pointers, as
// a click may come after the spaces were replaced.
std::function<void(ui::Window&, ui::App&)> ListingPage::conversation_row_action(const records::ConversationSummary& conv,
                                                                                const std::optional<state::SpaceWithParent>& place,
                                                                                const ui::WeakView<ListingPage>& weak) const {
  const records::SpaceSummary* space = place ? place->space : nullptr;
  // A worktree's note names the repository it belongs to, and its way back opens that repository.
  const records::SpaceSummary* owner = place ? place->owner : nullptr;
  const std::string space_id = conv.space_id;
  // A conversation without a tab still sends its own id, so the request names it either way.
  const std::optional<std::string> tab = conv.tab ? std::optional(conv.tab->id) : std::nullopt;
  const std::string id = conv.id;
  std::function<void(ui::Window&, ui::App&)> on_click;
  if (!conv.archived) {
    // The request is built now and kept in the closure, and the weak view keeps the closure from
    // holding the page alive.
    on_click = [weak, request = PageEvent{page_event::OpenSpace{space_id, tab, id}}](ui::Window&, ui::App& app) {
      (void)weak.update(app, [&](ListingPage& p, Cx& pcx) { p.emit_open_request(request, pcx); });
    };
  } else {
    // An archived conversation opens its note: what it did, and the way back to it.
    dialogs::ArchivedConversation note;
    note.title = conversation_row_label(conv);
    note.summary_paragraphs = records::ConversationSummary::summary_paragraphs(conv);
    note.steps = conv.steps;
    // relative_paths needs a base without a trailing slash, so "/a/b/" becomes "/a/b" first. A
    // folder of "/" alone ends up empty, is passed as no base, and leaves the paths whole.
    std::string folder = space ? space->path : std::string();
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    note.written_paths = relative_paths(conv.written_paths, folder.empty() ? std::nullopt : std::optional(folder));
    // A Brain space goes by "Documents", as it does in the sort values of conversation_cells.
    // Without an owner the note has neither a space name nor a way to open one.
    if (owner) note.space_name = owner->kind == records::SpaceKind::Brain ? std::string("Documents") : owner->name;
    if (space && space->git && space->git->branch) note.branch = space->git->branch;
    note.last_action = conv.last_action && !conv.last_action->empty() ? conv.last_action : std::nullopt;
    if (owner)
      note.open_space = std::make_shared<const std::function<void(ui::Window&, ui::App&)>>(
          ListingPage::open_row_target_handler(std::make_shared<const PageLocation>(page_location::Space{owner->id}), weak));
    // Unlike open_space, this is set even when no place was found, as it needs nothing but the
    // conversation's id.
    note.resume = std::make_shared<const std::function<void(ui::Window&, ui::App&)>>(
        [weak, request = PageEvent{page_event::ResumeAgent{id}}](ui::Window&, ui::App& app) {
          (void)weak.update(app, [&](ListingPage& p, Cx& pcx) { p.emit_open_request(request, pcx); });
        });
    // The note was filled when the row was rendered, so a click shows the conversation as it stood
    // then.
    on_click = [note = std::move(note)](ui::Window& w, ui::App&) { open_archived_conversation(note, w); };
  }
  return open_row_in_list_view(state::page_prefs::resolve_overview_path(), std::move(on_click));
}

// Picks the conversations of known spaces that match the words, most recently active first. The
// result points into `conversations`, whose elements must stay where they are for as long as it is
// used.
std::vector<const records::ConversationSummary*> ListingPage::select_listed_conversations(
    std::span<const records::ConversationSummary> conversations, const ListingHostData& places,
    const std::vector<std::string>& words) {
  // A worktree's conversations are listed with its repository's, as the agents table lists them.
  std::unordered_set<std::string> listed;
  // The ids of all the trees go into one set, so each conversation costs one lookup however many
  // spaces there are. A conversation whose space is in none of the trees is left out.
  for (const auto& s : places.spaces) listed.merge(records::SpaceSummary::collect_tree_ids(s));
  std::vector<const records::ConversationSummary*> convs;
  // The line breaks between label, action and seat keep a word from matching across two of them:
  // "ab" followed by "cd" isn't found by "bc". Without words the joined text isn't built at all.
  for (const auto& conv : conversations)
    if (listed.contains(conv.space_id) &&
        (words.empty() ||
         matches_words(conversation_row_label(conv) + "\n" + conv.last_action.value_or("") + "\n" + conv.seat, words)))
      convs.push_back(&conv);
  // This is the order shown when no column is chosen, and the one that breaks ties when one is:
  // sorted by Status, the working conversations stay most recent first among themselves.
  std::ranges::stable_sort(convs, [](const auto* a, const auto* b) {
    return records::ConversationSummary::is_more_recently_active(*a, *b);
  });
  return convs;
}

// A row keeps just the pointer, which is why its list is later shared together with a records
// hold.
void ListingPage::build_conversation_rows(std::span<const records::ConversationSummary* const> conversations,
                                          std::vector<ConversationRow>& rows) {
  for (const auto* conv : conversations) rows.push_back({conv});
}

// Runs on the page's own thread for a short list and on another for a long one, so it must work
// from its arguments alone and never read the page.
std::vector<ListingPage::ConversationRow> ListingPage::make_conversation_rows(
    std::span<const records::ConversationSummary> conversations, const ListingHostData& places,
    const std::vector<std::string>& words, bool with_workspace, const order::listing::ListSort& sort) {
  const auto listed = select_listed_conversations(conversations, places, words);
  std::vector<ConversationRow> rows;
  rows.reserve(listed.size());
  build_conversation_rows(listed, rows);
  // The cells are made with the same workspace flag as the header's columns. With differing flags,
  // the cells after the title would stand one place off from their columns.
  sort_by_cells(rows, [&](const auto& r) { return conversation_cells(*r.conv, places, with_workspace); }, sort);
  return rows;
}

// The sort values of one row, in the order in which render_conversation_rows makes its cells:
// status, logo, title, workspace if shown, repository, branch, last action, steps, last activity.
// Change the two together, or a click on one header sorts by another column's values.
std::vector<CellValue> ListingPage::conversation_cells(const records::ConversationSummary& conv, const ListingHostData& places,
                                                       bool with_workspace) {
  const auto place = records::SpaceSummary::find_with_parent(places.spaces, conv.space_id);
  const auto* space = place ? place->space : nullptr;
  const auto* owner = place ? place->owner : nullptr;
  std::vector<CellValue> cells;
  cells.reserve(with_workspace ? 9 : 8);
  cells.push_back(Number{conversation_status_value(conv)});
  // The logo has nothing to sort by, but its place must be filled so that the later cells keep
  // their index.
  cells.push_back(Empty{});
  cells.push_back(text_cell(conversation_row_label(conv)));
  if (with_workspace) {
    const auto workspace = lookup_linked_entry(places, conv.space_id);
    cells.push_back(text_cell(workspace ? workspace->second : std::string()));
  }
  cells.push_back(owner ? text_cell(owner->kind == records::SpaceKind::Brain ? "Documents" : owner->name) : CellValue(Empty{}));
  cells.push_back(space && space->git && space->git->branch ? text_cell(*space->git->branch) : CellValue(Empty{}));
  cells.push_back(text_cell(last_action_text(conv)));
  // Steps sort by the pair of done and total: two of five done gives {2, 5}. A conversation
  // without steps gets an empty cell instead of {0, 0}, so it isn't taken for one that has done
  // none of its steps.
  if (conv.steps.empty()) cells.push_back(Empty{});
  else cells.push_back(Pair{static_cast<double>(std::ranges::count_if(conv.steps, [](const auto& s) { return s.done; })),
                            static_cast<double>(conv.steps.size())});
  // Sorted by the time itself, not by the "ago" wording the row shows. A double holds whole
  // numbers exactly up to 2^53.
  cells.push_back(Number{static_cast<double>(conv.last_activity_at)});
  return cells;
}

// Rows already shared, or a run on another thread, may still point into the page's lists. Those
// have to be handed to their holds before the members are destroyed.
ListingPage::~ListingPage() {
  release_records_hold();
  release_running_hold();
}

// Must run before the page's conversations or documents are replaced or destroyed. Another owner
// of the hold means that rows or a running task still point into the lists. Moving the lists into
// the hold leaves their elements at the same addresses, as a vector's move does, and the last
// owner then frees them. Afterwards the page's own lists are to be treated as empty until they are
// filled again.
void ListingPage::release_records_hold() {
  // Only the hold's own page reaches it: nothing else remains to keep.
  if (records_hold_.use_count() > 1) {
    // A count of 1 can't rise unnoticed, since the page then has the one pointer there is to copy.
    // A higher count may fall just after it was read, in which case the lists are moved needlessly
    // and freed with the hold.
    records_hold_->conversations = std::move(host_.conversations);
    records_hold_->documents = std::move(host_.documents);
  }
  // The old hold is left to those who share it, as their rows point at the old lists. The next
  // records get a hold of their own.
  records_hold_ = std::make_shared<RecordsHold>();
}

// Copies the part of the host data that conversation rows are made from, so that the other thread
// doesn't read host_ while the page changes it. The long lists are left out on purpose: they go
// along as a span that the records hold keeps valid.
ListingHostData ListingPage::row_places() const {
  ListingHostData places;
  places.spaces = host_.spaces;
  places.workspace_names = host_.workspace_names;
  places.space_workspaces = host_.space_workspaces;
  return places;
}

// Brings the kept rows up to date in one of three ways: matching rows are left alone, a short list
// is made at once, and a long one is asked of another thread. `from` is the key they are compared
// by, its rows still null. host_generation_ stands for the records in that key, so it must change
// whenever they do, or outdated rows would be kept.
void ListingPage::refresh_conversation_rows(const std::vector<std::string>& words, bool with_workspace, Cx& cx) {
  KeptConversationRows from{host_generation_, kind_query(), with_workspace, sort(), nullptr};
  // Compares everything but the rows. A new input to the rows has to be added to the key, to this
  // test and to the one in the task's callback.
  const auto same = [&](const std::optional<KeptConversationRows>& k) {
    return k && k->host_generation == from.host_generation && k->query == from.query &&
           k->with_workspace == from.with_workspace && k->sort == from.sort;
  };
  // This also drops a run under way. If a letter is typed and deleted before its rows are in, the
  // kept rows match again, and the late ones must not replace them.
  if (same(kept_conversations_)) {
    asked_conversations_.reset();
    conversation_rows_task_.reset();
    return;
  }
  // Measured by the conversations held, not by those that match, since each of them is looked at
  // either way.
  if (host_.conversations.size() <= kRowsMadeAtOnce) {
    asked_conversations_.reset();
    conversation_rows_task_.reset();
    // The hold goes in with the rows, as they point into the lists it stands for.
    from.rows = share_rows(make_conversation_rows(host_.conversations, host_, words, with_workspace, sort()),
                           records_hold_);
    kept_conversations_ = std::move(from);
    return;
  }
  // The same rows are already being made. Without this return each redraw would start the run
  // over, and under steady redraws it might never finish.
  if (same(asked_conversations_)) return;
  // Tens of thousands of rows take longer than a frame to make: another thread makes them, and the
  // rows shown so far stay until they are in. A newer ask starts another run; the older is dropped.
  using Made = RowsMade<ConversationRow, KeptConversationRows>;
  // Recorded for two readers: later draws, which must not ask again, and the callback, which
  // accepts rows only for this key.
  asked_conversations_ = from;
  conversation_rows_task_ = tasks::start_view_task(
      cx,
      [conversations = std::span<const records::ConversationSummary>(host_.conversations), places = row_places(), words,
       with_workspace, from, hold = std::shared_ptr<const void>(records_hold_)]() mutable {
        // This part runs on the other thread and touches nothing but its captures. The span points
        // into the page's list. If the page takes new records or is destroyed meanwhile,
        // release_records_hold moves that list into the hold captured here, where its elements
        // stay readable until the run and its rows are done.
        auto made = std::make_shared<Made>();
        made->rows = make_conversation_rows(conversations, places, words, with_workspace, from.sort);
        // Moved only now, because the line above still reads the sort from it.
        made->from = std::move(from);
        made->hold = std::move(hold);
        return made;
      },
      [](ListingPage& page, std::shared_ptr<Made> made, Cx& pcx) {
        // The page may want something else by now: rows for "a" that arrive after "ab" was typed
        // are dropped here, and the ask for "ab" stays in place.
        const auto& asked = page.asked_conversations_;
        if (!asked || asked->host_generation != made->from.host_generation || asked->query != made->from.query ||
            asked->with_workspace != made->from.with_workspace || asked->sort != made->from.sort)
          return;
        // Marks the run as finished, so that an empty result now reads as no rows rather than rows
        // to come. `asked` refers to this same member and must not be read from here on.
        page.asked_conversations_.reset();
        // The hold passes from the run to the rows without a gap in which the records could be
        // freed.
        made->from.rows = share_rows(std::move(made->rows), std::move(made->hold));
        // The rows let go are freed on another thread: tens of thousands of them take a while.
        auto old = std::exchange(page.kept_conversations_, std::move(made->from));
        // This lets go of the page's share. A list on screen that was built with the old rows has
        // its own pointer and keeps them until it is replaced.
        if (old) (void)ui::background([old = std::move(old)]() mutable { old.reset(); });
        // The draw this brings about finds the kept rows matching its key and shows them.
        pcx.notify();
      });
}

// Makes the elements for one slice of the rows, whenever the list asks for a range. The space is
// looked up here again for each row drawn, so the cost follows the rows in sight rather than the
// length of the list.
std::vector<ui::AnyElement> ListingPage::render_conversation_rows(std::span<const ConversationRow> rows,
                                                                  const std::vector<ListingColumn>& columns,
                                                                  bool with_workspace, std::int64_t now_ms, ui::App& app,
                                                                  const ui::WeakView<ListingPage>& weak) const {
  const Look look(app);
  const auto& c = look.c();
  std::vector<ui::AnyElement> out;
  out.reserve(rows.size());
  for (const auto& r : rows) {
    const auto& conv = *r.conv;
    const auto place = records::SpaceSummary::find_with_parent(host_.spaces, conv.space_id);
    const auto* space = place ? place->space : nullptr;
    // Pushed in the order of the columns and of conversation_cells; the loop further down pairs
    // them by index.
    std::vector<ui::AnyElement> cells;
    cells.push_back(render_conversation_status_cell(app, conv));
    cells.push_back(render_conversation_logo_cell(app, conv));
    // The conversations listing shows no agent tree: every title stands at the top.
    cells.push_back(render_space_title(conversation_row_label(conv), hsla(conv.archived ? c.fg_subtle() : c.fg()), 0,
                                       std::nullopt, conv.id, app));
    if (with_workspace) cells.push_back(render_workspace_cell(conv.space_id, app));
    // The repository it runs in; a worktree's own branch is the next cell.
    cells.push_back(render_space_cell(place ? place->owner : nullptr, "list-" + conv.id, app));
    // The branch and path come from the conversation's own space, not its owner, so a worktree
    // shows its own branch beside the repository's name. Without git data or a branch the chip is
    // given nothing.
    std::optional<ui::BranchRef> branch;
    if (space && space->git && space->git->branch) branch = ui::BranchRef{*space->git->branch, space->path};
    cells.push_back(ui::render_branch_chip(app, branch, "list-" + conv.id, look.zoomed(13), true));
    // The command is passed only for a non-empty last action, which the cell then draws as its
    // compact line. Otherwise the summary goes in as plain text.
    cells.push_back(render_last_action_cell(app, conv.id, last_action_text(conv),
                                            conv.last_action && !conv.last_action->empty() ? conv.last_action : std::nullopt));
    std::vector<bool> flags;
    for (const auto& s : conv.steps) flags.push_back(s.done);
    cells.push_back(ui::render_steps_count(app, flags));
    cells.push_back(ui::div().min_w(ui::px(0)).text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text(state::relative_time::format_ago(conv.last_activity_at, now_ms)).truncate()));
    std::vector<ui::AnyElement> wrapped;
    // Stopping at the shorter of the two keeps a difference in number from reading past the end,
    // but a cell in the wrong place would still land under the wrong header.
    for (std::size_t i = 0; i < cells.size() && i < columns.size(); ++i)
      wrapped.push_back(build_table_cell(app, columns[i], std::move(cells[i])));
    out.push_back(build_table_row(app, "list-conversation-" + conv.id, std::move(wrapped),
                                   conversation_row_action(conv, place, weak), std::nullopt, true));
  }
  return out;
}

// Brings the rows up to date, chooses one body for the state they are in, and puts it in the
// page's frame. The refresh has to come first, as it sets both the kept rows and the pending ask
// that the rest goes by.
ui::AnyElement ListingPage::render_conversations(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Read once per render, so that the rows measure their "ago" from the same moment, and never
  // below zero.
  const std::int64_t now_ms = std::max<std::int64_t>(0, state::relative_time::now_millis());
  const auto words = query_words(kind_query());
  // One flag for the columns, the sort cells and the drawn cells, which have to agree on whether
  // there is a workspace column.
  const bool with_workspace = spans_all_workspaces();
  const auto columns = agent_columns(with_workspace);
  // The rows are made again only when what they are made from changed: a scroll or a hover that
  // draws the page again costs what is in sight, not a pass over every conversation.
  refresh_conversation_rows(words, with_workspace, cx);
  // An empty list for the time before any rows were made, so `rows` is never null and needs no
  // check below.
  static const auto kNone = std::make_shared<const std::vector<ConversationRow>>();
  // A pointer of its own, which the list's closure captures: the rows being drawn survive even if
  // the kept ones are replaced.
  const std::shared_ptr<const std::vector<ConversationRow>> rows = kept_conversations_ ? kept_conversations_->rows : kNone;
  // A long list's rows still being made with none shown before: they are coming, not missing,
  // and not yet counted.
  const bool coming = asked_conversations_ && rows->empty();
  // The number is that of the rows left by the search. A scope label of "Home" with 12 rows gives
  // "Home · 12".
  const std::string subtitle = coming ? host_.scope_label : host_.scope_label + " \u00b7 " + std::to_string(rows->size());
  auto actions = ui::div().id("listing-subtitle").text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(subtitle);
  ui::AnyElement body = ui::div();
  // The order of these cases matters, since rows is empty in all but the last. Rows to come, a
  // search without a match and a failed load must be ruled out before the page may say that there
  // are no conversations.
  if (coming) {
    body = render_rows_coming(cx.app(), "listing-conversations-loading");
  } else if (rows->empty() && !words.empty()) {
    body = no_matches(cx.app());
  } else if (rows->empty() && host_.conversations_failure && host_.conversations.empty()) {
    // Conversations that never came are no "none yet": say why, and ask the sidebar again.
    body = ui::div().id("listing-conversations-failed").flex_1().min_h(ui::px(0)).child(ui::render_page_load_failed(
        cx.app(), "conversations", *host_.conversations_failure,
        cx.listener([](ListingPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
          pcx.emit(PageEvent{page_event::ConversationsChanged{}});
        })));
  } else if (rows->empty()) {
    body = render_kind_empty_state(cx.app(), "terminal", "No conversations yet",
                                   "Each conversation is an agent's tab. Start one from Home or in any space.")
               .id("listing-empty")
               .flex_1();
  } else {
    // Only the rows in sight are made. The rows point into the conversations the page holds,
    // which change only with a new render that replaces this list.
    auto list = ui::uniform_list("listing-scroll", rows->size(),
                                 [rows, columns, with_workspace, now_ms, weak = cx.weak_view()](ui::ItemRange range,
                                                                                               ui::Window&, ui::App& app) {
                                   // The list may ask for rows after the page is gone. It then
                                   // gets none, as drawing them needs the page's spaces.
                                   const auto page = weak.upgrade();
                                   // The range is cut to the rows there are: 20 to 40 of 30 rows
                                   // draws 20 to 30. A start at or past the end returns early,
                                   // since the unsigned end - range.start would otherwise wrap
                                   // around.
                                   const std::size_t end = std::min(range.end, rows->size());
                                   if (!page || range.start >= end) return std::vector<ui::AnyElement>();
                                   return page->read(app).render_conversation_rows(
                                       std::span(*rows).subspan(range.start, end - range.start), columns, with_workspace,
                                       now_ms, app, weak);
                                 })
                    .track_scroll(conversation_scroll_)
                    .flex_1()
                    .min_h(ui::px(0));
    // The table and the list inside it are given the same scroll handle, so both work from one
    // position. The header takes the same columns as the rows.
    body = render_scrolling_table("listing-conversations-table", look.px(table_min_width(columns)), render_table_header(sort(), columns, cx, true), std::move(list), conversation_scroll_, conversations_sideways_);
  }
  std::optional<ui::AnyElement> bar;
  if (search_input_) bar = render_filter_bar(cx);
  return render_page_frame(std::move(actions), std::move(bar), std::move(body), cx);
}

// Unlike the conversations' rows, these need nothing from the page beyond their arguments, so the
// list can draw them without first reaching the page through its weak view.
std::vector<ui::AnyElement> ListingPage::render_document_rows(std::span<const DocumentRow> rows,
                                                              const std::vector<ListingColumn>& columns,
                                                              bool with_workspace, std::int64_t now_ms, ui::App& app,
                                                              const ui::WeakView<ListingPage>& weak) {
  const Look look(app);
  const auto& c = look.c();
  std::vector<ui::AnyElement> out;
  out.reserve(rows.size());
  for (const auto& r : rows) {
    const auto& d = *r.doc;
    std::vector<ui::AnyElement> cells;
    const bool is_folder = d.kind == records::DocumentKind::Folder;
    cells.push_back(ui::make_icon(is_folder ? "folder" : "document", look.zoomed(14), hsla(c.fg_subtle())));
    const std::string& title = shown_title(d);
    cells.push_back(ui::div().min_w(ui::px(0)).text_size(look.px(13)).text_color(hsla(c.fg())).child(
        ui::text(title).truncate()));
    // A row has no parent when its entry names none, or when the folder it names isn't among the
    // documents held.
    if (r.parent)
      cells.push_back(ui::div().min_w(ui::px(0)).text_size(look.px(13)).text_color(hsla(c.fg_subtle())).child(
          ui::text(shown_title(*r.parent)).truncate()));
    else
      cells.push_back(ui::div().text_size(look.px(13)).text_color(hsla(c.fg_faint())).child(ui::text("\u2014")));
    if (with_workspace)
      cells.push_back(ui::div().min_w(ui::px(0)).text_size(look.px(13)).text_color(hsla(c.fg_subtle())).child(
          ui::text(r.workspace.value_or("")).truncate()));
    cells.push_back(ui::div().min_w(ui::px(0)).text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text(state::relative_time::format_ago(d.created_at, now_ms)).truncate()));
    cells.push_back(ui::div().min_w(ui::px(0)).text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text(state::relative_time::format_ago(d.updated_at, now_ms)).truncate()));
    std::vector<ui::AnyElement> wrapped;
    for (std::size_t i = 0; i < cells.size() && i < columns.size(); ++i)
      wrapped.push_back(build_table_cell(app, columns[i], std::move(cells[i])));
    // The same page is named twice, once as the location a click opens and once as the saved page
    // the row's link carries. Both must be chosen by is_folder, or a drag would lead elsewhere
    // than a click.
    const PageLocation target = is_folder ? PageLocation(page_location::Folder{d.id}) : PageLocation(page_location::Document{d.id});
    // The row drags as its page, and a middle click or its menu opens that page in a new tab.
    const records::SavedPage page = is_folder ? records::SavedPage{records::saved_page::Folder{d.id}}
                                              : records::SavedPage{records::saved_page::Document{d.id}};
    RowLink link{page, title};
    out.push_back(build_table_row(
        app, "list-doc-" + d.id, std::move(wrapped),
        ListingPage::open_row_target_handler(std::make_shared<const PageLocation>(target), weak),
        std::move(link), true));
  }
  return out;
}

// The listed documents of the folder shown whose titles hold every word, newest first or in the
// page's sort, with their cells.
std::vector<ListingPage::DocumentRow> ListingPage::make_document_rows(std::span<const records::DocumentEntry> documents,
                                                                      const ListingHostData& places,
                                                                      const std::optional<std::string>& folder,
                                                                      const std::vector<std::string>& words,
                                                                      const order::listing::ListSort& sort) {
  // render_documents derives its columns from the same host field, so the cells here and the
  // header agree without a flag being passed along.
  const bool with_workspace = places.workspace_names.has_value();
  // Holds the folders among all the documents, not just those listed, as the parent of a listed
  // document is usually not in the list itself. The keys are views into the entries' own ids,
  // valid because the entries outlive this local map. If an id occurs twice, the first folder is
  // kept.
  std::unordered_map<std::string_view, const records::DocumentEntry*> folders;
  for (const auto& d : documents)
    if (d.kind == records::DocumentKind::Folder) folders.emplace(d.id, &d);
  std::vector<const records::DocumentEntry*> docs = ListingPage::select_folder_documents(documents, folder);
  // Applied to what the folder selection returned, so a search doesn't bring in entries which that
  // selection left out.
  if (!words.empty()) std::erase_if(docs, [&](const records::DocumentEntry* d) { return !matches_words(d->title, words); });
  // The order for no chosen column, and the one that breaks ties in a chosen one: documents of the
  // same folder stay newest first when sorted by Folder.
  std::ranges::stable_sort(docs, [](const auto* a, const auto* b) {
    return records::DocumentEntry::is_before_by_updated_at(*a, *b);
  });
  std::vector<DocumentRow> rows;
  rows.reserve(docs.size());
  for (const auto* d : docs) {
    DocumentRow r{d, nullptr, {}};
    // folders.end() stands both for an entry without a parent id and for an id that isn't found;
    // either way the parent stays null.
    if (const auto f = d->parent_id ? folders.find(*d->parent_id) : folders.end(); f != folders.end()) r.parent = f->second;
    // With the column shown, the workspace is set even if its name isn't known, then as an empty
    // string. Unset means that there is no such column.
    if (with_workspace) {
      std::string workspace;
      if (auto w = places.workspace_names->find(d->workspace_id); w != places.workspace_names->end()) workspace = w->second;
      r.workspace = std::move(workspace);
    }
    rows.push_back(std::move(r));
  }
  sort_by_cells(rows, [&](const auto& r) { return document_cells(r, with_workspace); }, sort);
  return rows;
}

// The sort values of one row in the order of document_columns. The first is empty because the icon
// column has nothing to sort by, yet must keep its place.
std::vector<CellValue> ListingPage::document_cells(const DocumentRow& r, bool with_workspace) {
  std::vector<CellValue> cells;
  cells.reserve(with_workspace ? 6 : 5);
  cells.push_back(Empty{});
  cells.push_back(text_cell(shown_title(*r.doc)));
  // Without a listed parent the cell shows a dash and sorts as having none.
  cells.push_back(r.parent ? text_cell(shown_title(*r.parent)) : CellValue(Empty{}));
  if (with_workspace) cells.push_back(text_cell(r.workspace.value_or("")));
  cells.push_back(Number{static_cast<double>(r.doc->created_at)});
  cells.push_back(Number{static_cast<double>(r.doc->updated_at)});
  return cells;
}

// Works as refresh_conversation_rows does, with the folder shown as part of the key. The workspace
// column needs no place in it: make_document_rows derives it from the host data, which
// host_generation_ stands for.
void ListingPage::refresh_document_rows(const std::vector<std::string>& words, Cx& cx) {
  KeptDocumentRows from{host_generation_, kind_query(), folder_id_, sort(), nullptr};
  const auto same = [&](const std::optional<KeptDocumentRows>& k) {
    return k && k->host_generation == from.host_generation && k->query == from.query && k->folder == from.folder &&
           k->sort == from.sort;
  };
  // Going back to a folder whose rows are still kept also ends the run for the folder just left.
  if (same(kept_documents_)) {
    asked_documents_.reset();
    document_rows_task_.reset();
    return;
  }
  // Counts all the documents held, even when the folder shown has few, because the folders are
  // gathered from the whole list.
  if (host_.documents.size() <= kRowsMadeAtOnce) {
    asked_documents_.reset();
    document_rows_task_.reset();
    from.rows = share_rows(make_document_rows(host_.documents, host_, folder_id_, words, sort()), records_hold_);
    kept_documents_ = std::move(from);
    return;
  }
  // Keeps a redraw from starting the same run again.
  if (same(asked_documents_)) return;
  // As the conversations: a long list's rows are made on another thread, the rows shown staying.
  using Made = RowsMade<DocumentRow, KeptDocumentRows>;
  asked_documents_ = from;
  // Only the workspace names are copied, as make_document_rows reads nothing else from the places.
  // If it comes to need more, that has to be copied here too, or long lists will differ from short
  // ones.
  ListingHostData places;
  places.workspace_names = host_.workspace_names;
  document_rows_task_ = tasks::start_view_task(
      cx,
      [documents = std::span<const records::DocumentEntry>(host_.documents), places = std::move(places), words, from,
       hold = std::shared_ptr<const void>(records_hold_)]() mutable {
        // Runs on the other thread. The folder and the sort are read from the key itself, so the
        // rows match exactly what the callback compares. The captured hold keeps the span valid,
        // as it does for the conversations.
        auto made = std::make_shared<Made>();
        made->rows = make_document_rows(documents, places, from.folder, words, from.sort);
        made->from = std::move(from);
        made->hold = std::move(hold);
        return made;
      },
      [](ListingPage& page, std::shared_ptr<Made> made, Cx& pcx) {
        // Opening another folder, searching anew or sorting while the run was under way makes its
        // rows outdated, and they are dropped here.
        const auto& asked = page.asked_documents_;
        if (!asked || asked->host_generation != made->from.host_generation || asked->query != made->from.query ||
            asked->folder != made->from.folder || asked->sort != made->from.sort)
          return;
        page.asked_documents_.reset();
        // The hold goes on to the rows, which still point into the documents after the run has
        // ended.
        made->from.rows = share_rows(std::move(made->rows), std::move(made->hold));
        auto old = std::exchange(page.kept_documents_, std::move(made->from));
        if (old) (void)ui::background([old = std::move(old)]() mutable { old.reset(); });
        pcx.notify();
      });
}

// Follows the same steps as render_conversations, with two states more: the host may not have
// answered yet, and the page may be showing a single folder.
ui::AnyElement ListingPage::render_documents(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::int64_t now_ms = std::max<std::int64_t>(0, state::relative_time::now_millis());
  const auto words = query_words(kind_query());
  const bool with_workspace = host_.workspace_names.has_value();
  const auto columns = document_columns(with_workspace);
  // The rows are made again only when what they are made from changed: a scroll or a hover that
  // draws the page again costs what is in sight, not a pass over every document.
  refresh_document_rows(words, cx);
  static const auto kNone = std::make_shared<const std::vector<DocumentRow>>();
  // Shares the rows with the list's closure, so replacing the kept ones doesn't pull them from
  // under a draw.
  const std::shared_ptr<const std::vector<DocumentRow>> rows = kept_documents_ ? kept_documents_->rows : kNone;
  const bool coming = asked_documents_ && rows->empty();
  // Documents that never loaded are no "none yet": the page says why, and counts nothing.
  const bool failed = host_.documents_failure && host_.documents.empty();
  // The count is left out whenever it would mislead: after a failed load, before the host's first
  // answer, and while the first rows are being made. Otherwise a label of "Home" with 3 rows reads
  // "Home · 3".
  auto actions = ui::div()
                     .id("listing-subtitle")
                     .text_size(look.px(12))
                     .text_color(hsla(c.fg_subtle()))
                     .child(failed || !host_.documents_loaded || coming ? host_.scope_label
                                                              : host_.scope_label + " \u00b7 " + std::to_string(rows->size()));
  ui::AnyElement body = ui::div();
  // Tested before the placeholders, because a load that failed may also never have been marked as
  // loaded, and the bars would then stand in place of the reason. Documents already held are still
  // shown despite a failure.
  if (failed) {
    // Retry wakes the sidebar's documents loop; the page shows whatever it then holds.
    body = ui::div().id("listing-documents-failed").flex_1().min_h(ui::px(0)).child(ui::render_page_load_failed(
        cx.app(), "documents", *host_.documents_failure, cx.listener([](ListingPage&, const ui::ClickEvent&, ui::Window&, Cx&) {
          state::changes::bump(state::changes::ChangeTopic::documents);
        })));
  } else if ((rows->empty() && !host_.documents_loaded) || coming) {
    // Before the host's first answer, or while a long list's first rows are made, the documents
    // are coming, not missing.
    body = render_rows_coming(cx.app(), "listing-documents-loading");
  } else if (rows->empty() && !words.empty()) {
    // Comes before the folder's case, so that a search without a match inside a folder doesn't
    // claim that the folder is empty.
    body = no_matches(cx.app());
  } else if (rows->empty() && folder_id_) {
    body = render_kind_empty_state(cx.app(), "folder", "This folder is empty", "Documents moved into it show here.")
               .id("listing-empty")
               .flex_1();
  } else if (rows->empty()) {
    // Reached only with the load done, no query and no folder chosen, so here the page can offer
    // to create a first document.
    std::vector<ui::AnyElement> buttons;
    buttons.push_back(ui::render_button(cx.app(), "listing-new-document", "plus", "New document", ui::ButtonStyle::Accent)
                          .on_click(cx.listener([](ListingPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) { views::emit_new_document_request(pcx); })));
    body = render_kind_empty_state(cx.app(), "document", "No documents yet",
                                   "Notes, specs and plans live here, linked to the groups and spaces they are about.",
                                   std::move(buttons))
               .id("listing-empty")
               .flex_1();
  } else {
    // Only the rows in sight are made: a workspace of tens of thousands of documents costs a frame
    // what a screenful does. The rows point into the documents the page holds, which change only
    // with a new render that replaces this list.
    const auto& shared_rows = rows;
    // Capturing shared_rows by value copies the shared pointer it refers to, so the closure keeps
    // the rows after this function has returned.
    auto list = ui::uniform_list("listing-scroll", shared_rows->size(),
                                 [shared_rows, columns, with_workspace, now_ms, weak = cx.weak_view()](
                                     ui::ItemRange range, ui::Window&, ui::App& app) {
                                   // Cut to the rows there are, with the same early return against
                                   // a wrapped length as in the conversations' list.
                                   const std::size_t end = std::min(range.end, shared_rows->size());
                                   if (range.start >= end) return std::vector<ui::AnyElement>();
                                   return render_document_rows(std::span(*shared_rows).subspan(range.start, end - range.start),
                                                               columns, with_workspace, now_ms, app, weak);
                                 })
                    .track_scroll(document_scroll_)
                    .flex_1()
                    .min_h(ui::px(0));
    // The documents have scroll handles of their own, so scrolling them leaves the position in the
    // conversations' list alone.
    body = render_scrolling_table("listing-documents-table", look.px(table_min_width(columns)), render_table_header(sort(), columns, cx, true), std::move(list), document_scroll_, documents_sideways_);
  }
  std::optional<ui::AnyElement> bar;
  if (search_input_) bar = render_filter_bar(cx);
  return render_page_frame(std::move(actions), std::move(bar), std::move(body), cx);
}

}  // namespace views::pages::listing
