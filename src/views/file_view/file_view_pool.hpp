#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/tabs.hpp"
#include "ui/ui.hpp"
#include "views/file_view/file_view.hpp"

// The file views of the panes that show files, kept by their workbench under the pane, the path
// and the theme: a pane drawn again shows the same view (its scroll, its menu), and a change of
// theme or of the pane's file makes a new one.
namespace views::file_view {

// "<pane id>:<file path>:light" or ":dark".
std::string file_view_key(const std::string& pane_id, const std::string& path, bool dark);

class FileViewCache {
 public:
  struct Entry {
    ui::View<FileView> view;
    // Whatever the holder listens to on the view; dropped with the entry.
    ui::Subscription subscription;
  };

  // The view of a pane's file, made with `root` (the folder its path is shown relative to) when the
  // cache has none under the key, and handed to `init` before it is first drawn; `made` is set
  // when it was made now.
  using Init = std::function<void(FileView&, ui::Context<FileView>&)>;
  Entry& view_for(const std::string& pane_id, const records::PaneFileRef& file, std::optional<std::string> root,
                  ui::App& app, const Init& init = {}, bool* made = nullptr);
  // Drops every view whose key is not listed.
  void keep_only(const std::vector<std::string>& keys);
  const std::map<std::string, Entry>& entries() const { return entries_; }

 private:
  std::map<std::string, Entry> entries_;
};

}  // namespace views::file_view
