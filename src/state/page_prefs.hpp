#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "json/describe.hpp"
#include "records/pref_docs.hpp"

// How pages and views were last shown, and two app-wide choices: one small file each.
namespace state::page_prefs {

using records::AppMode;
using records::CodebaseGraphMode;
using records::CodebaseGraphPaint;
using records::DiffLayout;
using records::OverviewView;

// "pull-request.json"
struct PullRequestPrefs {
  DiffLayout layout = DiffLayout::Split;
  bool operator==(const PullRequestPrefs&) const = default;
};
std::filesystem::path pull_request_path();
DiffLayout load_diff_layout(const std::filesystem::path& path);
[[nodiscard]] core::Result<void> save_diff_layout(DiffLayout layout, const std::filesystem::path& path);

// "overview.json" and "agents-view.json", as stored: "canvas" and "graph" are the older form of
// the view, read and never written.
struct StoredOverviewPrefs {
  std::optional<std::string> view;
  bool canvas = false;
  bool graph = false;
  bool history = false;
  bool ended_open = false;
  bool lanes = false;
  bool idle_open = false;
};
struct OverviewPrefs {
  OverviewView view = OverviewView::List;
  bool history = false;
  bool ended_open = false;
  bool lanes = false;
  bool idle_open = false;
  bool operator==(const OverviewPrefs&) const = default;
};
std::filesystem::path resolve_overview_path();
OverviewPrefs load_overview_prefs(const std::filesystem::path& path);
std::string overview_prefs_text(const OverviewPrefs& prefs);
[[nodiscard]] core::Result<void> save_overview_prefs(const OverviewPrefs& prefs,
                                                     const std::filesystem::path& path);

}  // namespace state::page_prefs

// "codebase-graph.json": the codebase graph view's record, read and written here with the other
// page files.
namespace views::codebase_graph {
struct GraphPrefs {
  state::page_prefs::CodebaseGraphMode mode = state::page_prefs::CodebaseGraphMode::Treemap;
  state::page_prefs::CodebaseGraphPaint paint = state::page_prefs::CodebaseGraphPaint::Changes;
  bool operator==(const GraphPrefs&) const = default;
};
}  // namespace views::codebase_graph

namespace state::page_prefs {

std::filesystem::path codebase_graph_path();
views::codebase_graph::GraphPrefs load_codebase_graph_prefs(const std::filesystem::path& path);
[[nodiscard]] core::Result<void> save_codebase_graph_prefs(const views::codebase_graph::GraphPrefs& prefs,
                                                           const std::filesystem::path& path);

}  // namespace state::page_prefs

namespace state::page_prefs {

// "mode.json"
struct Stored {
  AppMode mode = AppMode::Dev;
};
std::filesystem::path resolve_mode_file_path();
AppMode read_app_mode_file(const std::filesystem::path& path);
[[nodiscard]] core::Result<void> save_app_mode(AppMode mode, const std::filesystem::path& path);
// The process-wide app mode: read from the mode file at start-up (dev when it can't be used).
AppMode app_mode();
void load_app_mode();
// Swaps in `mode` and gives the previous mode; the caller saves the new one and tells the app
// when they differ.
AppMode exchange_app_mode(AppMode mode);

// "agent-ask.json"
struct AgentAsk {
  bool ask = false;
};
std::filesystem::path resolve_agent_ask_path();
bool load_agent_ask_flag(const std::filesystem::path& path);
[[nodiscard]] core::Result<void> save_agent_ask(bool ask, const std::filesystem::path& path);

// "pins.json" and "dashboard-pins.json"
struct ConversationPins {
  std::map<std::string, std::vector<std::string>> hosts;
  bool operator==(const ConversationPins&) const = default;
};

}  // namespace state::page_prefs

// The sidebar's two pin files: where they are, reading and writing them, and one pin's toggle.
namespace views::tab_strip {

using state::page_prefs::ConversationPins;

std::filesystem::path resolve_pins_path();
std::filesystem::path resolve_dashboard_pins_path();
// Either file's pins: none when it is missing or cannot be read.
ConversationPins load_pins(const std::filesystem::path& path);
[[nodiscard]] core::Result<void> save_pins(const ConversationPins& pins, const std::filesystem::path& path);
// Unpins every copy of the id (dropping a host left without pins), or pins it at the end.
void toggle_pin(ConversationPins& pins, const std::string& host_id, const std::string& item_id);

}  // namespace views::tab_strip

template <>
inline constexpr auto json::description<state::page_prefs::PullRequestPrefs> = json::record(
    "PullRequestPrefs", json::defaulted("layout", &state::page_prefs::PullRequestPrefs::layout));

template <>
inline constexpr auto json::description<state::page_prefs::StoredOverviewPrefs> = json::record(
    "StoredOverviewPrefs", json::defaulted("view", &state::page_prefs::StoredOverviewPrefs::view),
    json::defaulted("canvas", &state::page_prefs::StoredOverviewPrefs::canvas),
    json::defaulted("graph", &state::page_prefs::StoredOverviewPrefs::graph),
    json::defaulted("history", &state::page_prefs::StoredOverviewPrefs::history),
    json::defaulted("ended_open", &state::page_prefs::StoredOverviewPrefs::ended_open),
    json::defaulted("lanes", &state::page_prefs::StoredOverviewPrefs::lanes),
    json::defaulted("idle_open", &state::page_prefs::StoredOverviewPrefs::idle_open));

template <>
inline constexpr auto json::description<views::codebase_graph::GraphPrefs> = json::record(
    "GraphPrefs", json::defaulted("mode", &views::codebase_graph::GraphPrefs::mode),
    json::defaulted("paint", &views::codebase_graph::GraphPrefs::paint));

template <>
inline constexpr auto json::description<state::page_prefs::Stored> =
    json::record("Stored", json::defaulted("mode", &state::page_prefs::Stored::mode));

template <>
inline constexpr auto json::description<state::page_prefs::AgentAsk> =
    json::record("AgentAsk", json::defaulted("ask", &state::page_prefs::AgentAsk::ask));

template <>
inline constexpr auto json::description<state::page_prefs::ConversationPins> = json::record(
    "ConversationPins", json::defaulted("hosts", &state::page_prefs::ConversationPins::hosts));
