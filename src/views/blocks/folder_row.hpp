#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The common row of a file tree (a pull request's changed files, the context panel's files and
// written files): the folder or file-type icon, the label and, for a folder, its caret.
namespace views::ui {

struct FolderMark {
  bool expanded = false;
};
struct FileMark {
  std::string path;  // picks the file-type icon
};
using TreeRowIcon = std::variant<FolderMark, FileMark>;

// Full width, 28 high, the label indented 12 + 12 × depth, 6 apart from its icon, 0.75 rem at the
// right, 13-pixel text in fg-subtle, the pointer cursor, and under the pointer the hover
// background with fg-muted text (all zoomed). Children: the leading icon (a folder's "folder" in
// fg-faint, open or not: the caret tells which; a file's type icon; 14 pixels), the label, and for
// a folder the caret, open or closed.

}  // namespace views::ui

namespace views::ui {

// The caller adds its own children and style.
ui::Div render_folder_row(ui::App& app, std::string id, ui::AnyElement label, std::uint64_t depth,
                          const ui::TreeRowIcon& icon);

}  // namespace views::ui
