#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The common row of a tree (a pull request's changed files and checks, the context panel's files
// and written files): the leading icon, the label and, for a folder or a named icon that asks for
// one, its caret.
namespace views::ui {

enum class CaretState : std::uint8_t { Closed = 0, Open = 1, None = 2 };

struct FolderMark {
  bool expanded = false;
};
struct FileMark {
  std::string path;  // picks the file-type icon
};
struct NamedMark {
  std::string icon;
  ui::Hsla color;
  CaretState caret = CaretState::None;
};
using TreeRowIcon = std::variant<FolderMark, FileMark, NamedMark>;

// Full width, 28 high, the label indented 12 × (depth + 1), 6 apart from its icon, 0.75 rem at the
// right, 13-pixel text in fg-subtle, the pointer cursor, and under the pointer the hover
// background with fg-muted text (all zoomed). Children: the leading icon (a folder's "folder" in
// fg-faint, open or not: the caret tells which; a file's type icon; a named icon in its colour;
// 14 pixels), the label, and last the caret of a folder (always) or of a named icon (unless None).
// The caller adds its own children, click handling and style.
ui::Div render_tree_row(ui::App& app, std::string id, ui::AnyElement label, std::uint64_t depth,
                          const ui::TreeRowIcon& icon);

}  // namespace views::ui
