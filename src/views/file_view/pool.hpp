#pragma once

#include <string>

#include "records/tabs.hpp"
#include "ui/ui.hpp"
#include "views/file_view/file_view.hpp"

// The file views of the panes that show files, kept app-wide under the pane, the path and the
// theme: a pane drawn again shows the same view (its scroll, its menu), and a change of theme or
// of the pane's file makes a new one.
namespace views::file_view {

ui::View<FileView> pooled_file_view(const std::string& pane_id, const records::PaneFileRef& file, ui::App& app);

}  // namespace views::file_view
