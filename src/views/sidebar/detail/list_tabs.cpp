// Which of the sidebar's list tabs show, and a free terminal's folder as a space.
#include <algorithm>

#include "state/details_prefs.hpp"
#include "state/paths.hpp"
#include "views/model/agent_board/agent_board.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"
#include "views/sidebar/detail/list_tabs.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/detail/sidebar_order.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

// Narrows each section to its number, in the order select_visible_sections gives them. The switch
// in build_tab_items works on the same numbers, so the section values and its cases have to change
// together.
std::vector<std::uint8_t> list_visible_tabs(const std::vector<std::string>& hidden) {
  std::vector<std::uint8_t> out;
  for (const auto section : Sidebar::select_visible_sections(hidden))
    out.push_back(static_cast<std::uint8_t>(section));
  return out;
}

std::uint8_t resolve_shown_tab(std::uint8_t current, const std::vector<std::string>& hidden) {
  // An index past the last tab counts as 0, which also keeps the name lookup on the next line
  // within the four tabs. A current of 7 is thus treated as if the spaces tab had been showing,
  // and still moves on if that one is hidden.
  if (current > 3) current = 0;
  if (std::find(hidden.begin(), hidden.end(), state::kSidebarTabNames[current]) == hidden.end()) return current;
  // With only "spaces" hidden and current 0, the visible list is 1, 2, 3 and the answer is 1. The
  // 0 for an empty list gives callers a valid index even when no tab is visible.
  const auto visible = list_visible_tabs(hidden);
  return visible.empty() ? 0 : visible.front();
}

std::optional<AgentStatusGroup> status_group_of(state::agent_order::StatusRank rank) {
  // In the order of the live activity's urgency rank, so the rank is the kind's index.
  static constexpr std::pair<std::string_view, records::AgentActivity> kKinds[] = {
      {"Needs you", records::AgentActivity::Blocked},
      {"Working", records::AgentActivity::Working},
      {"Idle", records::AgentActivity::Idle}};
  const std::size_t index = state::agent_status::rank_index(rank);
  // A rank beyond the three live kinds has no row in the table. It gives no group, and
  // group_agents_by_status then leaves out the nodes of that state.
  if (index >= std::size(kKinds)) return std::nullopt;
  return AgentStatusGroup{kKinds[index].first, kKinds[index].second, {}};
}

// Keeps the order in which group_roots_by_state returns its groups and moves each group's nodes
// out rather than copying the subtrees, which is why the loop takes a mutable reference.
std::vector<AgentStatusGroup> Sidebar::group_agents_by_status(std::span<const state::agent_order::OrderedAgent> rows) {
  std::vector<AgentStatusGroup> out;
  for (auto& group : state::agent_tree::group_roots_by_state(rows)) {
    auto kind = status_group_of(group.state);
    if (!kind) continue;
    kind->nodes = std::move(group.nodes);
    out.push_back(std::move(*kind));
  }
  return out;
}

// Each returned group points at its row of the static table, so the kind pointer stays valid
// however long the caller keeps the result. A new run class needs a row at the matching position,
// since its value is used directly as the index.
std::vector<RunningKindGroup> Sidebar::group_running_by_kind(
    std::span<const state::run_tree::RunItem> items,
    const std::function<std::optional<std::string>(const std::string&)>& space_label) {
  // In the order of the run classes, so a class is its kind's index.
  static constexpr RunningKind kKinds[] = {{"servers", "Servers", "terminal"},
                                           {"builds", "Builds", "build"},
                                           {"containers", "Containers", "container"},
                                           {"other", "Other", "host"}};
  std::vector<RunningKindGroup> out;
  for (auto& class_rows : state::run_tree::build_kind_rows(items, space_label))
    out.push_back({&kKinds[static_cast<std::size_t>(class_rows.run_class)], std::move(class_rows.rows)});
  return out;
}

