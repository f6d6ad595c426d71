#include "core/overloaded.hpp"
#include "views/page_location.hpp"

namespace views {

namespace pl = page_location;
namespace sp = records::saved_page;

std::string_view id_of(SettingsSection section) { return kSettingsSectionIds[static_cast<std::size_t>(section)]; }

SettingsSection settings_section_from_id(std::string_view id) {
  for (std::size_t i = 0; i < kSettingsSectionIds.size(); ++i) {
    if (kSettingsSectionIds[i] == id) return static_cast<SettingsSection>(i);
  }
  if (id == "keyboard") return SettingsSection::shortcuts;
  return SettingsSection::general;
}

std::string_view id_of(ListingKind kind) { return kListingKindIds[static_cast<std::size_t>(kind)]; }

std::optional<ListingKind> listing_kind_from_id(std::string_view id) {
  for (std::size_t i = 0; i < kListingKindIds.size(); ++i) {
    if (kListingKindIds[i] == id) return static_cast<ListingKind>(i);
  }
  return std::nullopt;
}

std::optional<records::SavedPage> PageLocation::to_saved_page() const {
  using R = std::optional<records::SavedPage>;
  return std::visit(core::Overloaded{
                        [](const pl::Home&) -> R { return sp::Home{}; },
                        [](const pl::Graph&) -> R { return sp::Graph{}; },
                        [](const pl::Doc& d) -> R { return sp::Doc{d.path}; },
                        [](const pl::Space& s) -> R { return sp::Space{s.space, std::nullopt, std::nullopt}; },
                        [](const pl::Settings& s) -> R { return sp::Settings{s.workspace}; },
                        [](const pl::AppSettings& s) -> R { return sp::AppSettings{std::string(id_of(s.section))}; },
                        [](const pl::Document& d) -> R { return sp::Document{d.id}; },
                        [](const pl::Canvas&) -> R { return sp::Canvas{}; },
                        [](const pl::List& l) -> R { return sp::List{std::string(id_of(l.kind))}; },
                        [](const pl::Folder& f) -> R { return sp::Folder{f.id}; },
                        [](const pl::Issues& i) -> R { return sp::Issues{i.view}; },
                        [](const pl::Issue& i) -> R { return sp::Issue{i.id}; },
                        [](const pl::Pipeline&) -> R { return sp::Pipeline{}; },
                        [](const pl::PullRequest& p) -> R { return sp::PullRequest{p.space, p.number}; },
                        [](const pl::Overview& o) -> R { return sp::Overview{o.space}; },
                        [](const pl::Terminal&) -> R { return std::nullopt; },
                        [](const pl::Conversation&) -> R { return std::nullopt; },
                        [](const pl::Dashboard&) -> R { return std::nullopt; },
                    },
                    static_cast<const PageLocation::variant&>(*this));
}

std::optional<PageLocation> PageLocation::from_saved_page(const records::SavedPage& page) {
  using R = std::optional<PageLocation>;
  return std::visit(core::Overloaded{
                        [](const sp::Home&) -> R { return pl::Home{}; },
                        [](const sp::Graph&) -> R { return pl::Graph{}; },
                        [](const sp::Doc& d) -> R { return pl::Doc{d.path}; },
                        [](const sp::Document& d) -> R { return pl::Document{d.id}; },
                        [](const sp::Space&) -> R { return std::nullopt; },
                        [](const sp::Canvas&) -> R { return pl::Canvas{}; },
                        [](const sp::List& l) -> R {
                          const auto kind = listing_kind_from_id(l.list);
                          if (!kind) return std::nullopt;
                          return pl::List{*kind};
                        },
                        [](const sp::Folder& f) -> R { return pl::Folder{f.id}; },
                        [](const sp::Settings& s) -> R { return pl::Settings{s.workspace}; },
                        [](const sp::AppSettings& s) -> R { return pl::AppSettings{settings_section_from_id(s.section)}; },
                        [](const sp::Issues& i) -> R { return pl::Issues{i.view}; },
                        [](const sp::Issue& i) -> R { return pl::Issue{i.id}; },
                        [](const sp::PullRequest& p) -> R { return pl::PullRequest{p.space, p.number}; },
                        [](const sp::Overview& o) -> R { return pl::Overview{o.space}; },
                        [](const sp::Pipeline&) -> R { return pl::Pipeline{}; },
                    },
                    static_cast<const records::SavedPage::variant&>(page));
}

std::optional<records::SavedPage> NavTarget::to_saved_page() const {
  if (const auto* page = std::get_if<Page>(&target)) return page->location.to_saved_page();
  const auto& space = std::get<Space>(target);
  return sp::Space{space.space, space.tab, space.pane};
}

}  // namespace views
