/*
 * Makes display rows out of records of running processes, containers and builds, then filters,
 * groups and offers to stop them. `collect_rows` numbers the items, has `run_tree` arrange them by
 * space, and drains the trees through `next_group_row` into one flat list. `filter_rows` and
 * `group_rows` then hand out references to those rows instead of copies. A row itself points at
 * its record, and its accessors read the record when asked, so records must outlive rows and rows
 * must outlive the filtered and grouped lists. A stoppable row gives a `ProcessAction`, which
 * `process_stop_confirmation` turns into the question to ask.
 */
#include "views/model/running_rows/running_rows.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <variant>

#include "core/overloaded.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/model/lists/lists.hpp"
#include "views/model/run_tree/run_tree.hpp"
#include "views/model/stop_target/stop_target.hpp"
#include "views/model/word_lists/word_lists.hpp"

namespace state::running_rows {
namespace {

// Split at Unicode white space: a no-break or ideographic space between two words parts them too.
std::vector<std::string_view> words(std::string_view text) { return views::order::lists::split_into_slices(text); }

// Open ports alone make a process a server; its command plays no part.
RunningGroupKind group_of(const records::RunningProcess& p) {
  return p.ports.empty() ? RunningGroupKind::Other : RunningGroupKind::Servers;
}
RunningGroupKind group_of(const records::RunningContainer&) { return RunningGroupKind::Containers; }
RunningGroupKind group_of(const records::RunningBuild&) { return RunningGroupKind::Builds; }

bool is_live(const records::RunningContainer& c) {
  // Any other state counts as not live, and such a container shows no health, lists no ports and
  // makes an inactive row.
  return c.state == "running" || c.state == "paused" || c.state == "restarting";
}

// Whether `command_text` of the command is not empty, without making it: some word, or a first
// word with more than a folder in it.
bool has_command_text(std::string_view command) {
  const auto ws = words(command);
  // Must agree with `command_text`, which strips the folder from the first word. "/opt/bin/" alone
  // leaves nothing there, while "/opt/bin/ run" leaves " run", so a second word is enough.
  return ws.size() > 1 || (ws.size() == 1 && !ws[0].ends_with('/'));
}

// A container's status: its state, with its health after a comma while it runs and is not
// healthy; the pieces read one after another.
std::array<std::string_view, 3> container_status(const records::RunningContainer& c) {
  // The pieces are views into the record. Unused pieces stay empty, and `process_row_matches`
  // tells from the empty second one that there is a single piece to search.
  if (!is_live(c) || !c.health || *c.health == "healthy") return {c.state, {}, {}};
  return {c.state, ", ", *c.health};
}

// Both tables are indexed by the number of a `RunningGroupKind`, so their entries must stay in
// that enum's order. The words also serve as filter values and in group ids, the labels as
// headings and search text.
constexpr std::array<std::string_view, 4> kKindWords = {"servers", "builds", "containers", "other"};
constexpr std::array<std::string_view, 4> kKindLabels = {"Servers", "Builds", "Containers", "Other"};

}  // namespace

const SpaceRef& SharedSpace::get() const {
  // A handle without a space yields one shared empty value, so callers get a lasting reference and
  // need no null check.
  static const SpaceRef none;
  return space_ ? *space_ : none;
}

template <class Item>
RunningRow RunningRow::new_default(const Item& item, std::string key, SharedSpace space,
                                   std::optional<std::string> note) {
  RunningRow r;
  // Keeps the address of the record, not a copy, so the record must stay where it is for as long
  // as the row is used. The `from_item` overloads start from here and then adjust what differs by
  // kind.
  r.item = &item;
  r.key = std::move(key);
  r.space = std::move(space);
  r.note = std::move(note);
  r.active = true;
  r.group = group_of(item);
  return r;
}

// The template's body lives in this source file, so these instantiations are what lets other
// translation units link against it.
template RunningRow RunningRow::new_default(const records::RunningProcess&, std::string, SharedSpace,
                                            std::optional<std::string>);
template RunningRow RunningRow::new_default(const records::RunningContainer&, std::string, SharedSpace,
                                            std::optional<std::string>);
template RunningRow RunningRow::new_default(const records::RunningBuild&, std::string, SharedSpace,
                                            std::optional<std::string>);

std::string_view kind_word(RunningGroupKind kind) { return kKindWords[static_cast<std::size_t>(kind)]; }

std::string command_text(std::string_view command) {
  const auto ws = words(command);
  if (ws.empty()) return {};
  std::string_view first = ws[0];
  // Only the first word loses its folders, and runs of white space shrink to one space:
  // "/usr/bin/node   /srv/app.js" becomes "node /srv/app.js".
  if (const auto slash = first.rfind('/'); slash != std::string_view::npos) first.remove_prefix(slash + 1);
  std::string out(first);
  for (std::size_t i = 1; i < ws.size(); ++i) {
    out += ' ';
    out += ws[i];
  }
  return out;
}

RunningRow RunningRow::from_item(const records::RunningProcess& p, std::string key, SharedSpace space,
                                 std::optional<std::string> note) {
  RunningRow r = RunningRow::new_default(p, std::move(key), std::move(space), std::move(note));
  // Says that `title()` will be made from the command. With a blank command the title falls back
  // to the name, so the flag has to be off for the search to look at that name.
  r.command_title = !p.label && has_command_text(p.command);
  // Setting `vasdel` rules out stopping the process even when `can_stop` is true.
  r.stoppable = p.can_stop && !p.vasdel;
  return r;
}

RunningRow RunningRow::from_item(const records::RunningContainer& c, std::string key, SharedSpace space,
                                 std::optional<std::string> note) {
  RunningRow r = RunningRow::new_default(c, std::move(key), std::move(space), std::move(note));
  // Leaves before `stoppable` is turned on below, so a container that is not live is not offered a
  // stop here.
  if (!is_live(c)) {
    r.tone = 4;
    r.active = false;
    return r;
  }
  // Health is looked at before the state: a paused but unhealthy container gets 2, not 1. Without
  // a health value both comparisons are false and the state decides, giving 0 for running and 1
  // for paused or restarting.
  if (c.health == "starting") r.tone = 1;
  else if (c.health == "unhealthy") r.tone = 2;
  else r.tone = c.state == "running" ? 0 : 1;
  r.stoppable = true;
  return r;
}

RunningRow RunningRow::from_item(const records::RunningBuild& b, std::string key, SharedSpace space,
                                 std::optional<std::string> note) {
  const bool queued = b.is_queued();
  RunningRow r = RunningRow::new_default(b, std::move(key), std::move(space), std::move(note));
  // Unlike for a process, the flag does not depend on the command having any text, because a
  // build's title has no name to fall back on.
  r.command_title = !b.label;
  r.active = !queued;
  // Being queued does not matter here: a waiting build is inactive, yet it can be stopped if its
  // record allows it.
  r.stoppable = b.can_stop;
  r.tone = queued ? 3 : 0;
  return r;
}

std::optional<std::int64_t> RunningRow::since() const {
  // A queued build counts from when it was queued, so the time shown is its wait; once it has
  // started, the count is from its start.
  return std::visit(core::Overloaded{
                        [](const records::RunningProcess* p) { return p->started_at; },
                        [](const records::RunningContainer* c) { return c->started_at; },
                        [](const records::RunningBuild* b) { return b->is_queued() ? b->queued_at : b->started_at; },
                    },
                    item);
}

std::optional<double> RunningRow::cpu() const {
  // A queued build reports nothing even if its record holds a figure, and containers have no
  // figure at all.
  return std::visit(core::Overloaded{
                        [](const records::RunningProcess* p) { return p->cpu_percent; },
                        [](const records::RunningContainer*) { return std::optional<double>(); },
                        [](const records::RunningBuild* b) { return b->is_queued() ? std::nullopt : b->cpu_percent; },
                    },
                    item);
}

std::optional<std::uint64_t> RunningRow::memory() const {
  return std::visit(core::Overloaded{
                        [](const records::RunningProcess* p) { return p->memory_bytes; },
                        [](const records::RunningContainer*) { return std::optional<std::uint64_t>(); },
                        [](const records::RunningBuild* b) {
                          return b->is_queued() ? std::nullopt : std::optional<std::uint64_t>(b->memory_bytes);
                        },
                    },
                    item);
}

std::string RunningRow::id() const {
  // The letter keeps the kinds apart: process 12 is "p12" and a build with id 12 is "b12".
  return std::visit(core::Overloaded{
                        [](const records::RunningProcess* p) { return "p" + std::to_string(p->pid); },
                        [](const records::RunningContainer* c) { return "c" + c->id; },
                        [](const records::RunningBuild* b) { return "b" + b->id; },
                    },
                    item);
}

std::string RunningRow::title() const {
  return std::visit(core::Overloaded{
                        [](const records::RunningProcess* p) {
                          // The order is label, then shortened command, then name; a command such
                          // as "/opt/bin/" shortens to nothing and so ends at the name.
                          // `process_row_matches` repeats these choices without building the
                          // string, so a change here has to be made there too.
                          if (p->label) return *p->label;
                          std::string shown = command_text(p->command);
                          return !shown.empty() ? shown : p->name;
                        },
                        [](const records::RunningContainer* c) { return c->compose_service.value_or(c->name); },
                        [](const records::RunningBuild* b) { return b->label ? *b->label : command_text(b->command); },
                    },
                    item);
}

const std::string& RunningRow::detail() const {
  // The lambdas spell out their reference return type; without it they would return copies and the
  // result would refer to a string already gone.
  return std::visit(core::Overloaded{
                        [](const records::RunningProcess* p) -> const std::string& {
                          return core::is_blank(p->command) ? p->name : p->command;
                        },
                        [](const records::RunningContainer* c) -> const std::string& { return c->image; },
                        [](const records::RunningBuild* b) -> const std::string& { return b->command; },
                    },
                    item);
}

std::string RunningRow::status() const {
  return std::visit(core::Overloaded{
                        [](const records::RunningProcess*) { return std::string("running"); },
                        [](const records::RunningContainer* c) {
                          std::string out;
                          // Joins the pieces without a separator, since the comma is a piece
                          // itself: "running", ", " and "unhealthy" give "running, unhealthy".
                          for (const std::string_view part : container_status(*c)) out += part;
                          return out;
                        },
                        [](const records::RunningBuild* b) { return b->status_text(); },
                    },
                    item);
}

std::optional<std::string_view> RunningRow::agent() const {
  // Takes the id by reference because the view it returns points into the record's string; a
  // by-value parameter would leave the view dangling.
  const auto of = [](const auto& id) { return id ? std::optional<std::string_view>(*id) : std::nullopt; };
  return std::visit(core::Overloaded{
                        [&](const records::RunningProcess* p) { return of(p->agent_id); },
                        [](const records::RunningContainer*) { return std::optional<std::string_view>(); },
                        [&](const records::RunningBuild* b) { return of(b->agent_id); },
                    },
                    item);
}

std::optional<std::string_view> RunningRow::cwd() const {
  return std::visit(core::Overloaded{
                        [](const records::RunningProcess* p) {
                          return p->cwd ? std::optional<std::string_view>(*p->cwd) : std::nullopt;
                        },
                        [](const records::RunningContainer*) { return std::optional<std::string_view>(); },
                        [](const records::RunningBuild* b) { return std::optional<std::string_view>(b->cwd); },
                    },
                    item);
}

std::optional<ProcessAction> RunningRow::stop_action() const {
  // The check sits here and not in `stop()`, which names a target for any row, so callers should
  // come through this method to respect `stoppable`.
  if (!stoppable) return std::nullopt;
  return ProcessAction{stop(), processes(), title(), "stop"};
}

RunningRef RunningRow::stop() const {
  // A build is stopped by its pid, although `id()` names it by the record's id. The queued flag
  // goes along because the confirmation depends on it.
  return std::visit(core::Overloaded{
                        [](const records::RunningProcess* p) -> RunningRef { return StopProcess{p->pid}; },
                        [](const records::RunningContainer* c) -> RunningRef { return StopContainer{c->id}; },
                        [](const records::RunningBuild* b) -> RunningRef { return StopBuild{b->pid, b->is_queued()}; },
                    },
                    item);
}

namespace {

// Each of the row's ports, in order, read where they are.
template <class F>
void for_each_port(const RunningRow& row, F each) {
  if (const auto* p = std::get_if<const records::RunningProcess*>(&row.item)) {
    for (const std::uint16_t port : (*p)->ports) each(port);
    return;
  }
  const auto* c = std::get_if<const records::RunningContainer*>(&row.item);
  // A container that is not live may still have published ports in its record; they are passed
  // over.
  if (!c || !is_live(**c)) return;
  const auto& all = (*c)->ports;
  const auto tcp = [](const records::PublishedPort& port) { return port.protocol == "tcp"; };
  // A host port is passed on at its first tcp entry, found by looking back over the earlier
  // entries. Entries 8080/tcp, 8080/tcp and 53/udp give a single 8080. This needs no extra set, at
  // the price of a quadratic scan of the list.
  for (auto it = all.begin(); it != all.end(); ++it)
    if (tcp(*it) && std::none_of(all.begin(), it, [&](const auto& q) { return tcp(q) && q.host == it->host; }))
      each(it->host);
}

}  // namespace

std::vector<std::uint16_t> RunningRow::ports() const {
  std::vector<std::uint16_t> out;
  for_each_port(*this, [&](std::uint16_t port) { out.push_back(port); });
  return out;
}

std::uint32_t RunningRow::processes() const {
  const auto* b = std::get_if<const records::RunningBuild*>(&item);
  return b ? (*b)->processes : 0;
}

RunningItemKey RunningItemKey::of(std::string name, const RunningItemRef& item) {
  // The numbers 0, 1 and 2 are cast to `RunItemKind` in `collect_rows`, so they must follow its
  // order: Process, Container, Build.
  if (const auto* p = std::get_if<const records::RunningProcess*>(&item))
    return {std::move(name), std::nullopt, 0, !(*p)->ports.empty()};
  if (const auto* c = std::get_if<const records::RunningContainer*>(&item))
    return {std::move(name), (*c)->compose_project, 1, false};
  return {std::move(name), std::nullopt, 2, false};
}

std::vector<RunningRow> collect_rows(std::span<const records::SpaceRunning> running, bool show_own,
                                     std::span<const records::SpaceSummary> spaces) {
  namespace rt = state::run_tree;
  // `walked`, `space_of`, `keys`, `items` and `leaves` run in parallel: the same index means the
  // same running item in all five. The trees return such indices, so nothing may be dropped from
  // or reordered in just one of them.
  std::vector<std::pair<std::string, RunningItemRef>> walked;
  std::vector<const std::string*> space_of;
  // Each item is keyed by its space and its place among that space's items.
  records::SpaceRunning::ItemWalk walk{running, static_cast<std::uint8_t>(show_own ? 1 : 0)};
  const std::string* last_space = nullptr;
  std::size_t n = 0;
  while (auto item = records::SpaceRunning::next_item(walk)) {
    // A change of space is noticed by the address of its id, not by the text. Two items in space a
    // and one in b get the keys "a.0", "a.1" and "b.0". The items of a space have to come in one
    // run, or the numbering would restart and keys would repeat.
    if (item->space_id != last_space) {
      last_space = item->space_id;
      n = 0;
    }
    walked.emplace_back(*item->space_id + "." + std::to_string(n++), item->record);
    space_of.push_back(item->space_id);
  }
  const std::vector<RunningItemKey> keys = views::pages::listing::collect_state_entries(walked);
  std::vector<rt::RunItem> items;
  items.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i)
    items.push_back({*space_of[i], keys[i].compose_project, keys[i].has_ports, static_cast<rt::RunItemKind>(keys[i].kind)});

