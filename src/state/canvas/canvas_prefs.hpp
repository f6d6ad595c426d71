#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "json/describe.hpp"

// How each agents canvas was last arranged, and which spaces open as a canvas: "canvas.json", one
// file shared by every canvas, each canvas's entries under its canvas key.
namespace state::canvas {

using FloatPair = std::pair<float, float>;
struct CanvasPrefs {
  bool expert = false;
  std::map<std::string, std::vector<std::string>> collapsed;
  std::set<std::string> canvas_spaces;
  std::map<std::string, std::map<std::string, FloatPair>> sizes;
  std::map<std::string, std::map<std::string, std::map<std::string, FloatPair>>> positions;
  std::map<std::string, std::string> layouts;
  bool operator==(const CanvasPrefs&) const = default;

  static CanvasPrefs load(const std::filesystem::path& path);
  [[nodiscard]] core::Result<void> save(const std::filesystem::path& path) const;
  // Stores one canvas under its key; empty parts, and the grid layout, remove the key.
  void store_canvas(const std::string& key, bool expert_mode, std::vector<std::string> collapsed_ids,
                    std::map<std::string, FloatPair> card_sizes,
                    std::map<std::string, std::map<std::string, FloatPair>> card_positions,
                    std::optional<std::string> layout_word);
};
// Beside the app data file of the app id: "<app id>.canvas.json".
std::filesystem::path resolve_canvas_file_path();
// Whether the space shows its agent canvas rather than its panes.
bool is_space_canvas_mode(const std::string& space_id,
                          const std::filesystem::path& path = resolve_canvas_file_path());
// Adds or removes the space; writes only when the set changed.
[[nodiscard]] core::Result<void> set_space_canvas_mode(const std::string& space_id, bool on,
                                                       const std::filesystem::path& path = resolve_canvas_file_path());

}  // namespace state::canvas

template <>
inline constexpr auto json::description<state::canvas::CanvasPrefs> = json::record(
    "CanvasPrefs", json::defaulted("expert", &state::canvas::CanvasPrefs::expert),
    json::defaulted("collapsed", &state::canvas::CanvasPrefs::collapsed),
    json::defaulted("canvas_spaces", &state::canvas::CanvasPrefs::canvas_spaces),
    json::defaulted("sizes", &state::canvas::CanvasPrefs::sizes),
    json::defaulted("positions", &state::canvas::CanvasPrefs::positions),
    json::defaulted("layouts", &state::canvas::CanvasPrefs::layouts));
