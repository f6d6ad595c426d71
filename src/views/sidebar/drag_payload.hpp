#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "records/enums_common.hpp"
#include "records/saved_page.hpp"

// What a dragged sidebar row carries. It is public so that other drop targets (the app tab strip)
// can take a row dragged out of the sidebar.
namespace views::sidebar {

// A dragged document or folder row: the document, its workspace and what it is. Its title is the
// drag's label.
struct DocumentDrag {
  std::string id;
  std::string workspace_id;
  records::DocumentKind kind = records::DocumentKind::Document;
};

namespace drag {
struct Space {
  std::string space;
};
// A worktree (a space under its repository's space), moved only among its siblings.
struct Worktree {
  std::string space;
};
struct Group {
  std::string group;
};
// A titled section of the sidebar, by its key, moved in the sidebar's order of sections.
struct Section {
  std::string key;
};
using Document = DocumentDrag;
struct Workspace {
  std::string workspace;
};
struct Tab {
  std::string space;
  std::string tab;
};
}  // namespace drag

struct SidebarDrag {
  std::variant<sidebar::drag::Space, sidebar::drag::Worktree, sidebar::drag::Group, sidebar::drag::Section,
               sidebar::drag::Document, sidebar::drag::Workspace, sidebar::drag::Tab>
      item;
  std::shared_ptr<const std::string> label;
};

// What a row standing for a place in a space's workbench (the space, one of its tabs, one pane
// of that tab) carries when dragged as a link to it: the three texts of its target, the tab and
// pane absent when the row names none. A drop on the app tab strip opens the space there.
struct TabPaneRef {
  std::string space_id;
  std::optional<std::string> tab_id;
  std::optional<std::string> pane_id;
  bool operator==(const TabPaneRef&) const = default;
};

// The page a row dropped on the app tab strip opens in a new app tab: a space or a worktree at no
// tab, a space's tab at that tab, a document (never a folder, which has no page of its own).
// Groups, workspaces and sections open nothing.
inline std::optional<records::SavedPage> drag_payload_to_saved_page(const SidebarDrag& drag) {
  using Page = std::optional<records::SavedPage>;
  return std::visit(
      [](const auto& item) -> Page {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, sidebar::drag::Space> || std::is_same_v<T, sidebar::drag::Worktree>)
          return records::SavedPage(records::saved_page::Space{item.space, std::nullopt, std::nullopt});
        else if constexpr (std::is_same_v<T, sidebar::drag::Tab>)
          return records::SavedPage(records::saved_page::Space{item.space, item.tab, std::nullopt});
        else if constexpr (std::is_same_v<T, sidebar::drag::Document>)
          return item.kind == records::DocumentKind::Folder ? Page{} : Page{records::SavedPage(records::saved_page::Document{item.id})};
        else
          return Page{};
      },
      drag.item);
}

}  // namespace views::sidebar
