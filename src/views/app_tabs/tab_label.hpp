#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "records/pref_docs.hpp"
#include "records/saved_page.hpp"
#include "records/tabs.hpp"
#include "records/workspaces.hpp"

// What the tab strip and the app tab menus show for a saved page: an icon and a title, taken from
// what the app has already loaded (the host is never asked).
namespace views::app_tabs {

// The title a tab shows for a page that has no title of its own.
std::string default_page_title(const records::SavedPage& page, records::AppMode mode);
// The same in the app mode now in force.
std::string default_page_title(const records::SavedPage& page);

namespace tab_label {
struct Plain {
  std::string icon;
  std::optional<std::string> title;
  bool operator==(const Plain&) const = default;
};
struct Space {
  std::string title;
  std::string space_id;
  bool operator==(const Space&) const = default;
};
// A space tab whose pane runs an agent, so the strip can draw that agent.
struct SpacePane {
  std::string title;
  std::string space_id;
  records::PaneSummary pane;
  bool operator==(const SpacePane&) const = default;
};
}  // namespace tab_label

struct PageLabel : std::variant<tab_label::Plain, tab_label::Space, tab_label::SpacePane> {
  using variant::variant;
  // The text of the label; none for a plain label without a title.
  std::optional<std::string> title() const;
};

// The app's loaded state the label looks things up in (the sidebar's lists).
struct LoadedPages {
  std::function<const records::SpaceSummary*(std::string_view space_id)> find_space;
  // An issue's key and title.
  std::function<std::optional<std::pair<std::string, std::string>>(std::string_view issue_id)> loaded_issue;
  std::function<std::optional<std::string>(std::string_view space, std::uint32_t number)> loaded_pull_request_title;
  // A document's or folder's title.
  std::function<std::optional<std::string>(std::string_view id)> loaded_document_title;
  records::AppMode mode = records::AppMode::Dev;
};

}  // namespace views::app_tabs

namespace views::app {

// The last label with a title each tab showed, with the page it was for.
using TabTitles = std::map<std::string, std::pair<records::SavedPage, app_tabs::PageLabel>, std::less<>>;

// A label with a title is kept for the tab and given back; one without takes the tab's kept label
// while that was for the same page, so a tab does not flicker to its default title while the
// sidebar is still loading what names it.
app_tabs::PageLabel cached_tab_label(TabTitles& titles, const std::string& tab_id, const records::SavedPage& page,
                                 app_tabs::PageLabel label);

}  // namespace views::app