  // The families are the listed spaces, in their order; each space's own branch goes on its rows.
  // Each top-level space's rows go in a list of their own, kept with the space's id and name.
  std::vector<views::pages::listing::RowGroup> groups(spaces.size());
  // `groups` and the families made from it keep the order and number of `spaces`, even for a space
  // without rows, because the family index in a tree is used on `spaces` and `groups` alike.
  for (std::size_t t = 0; t < spaces.size(); ++t) {
    groups[t].id = spaces[t].id;
    records::SpaceSummary::collect_rows(spaces[t], groups[t].rows);
  }
  const std::vector<state::agent_tree::SpaceFamily> families = views::pages::listing::copy_row_groups(groups);

  std::vector<state::process_rows::ProcessLeaf> leaves;
  leaves.reserve(walked.size());
  // The leaves point at strings inside `keys`, which therefore must not be changed or moved until
  // the rows are made.
  for (std::size_t i = 0; i < walked.size(); ++i) leaves.push_back({space_of[i], &keys[i].key, walked[i].second});

  std::vector<RunningRow> rows;
  // This is an estimate: an item whose space no family lists gets no row, and one listed by two
  // families gets two.
  rows.reserve(walked.size());
  std::vector<rt::FamilyRows> trees = rt::build_group_rows(items, families);
  // The walk starts with no current leaves, which makes its first step load the first tree. It
  // empties `trees` as it goes, so they can't be used afterwards.
  state::process_rows::GroupRowWalk walk_rows{spaces, groups, leaves, &trees, 0, std::nullopt, {}, 0};
  while (auto row = state::process_rows::next_group_row(walk_rows)) rows.push_back(std::move(*row));
  return rows;
}

