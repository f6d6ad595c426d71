#include "views/common/shared/section_folds.hpp"

#include "core/fs.hpp"
#include "core/text.hpp"
#include "json/describe.hpp"
#include "json/json.hpp"
#include "state/paths.hpp"
#include "state/store.hpp"

namespace views::shared {

bool SectionsState::is_open(std::string_view key) const {
  if (auto it = open.find(std::string(key)); it != open.end()) return it->second;
  return !key.ends_with(".ended");
}

std::string write_sections_text(const std::map<std::string, bool>& open) {
  return json::write_indented(open);
}

void toggle_section(SectionsState& state, const std::string& key) {
  sidebar::save_section_open_state(state, key, !state.is_open(key));
}

}  // namespace views::shared

namespace shared {

views::shared::SectionsState load_json_map_file(const std::filesystem::path& path) {
  views::shared::SectionsState state{path, {}};
  auto text = core::read_file(path, std::size_t(1) << 20);
  if (!text || !core::is_valid_utf8(*text)) return state;
  auto value = json::parse(*text);
  if (!value || !value->is_object()) return state;
  std::map<std::string, bool> open;
  for (const auto& member : value->as_object()) {
    if (!member.value.is_bool()) return state;
    open[member.key] = member.value.as_bool();
  }
  state.open = std::move(open);
  return state;
}

}  // namespace shared

namespace views::sidebar {

std::filesystem::path resolve_sections_path() { return state::app_state_file("sections.json"); }

void save_section_open_state(shared::SectionsState& state, const std::string& key, bool open) {
  state.open[key] = open;
  if (!state.path) return;
  // Through a temporary file and a rename, as every local file: a write cut short would leave a
  // file that reads as no flags at all. A failed save keeps the old file; the flags still hold in
  // memory for this run.
  (void)state::store::save_text(*state.path, shared::write_sections_text(state.open));
}

}  // namespace views::sidebar
