#pragma once

// The client layout ("layout.json") and the details-panel preferences ("details.json").

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "json/describe.hpp"

namespace records {

struct ClientLayout {
  std::optional<float> sidebar_width;
  bool sidebar_collapsed = false;
  bool context_open = false;
  std::optional<float> context_width;
  std::optional<bool> details_open;
  std::optional<std::uint32_t> zoom_percent;
  bool run_by_kind = false;
  bool run_show_vasdel = false;
  std::optional<float> details_width;
  std::optional<std::string> agent_panel_tab;
  std::optional<std::string> library_scope;
  // The older form of "library_scope": read, never written.
  bool library_workspace = false;
  bool pulls_by_space = false;
  bool operator==(const ClientLayout&) const = default;

  // The file's load and save, which the client's other files share their storage with: they are
  // built in the state layer (state/layout.cpp).
  // The layout file when it reads (its default when it doesn't); when it does not exist, the
  // layout held by the older file (the default when that fails), written at once to the layout
  // file (a failed write is lost silently: the next start migrates again).
  static ClientLayout load_or_migrate(const std::filesystem::path& layout_path, const std::filesystem::path& legacy_path);
  // The root view goes on when a save fails: the layout it holds stays in force for the run.
  // `flush`: core::write_atomic's.
  [[nodiscard]] core::Result<void> save(const std::filesystem::path& path, core::Flush flush = core::Flush::to_disk) const;
};

struct DetailsPrefs {
  bool summary_open = true;
  bool steps_open = true;
  bool in_progress_open = true;
  bool todo_open = true;
  bool done_open = false;
  bool files_open = true;
  bool quote_open = false;
  // Library groups the user closed, in the order they were closed.
  std::vector<std::string> library_closed;
  bool operator==(const DetailsPrefs&) const = default;
};
}  // namespace records

namespace json {

template <>
inline constexpr auto description<records::ClientLayout> =
    record("ClientLayout", defaulted("sidebar_width", &records::ClientLayout::sidebar_width),
           defaulted("sidebar_collapsed", &records::ClientLayout::sidebar_collapsed),
           defaulted("context_open", &records::ClientLayout::context_open),
           defaulted("context_width", &records::ClientLayout::context_width),
           defaulted("details_open", &records::ClientLayout::details_open),
           defaulted("zoom_percent", &records::ClientLayout::zoom_percent),
           defaulted("run_by_kind", &records::ClientLayout::run_by_kind),
           defaulted("run_show_vasdel", &records::ClientLayout::run_show_vasdel),
           defaulted("details_width", &records::ClientLayout::details_width),
           defaulted("agent_panel_tab", &records::ClientLayout::agent_panel_tab),
           defaulted("library_scope", &records::ClientLayout::library_scope),
           defaulted("library_workspace", &records::ClientLayout::library_workspace).read_only(),
           defaulted("pulls_by_space", &records::ClientLayout::pulls_by_space));
JSON_COMPILED_ONCE(records::ClientLayout);

template <>
inline constexpr auto description<records::DetailsPrefs> =
    record("DetailsPrefs", defaulted("summary_open", &records::DetailsPrefs::summary_open),
           defaulted("steps_open", &records::DetailsPrefs::steps_open),
           defaulted("in_progress_open", &records::DetailsPrefs::in_progress_open),
           defaulted("todo_open", &records::DetailsPrefs::todo_open),
           defaulted("done_open", &records::DetailsPrefs::done_open),
           defaulted("files_open", &records::DetailsPrefs::files_open),
           defaulted("quote_open", &records::DetailsPrefs::quote_open),
           defaulted("library_closed", &records::DetailsPrefs::library_closed));
JSON_COMPILED_ONCE(records::DetailsPrefs);

}  // namespace json
