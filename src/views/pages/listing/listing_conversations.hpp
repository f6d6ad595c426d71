#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "records/conversations.hpp"

namespace ui {
class App;
class Window;
}  // namespace ui

namespace views::pages::listing {

using RowOpen = std::function<void(ui::Window&, ui::App&)>;

// A conversation row's click: a space overview that was left on its canvas comes back as its list
// (the "view" of `overview_file` goes from "canvas" to "list", the file written at every click; a
// failed write is not reported), then `open` opens the row.
RowOpen open_row_in_list_view(std::filesystem::path overview_file, RowOpen open);

}  // namespace views::pages::listing
