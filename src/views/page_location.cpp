/*
 * Converts page locations between their live form, their stored form and their text ids, and
 * copies, compares and empties them. Sections and listing kinds turn into text through id arrays
 * indexed by the enum value, so each array must keep the order of its enum. The two conversions
 * between live and stored pages visit the variant: a kind whose payload differs has its own
 * lambda, a kind both variants hold goes across unchanged. Not every page survives the trip, so
 * both conversions return an optional.
 */
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>

#include "core/overloaded.hpp"
#include "views/page_location.hpp"

namespace views {

namespace pl = page_location;
namespace sp = records::saved_page;

// Indexes the array without a range check, so the value must be one of the enumerators; a new
// section needs its id at the same position.
std::string_view id_of(AppSettingsSection section) { return kAppSettingsSectionIds[static_cast<std::size_t>(section)]; }

AppSettingsSection AppSettingsSection::from_id(std::string_view id) {
  for (std::size_t i = 0; i < kAppSettingsSectionIds.size(); ++i) {
    if (kAppSettingsSectionIds[i] == id) return static_cast<AppSettingsSection::Value>(i);
  }
  // "keyboard" is not in the id array, so the loop cannot find it. id_of gives "shortcuts" for the
  // result, so the alias is not written back.
  if (id == "keyboard") return AppSettingsSection::shortcuts;
  return AppSettingsSection::general;
}

std::optional<PageLocation> PageLocation::for_settings_page(std::string_view settings_id,
                                                           const std::optional<std::string>& target) {
  for (std::size_t i = 0; i < kAppSettingsSectionIds.size(); ++i) {
    const AppSettingsSection section = static_cast<AppSettingsSection::Value>(i);
    // "appearance/themes" is passed over here and falls through to the target, though from_id does
    // accept it. An unknown id falls through too instead of becoming general.
    if (section != AppSettingsSection::appearance_themes && kAppSettingsSectionIds[i] == settings_id)
      return PageLocation{page_location::AppSettings{section}};
  }
  if (target) return PageLocation{page_location::Settings{*target}};
  return std::nullopt;
}

std::string_view id_of(ListingKind kind) { return kListingKindIds[static_cast<std::size_t>(kind)]; }

std::optional<ListingKind> ListingKind::from_name(std::string_view name) {
  for (std::size_t i = 0; i < kListingKindIds.size(); ++i) {
    if (kListingKindIds[i] == name) return static_cast<ListingKind::Value>(i);
  }
  return std::nullopt;
}

// The kinds both forms share are one type: they go across as they are.
template <typename Kind, typename Variant>
inline constexpr bool kHeldBy = false;
// True when Kind is exactly one of the alternatives. Home is the same type in both variants and
// passes; the two List types differ and need lambdas of their own.
template <typename Kind, typename... Kinds>
inline constexpr bool kHeldBy<Kind, std::variant<Kinds...>> = (std::is_same_v<Kind, Kinds> || ...);

}  // namespace views

std::optional<records::SavedPage> records::SavedPage::from_page_target(const views::PageLocation& location) {
  using namespace views;
  using R = std::optional<records::SavedPage>;
  // The constrained generic lambda takes just the kinds SavedPage also holds, so a new live-only
  // kind without its own lambda stops the build here.
  return std::visit(core::Overloaded{
                        [](const pl::Space& s) -> R { return sp::Space{s.space, std::nullopt, std::nullopt}; },
                        [](const pl::AppSettings& s) -> R { return sp::AppSettings{std::string(id_of(s.section))}; },
                        [](const pl::List& l) -> R { return sp::List{std::string(id_of(l.kind))}; },
                        [](const pl::FreeTerminal&) -> R { return std::nullopt; },
                        [](const pl::StudioConversation&) -> R { return std::nullopt; },
                        [](const pl::Dashboard&) -> R { return std::nullopt; },
                        []<typename Kind>(const Kind& same) -> R
                          requires kHeldBy<Kind, records::SavedPage::variant>
                        { return same; },
                    },
                    static_cast<const PageLocation::variant&>(location));
}

namespace views {

std::optional<PageLocation> PageLocation::from_saved_page(const records::SavedPage& page) {
  using R = std::optional<PageLocation>;
  return std::visit(core::Overloaded{
                        [](const sp::Space&) -> R { return std::nullopt; },
                        [](const sp::List& l) -> R {
                          const auto kind = ListingKind::from_name(l.list);
                          // An unknown listing name gives no page, while an unknown section id
                          // below still opens the general section.
                          if (!kind) return std::nullopt;
                          return pl::List{*kind};
                        },
                        [](const sp::AppSettings& s) -> R { return pl::AppSettings{AppSettingsSection::from_id(s.section)}; },
                        []<typename Kind>(const Kind& same) -> R
                          requires kHeldBy<Kind, PageLocation::variant>
                        { return same; },
                    },
                    static_cast<const records::SavedPage::variant&>(page));
}

std::vector<PageLocation> PageLocation::pull_request_pages(std::string_view space,
                                                           std::span<const std::uint32_t> numbers) {
  std::vector<PageLocation> out;
  std::unordered_set<std::uint32_t> seen;
  // insert reports true only for a number not met before, so 7, 3, 7 gives the pages of 7 and 3,
  // in that order.
  for (const std::uint32_t number : numbers)
    if (seen.insert(number).second) out.emplace_back(pl::PullRequest{std::string(space), number});
  return out;
}

PageLocation PageLocation::duplicate() const { return *this; }
PageLocation PageLocation::duplicate_for_event() const { return duplicate(); }

bool PageLocation::equals(const PageLocation& other) const {
  return static_cast<const variant&>(*this) == static_cast<const variant&>(other);
}

NavTarget NavTarget::duplicate() const {
  if (const auto* page = std::get_if<Page>(&target)) return NavTarget{Page{page->location.duplicate()}};
  return *this;
}
NavTarget NavTarget::duplicate_twin() const { return duplicate(); }

void NavTarget::release_texts() {
  if (auto* page = std::get_if<Page>(&target)) return sidebar::drop_page_target(page->location);
  auto& space = std::get<Space>(target);
  // Taken out, each text is freed here; one merely assigned an empty text would keep its buffer.
  (void)std::exchange(space.space_id, std::string());
  space.tab_id.reset();
  space.pane_id.reset();
}

namespace sidebar {

// The alternative stays, only its payload returns to the default: a List of pulls becomes a List
// of agents. The location can still be visited but no longer names the page it did.
void drop_page_target(PageLocation& location) {
  // The same kind made anew, the old value taken out and freed: whatever text it held goes, a
  // kind without one keeps nothing else.
  std::visit([](auto& kind) { (void)std::exchange(kind, std::decay_t<decltype(kind)>{}); },
             static_cast<PageLocation::variant&>(location));
}

}  // namespace sidebar

}  // namespace views
