/*
 * Keeps each small preference record in its own JSON file: a load falls back to the record's
 * defaults, and a save writes the record it is given. Overview preferences pass through a stored
 * form on the way in, so that older flags still choose a view. The app mode also lives in a
 * process-wide atomic, which the loading and saving of its file by path leave alone, so a change
 * needs both the exchange and the save.
 */
#include "state/page_prefs.hpp"

#include <algorithm>
#include <atomic>

#include "state/paths.hpp"
#include "state/store.hpp"

// The written form of the overview preferences; the stored form they are read from also takes the
// older "canvas" and "graph" flags.
template <>
inline constexpr auto json::description<state::page_prefs::OverviewPrefs> = json::record(
    "OverviewPrefs", json::defaulted("view", &state::page_prefs::OverviewPrefs::view),
    json::defaulted("history", &state::page_prefs::OverviewPrefs::history),
    json::defaulted("ended_open", &state::page_prefs::OverviewPrefs::ended_open),
    json::defaulted("lanes", &state::page_prefs::OverviewPrefs::lanes),
    json::defaulted("idle_open", &state::page_prefs::OverviewPrefs::idle_open));

namespace state::page_prefs {

using store::TempName;

std::filesystem::path pull_request_path() { return app_state_file("pull-request.json"); }

DiffLayout load_diff_layout(const std::filesystem::path& path) {
  return store::load_or_default<PullRequestPrefs>(path).layout;
}

core::Result<void> save_diff_layout(DiffLayout layout, const std::filesystem::path& path) {
  return store::save_record(path, PullRequestPrefs{layout});
}

std::filesystem::path resolve_overview_path() { return app_state_file("overview.json"); }

OverviewPrefs load_overview_prefs(const std::filesystem::path& path) {
  const auto stored = store::load_or_default<StoredOverviewPrefs>(path);
  OverviewPrefs prefs;
  // With both older flags set, graph wins over canvas; with neither, the view is the list.
  prefs.view = stored.graph ? OverviewView::Graph
               : stored.canvas ? OverviewView::Canvas
                               : OverviewView::List;
  // A known word overrides the flags, but an unknown one changes nothing: "Kanban" with canvas set
  // matches no entry, as case counts, and stays Canvas.
  if (stored.view) {
    constexpr std::array<std::pair<std::string_view, OverviewView>, 4> kViews{{
        {"list", OverviewView::List},
        {"kanban", OverviewView::Kanban},
        {"canvas", OverviewView::Canvas},
        {"graph", OverviewView::Graph},
    }};
    for (const auto& [word, view] : kViews) {
      if (*stored.view == word) prefs.view = view;
    }
  }
  prefs.history = stored.history;
  prefs.ended_open = stored.ended_open;
  prefs.lanes = stored.lanes;
  prefs.idle_open = stored.idle_open;
  return prefs;
}

// Uses the written form, so the first save after reading an older file drops its two flags and
// leaves the view word.
std::string overview_prefs_text(const OverviewPrefs& prefs) { return json::write_indented(prefs); }

core::Result<void> save_overview_prefs(const OverviewPrefs& prefs, const std::filesystem::path& path) {
  return store::save_text(path, overview_prefs_text(prefs), TempName::replace_ext);
}

std::filesystem::path codebase_graph_path() { return app_state_file("codebase-graph.json"); }

views::codebase_graph::GraphPrefs load_codebase_graph_prefs(const std::filesystem::path& path) {
  return store::load_or_default<views::codebase_graph::GraphPrefs>(path);
}

// Mode and paint go out together, so a caller changing one must pass the other's current value
// too.
core::Result<void> save_codebase_graph_prefs(const views::codebase_graph::GraphPrefs& prefs,
                                             const std::filesystem::path& path) {
  return store::save_record(path, prefs);
}

}  // namespace state::page_prefs

namespace state::page_prefs {

std::filesystem::path resolve_mode_file_path() { return app_state_file("mode.json"); }

AppMode read_app_mode_file(const std::filesystem::path& path) {
  return store::load_or_default<Stored>(path).mode;
}

core::Result<void> save_app_mode(AppMode mode, const std::filesystem::path& path) {
  return store::save_record(path, Stored{mode});
}

namespace {
// Built on first use, which the language makes thread-safe; it holds Dev until a load or an
// exchange replaces it.
std::atomic<AppMode>& app_mode_value() {
  static std::atomic<AppMode> mode{AppMode::Dev};
  return mode;
}
}  // namespace

AppMode app_mode() { return app_mode_value().load(); }

void load_app_mode() { app_mode_value().store(read_app_mode_file(resolve_mode_file_path())); }

// One atomic step, so of two threads swapping at once, the later gets the earlier's mode as its
// previous one.
AppMode exchange_app_mode(AppMode mode) { return app_mode_value().exchange(mode); }

std::filesystem::path resolve_agent_ask_path() { return app_state_file("agent-ask.json"); }

// Gives false, the record's default, when the file yields no usable record.
bool load_agent_ask_flag(const std::filesystem::path& path) {
  return store::load_or_default<AgentAsk>(path).ask;
}

core::Result<void> save_agent_ask(bool ask, const std::filesystem::path& path) {
  return store::save_record(path, AgentAsk{ask});
}

}  // namespace state::page_prefs

namespace views::tab_strip {

std::filesystem::path resolve_pins_path() { return state::app_state_file("pins.json"); }
std::filesystem::path resolve_dashboard_pins_path() { return state::app_state_file("dashboard-pins.json"); }

ConversationPins load_pins(const std::filesystem::path& path) {
  return state::store::load_or_default<ConversationPins>(path);
}

core::Result<void> save_pins(const ConversationPins& pins, const std::filesystem::path& path) {
  return state::store::save_record(path, pins);
}

// Changes only the pins in memory. With x, y, x under a host, toggling x leaves y, and toggling y
// then removes the host.
void toggle_pin(ConversationPins& pins, const std::string& host_id, const std::string& item_id) {
  // Creates an empty list for a new host, which the pinning branch then fills.
  auto& list = pins.hosts[host_id];
  if (std::find(list.begin(), list.end(), item_id) != list.end()) {
    std::erase(list, item_id);
    // This destroys what `list` refers to, so nothing may use it afterwards.
    if (list.empty()) pins.hosts.erase(host_id);
  } else {
    list.push_back(item_id);
  }
}

}  // namespace views::tab_strip
