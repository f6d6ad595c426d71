#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/saved_page.hpp"

// The live name of a page of the window: what sidebar rows, menus, commands, the page history and
// the app tabs hand to the root view. Its stored form is `records::SavedPage`.
namespace views {

// The section of the app settings page: one byte, named like an enumeration
// (`AppSettingsSection::updates`), with its id reader beside the values.
struct AppSettingsSection {
  enum Value : std::uint8_t {
    general,
    agents,
    providers,
    vasdel,
    optimization,
    writing,
    appearance,
    appearance_themes,
    shortcuts,
    notifications,
    updates,
    hosts,
    runners,
    import,
  };
  constexpr AppSettingsSection(Value v = general) noexcept : value(v) {}
  constexpr operator Value() const noexcept { return value; }
  // An exact id gives its section, "keyboard" gives shortcuts, anything else general.
  static AppSettingsSection from_id(std::string_view id);
  Value value;
};
inline constexpr std::array<std::string_view, 14> kAppSettingsSectionIds = {
    "general",    "agents",  "providers", "vasdel", "optimization", "writing", "appearance",
    "appearance/themes", "shortcuts", "notifications", "updates", "hosts",  "runners", "import"};
std::string_view id_of(AppSettingsSection section);

// The kind of a listing page: one byte, named like an enumeration (`ListingKind::pulls`), with
// its name reader beside the values.
struct ListingKind {
  enum Value : std::uint8_t { agents, conversations, pulls, documents, processes };
  constexpr ListingKind(Value v = agents) noexcept : value(v) {}
  constexpr operator Value() const noexcept { return value; }
  // The kind whose name is exactly `name` (byte for byte, case kept); anything else is no kind.
  static std::optional<ListingKind> from_name(std::string_view name);
  Value value;
};
inline constexpr std::array<std::string_view, 5> kListingKindIds = {"agents", "conversations", "pulls", "documents",
                                                                    "processes"};
std::string_view id_of(ListingKind kind);

// The kind of a page view, in its fixed order.
enum class PageKind : std::uint8_t {
  Home,
  Graph,
  Document,
  Settings,
  AppSettings,
  Workbench,
  Editor,
  SpaceOverview,
  Listing,
  Issues,
  Issue,
  Pipeline,
  PullRequest,
  FreeTerminal,
  StudioConversation,
  Dashboard,
};

// The kinds a page location shares with its stored form are the stored form's own alternatives
// (`records::saved_page`), declared once; the location declares only the kinds whose payload it
// holds differently (a space without its tab and pane, a section or listing kind as a number) and
// the kinds that are never stored.
namespace page_location {
using Home = records::saved_page::Home;
using Graph = records::saved_page::Graph;
using Doc = records::saved_page::Doc;
struct Space {
  std::string space;
  bool operator==(const Space&) const = default;
};
using Settings = records::saved_page::Settings;
struct AppSettings {
  AppSettingsSection section = AppSettingsSection::general;
  bool operator==(const AppSettings&) const = default;
};
using Document = records::saved_page::Document;
using Canvas = records::saved_page::Canvas;
struct List {
  ListingKind kind = ListingKind::agents;
  bool operator==(const List&) const = default;
};
using Folder = records::saved_page::Folder;
using Issues = records::saved_page::Issues;
using Issue = records::saved_page::Issue;
using Pipeline = records::saved_page::Pipeline;
using PullRequest = records::saved_page::PullRequest;
using Overview = records::saved_page::Overview;
struct FreeTerminal {
  std::string id;
  bool operator==(const FreeTerminal&) const = default;
};
struct StudioConversation {
  std::string id;
  bool operator==(const StudioConversation&) const = default;
};
struct Dashboard {
  std::string id;
  bool operator==(const Dashboard&) const = default;
};
}  // namespace page_location

// The 18 kinds in their fixed order (the index is the kind number).
struct PageLocation
    : std::variant<page_location::Home, page_location::Graph, page_location::Doc, page_location::Space,
                   page_location::Settings, page_location::AppSettings, page_location::Document,
                   page_location::Canvas, page_location::List, page_location::Folder, page_location::Issues,
                   page_location::Issue, page_location::Pipeline, page_location::PullRequest,
                   page_location::Overview, page_location::FreeTerminal, page_location::StudioConversation,
                   page_location::Dashboard> {
  using variant::variant;

  // A copy that owns its text: what a row hands to its click, its drag and its menu.
  PageLocation duplicate() const;
  // The same copy, made by a page that emits its location in its navigation event.
  PageLocation duplicate_for_event() const;
  // The same kind with the same payload: texts byte for byte, a section or listing kind by its
  // byte, a pull request by its space and number.
  bool equals(const PageLocation& other) const;

  // None for a stored space page (the sidebar opens those, with their tab and pane) and for a list
  // page whose id names no listing.
  static std::optional<PageLocation> from_saved_page(const records::SavedPage& page);
  // The page a settings id opens: the app settings at the section of that id (the themes section
  // has none of its own), else the settings page of `target`; none without a target.
  static std::optional<PageLocation> for_settings_page(std::string_view settings_id,
                                                       const std::optional<std::string>& target);
  // The pull-request page of `space` for each number, a repeated number only at its first place.
  static std::vector<PageLocation> pull_request_pages(std::string_view space, std::span<const std::uint32_t> numbers);
};

// What a sidebar row carries and opens on click: a page, or a place in a space's workbench.
struct NavTarget {
  struct Page {
    PageLocation location;
    bool operator==(const Page&) const = default;
  };
  struct Space {
    std::string space_id;
    std::optional<std::string> tab_id;
    std::optional<std::string> pane_id;
    bool operator==(const Space&) const = default;
  };
  std::variant<Page, Space> target;
  bool operator==(const NavTarget&) const = default;

  // A deep copy: a page's location, or the space id with the tab and pane ids that are present
  // (an absent id stays absent, an empty one empty).
  NavTarget duplicate() const;
  // The same copy, as the sidebar's row wrappers take it for each handler they attach.
  NavTarget duplicate_twin() const;

  // Frees the texts the target owns (a page's text, when its kind carries one; the space id and
  // the tab and pane ids that are present): done with by the row builder once the row holds its
  // own copies. The target then names nothing and is not used again.
  void release_texts();
};

namespace sidebar {
// Frees the text of a page location held alone, when its kind carries one.
void drop_page_target(PageLocation& location);
}  // namespace sidebar

}  // namespace views