std::vector<PullActionGroup> Sidebar::group_pulls_by_action(const std::vector<state::pull_tree::PullRef>& refs,
                                                   const std::vector<const state::pull_tree::PullList*>& lists) {
  using records::PullRequestStatus;
  // In the order of the action ranks, so a rank is its action's index.
  static constexpr PullAction kActions[] = {
      {"review", "Needs your review", "Someone asked you to review these", true, PullRequestStatus::Open},
      {"attention", "Changes requested or failing", "Yours, with changes requested or checks failing", true,
       PullRequestStatus::Closed},
      {"ready", "Ready to merge", "Yours, approved with checks passing", true, PullRequestStatus::Open},
      {"waiting", "Waiting", "Yours, waiting for a review, for checks, or still a draft", true, PullRequestStatus::Draft},
      {"others", "Others' open", "Open, not yours and not waiting for your review", false, PullRequestStatus::Draft},
      {"merged", "Merged this week", "Merged in the last 7 days", false, PullRequestStatus::Merged},
  };
  // A rank added without an action stops the build here. Only the number of rows is checked, so
  // their order has to be kept in step with the ranks by hand.
  static_assert(std::size(kActions) == state::pull_tree::kRankCount);
  std::vector<PullActionGroup> out;
  for (auto& section : state::pull_tree::collect_rank_sections(refs, lists))
    out.push_back({&kActions[section.rank], std::move(section.rows)});
  return out;
}

// The tree supplies indices and `agents` the records behind them, so both must come from the same
// listing; otherwise the counts describe other agents.
records::AgentCounts count_agent_statuses(std::span<const state::agent_tree::AgentTreeNode> nodes,
                                      std::span<const AgentRef> agents) {
  using State = state::agent_status::AgentRowState;
  records::AgentCounts out;
  for (const std::size_t entry : state::agent_tree::collect_agent_indices(nodes)) {
    // An index beyond the end of `agents` is left out of every count, not added to idle.
    if (entry >= agents.size()) continue;
    // Brings both kinds of record to one row state: a ShellAgent by its live activity alone, the
    // other kind by classify, which looks at the whole record.
    const State state = std::visit(
        [](const auto* r) {
          if constexpr (std::is_same_v<std::decay_t<decltype(*r)>, records::ShellAgent>)
            return state::agent_status::live_state(r->activity);
          else
            return state::agent_status::classify(*r);
        },
        agents[entry]);
    switch (state) {
      case State::NeedsYou: ++out.blocked; break;
      case State::Working: ++out.working; break;
      case State::Done: ++out.done; break;
      default: ++out.idle; break;
    }
  }
  return out;
}

namespace tabs {

void build_tab_items(ui::App& app, const std::vector<std::uint8_t>& visible, std::uint8_t current,
                     std::span<const AgentRef> agents, std::string_view agents_incomplete, const wording::RequestWording& wording,
                     const std::optional<std::string>& requests_summary, std::uint64_t requests_needing,
                     std::uint64_t running, const theme::ThemeColors& colors, int zoom_percent,
                     std::vector<TabItem>& out) {
  // Icon sizes scale with this factor: at 150 percent it is 1.5, so the 14 unit tab icon becomes
  // 21 and the 9 unit badge 13.5.
  const float zoom = static_cast<float>(zoom_percent) / 100.f;
  std::uint64_t blocked = 0, working = 0, idle = 0;
  for (const auto& agent : agents) {
    // Counts by the record's raw activity, not by the row state count_agent_statuses uses, so
    // there is no separate number for done: whatever is neither blocked nor working adds to idle.
    switch (std::visit([](const auto* record) { return record->activity; }, agent)) {
      case records::AgentActivity::Blocked: ++blocked; break;
      case records::AgentActivity::Working: ++working; break;
      default: ++idle; break;
    }
  }
  out.reserve(out.size() + visible.size());
  for (const std::uint8_t tab : visible) {
    const bool selected = tab == current;
    const theme::Color& plain = selected ? colors.fg() : colors.fg_subtle();
    auto icon = [&](std::string_view name) { return ui::make_icon(name, 14.f * zoom, ui::hsla(plain)); };
    switch (tab) {
      case 0: out.push_back({"tab-Spaces", "Spaces", icon("space"), 0, plain}); break;
      case 1: {
        // The number counts what is going on: agents that need the user and agents at work.
        std::string tip = "Agents";
        ui::AnyElement bot = icon("bot");
        if (!agents_incomplete.empty()) {
          // Some agents listed, others still coming or not come: a number would read as all.
          out.push_back({"tab-Agents", tip + " \u00b7 " + std::string(agents_incomplete), std::move(bot), 0, plain});
          break;
        }
        if (!agents.empty()) {
          tip += " \u00b7 " + views::ui::describe_agent_counts(blocked, working, idle) +
                 " (the number counts those that need you and those working)";
          // The badge shows the most urgent activity present, while the number adds two of them.
          // With 1 blocked, 5 working and 3 idle agents the badge is Blocked and the number 6;
          // with 3 idle ones alone the badge is Idle and no number is drawn.
          const auto badge = blocked > 0   ? records::AgentActivity::Blocked
                             : working > 0 ? records::AgentActivity::Working
                                           : records::AgentActivity::Idle;
          bot = ui::make_icon_with_badge(app, std::move(bot), ui::make_agent_status_icon(app, badge, 9.f * zoom),
                                             ui::hsla(selected ? colors.control_active() : colors.control()),
                                             std::nullopt, 1.0f);
        }
        out.push_back({"tab-Agents", std::move(tip), std::move(bot), blocked + working, plain});
        break;
      }
      case 2:
        // The id is built from the request wording, so it differs with the wording in use, and
        // code that looks this tab up must build the id the same way. The count keeps its colour
        // whether or not the tab is selected.
        out.push_back({"tab-" + std::string(wording.short_many),
                       std::string(wording.capital_many) + " \u00b7 " + requests_summary.value_or("loading") +
                           " (the number counts what needs you: reviews asked of you, yours failing or with changes "
                           "requested, yours ready to merge)",
                       icon("pull-request"), requests_needing, colors.done()});
        break;
      default:
        out.push_back({"tab-Run", "Processes and containers \u00b7 " + std::to_string(running) + " running",
                       icon("container"), running, colors.done()});
        break;
    }
  }
}

}  // namespace tabs