RunningRowRefs select_class_rows(std::span<const std::reference_wrapper<const RunningRow>> rows, RunningGroupKind kind) {
  const auto of_kind = [kind](const RunningRow& row) { return row.group == kind; };
  RunningRowRefs out;
  // Counting first costs a second pass over the rows but allocates the exact size once.
  out.reserve(static_cast<std::size_t>(std::ranges::count_if(rows, of_kind)));
  for (const auto& row : rows)
    if (of_kind(row)) out.push_back(row);
  return out;
}

std::vector<RunningGroup> group_rows(std::span<const std::reference_wrapper<const RunningRow>> rows, bool by_kind) {
  std::vector<RunningGroup> groups;
  if (by_kind) {
    // Groups come in the order of the tables and empty ones are left out, so the number stored in
    // a group is its kind and not its place in the result.
    for (std::size_t k = 0; k < kKindWords.size(); ++k) {
      auto members = select_class_rows(rows, static_cast<RunningGroupKind>(k));
      if (members.empty()) continue;
      groups.push_back({"kind." + std::string(kKindWords[k]), std::string(kKindLabels[k]), static_cast<std::uint8_t>(k),
                        std::move(members), 0});
    }
  } else {
    // Each row finds its space's group by the space's id: tens of thousands of rows over dozens
    // of spaces would otherwise compare every row with every group before it.
    // The groups are counted first so that each holds its rows with no room to spare.
    std::unordered_map<std::string_view, std::size_t> group_of_space;
    std::vector<std::size_t> group_at;
    group_at.reserve(rows.size());
    for (const RunningRow& row : rows) {
      // The next group's index is offered, and kept only if the space is new, so groups stand in
      // order of first appearance. The map's keys are views, so `space_id()` has to refer to a
      // string that outlasts the loop.
      const auto [it, added] = group_of_space.try_emplace(row.space_id(), groups.size());
      if (added) groups.push_back({"space." + row.space_id(), row.space_name(), kSpaceGroup, {}, 0});
      group_at.push_back(it->second);
      // Serves as a plain row count for now. With 5 rows of which 3 are active, `running` goes to
      // 5, is taken for the reserve and reset to 0 below, and ends as 3.
      ++groups[it->second].running;
    }
    for (auto& g : groups) g.rows.reserve(std::exchange(g.running, 0));
    // Uses the group index noted for each row in the first pass, so no id is hashed a second time.
    for (std::size_t i = 0; i < rows.size(); ++i) groups[group_at[i]].rows.push_back(rows[i]);
  }
  for (auto& g : groups)
    g.running = static_cast<std::size_t>(
        std::count_if(g.rows.begin(), g.rows.end(), [](const RunningRow& r) { return r.active; }));
  return groups;
}

