#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "records/saved_page.hpp"

// What a dragged sidebar row carries. It is public so that other drop targets (the app tab strip)
// can take a row dragged out of the sidebar.
namespace views::sidebar {

namespace drag {
struct Space {
  std::string space;
};
struct SpaceTab {
  std::string space;
  std::string tab;
};
struct Group {
  std::string group;
};
struct CreateIn {
  std::uint64_t workspace_index = 0;
  std::uint64_t position = 0;
};
struct Document {
  std::string id;
  std::string workspace;
  bool folder = false;
};
struct Conversation {
  std::string id;
};
struct Workspace {
  std::string workspace;
};
// A worktree (a space under its repository's space), moved only among its siblings.
struct Worktree {
  std::string space;
};
// A titled section of the sidebar, by its key, moved in the sidebar's order of sections.
struct Section {
  std::string key;
};
}  // namespace drag

struct SidebarDrag {
  std::variant<sidebar::drag::Space, sidebar::drag::SpaceTab, sidebar::drag::Group, sidebar::drag::CreateIn,
               sidebar::drag::Document, sidebar::drag::Conversation, sidebar::drag::Workspace,
               sidebar::drag::Worktree, sidebar::drag::Section>
      item;
  std::shared_ptr<const std::string> label;
};

// The page a row dropped on the app tab strip opens in a new app tab: a space or a worktree at no
// tab, a space's tab at that tab, a document (never a folder, which has no page of its own).
// Groups, workspaces, places to create in, conversations and sections open nothing.
inline std::optional<records::SavedPage> drag_payload_to_saved_page(const SidebarDrag& drag) {
  using Page = std::optional<records::SavedPage>;
  return std::visit(
      [](const auto& item) -> Page {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, sidebar::drag::Space> || std::is_same_v<T, sidebar::drag::Worktree>)
          return records::SavedPage(records::saved_page::Space{item.space, std::nullopt, std::nullopt});
        else if constexpr (std::is_same_v<T, sidebar::drag::SpaceTab>)
          return records::SavedPage(records::saved_page::Space{item.space, item.tab, std::nullopt});
        else if constexpr (std::is_same_v<T, sidebar::drag::Document>)
          return item.folder ? Page{} : Page{records::SavedPage(records::saved_page::Document{item.id})};
        else
          return Page{};
      },
      drag.item);
}

}  // namespace views::sidebar
