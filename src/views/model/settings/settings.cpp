/*
 * Filters and ranks what is typed into the settings search, the model search, the grouped pickers
 * and the theme gallery. Matching is by substring on lower-cased text, and the helpers lower only
 * the text they search, so the query must reach them already lower-cased. The settings and model
 * searches share `score_hit`: they collect scored hits, then sort them stably from high to low, so
 * equal scores keep the order in which they were collected. The pickers and the gallery give no
 * score and only keep or drop.
 */
#include "views/model/settings/settings.hpp"

#include <algorithm>

#include "core/unicode_case.hpp"
#include "views/model/agent_board/board_order.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/model/strings/name_order.hpp"

namespace views::order::settings {

bool contains(std::string_view haystack, std::string_view needle) { return haystack.find(needle) != std::string_view::npos; }

std::string lowered_filter(std::string_view typed) { return strings::lower_full(core::trim_unicode(typed)); }

using state::settings_nav::score_hit;

// Adds a hit only when every word is found. `score_hit` gives even numbers, so the extra point for
// a choice without a variant settles ties within a tier and never lifts it into the next: a
// variant with an exact name (8) still beats a plain choice whose name only starts with the words
// (6 + 1 = 7).
void score_model_choice(std::span<const std::string> words, std::vector<ModelChoiceHit>& hits,
                        const ModelChoice& choice, std::string_view search_text) {
  const auto score = score_hit(words, search_text, choice.name());
  if (!score) return;
  hits.push_back({*score + (choice.variant ? 0u : 1u), choice});
}

std::vector<ModelChoice> sort_model_hits(std::vector<ModelChoiceHit> hits) {
  std::ranges::stable_sort(hits, [](const ModelChoiceHit& a, const ModelChoiceHit& b) { return a.score > b.score; });
  std::vector<ModelChoice> out;
  out.reserve(hits.size());
  for (const auto& h : hits) out.push_back(h.choice);
  return out;
}

// A group whose own name matched keeps all its items, even those whose labels lack the query.
std::vector<PickerItem> select_group_items_by_query(std::span<const PickerItem> items, std::string_view query,
                                                    bool group_matched) {
  if (group_matched || query.empty()) return {items.begin(), items.end()};
  std::vector<PickerItem> out;
  for (const auto& item : items)
    if (contains(strings::lower_full(item.label), query)) out.push_back(item);
  return out;
}

}  // namespace views::order::settings

namespace strings {

// The runs are views into `text`, which must outlive them. Upper-case letters and non-ASCII bytes
// separate runs just as punctuation does, so callers lower the text first: "gpt-4o mini" gives
// "gpt", "4o" and "mini".
std::vector<std::string_view> split_ascii_alnum_runs(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  // Goes one step past the last character so that a run reaching the end of the text is pushed
  // too.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && alnum(text[i])) continue;
    if (i > start) out.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return out;
}

}  // namespace strings


namespace views::pages::home {

using order::settings::PickerGroup;
using order::settings::PickerItem;

std::vector<PickerItem> filter_group_items(const PickerGroup& group, std::string_view filter, bool group_matched) {
  return select_group_items_by_query(group.items, filter, group_matched);
}

std::vector<PickerGroup> filter_picker_groups(std::span<const PickerGroup> groups, std::string_view filter) {
  const std::string f = order::settings::lowered_filter(filter);
  std::vector<PickerGroup> out;
  for (const auto& g : groups) {
    const bool matched = !f.empty() && order::settings::contains(::strings::lower_full(g.name), f);
    auto items = filter_group_items(g, f, matched);
    // Drops a group with nothing to show; one that had no items to begin with goes even when the
    // filter is empty.
    if (items.empty()) continue;
    PickerGroup kept{g.name, g.icon, std::move(items)};
    out.push_back(std::move(kept));
  }
  return out;
}

}  // namespace views::pages::home

namespace views::pages::writing_settings {

using order::settings::ProviderChoice;

std::vector<ProviderChoice> select_provider_choices(const records::WritingStatus& status) {
  using records::WritingProvider;
  static constexpr ProviderChoice kAll[] = {{WritingProvider::Agent, "Agent (subscription)"},
                                            {WritingProvider::Anthropic, "Anthropic API"},
                                            {WritingProvider::Openai, "OpenAI API"},
                                            {WritingProvider::Ollama, "Ollama (local)"}};
  std::vector<ProviderChoice> out;
  // Without `status.agent` only the Anthropic and Ollama choices remain; the order of `kAll` is
  // kept either way.
  for (const auto& c : kAll)
    if (status.agent || c.provider == WritingProvider::Anthropic || c.provider == WritingProvider::Ollama)
      out.push_back(c);
  return out;
}

}  // namespace views::pages::writing_settings