bool process_row_matches(const RunningRow& row, const std::vector<std::string_view>& words) {
  // Without words each row matches; otherwise all the words must be found, though they may be
  // found in different texts. The words must already be in lower case, as `filter_rows` makes
  // them.
  if (words.empty()) return true;
  // The texts are searched each on its own, where they are: a word holds no white space, so it is
  // found in the texts read as one, space-separated, exactly when it is found in one of them. A
  // title made of the command's words holds nothing the command does not. The kind the row is
  // listed under is searched as well: "servers" finds the servers.
  std::string built;  // a build's status, made once for all the words
  std::array<std::string_view, 3> status{};
  if (const auto* c = std::get_if<const records::RunningContainer*>(&row.item)) status = container_status(**c);
  else if (const auto* b = std::get_if<const records::RunningBuild*>(&row.item)) status[0] = built = (*b)->status_text();
  else status[0] = "running";
  // Any other title is a text of the record: a label, a name or a compose service.
  std::string_view title;
  // A title made from the command needs no search of its own, because `detail()` puts the full
  // command among the texts.
  if (!row.command_title)
    title = std::visit(core::Overloaded{
                           [](const records::RunningProcess* p) -> std::string_view { return p->label ? *p->label : p->name; },
                           [](const records::RunningContainer* c) -> std::string_view {
                             return c->compose_service ? *c->compose_service : c->name;
                           },
                           [](const records::RunningBuild* b) -> std::string_view { return b->label ? *b->label : ""; },
                       },
                       row.item);
  const std::string_view texts[] = {title, row.detail(), row.cwd().value_or(""), row.space_name(),
                                    kKindLabels[static_cast<std::size_t>(row.group)]};
  // The ports as they are written, ":3000 :8080", made once for the words that need them: a word
  // finds "3000" as well as ":3000".
  std::optional<std::string> ports_text;
  const auto found = [&](std::string_view w) {
    // The pieces of a status are searched as one text, so a word such as "running," is found
    // across the first two.
    if (core::contains_lower_unicode(std::span(status.data(), status[1].empty() ? 1 : status.size()), w)) return true;
    for (const std::string_view t : texts)
      if (core::contains_lower_unicode(std::span(&t, 1), w)) return true;
    // Reached only when no other text holds the word, so many rows get by without the string. The
    // match is on any part: "80" finds ":8080" as well as ":80".
    if (!ports_text) ports_text = core::join(strings::colon_numbers(row.ports()), " ");
    return ports_text->find(w) != std::string::npos;
  };
  return std::all_of(words.begin(), words.end(), found);
}

