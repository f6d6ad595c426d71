/*
 * Loads, migrates and saves the window layout, and converts between its stored values and the ones
 * in use. load_or_migrate reads the layout file and, when it is missing, takes the layout out of
 * the older session text through LegacySession and saves it. panel_width and ui_zoom turn optional
 * stored values into usable ones; stored_panel_width and stored_zoom are their counterparts and
 * store a default as none.
 */
#include "state/layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "json/describe.hpp"
#include "state/store.hpp"

namespace state::layout {
namespace {

// Filters the older session's members: a key absent from this list is dropped before the layout is
// read and does not survive migration.
constexpr std::array<std::string_view, 13> kLayoutKeys{
    "sidebar_width",   "sidebar_collapsed", "context_open",  "context_width",   "details_open",
    "zoom_percent",    "run_by_kind",       "run_show_vasdel", "details_width", "agent_panel_tab",
    "library_scope",   "library_workspace", "pulls_by_space"};

}  // namespace

std::optional<LegacySession> LegacySession::read_json(std::string_view text) {
  auto value = json::parse(text);
  if (!value || !value->is_object()) return std::nullopt;
  json::Object layout_members;
  for (auto& member : value->as_object().members()) {
    for (auto key : kLayoutKeys) {
      if (member.key == key) {
        // Appended as they stand, so a key given twice still reaches the reader twice.
        layout_members.members().push_back(std::move(member));
        // The loop must stop here because the member, its key included, has just been moved from.
        break;
      }
    }
  }
  auto layout = json::read<ClientLayout>(json::Value(std::move(layout_members)));
  if (!layout) return std::nullopt;
  return LegacySession{std::move(*layout)};
}

std::string to_text(const ClientLayout& layout) { return json::write_indented(layout); }

float panel_width(std::optional<float> stored) {
  // NaN has to be caught before the clamp, whose comparisons would let it through.
  if (!stored || !std::isfinite(*stored)) return kDefaultPanelWidth;
  return std::clamp(*stored, kDefaultPanelWidth, 560.0f);
}

std::optional<float> stored_panel_width(float width) {
  // Exact comparison is enough: panel_width returns this very constant for a missing or too small
  // width, so an untouched default goes back as none.
  if (width == kDefaultPanelWidth) return std::nullopt;
  return width;
}

std::uint32_t ui_zoom(std::optional<std::uint32_t> stored) {
  if (!stored) return 100;
  // Widened to 64 bits so that adding 5 cannot wrap: the largest 32-bit value ends at 150 instead
  // of 50. 94 becomes 90, and 95 becomes 100.
  const std::uint64_t rounded = (std::uint64_t{*stored} + 5) / 10 * 10;
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(rounded, 50, 150));
}

std::optional<std::uint32_t> stored_zoom(std::uint32_t zoom) {
  if (zoom == 100) return std::nullopt;
  return zoom;
}

bool shows_codebase_tab(const ClientLayout& layout) {
  return layout.agent_panel_tab == "codebase";
}

std::string library_scope(const ClientLayout& layout) {
  if (layout.library_scope) {
    // A word outside this list counts as no scope, so the choice falls to library_workspace.
    for (std::string_view word : {"agent", "worktree", "space", "workspace"}) {
      if (*layout.library_scope == word) return std::string(word);
    }
  }
  return layout.library_workspace ? "workspace" : "agent";
}

}  // namespace state::layout

namespace records {

ClientLayout ClientLayout::load_or_migrate(const std::filesystem::path& layout_path,
                                           const std::filesystem::path& legacy_path) {
  auto text = state::store::read_text(layout_path);
  if (text) {
    auto layout = json::read<ClientLayout>(*text);
    // A layout file that exists but does not parse gives defaults without a look at the older
    // file, and nothing is written here.
    return layout ? std::move(*layout) : ClientLayout{};
  }
  // Only a missing file leads to migration. After any other read failure the file may still hold a
  // layout, so it is not overwritten with defaults.
  if (text.error() != state::store::ReadFailure::missing) return ClientLayout{};
  ClientLayout migrated;
  if (auto legacy = state::store::read_text(legacy_path)) {
    if (auto session = state::layout::LegacySession::read_json(*legacy)) migrated = std::move(session->layout);
  }
  // A default layout (nothing to migrate: every first start) is what a missing or broken file
  // reads as: a crash that loses it loses nothing, and the start does not wait for the disk.
  const bool nothing_migrated = migrated == ClientLayout{};
  (void)migrated.save(layout_path, nothing_migrated ? core::Flush::none : core::Flush::to_disk);
  // The result of the save is ignored: the layout is returned even when writing failed, and a file
  // still missing at the next load is migrated again.
  return migrated;
}

core::Result<void> ClientLayout::save(const std::filesystem::path& path, core::Flush flush) const {
  return state::store::save_text(path, state::layout::to_text(*this), state::store::TempName::append_tmp, flush);
}

}  // namespace records
