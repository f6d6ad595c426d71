#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "records/saved_page.hpp"

// The live name of a page of the window: what sidebar rows, menus, commands, the page history and
// the app tabs hand to the root view. Its stored form is `records::SavedPage`.
namespace views {

// The section of the app settings page.
enum class SettingsSection : std::uint8_t {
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
inline constexpr std::array<std::string_view, 14> kSettingsSectionIds = {
    "general",    "agents",  "providers", "vasdel", "optimization", "writing", "appearance",
    "appearance/themes", "shortcuts", "notifications", "updates", "hosts",  "runners", "import"};
std::string_view id_of(SettingsSection section);
// An exact id gives its section, "keyboard" gives shortcuts, anything else general.
SettingsSection settings_section_from_id(std::string_view id);

// The kind of a listing page.
enum class ListingKind : std::uint8_t { agents, conversations, pulls, documents, processes };
inline constexpr std::array<std::string_view, 5> kListingKindIds = {"agents", "conversations", "pulls", "documents",
                                                                    "processes"};
std::string_view id_of(ListingKind kind);
// Only the five ids read; anything else is no kind.
std::optional<ListingKind> listing_kind_from_id(std::string_view id);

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

namespace page_location {
struct Home {
  bool operator==(const Home&) const = default;
};
struct Graph {
  bool operator==(const Graph&) const = default;
};
struct Doc {
  std::string path;
  bool operator==(const Doc&) const = default;
};
struct Space {
  std::string space;
  bool operator==(const Space&) const = default;
};
struct Settings {
  std::string workspace;
  bool operator==(const Settings&) const = default;
};
struct AppSettings {
  SettingsSection section = SettingsSection::general;
  bool operator==(const AppSettings&) const = default;
};
struct Document {
  std::string id;
  bool operator==(const Document&) const = default;
};
struct Canvas {
  bool operator==(const Canvas&) const = default;
};
struct List {
  ListingKind kind = ListingKind::agents;
  bool operator==(const List&) const = default;
};
struct Folder {
  std::string id;
  bool operator==(const Folder&) const = default;
};
struct Issues {
  std::string view;
  bool operator==(const Issues&) const = default;
};
struct Issue {
  std::string id;
  bool operator==(const Issue&) const = default;
};
struct Pipeline {
  bool operator==(const Pipeline&) const = default;
};
struct PullRequest {
  std::string space;
  std::uint32_t number = 0;
  bool operator==(const PullRequest&) const = default;
};
struct Overview {
  std::string space;
  bool operator==(const Overview&) const = default;
};
struct Terminal {
  std::string id;
  bool operator==(const Terminal&) const = default;
};
struct Conversation {
  std::string id;
  bool operator==(const Conversation&) const = default;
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
                   page_location::Overview, page_location::Terminal, page_location::Conversation,
                   page_location::Dashboard> {
  using variant::variant;

  // The stored form; none for the pages that are never stored (terminal, conversation, dashboard).
  std::optional<records::SavedPage> to_saved_page() const;
  // None for a stored space page (the sidebar opens those, with their tab and pane) and for a list
  // page whose id names no listing.
  static std::optional<PageLocation> from_saved_page(const records::SavedPage& page);
};

// What a sidebar row carries and opens on click: a page, or a place in a space's workbench.
struct NavTarget {
  struct Page {
    PageLocation location;
    bool operator==(const Page&) const = default;
  };
  struct Space {
    std::string space;
    std::optional<std::string> tab;
    std::optional<std::string> pane;
    bool operator==(const Space&) const = default;
  };
  std::variant<Page, Space> target;
  bool operator==(const NavTarget&) const = default;

  // The form a dragged row carries.
  std::optional<records::SavedPage> to_saved_page() const;
};

}  // namespace views