RunningRowRefs filter_rows(const std::vector<RunningRow>& rows, const ProcessFilter& filter) {
  // Lower-cased once for all the rows. The words are views into this string, so it has to live
  // until the loop ends.
  const std::string query = core::to_lower_unicode(filter.query);
  const auto query_words = words(query);
  RunningRowRefs out;
  for (const auto& row : rows) {
    // The cheap comparisons come first, and the text search runs just for rows that pass them. A
    // filter field that is not set lets all rows through.
    if (filter.kind && *filter.kind != kind_word(row.group)) continue;
    if (filter.top_id && *filter.top_id != row.space_id()) continue;
    if (filter.only_running && !row.active) continue;
    if (!process_row_matches(row, query_words)) continue;
    // Stores a reference, so the list the rows came from must not be changed or destroyed while
    // the result is in use.
    out.emplace_back(row);
  }
  return out;
}

std::optional<ConfirmRequest> process_stop_confirmation(const ProcessAction& action) {
  // One wording for every stop: the sidebar's running rows ask through the same target.
  using stop_target::StopTarget;
  // The lambdas name `StopTarget` as their return type because a visit needs one common type,
  // while the alternatives build different ones. The action's verb is passed on for containers
  // only.
  const StopTarget target = std::visit(
      core::Overloaded{
          [&](const StopProcess& p) -> StopTarget { return StopTarget::Process{action.name, p.pid}; },
          [&](const StopBuild& b) -> StopTarget { return StopTarget::Build{action.name, action.processes, b.queued}; },
          [&](const StopContainer& c) -> StopTarget { return StopTarget::Container{c.id, action.name, action.action}; },
      },
      action.target);
  return target.confirmation();
}

}  // namespace state::running_rows

