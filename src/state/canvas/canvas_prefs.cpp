/*
 * Reads, changes and writes the one canvas preferences file. The per-space functions load the file
 * afresh on each call and keep nothing in memory between calls, while store_canvas changes just
 * the object it is called on and leaves loading and saving to its caller.
 */
#include "state/canvas/canvas_prefs.hpp"

#include <algorithm>

#include "state/paths.hpp"
#include "state/store.hpp"

namespace state::canvas {

std::filesystem::path resolve_canvas_file_path() { return app_state_file("canvas.json"); }

CanvasPrefs CanvasPrefs::load(const std::filesystem::path& path) {
  return store::load_or_default<CanvasPrefs>(path);
}

core::Result<void> CanvasPrefs::save(const std::filesystem::path& path) const {
  // The collapsed cards of every canvas are written sorted, also those read unsorted from an older file.
  CanvasPrefs written = *this;
  for (auto& [key, ids] : written.collapsed) std::sort(ids.begin(), ids.end());
  return store::save_record(path, written, store::TempName::replace_ext);
}

void CanvasPrefs::store_canvas(const std::string& key, bool expert_mode,
                               std::vector<std::string> collapsed_ids,
                               std::map<std::string, FloatPair> card_sizes,
                               std::map<std::string, std::map<std::string, FloatPair>> card_positions,
                               std::optional<std::string> layout_word) {
  // One flag for the whole file, not one per key: storing any canvas sets it for the others too.
  expert = expert_mode;
  std::sort(collapsed_ids.begin(), collapsed_ids.end());
  if (collapsed_ids.empty()) collapsed.erase(key);
  else collapsed[key] = std::move(collapsed_ids);
  if (card_sizes.empty()) sizes.erase(key);
  else sizes[key] = std::move(card_sizes);
  if (card_positions.empty()) positions.erase(key);
  else positions[key] = std::move(card_positions);
  // No word and "grid" are stored alike, as a missing key, so a canvas put back to grid loses its
  // earlier entry.
  if (!layout_word || *layout_word == "grid") layouts.erase(key);
  else layouts[key] = std::move(*layout_word);
}

bool is_space_canvas_mode(const std::string& space_id, const std::filesystem::path& path) {
  return CanvasPrefs::load(path).canvas_spaces.contains(space_id);
}

core::Result<void> set_space_canvas_mode(const std::string& space_id, bool on,
                                         const std::filesystem::path& path) {
  CanvasPrefs prefs = CanvasPrefs::load(path);
  // insert and erase both report whether the set really changed: turning on a space that is
  // already in it gives false, and the save is skipped.
  const bool changed = on ? prefs.canvas_spaces.insert(space_id).second
                          : prefs.canvas_spaces.erase(space_id) > 0;
  if (!changed) return {};
  return prefs.save(path);
}

}  // namespace state::canvas
