#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "core/error.hpp"
#include "records/codebase.hpp"
#include "records/pref_docs.hpp"
#include "views/codebase_graph/codebase_layout.hpp"
#include "ui/ui.hpp"

// The code of one space as a treemap: every file a tile whose area follows its lines, coloured by
// what changed, by language or by how often it is imported; every folder a framed rectangle that
// opens on a click. A click on a file picks it and marks the files it imports and that import it.
// The files and their import links come from the host; the chosen colouring is kept in
// "codebase-graph.json".
namespace views::codebase_graph {

// What the page that holds the view hands it: the folders of the workspace (a key, a label and
// the paths below it) and the label of the space, shown as the first crumb.
struct GraphEntry {
  std::string key;
  std::string label;
  std::vector<std::string> paths;
  bool operator==(const GraphEntry&) const = default;
};
struct GraphInputs {
  std::vector<GraphEntry> entries;
  std::optional<std::string> label;
  bool operator==(const GraphInputs&) const = default;
};

// The files with what the view derives from them once per load.
struct CodebaseGraphData {
  records::CodebaseFiles files;
  state::codebase_layout::FolderNode tree;
  std::vector<std::vector<std::size_t>> outgoing;  // per file: the files it imports
  std::vector<std::vector<std::size_t>> incoming;  // per file: the files that import it
  std::uint64_t most_imported = 1;
};
// Links naming a file outside the list are skipped; a link repeated counts once.
std::shared_ptr<const CodebaseGraphData> derive_graph_data(records::CodebaseFiles files);

// The base colour index and strength of a file tile for a colouring (theme entries by number).
struct TilePaint {
  bool language = false;  // the file type's own colour instead of a theme entry
  std::size_t entry = 12;
  float strength = 0.12f;
};
TilePaint tile_paint(records::CodebaseGraphPaint paint, const records::CodebaseMapFile& file, std::uint64_t importers,
                     std::uint64_t most_imported);

class CodebaseGraphView {
 public:
  static constexpr std::string_view kTypeName = "CodebaseGraphView";

  // Starts reading the space's files; `prefs_path` is "codebase-graph.json" (empty keeps nothing).
  CodebaseGraphView(api::client::Client api, std::string space_id, std::filesystem::path prefs_path,
                    ui::Context<CodebaseGraphView>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<CodebaseGraphView>& cx);

  // Reads the files again (the host said the code changed, or the user asked after a failure).
  void reload(ui::Context<CodebaseGraphView>& cx);
  void apply_page_inputs(GraphInputs inputs, ui::Context<CodebaseGraphView>& cx);
  void set_entries(std::vector<GraphEntry> entries, ui::Context<CodebaseGraphView>& cx);
  void set_paint(records::CodebaseGraphPaint paint, ui::Context<CodebaseGraphView>& cx);
  // Shows the folder at `path` ("" for the top); the picked file is let go.
  void open_folder(std::string path, ui::Context<CodebaseGraphView>& cx);
  void select_file(std::optional<std::size_t> file, ui::Context<CodebaseGraphView>& cx);

  const std::string& space_id() const { return space_id_; }
  const std::string& folder() const { return folder_; }
  std::optional<std::size_t> selected() const { return selected_; }
  records::CodebaseGraphPaint paint() const { return paint_; }
  bool loading() const { return loading_; }
  const std::optional<std::string>& error() const { return error_; }
  const std::shared_ptr<const CodebaseGraphData>& data() const { return data_; }
  const GraphInputs& inputs() const { return inputs_; }

 private:
  ui::AnyElement render_map(ui::Context<CodebaseGraphView>& cx);
  ui::AnyElement render_bar(ui::Context<CodebaseGraphView>& cx);

  api::client::Client api_;
  std::string space_id_;
  std::filesystem::path prefs_path_;
  records::CodebaseGraphPaint paint_ = records::CodebaseGraphPaint::Changes;
  GraphInputs inputs_;
  bool loading_ = false;
  std::optional<std::string> error_;
  std::shared_ptr<const CodebaseGraphData> data_;
  std::string folder_;
  std::optional<std::size_t> selected_;
  // The map's size in the last frame, and the layout made for it.
  std::shared_ptr<std::optional<ui::Size>> map_size_ = std::make_shared<std::optional<ui::Size>>();
  struct Cache {
    std::string folder;
    ui::Size size;
    const CodebaseGraphData* data = nullptr;
    std::vector<state::codebase_layout::TreemapRect> rects;
  };
  Cache cache_;
  ui::Task<> load_;
};

// The space's graph view, built by the space overview when the graph is first shown.
ui::AnyView build_codebase_graph_view(const api::client::Client& api, const std::string& space_id,
                                      const GraphInputs& inputs, ui::App& app);

}  // namespace views::codebase_graph
