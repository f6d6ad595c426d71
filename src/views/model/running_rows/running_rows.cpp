#include "views/model/running_rows/running_rows.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>
#include <utility>
#include <variant>

#include "core/overloaded.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/model/lists/lists.hpp"
#include "views/model/run_tree/run_tree.hpp"
#include "views/model/stop_target/stop_target.hpp"

namespace state::running_rows {
namespace {

// Split at Unicode white space: a no-break or ideographic space between two words parts them too.
std::vector<std::string_view> words(std::string_view text) { return views::order::lists::split_into_slices(text); }

RunningGroupKind group_of(const records::RunningProcess& p) {
  return p.ports.empty() ? RunningGroupKind::Other : RunningGroupKind::Servers;
}
RunningGroupKind group_of(const records::RunningContainer&) { return RunningGroupKind::Containers; }
RunningGroupKind group_of(const records::RunningBuild&) { return RunningGroupKind::Builds; }

constexpr std::array<std::string_view, 4> kKindWords = {"servers", "builds", "containers", "other"};
constexpr std::array<std::string_view, 4> kKindLabels = {"Servers", "Builds", "Containers", "Other"};

}  // namespace

template <class Item>
RunningRow RunningRow::new_default(const Item& item, std::string key, const SpaceRef& space,
                                   std::optional<std::string> note, std::string id, std::string title,
                                   std::string detail, RunningRef stop) {
  RunningRow r;
  r.id = std::move(id);
  r.title = std::move(title);
  r.detail = std::move(detail);
  r.key = std::move(key);
  r.space_id = space.id;
  r.space_name = space.name;
  r.status = "running";
  r.note = std::move(note);
  r.stop = std::move(stop);
  r.active = true;
  r.group = group_of(item);
  return r;
}

template RunningRow RunningRow::new_default(const records::RunningProcess&, std::string, const SpaceRef&,
                                            std::optional<std::string>, std::string, std::string, std::string,
                                            RunningRef);
template RunningRow RunningRow::new_default(const records::RunningContainer&, std::string, const SpaceRef&,
                                            std::optional<std::string>, std::string, std::string, std::string,
                                            RunningRef);
template RunningRow RunningRow::new_default(const records::RunningBuild&, std::string, const SpaceRef&,
                                            std::optional<std::string>, std::string, std::string, std::string,
                                            RunningRef);

std::string_view kind_word(RunningGroupKind kind) { return kKindWords[static_cast<std::size_t>(kind)]; }

std::string command_text(std::string_view command) {
  const auto ws = words(command);
  if (ws.empty()) return {};
  std::string_view first = ws[0];
  if (const auto slash = first.rfind('/'); slash != std::string_view::npos) first.remove_prefix(slash + 1);
  std::string out(first);
  for (std::size_t i = 1; i < ws.size(); ++i) {
    out += ' ';
    out += ws[i];
  }
  return out;
}

RunningRow RunningRow::from_item(const records::RunningProcess& p, std::string key, const SpaceRef& space,
                                 std::optional<std::string> note) {
  std::string shown = command_text(p.command);
  RunningRow r = RunningRow::new_default(p, std::move(key), space, std::move(note), "p" + std::to_string(p.pid),
                                         p.label ? *p.label : !shown.empty() ? std::move(shown) : p.name,
                                         core::is_blank(p.command) ? p.name : p.command, StopProcess{p.pid});
  r.since = p.started_at;
  r.cpu = p.cpu_percent;
  r.memory = p.memory_bytes;
  r.ports = p.ports;
  r.agent = p.agent_id;
  r.cwd = p.cwd;
  r.stoppable = p.can_stop && !p.vasdel;
  return r;
}

RunningRow RunningRow::from_item(const records::RunningContainer& c, std::string key, const SpaceRef& space,
                                 std::optional<std::string> note) {
  RunningRow r = RunningRow::new_default(c, std::move(key), space, std::move(note), "c" + c.id,
                                         c.compose_service ? *c.compose_service : c.name, c.image, StopContainer{c.id});
  r.since = c.started_at;
  const bool live = c.state == "running" || c.state == "paused" || c.state == "restarting";
  if (!live) {
    r.status = c.state;
    r.tone = 4;
    r.active = false;
    return r;
  }
  r.status = !c.health || *c.health == "healthy" ? c.state : c.state + ", " + *c.health;
  if (c.health == "starting") r.tone = 1;
  else if (c.health == "unhealthy") r.tone = 2;
  else r.tone = c.state == "running" ? 0 : 1;
  for (const std::uint16_t port : c.collect_tcp_host_ports())
    if (std::find(r.ports.begin(), r.ports.end(), port) == r.ports.end()) r.ports.push_back(port);
  r.stoppable = true;
  return r;
}

RunningRow RunningRow::from_item(const records::RunningBuild& b, std::string key, const SpaceRef& space,
                                 std::optional<std::string> note) {
  const bool queued = b.is_queued();
  RunningRow r = RunningRow::new_default(b, std::move(key), space, std::move(note), "b" + b.id,
                                         b.label ? *b.label : command_text(b.command), b.command,
                                         StopBuild{b.pid, queued});
  r.since = queued ? b.queued_at : b.started_at;
  r.processes = b.processes;
  if (!queued) {
    r.cpu = b.cpu_percent;
    r.memory = b.memory_bytes;
  }
  r.status = b.status_text();
  r.agent = b.agent_id;
  r.cwd = b.cwd;
  r.active = !queued;
  r.stoppable = b.can_stop;
  r.tone = queued ? 3 : 0;
  return r;
}

RunningItemKey make_state_entry(std::string name, const RunningItemRef& item) {
  if (const auto* p = std::get_if<const records::RunningProcess*>(&item))
    return {std::move(name), std::nullopt, 0, !(*p)->ports.empty()};
  if (const auto* c = std::get_if<const records::RunningContainer*>(&item))
    return {std::move(name), (*c)->compose_project, 1, false};
  return {std::move(name), std::nullopt, 2, false};
}

std::vector<RunningItemKey> collect_state_entries(std::span<const std::pair<std::string, RunningItemRef>> items) {
  std::vector<RunningItemKey> keys;
  keys.reserve(items.size());
  for (const auto& [key, item] : items) keys.push_back(make_state_entry(key, item));
  return keys;
}

std::vector<RunningRow> collect_rows(std::span<const records::SpaceRunning> running, bool show_own,
                                     std::span<const records::SpaceSummary> spaces) {
  namespace rt = views::order::run_tree;
  std::vector<std::pair<std::string, RunningItemRef>> walked;
  std::vector<const std::string*> space_of;
  for (const auto& entry : running) {
    std::size_t n = 0;
    const auto add = [&](RunningItemRef item) {
      walked.emplace_back(entry.space_id + "." + std::to_string(n++), item);
      space_of.push_back(&entry.space_id);
    };
    for (const auto& p : entry.processes)
      if (show_own || !p.vasdel) add(&p);
    for (const auto& c : entry.containers) add(&c);
    for (const auto& b : entry.builds) add(&b);
  }
  const std::vector<RunningItemKey> keys = collect_state_entries(walked);
  std::vector<rt::RunItem> items;
  items.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i)
    items.push_back({*space_of[i], keys[i].compose_project, keys[i].has_ports, static_cast<rt::RunItemKind>(keys[i].kind)});