namespace {
// Removes every trailing slash, so "/a/b//" and "/a/b" compare equal. The root "/" becomes an
// empty string, which is fine for comparing but not for use as a path.
std::string trimmed_folder(std::string_view p) {
  while (p.ends_with('/')) p.remove_suffix(1);
  return std::string(p);
}
}  // namespace

std::filesystem::path resolve_sidebar_prefs_path() { return state::app_state_file("sidebar.json"); }

const std::vector<std::string>& Sidebar::hidden_tabs() const {
  // Loaded on the first call and kept from then on, so later calls do not read the file. A set
  // prefs_path_ takes the place of the default path, here and when saving.
  if (!hidden_tabs_) hidden_tabs_ = state::SidebarPrefs::load_hidden_sidebar_tabs(prefs_path_ ? *prefs_path_ : resolve_sidebar_prefs_path());
  return *hidden_tabs_;
}

// Calls hidden_tabs() for its side effect: it fills hidden_tabs_, which is dereferenced right
// after and would be empty if nothing had asked for the list yet.
void Sidebar::toggle_hidden_tab(std::string_view key, ui::Context<Sidebar>& cx) {
  (void)hidden_tabs();
  // When the toggle returns false, nothing is saved and no new render is asked for.
  if (!state::SidebarPrefs::toggle_hidden_tab(*hidden_tabs_, key)) return;
  // A failed save keeps the choice for this run; the next change writes the file again.
  (void)state::SidebarPrefs::save_sidebar_prefs(*hidden_tabs_, prefs_path_ ? *prefs_path_ : resolve_sidebar_prefs_path());
  cx.notify();
}

// Opens the listed space if one already has this folder, as a click on its row would, and creates
// a space only when none matches. Paths are compared as text apart from trailing slashes, so two
// spellings of one folder count as different. The create call gets the folder as it was passed in,
// not the trimmed form.
void Sidebar::open_folder_as_space(std::string folder, ui::Window& window, ui::Context<Sidebar>& cx) {
  const std::string wanted = trimmed_folder(folder);
  std::optional<records::SpaceSummary> listed;
  visit_spaces([&](const records::SpaceSummary& space) {
    if (trimmed_folder(space.path) != wanted) return true;
    // Takes a copy, so the summary does not depend on the lists once the visit is over and the
    // click is handled.
    listed = space;
    return false;
  });
  if (listed) return click_space_row(*listed, std::nullopt, std::nullopt, std::nullopt, cx);
  create_space_from_folder(std::move(folder), std::nullopt, std::nullopt, window, cx);
}

}  // namespace views::sidebar