namespace state::settings_nav {

using ::strings::split_ascii_alnum_runs;

namespace {

bool contains(std::string_view haystack, std::string_view needle) { return haystack.find(needle) != std::string_view::npos; }

}  // namespace

bool is_search_hit_before(const SettingsSearchHit& a, const SettingsSearchHit& b) { return a.score > b.score; }

std::vector<SettingsHit> sort_search_hits(std::vector<SettingsSearchHit> hits) {
  std::ranges::stable_sort(hits, is_search_hit_before);
  std::vector<SettingsHit> out;
  out.reserve(hits.size());
  for (const auto& h : hits) out.push_back({h.page, h.group, h.entry});
  return out;
}

// None means that some word is missing from the haystack, while 0 is a real hit found outside the
// title's ranked matches. For the title "Dark mode", "dark mode" scores 8, "dark mo" 6, "mo da" 4
// because each word begins a run, and "ark mo" 2. The words must be lower-cased, and an empty list
// would match everything.
std::optional<std::uint32_t> score_hit(std::span<const std::string> words, std::string_view haystack,
                                       std::string_view title) {
  const std::string hay = ::strings::lower_full(haystack);
  for (const auto& w : words)
    if (!contains(hay, w)) return std::nullopt;
  std::string joined;
  for (const auto& w : words) {
    if (!joined.empty()) joined += ' ';
    joined += w;
  }
  const std::string t = ::strings::lower_full(title);
  if (t == joined) return 8;
  if (t.starts_with(joined)) return 6;
  // Runs hold only ASCII letters and digits, so a word such as "gpt-4" begins none of them and can
  // reach at best the substring tier below.
  const auto runs = split_ascii_alnum_runs(t);
  const bool each_begins_run = std::ranges::all_of(words, [&](const std::string& w) {
    return std::ranges::any_of(runs, [&](std::string_view r) { return r.starts_with(w); });
  });
  if (each_begins_run) return 4;
  if (contains(t, joined)) return 2;
  return 0;
}

// The hits point into `nav`, which must outlive them. A setting is reached only through a page
// listed for the client, so one whose page is not listed is never found.
std::vector<SettingsHit> search(const Nav& nav, std::string_view query, std::string_view client) {
  const std::vector<std::string> words = ::strings::split_into_strings(::strings::lower_full(query));
  // With no words `score_hit` would accept every page and setting, so a blank query ends here with
  // no hits.
  if (words.empty()) return {};
  std::vector<SettingsSearchHit> hits;
  for (const NavGroup& g : group_pages_for_client(nav, client)) {
    for (const Page* p : g.pages) {
      const std::string page_hay = p->label + ' ' + p->keywords + ' ' + g.group->label;
      // The extra point puts a page ahead of settings in the same tier, yet below those in a
      // higher one: a page whose label starts with the query gets 7, a setting with the exact
      // label 8.
      if (auto s = score_hit(words, page_hay, p->label)) hits.push_back({*s + 1, g.group, p, nullptr});
      for (const Entry& e : nav.settings) {
        if (e.page != p->id || !e.offered_to(client)) continue;
        // The page's label is part of the text, so typing a page's name also brings up its
        // settings, with a low score unless their own labels match.
        const std::string hay = e.label + ' ' + e.section + ' ' + p->label + ' ' + e.keywords;
        if (auto s = score_hit(words, hay, e.label)) hits.push_back({*s, g.group, p, &e});
      }
    }
  }
  return sort_search_hits(std::move(hits));
}

}  // namespace state::settings_nav

namespace theme {

// The query is looked for as one piece in each text separately: words spread over the label and
// the description do not match, unlike in the settings search. A query that matches the section's
// or group's label keeps every theme in that section and group.
bool theme_matches_search(const state::theme::GallerySection& section, const state::theme::GalleryGroup& group,
                          std::string_view query, const state::theme::GalleryTheme& theme) {
  if (theme.section != section.id || theme.scheme != group.id) return false;
  if (query.empty()) return true;
  for (std::string_view text : {std::string_view(theme.label), std::string_view(theme.description),
                                std::string_view(theme.id), std::string_view(section.label), std::string_view(group.label)})
    if (::strings::lower_full(text).find(query) != std::string::npos) return true;
  return false;
}

}  // namespace theme
