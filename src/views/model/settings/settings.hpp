#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/agents.hpp"
#include "records/enums_common.hpp"
#include "records/writing.hpp"
#include "state/settings_nav.hpp"
#include "state/theme/theme_file.hpp"

// What the settings views and the pickers beside them list, and in which order: the navigation,
// the settings search and its ranking, the theme gallery, the home page's grouped pickers, the
// writing providers, the system-notification rows and the seats of a tool.
namespace theme {

// Whether the theme belongs to this section's group and, unless `query` (trimmed and lower-cased)
// is empty, holds it in its label, description or id or in the section's or the group's label.
bool theme_matches_search(const state::theme::GallerySection& section, const state::theme::GalleryGroup& group,
                          std::string_view query, const state::theme::GalleryTheme& theme);

}  // namespace theme

namespace strings {

// The maximal runs of a-z and 0-9; every other character separates.
std::vector<std::string_view> split_ascii_alnum_runs(std::string_view text);

}  // namespace strings

namespace views::order::settings {

using state::settings_nav::Entry;
using state::settings_nav::Group;
using state::settings_nav::Nav;
using state::settings_nav::Page;

inline constexpr std::string_view kDesktopClient = "desktop";

// Whether `needle` occurs in `haystack`, byte for byte.
bool contains(std::string_view haystack, std::string_view needle);
// A typed filter as the lists match it: trimmed of white space, fully lower-cased.
std::string lowered_filter(std::string_view typed);

using state::settings_nav::SettingsSearchHit;


// ---- Model choices ----
// A model a picker may offer: the model of a provider, or one named variant of it.
struct ModelChoice {
  const records::AgentProviderOption* provider = nullptr;
  const records::AgentModelOption* model = nullptr;
  const records::AgentModelOption* variant = nullptr;  // none: the model itself
  // The variant's name when there is one, else the model's.
  std::string_view name() const { return variant ? variant->label : model->label; }
};
struct ModelChoiceHit {
  std::uint32_t score = 0;
  ModelChoice choice;
};
// Appends the choice's hit, if it is one: `score_hit` of the query words (lower-cased) against
// the choice's search text and its name, one point more for a model without a variant (so the
// model itself comes before its variants of the same rank).
void score_model_choice(std::span<const std::string> words, std::vector<ModelChoiceHit>& hits,
                        const ModelChoice& choice, std::string_view search_text);
// Highest score first; equal scores keep the choices' order.
std::vector<ModelChoice> sort_model_hits(std::vector<ModelChoiceHit> hits);


// ---- Theme gallery ----
struct GalleryRow {
  std::size_t position = 0;  // into the gallery's themes
  std::string_view label;
  std::string_view description;
  bool operator==(const GalleryRow&) const = default;
};
struct GalleryGroupRows {
  std::string_view label;
  std::vector<GalleryRow> rows;
};
struct GallerySectionRows {
  std::string_view label;
  std::vector<GalleryGroupRows> groups;
};
// The gallery's selections are the appearance settings' own (`AppSettingsPage::group_gallery_themes`).

// ---- Grouped pickers ----
struct PickerItem {
  std::string value;
  std::string label;
  bool operator==(const PickerItem&) const = default;
};
struct PickerGroup {
  std::string name;
  std::string icon;
  std::vector<PickerItem> items;
  bool operator==(const PickerGroup&) const = default;
};
// Every item when `query` (lower-cased) is empty or the group's own name holds it; else the items
// whose lower-cased label holds it, in order.
std::vector<PickerItem> select_group_items_by_query(std::span<const PickerItem> items, std::string_view query,
                                                    bool group_matched);

// ---- Writing providers, notification rows, seats ----
struct ProviderChoice {
  records::WritingProvider provider = records::WritingProvider::Agent;
  std::string_view label;
  bool operator==(const ProviderChoice&) const = default;
};
}  // namespace views::order::settings

namespace views::pages::home {

// `filter` trimmed and lower-cased.
std::vector<order::settings::PickerItem> filter_group_items(const order::settings::PickerGroup& group,
                                                            std::string_view filter, bool group_matched);
// The groups with the items the typed filter keeps (all of a group whose name holds it); empty
// groups dropped.
std::vector<order::settings::PickerGroup> filter_picker_groups(std::span<const order::settings::PickerGroup> groups,
                                                               std::string_view filter);

}  // namespace views::pages::home

namespace views::pages::writing_settings {

// All four with the host's agent; without it only the Anthropic API and Ollama.
std::vector<order::settings::ProviderChoice> select_provider_choices(const records::WritingStatus& status);

}  // namespace views::pages::writing_settings

namespace views::pages::sound_settings {

// The system-notification rows shown: all five while notifications are on, else the first two
// (an agent needs you, an agent finished).
template <typename Row>
std::vector<Row> select_notification_rows(std::vector<Row> rows, bool on) {
  if (!on && rows.size() > 2) rows.resize(2);
  return rows;
}

}  // namespace views::pages::sound_settings

// The settings catalog's search: how a query's hits rank and which come first.
namespace state::settings_nav {

// The higher score first; equal scores keep their order in a stable sort.
bool is_search_hit_before(const SettingsSearchHit& a, const SettingsSearchHit& b);
// Highest score first; equal scores keep their order.
std::vector<SettingsHit> sort_search_hits(std::vector<SettingsSearchHit> hits);
// A candidate's score for the query words (lower-cased): none unless every word is in the haystack;
// 8 for a title equal to the joined words, 6 beginning with them, 4 when each word begins a run of
// the title, 2 containing them, else 0. Haystack and title are lower-cased here.
std::optional<std::uint32_t> score_hit(std::span<const std::string> words, std::string_view haystack,
                                       std::string_view title);
// The pages and settings offered to the client that hold every word of the query, best first, a
// page one point above a setting of the same score; nothing for a query without words.
std::vector<SettingsHit> search(const Nav& nav, std::string_view query, std::string_view client);

}  // namespace state::settings_nav