  // The families are the listed spaces, in their order; each space's own branch goes on its rows.
  std::vector<state::agent_tree::SpaceFamily> families;
  families.reserve(spaces.size());
  std::unordered_map<std::string_view, std::optional<std::string>> branch_of;
  const auto note_branches = [&](const auto& self, const records::SpaceSummary& sp) -> void {
    branch_of.try_emplace(sp.id, sp.git ? sp.git->branch : std::nullopt);
    for (const auto& child : sp.children) self(self, child);
  };
  for (const auto& top : spaces) {
    families.push_back(state::agent_tree::space_family(top));
    note_branches(note_branches, top);
  }

  std::vector<RunningRow> rows;
  rows.reserve(walked.size());
  for (const auto& family_rows : rt::build_group_rows(items, families)) {
    const auto& top = spaces[family_rows.family];
    const SpaceRef ref{top.id, top.name};
    for (const std::size_t i : views::order::process_rows::collect_leaf_rows(family_rows.rows)) {
      RunningRow row =
          std::visit([&](const auto* item) { return RunningRow::from_item(*item, keys[i].key, ref); }, walked[i].second);
      if (const auto b = branch_of.find(*space_of[i]); b != branch_of.end()) row.branch = b->second;
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

RunningRowRefs select_class_rows(std::span<const std::reference_wrapper<const RunningRow>> rows, RunningGroupKind kind) {
  const auto of_kind = [kind](const RunningRow& row) { return row.group == kind; };
  RunningRowRefs out;
  out.reserve(static_cast<std::size_t>(std::ranges::count_if(rows, of_kind)));
  for (const auto& row : rows)
    if (of_kind(row)) out.push_back(row);
  return out;
}

std::vector<RunningGroup> group_rows(std::span<const std::reference_wrapper<const RunningRow>> rows, bool by_kind) {
  std::vector<RunningGroup> groups;
  if (by_kind) {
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
      const auto [it, added] = group_of_space.try_emplace(row.space_id, groups.size());
      if (added) groups.push_back({"space." + row.space_id, row.space_name, kSpaceGroup, {}, 0});
      group_at.push_back(it->second);
      ++groups[it->second].running;
    }
    for (auto& g : groups) g.rows.reserve(std::exchange(g.running, 0));
    for (std::size_t i = 0; i < rows.size(); ++i) groups[group_at[i]].rows.push_back(rows[i]);
  }
  for (auto& g : groups)
    g.running = static_cast<std::size_t>(
        std::count_if(g.rows.begin(), g.rows.end(), [](const RunningRow& r) { return r.active; }));
  return groups;
}

bool process_row_matches(const RunningRow& row, const std::vector<std::string_view>& words) {
  if (words.empty()) return true;
  // The texts searched, each on its own: a word holds no white space, so it is found in the texts
  // read as one, space-separated, exactly when it is found in one of them. The kind the row is
  // listed under is searched as well: "servers" finds the servers.
  const std::string_view texts[] = {row.title, row.detail, row.status, row.cwd ? std::string_view(*row.cwd) : "",
                                    row.space_name, kKindLabels[static_cast<std::size_t>(row.group)]};
  const auto found = [&](std::string_view w) {
    for (const std::string_view t : texts)
      if (core::contains_lower_unicode(std::span(&t, 1), w)) return true;
    // Each port as ":3000", written where it is read.
    for (const std::uint16_t port : row.ports) {
      char buf[8] = {':'};
      const auto end = std::to_chars(buf + 1, buf + sizeof buf, port).ptr;
      if (std::string_view(buf, static_cast<std::size_t>(end - buf)).find(w) != std::string_view::npos) return true;
    }
    return false;
  };
  return std::all_of(words.begin(), words.end(), found);
}

RunningRowRefs filter_rows(const std::vector<RunningRow>& rows, const ProcessFilter& filter) {
  const std::string query = core::to_lower_unicode(filter.query);
  const auto query_words = words(query);
  RunningRowRefs out;
  for (const auto& row : rows) {
    if (filter.kind && *filter.kind != kind_word(row.group)) continue;
    if (filter.top_id && *filter.top_id != row.space_id) continue;
    if (filter.only_running && !row.active) continue;
    if (!process_row_matches(row, query_words)) continue;
    out.emplace_back(row);
  }
  return out;
}

std::optional<ConfirmRequest> process_stop_confirmation(const ProcessAction& action) {
  // One wording for every stop: the sidebar's running rows ask through the same target.
  using stop_target::StopTarget;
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