namespace views::pages::listing {

std::vector<state::running_rows::RunningItemKey> collect_state_entries(
    std::span<const std::pair<std::string, state::running_rows::RunningItemRef>> items) {
  std::vector<state::running_rows::RunningItemKey> keys;
  keys.reserve(items.size());
  // Gives one key per item, in order; `collect_rows` relies on being able to use the same index on
  // both lists.
  for (const auto& [key, item] : items) keys.push_back(state::running_rows::RunningItemKey::of(key, item));
  return keys;
}

std::vector<state::agent_tree::SpaceFamily> copy_row_groups(std::span<const RowGroup> groups) {
  std::vector<state::agent_tree::SpaceFamily> families;
  families.reserve(groups.size());
  // Groups without rows are converted too, so a family's index is also its group's index.
  for (const auto& group : groups) families.push_back(state::agent_tree::family_of_rows(group.id, group.rows));
  return families;
}

}  // namespace views::pages::listing

namespace state::process_rows {

running_rows::RunningRow make_row(const ProcessLeaf& leaf, const std::string& name, ProcessGroupEntry& group,
                                  std::optional<std::string> text) {
  // One space for all the rows of a name: the group's top-level space's id and name, the branch
  // of the space the row runs in.
  auto [at, added] = group.shared.try_emplace(name);
  // `text` is used for the first row of a name and dropped for later ones, which share the stored
  // value. That works because the branch depends on the name alone within a group. The store
  // belongs to the group, so a space listed under two top-level spaces gets a separate value for
  // each.
  if (added)
    at->second = std::make_shared<const running_rows::SpaceRef>(
        running_rows::SpaceRef{group.top->id, group.top->name, std::move(text)});
  return std::visit(
      [&](const auto* item) { return running_rows::RunningRow::from_item(*item, *leaf.key, at->second); }, leaf.record);
}

std::vector<running_rows::RunningRow> make_leaf_rows(std::vector<std::size_t> indices,
                                                     std::span<const ProcessLeaf> leaves, ProcessGroupEntry& group) {
  std::vector<running_rows::RunningRow> rows;
  rows.reserve(indices.size());
  for (const std::size_t i : indices) {
    const ProcessLeaf& leaf = leaves[i];
    std::optional<std::string> text;
    // Matches the leaf's space id against the rows of the top-level space. If none fits, the row
    // is still made, just without a branch.
    const auto item = std::ranges::find(group.items, *leaf.name, &records::SpaceRow::id);
    if (item != group.items.end()) text = item->branch;
    rows.push_back(make_row(leaf, *leaf.name, group, std::move(text)));
  }
  return rows;
}

std::optional<running_rows::RunningRow> next_group_row(GroupRowWalk& walk) {
  // A loop rather than a single test, so a tree that yields no leaves is passed over instead of
  // ending the walk early.
  while (walk.next_leaf >= walk.current.size()) {
    if (!walk.items || walk.next_item >= walk.items->size()) return std::nullopt;
    auto& tree = (*walk.items)[walk.next_item++];
    // A fresh entry per tree also starts an empty store of shared spaces, so the id and name of
    // the previous top-level space can't carry over.
    walk.group.emplace(ProcessGroupEntry{&walk.spaces[tree.family], walk.group_rows[tree.family].rows, {}});
    walk.current = collect_leaf_rows(tree.rows);
    // The indices have been copied out, so the tree is no longer needed. Swapping with an empty
    // vector releases its memory right away, where `clear` would keep the capacity.
    std::vector<state::run_tree::RunRow>().swap(tree.rows);
    walk.next_leaf = 0;
  }
  // The braces make a list holding one index, not a list of that many elements. One index gives
  // exactly one row, so `front()` exists.
  auto made = make_leaf_rows({walk.current[walk.next_leaf++]}, walk.leaves, *walk.group);
  return std::move(made.front());
}

}  // namespace state::process_rows
