#pragma once

// The stored form of a page location: what an app tab shows and the page last shown per
// workspace, kept in the per-host session file.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "json/describe.hpp"

namespace views {
struct PageLocation;
namespace app_tabs {
struct PageLabel;
struct LoadedPages;
}  // namespace app_tabs
}

namespace records {

namespace saved_page {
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
struct Document {
  std::string id;
  bool operator==(const Document&) const = default;
};
struct Space {
  std::string space;
  std::optional<std::string> tab;   // always written, null when none
  std::optional<std::string> pane;  // left out when none; never set without a tab
  bool operator==(const Space&) const = default;
};
struct Canvas {
  bool operator==(const Canvas&) const = default;
};
struct List {
  std::string list;
  bool operator==(const List&) const = default;
};
struct Folder {
  std::string id;
  bool operator==(const Folder&) const = default;
};
struct Settings {
  std::string workspace;
  bool operator==(const Settings&) const = default;
};
struct AppSettings {
  std::string section;  // empty: no section
  bool operator==(const AppSettings&) const = default;
};
struct Issues {
  std::string view;
  bool operator==(const Issues&) const = default;
};
struct Issue {
  std::string id;
  bool operator==(const Issue&) const = default;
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
struct Pipeline {
  bool operator==(const Pipeline&) const = default;
};
}  // namespace saved_page

enum class AppMode : std::uint8_t;

// The outcome of asking the host whether a saved page's target still exists.
struct SavedPageCheck {
  enum class Presence { gone, present, unknown };
  // The current tabs of the page's space with their pane ids; none when not looked up.
  std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>> tabs;
  Presence space = Presence::unknown;
  Presence item = Presence::unknown;
};

struct SavedPage
    : std::variant<saved_page::Home, saved_page::Graph, saved_page::Doc, saved_page::Document,
                   saved_page::Space, saved_page::Canvas, saved_page::List, saved_page::Folder,
                   saved_page::Settings, saved_page::AppSettings, saved_page::Issues, saved_page::Issue,
                   saved_page::PullRequest, saved_page::Overview, saved_page::Pipeline> {
  using variant::variant;
  using Home = saved_page::Home;
  using Graph = saved_page::Graph;
  using Doc = saved_page::Doc;
  using Document = saved_page::Document;
  using Space = saved_page::Space;
  using Canvas = saved_page::Canvas;
  using List = saved_page::List;
  using Folder = saved_page::Folder;
  using Settings = saved_page::Settings;
  using AppSettings = saved_page::AppSettings;
  using Issues = saved_page::Issues;
  using Issue = saved_page::Issue;
  using PullRequest = saved_page::PullRequest;
  using Overview = saved_page::Overview;
  using Pipeline = saved_page::Pipeline;

  // The stored form of a live page location; none for the pages that are never stored (terminal,
  // conversation, dashboard). Defined beside the locations (views/page_location.cpp).
  static std::optional<SavedPage> from_page_target(const views::PageLocation& location);
  // A deep copy: what a button that opens a kept page hands on, keeping its own for a later click.
  SavedPage duplicate_twin() const { return *this; }
  // The title a tab shows for this page when it has none of its own, in the app's current mode or
  // in a given one (the studio's words). Defined beside the request wording
  // (views/model/wording/wording.cpp).
  std::string default_title() const;
  std::string default_title(AppMode mode) const;
  // The icon and title the tab strip and the app tab menus draw for this page, looked up in what
  // the app has already loaded (the host is never asked). Defined beside the label shapes
  // (views/app_tabs/tab_label.cpp).
  views::app_tabs::PageLabel tab_label(const views::app_tabs::LoadedPages& loaded) const;
  // The page to reopen, or none when what it shows is gone; a space page loses a tab or pane that
  // no longer exists. Only "gone" removes anything: an unknown answer keeps the page.
  static std::optional<SavedPage> keep_if_still_there(SavedPage page, const SavedPageCheck& check);
  // Whether two locations are the same page: the same kind, and for a kind with data the same
  // target (a space page's tab and pane included, each absent on both or equal).
  static bool equals(const SavedPage& a, const SavedPage& b);
};

}  // namespace records

namespace json {

template <>
inline constexpr auto description<records::saved_page::Home> =
    record<records::saved_page::Home>("Home");
JSON_COMPILED_ONCE(records::saved_page::Home);

template <>
inline constexpr auto description<records::saved_page::Graph> =
    record<records::saved_page::Graph>("Graph");
JSON_COMPILED_ONCE(records::saved_page::Graph);

template <>
inline constexpr auto description<records::saved_page::Canvas> =
    record<records::saved_page::Canvas>("Canvas");
JSON_COMPILED_ONCE(records::saved_page::Canvas);

template <>
inline constexpr auto description<records::saved_page::Pipeline> =
    record<records::saved_page::Pipeline>("Pipeline");
JSON_COMPILED_ONCE(records::saved_page::Pipeline);

template <>
inline constexpr auto description<records::saved_page::Doc> =
    record("Doc", required("path", &records::saved_page::Doc::path));
JSON_COMPILED_ONCE(records::saved_page::Doc);

template <>
inline constexpr auto description<records::saved_page::Document> =
    record("Document", required("id", &records::saved_page::Document::id));
JSON_COMPILED_ONCE(records::saved_page::Document);

template <>
inline constexpr auto description<records::saved_page::Space> =
    record("Space", required("space", &records::saved_page::Space::space),
           optional("tab", &records::saved_page::Space::tab),
           defaulted("pane", &records::saved_page::Space::pane).omit_none());
JSON_COMPILED_ONCE(records::saved_page::Space);

template <>
inline constexpr auto description<records::saved_page::List> =
    record("List", required("list", &records::saved_page::List::list));
JSON_COMPILED_ONCE(records::saved_page::List);

template <>
inline constexpr auto description<records::saved_page::Folder> =
    record("Folder", required("id", &records::saved_page::Folder::id));
JSON_COMPILED_ONCE(records::saved_page::Folder);

template <>
inline constexpr auto description<records::saved_page::Settings> =
    record("Settings", required("workspace", &records::saved_page::Settings::workspace));
JSON_COMPILED_ONCE(records::saved_page::Settings);

template <>
inline constexpr auto description<records::saved_page::AppSettings> =
    record("AppSettings", defaulted("section", &records::saved_page::AppSettings::section));
JSON_COMPILED_ONCE(records::saved_page::AppSettings);

template <>
inline constexpr auto description<records::saved_page::Issues> =
    record("Issues", required("view", &records::saved_page::Issues::view));
JSON_COMPILED_ONCE(records::saved_page::Issues);

template <>
inline constexpr auto description<records::saved_page::Issue> =
    record("Issue", required("id", &records::saved_page::Issue::id));
JSON_COMPILED_ONCE(records::saved_page::Issue);

template <>
inline constexpr auto description<records::saved_page::PullRequest> =
    record("PullRequest", required("space", &records::saved_page::PullRequest::space),
           required("number", &records::saved_page::PullRequest::number));
JSON_COMPILED_ONCE(records::saved_page::PullRequest);

template <>
inline constexpr auto description<records::saved_page::Overview> =
    record("Overview", required("space", &records::saved_page::Overview::space));
JSON_COMPILED_ONCE(records::saved_page::Overview);

template <>
inline constexpr auto description<records::SavedPage> = tagged<records::SavedPage>(
    "SavedPage", "kind", "home", "graph", "doc", "document", "space", "canvas", "list", "folder", "settings",
    "appsettings", "issues", "issue", "pullrequest", "overview", "pipeline");
JSON_COMPILED_ONCE(records::SavedPage);

}  // namespace json
