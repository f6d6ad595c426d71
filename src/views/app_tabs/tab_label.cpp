/*
 * Works out the icon and title a tab shows for a saved page. `SavedPage::tab_label` picks a branch
 * by the kind of page and returns one of three label shapes: a plain icon name, a space, or a pane
 * within a space. What it needs to know about documents, issues, pull requests and spaces comes
 * through the lookups in `LoadedPages`, each of which may be unset. A title that cannot be found
 * stays none, so the caller can tell it from a real one.
 */
#include "views/app_tabs/tab_label.hpp"

#include "state/page_prefs.hpp"
#include "views/model/wording/wording.hpp"

namespace views::app_tabs {
namespace {

using records::AppMode;
using records::LabelSource;
using records::SavedPage;

// Treats an empty text like a missing one, so that a tab is not shown with a blank title.
std::optional<std::string> non_empty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

// Any other kind, an unknown one included, gets the general "list" icon.
std::string list_icon(std::string_view kind) {
  if (kind == "pulls") return "pull-request";
  if (kind == "agents") return "bot";
  if (kind == "processes") return "container";
  if (kind == "documents") return "document";
  return "list";
}

// Goes from space to tab to pane and falls back at each level, so a saved page still gets a label
// after its tab or pane was closed. The summaries are only borrowed through pointers; the label
// copies what it keeps.
PageLabel space_label(const SavedPage::Space& page, const LoadedPages& loaded) {
  const records::SpaceSummary* space = loaded.find_space ? loaded.find_space(page.space) : nullptr;
  if (!space) return tab_label::Plain{"space", std::nullopt};
  if (space->tabs.empty()) return tab_label::Space{space->name, space->id};
  // The saved tab, or the first one when it was closed.
  const records::TabSummary* tab = &space->tabs.front();
  // When no id matches, `tab` still points at the first one set above.
  if (page.tab) {
    for (const auto& t : space->tabs)
      if (t.id == *page.tab) tab = &t;
  }
  // A label that is only the tab's number says little, so the space's name is shown in its place.
  // A tab labelled in another way keeps its own label.
  const bool by_number = tab->label_source == LabelSource::Number;
  if (tab->panes.empty()) return tab_label::Space{by_number ? space->name : tab->label, space->id};
  // The saved pane, or the tab's first one when it was closed.
  const records::PaneSummary* pane = &tab->panes.front();
  if (page.pane) {
    for (const auto& p : tab->panes)
      if (p.id == *page.pane) pane = &p;
  }
  // Only a pane with a conversation or a tool gets the pane label; any other falls through to the
  // space's.
  if (pane->conversation_id || pane->tool) {
    std::string title = tab->label;
    // For a numbered tab in the space "web", a pane titled "Build" gives "Build", and a pane with
    // no title or an empty one gives "web".
    if (by_number) title = pane->title && !pane->title->empty() ? *pane->title : space->name;
    return tab_label::SpacePane{std::move(title), space->id, *pane};
  }
  return tab_label::Space{by_number ? space->name : tab->label, space->id};
}

}  // namespace

std::string default_page_title(const SavedPage& page, AppMode mode) { return page.default_title(mode); }

// Uses the app mode set in the page preferences at the time of the call.
std::string default_page_title(const SavedPage& page) { return default_page_title(page, state::page_prefs::app_mode()); }

// Each label shape has to have a `title` that converts to an optional string, or this does not
// compile. The cast hands `std::visit` the variant itself rather than the class derived from it.
std::optional<std::string> PageLabel::title() const {
  return std::visit([](const auto& l) -> std::optional<std::string> { return l.title; },
                    static_cast<const variant&>(*this));
}

}  // namespace views::app_tabs

namespace records {

using views::app_tabs::LoadedPages;
using views::app_tabs::PageLabel;
namespace label = views::app_tabs::tab_label;
using views::app_tabs::list_icon;
using views::app_tabs::non_empty;
using views::app_tabs::space_label;

PageLabel SavedPage::tab_label(const LoadedPages& loaded) const {
  const SavedPage& page = *this;
  // These pages have a fixed title that depends only on the page and the mode, so no lookup is
  // involved.
  auto plain = [&](std::string icon) { return label::Plain{std::move(icon), page.default_title(loaded.mode)}; };
  // Serves documents and folders alike; the title is none while the lookup is unset, finds nothing
  // or gives an empty text.
  auto document_title = [&](const std::string& id) {
    return non_empty(loaded.loaded_document_title ? loaded.loaded_document_title(id) : std::nullopt);
  };
  return std::visit(
      [&](const auto& p) -> PageLabel {
        using P = std::decay_t<decltype(p)>;
        // The branches are chosen at compile time. A page kind without a branch of its own still
        // compiles and takes the last one, with the "pipeline" icon.
        if constexpr (std::is_same_v<P, SavedPage::Home>) return plain("home");
        else if constexpr (std::is_same_v<P, SavedPage::Graph>) return plain("graph");
        else if constexpr (std::is_same_v<P, SavedPage::Doc>) return plain("brain");
        else if constexpr (std::is_same_v<P, SavedPage::Document>) return label::Plain{"document", document_title(p.id)};
        else if constexpr (std::is_same_v<P, SavedPage::Space>) return space_label(p, loaded);
        else if constexpr (std::is_same_v<P, SavedPage::Canvas>) return plain("canvas");
        else if constexpr (std::is_same_v<P, SavedPage::List>) return plain(list_icon(p.list));
        else if constexpr (std::is_same_v<P, SavedPage::Folder>) return label::Plain{"folder", document_title(p.id)};
        else if constexpr (std::is_same_v<P, SavedPage::Settings> || std::is_same_v<P, SavedPage::AppSettings>)
          return plain("settings");
        else if constexpr (std::is_same_v<P, SavedPage::Issues>) return plain("issues");
        else if constexpr (std::is_same_v<P, SavedPage::Issue>) {
          auto issue = loaded.loaded_issue ? loaded.loaded_issue(p.id) : std::nullopt;
          // The icon is known from the kind of page alone, so it is shown even while the issue is
          // not loaded.
          if (!issue) return label::Plain{"issues", std::nullopt};
          return label::Plain{"issues", issue->first + " " + issue->second};
        } else if constexpr (std::is_same_v<P, SavedPage::PullRequest>) {
          auto title = loaded.loaded_pull_request_title ? loaded.loaded_pull_request_title(p.space, p.number)
                                                        : std::nullopt;
          if (!title) return label::Plain{"pull-request", std::nullopt};
          // Number 42 with the title "Fix login" gives "#42 Fix login".
          return label::Plain{"pull-request", "#" + std::to_string(p.number) + " " + *title};
        } else if constexpr (std::is_same_v<P, SavedPage::Overview>) {
          const auto* space = loaded.find_space ? loaded.find_space(p.space) : nullptr;
          if (!space) return label::Plain{"space", std::nullopt};
          // A space label rather than a plain one, so the space's id goes along with the title.
          return label::Space{space->name + " · Overview", space->id};
        } else return plain("pipeline");
      },
      static_cast<const SavedPage::variant&>(page));
}

}  // namespace records
