#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "records/codebase.hpp"
#include "records/pref_docs.hpp"
#include "state/page_prefs.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/codebase_graph/codebase_layout/codebase_model.hpp"
#include "views/codebase_graph/codebase_layout/codebase_order.hpp"
#include "views/codebase_graph/graph_paint.hpp"

// The code of one space as a picture: a treemap of its files, a dependency graph of its folders
// placed by a force simulation, or an architecture diagram layered by dependency. The user pans,
// zooms, opens folders, searches files, reads what imports a file and what it imports, and opens
// a file in a pane of the space (the view asks its holder with a page event). The files and their
// import links come from the host; the mode and the colouring are kept in "codebase-graph.json".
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
  // The space the caller shows the view for; none leaves the view on its own.
  std::optional<std::string> key;
  bool operator==(const GraphInputs&) const = default;
};

// One agent of the space: its label and the paths it touched.
struct GraphAgent {
  std::string label;
  std::vector<std::string> touched;
  bool operator==(const GraphAgent&) const = default;
};

// Every item of the lists, list by list, each list in its own order (repeats kept): how the
// graph key gathers the agents of the units it draws.
template <typename T>
std::vector<T> flatten_reference_lists(std::span<const std::vector<T>> lists) {
  std::vector<T> out;
  for (const auto& list : lists) out.insert(out.end(), list.begin(), list.end());
  return out;
}

// Where the graph key's agents row stands: the space's agents, the next one to look at and the
// positions of the agents that wrote a file of a unit drawn.
struct LegendRowCursor {
  std::span<const GraphAgent> groups;
  std::size_t at = 0;
  std::span<const std::size_t> in_use;
};
// The key's row of the next agent in use: a round dot in its palette colour, then its name. None
// once every agent was looked at.
std::optional<ui::AnyElement> next_legend_row(LegendRowCursor& cursor, const theme::ThemeColors& colors);

using Mode = records::CodebaseGraphMode;
using Paint = records::CodebaseGraphPaint;

// "codebase-graph.json": the mode and the paint the view opens with (the file's reader is the
// local state's; the view resolves, loads and saves it).
// The file beside the app's state file of this app id (`KT_APP_ID`, else "vasdel-desktop").
std::filesystem::path resolve_prefs_path();
// Treemap and changes when the file is missing, unreadable or damaged; nothing is said.
GraphPrefs load_prefs(const std::filesystem::path& path);
// Written as indented JSON through a temporary file; a failed write keeps the old file and the
// choice applies until the program ends.
void save_prefs(const GraphPrefs& prefs, const std::filesystem::path& path);

class CodebaseGraphView {
 public:
  static constexpr std::string_view kTypeName = "CodebaseGraphView";
  static constexpr std::size_t kSearchLimit = 12;
  // One file-type icon per file of a codebase answer, in its order, picked by the file's path.
  static std::vector<views::code_view::FileTypeInfo> collect_file_icons(const std::vector<records::CodebaseMapFile>& files);
  // One owned copy of (path, lines, written, changed) per file of a codebase answer, in its order:
  // the part of a file the layouts and the painting read.
  static std::vector<state::codebase_layout::FileFacts> slim_files(const std::vector<records::CodebaseMapFile>& files);
  // A grey bar row per fraction (of the row's width) while a side list has no data yet.
  // The positions of the nodes of one group (by exact name), in node order: its outline's points.
  static std::vector<const state::codebase_layout::UnitDisc*> collect_group_positions(
      std::span<const state::codebase_layout::UnitDisc> positions, std::span<const std::string> groups,
      std::string_view group);
  // For each writer place in [first, last), how many files name it (a file once per writer): the
  // "Written by agents" legend's counts.
  static std::vector<std::uint64_t> count_files_by_writer(const state::codebase_layout::WriterIndex& index,
                                                          std::size_t first, std::size_t last);
  // Heaviest first; equal weights keep their order.
  static void sort_by_weight_descending(std::vector<state::codebase_layout::WeightedNode>& pairs);
  // The file panel's "Imported by": the links into `node`; its "Imports": the links out of it;
  // both in link order, each with the link's weight.
  static std::vector<state::codebase_layout::WeightedNode> collect_importers(
      std::span<const state::codebase_layout::UnitEdge> links, std::size_t node);
  static std::vector<state::codebase_layout::WeightedNode> collect_imports(
      std::span<const state::codebase_layout::UnitEdge> links, std::size_t node);
  static std::vector<ui::AnyElement> build_placeholder_bars(ui::App& app, std::initializer_list<float> fractions);
  // The graph modes' canvas: records the canvas bounds, fits the layout into it on the first paint
  // and draws the dependencies or the architecture with the shared camera (graph_paint.hpp holds
  // the painting; it knows nothing of the view).
  static void paint_graph_canvas(const GraphPaintInputs& in, ui::Bounds bounds, ui::Window& window, ui::App& app);
  // The treemap mode's canvas: records the canvas bounds, lays the folder out for its size (aside
  // when it holds many files) and paints its tiles in the chosen paint.
  static void paint_treemap_canvas(const TreemapPaintInputs& in, ui::Bounds bounds, ui::Window& window, ui::App& app);

  // Starts reading the space's files; `prefs_path` is "codebase-graph.json" (empty keeps nothing).
  CodebaseGraphView(api::client::Client api, std::string space_id, std::filesystem::path prefs_path,
                    ui::Context<CodebaseGraphView>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<CodebaseGraphView>& cx);

  // Reads the files again (the host said the code changed).
  void load(ui::Context<CodebaseGraphView>& cx);
  // What the page hands the view: its label (when given) and entries; once configured, a view
  // handed another space's key reads that space.
  void apply_page_inputs(GraphInputs inputs, ui::Context<CodebaseGraphView>& cx);
  bool configured() const { return configured_; }
  // The page's list of entries; an equal list changes nothing.
  void set_entries(std::vector<GraphEntry> entries, ui::Context<CodebaseGraphView>& cx);
  void set_mode(Mode mode, ui::Context<CodebaseGraphView>& cx);
  void set_paint(Paint paint, ui::Context<CodebaseGraphView>& cx);
  void set_focus(std::string path, ui::Context<CodebaseGraphView>& cx);
  void select_file(std::optional<std::string> path, ui::Context<CodebaseGraphView>& cx);
  void reveal_file(const std::string& path, ui::Context<CodebaseGraphView>& cx);
  void open_file(const std::string& path, ui::Context<CodebaseGraphView>& cx);
  void search(const std::string& query, ui::Context<CodebaseGraphView>& cx);
  // The answers of the three loads: a new graph (the same files again change nothing; the files
  // of the agents matched with it, or none to match them on the background executor), the search's matches (the first
  // one marked), a selected file's details (only while it is selected).
  void apply_loaded_graph(records::CodebaseFiles files, std::shared_ptr<const state::codebase_layout::CodebaseModel> model,
                          ui::Context<CodebaseGraphView>& cx,
                          std::shared_ptr<const state::codebase_layout::FileAgents> file_agents = nullptr);
  void apply_search_results(std::vector<records::CodebaseFileMatch> matches, ui::Context<CodebaseGraphView>& cx);
  void apply_file_details(records::CodebaseFile file, ui::Context<CodebaseGraphView>& cx);
  // The background halves of the three loads: each takes its inputs by value, makes its one
  // host call and touches no view. The map load builds the model off the UI thread too, and
  // matches the files of the agents it was given (`agents`).
  struct LoadedMap {
    records::CodebaseFiles files;
    std::shared_ptr<const state::codebase_layout::CodebaseModel> model;
    std::shared_ptr<const state::codebase_layout::FileAgents> file_agents;
    std::vector<GraphAgent> agents;
  };
  static core::Result<LoadedMap> load_map_in_background(const api::client::Client& api, const std::string& space_id,
                                                           std::vector<GraphAgent> agents);
  // Which agents touched each file of the model.
  static std::shared_ptr<const state::codebase_layout::FileAgents> match_file_agents(
      const state::codebase_layout::CodebaseModel& model, const std::vector<GraphAgent>& agents);
  static core::Result<std::vector<records::CodebaseFileMatch>> search_in_background(const api::client::Client& api,
                                                                                    const std::string& space_id,
                                                                                    const std::string& query);
  static core::Result<records::CodebaseFile> fetch_file_in_background(const api::client::Client& api,
                                                                      const std::string& space_id, const std::string& path);
  // The foreground halves: each takes its background half's outcome into the view, when the view
  // is still there.
  static void run_load_task(CodebaseGraphView& view, core::Result<LoadedMap> result,
                            ui::Context<CodebaseGraphView>& cx);
  static void run_search_task(CodebaseGraphView& view, core::Result<std::vector<records::CodebaseFileMatch>> found,
                              ui::Context<CodebaseGraphView>& cx);
  // Asks for the selected file's detail again, after its load failed.
  void retry_file_detail(ui::Context<CodebaseGraphView>& cx);
  // The detail task for the selected file, in the detail slot (replacing, so cancelling, the last).
  void start_file_detail(ui::Context<CodebaseGraphView>& cx);
  static void run_file_task(CodebaseGraphView& view, core::Result<records::CodebaseFile> answer,
                            ui::Context<CodebaseGraphView>& cx);
  // True when the key acted (and goes no further).
  bool on_search_key(std::string_view key, ui::Context<CodebaseGraphView>& cx);
  void choose_match(std::size_t index, ui::Context<CodebaseGraphView>& cx);
  // No matches, no failure and no search on its way.
  void clear_search(ui::Context<CodebaseGraphView>& cx);
  void render_match_rows(const std::vector<records::CodebaseFileMatch>& matches, std::size_t start,
                         std::vector<ui::AnyElement>& out, ui::Context<CodebaseGraphView>& cx);
  void set_agents(std::vector<GraphAgent> agents, ui::Context<CodebaseGraphView>& cx);
  void select_unit(std::optional<std::size_t> unit, ui::Context<CodebaseGraphView>& cx);

  // One row per folder group (its folder's position among the units, and how many files join
  // it), in the given order: "codebase-group-<title>-<position>", the folder's name and the
  // count; a click shows that folder (`select_unit`) while the view lives.
  static std::vector<ui::AnyElement> render_folder_group_rows(std::vector<std::pair<std::size_t, std::uint64_t>> groups,
                                                              const std::string& title,
                                                              const std::function<std::string(std::size_t)>& name_of,
                                                              const ui::WeakView<CodebaseGraphView>& weak, ui::App& app);

  // The tile (treemap) or unit (graph modes) under a window point.
  std::optional<std::size_t> hit_test(ui::Point window_point) const;

  const std::string& space_id() const { return space_id_; }
  // The name of the root crumb, when a caller gave one.
  const std::optional<std::string>& space_label() const { return space_name_; }
  Mode mode() const { return mode_; }
  Paint paint() const { return paint_; }
  const std::string& focus() const { return focus_[static_cast<std::size_t>(mode_)]; }
  const std::optional<std::string>& selected_file() const { return selected_file_; }
  std::optional<std::size_t> selected_unit() const { return selected_unit_; }
  std::optional<std::size_t> hovered() const { return hovered_; }
  const std::optional<records::CodebaseFiles>& answer() const { return answer_; }
  const std::optional<std::string>& error() const { return error_; }
  bool load_slow() const { return load_slow_; }
  const std::shared_ptr<const state::codebase_layout::CodebaseModel>& model() const { return model_; }
  const std::shared_ptr<const state::codebase_layout::DependencyLayout>& dependency_layout() const { return dependency_layout_; }
  const std::shared_ptr<const state::codebase_layout::ArchitectureLayout>& architecture_layout() const {
    return architecture_layout_;
  }
  const std::vector<records::CodebaseFileMatch>& matches() const { return matches_; }
  std::size_t match_index() const { return match_index_; }
  // Why the last search failed, in the user's words; empty once a search answers or is cleared.
  const std::optional<std::string>& search_error() const { return search_error_; }
  // What the field says of a search without matches to list: that it is still out (once it has
  // been out a moment), or that it found no file.
  enum class SearchState : std::uint8_t { Quiet, Searching, NoMatch };
  SearchState search_state() const { return search_state_; }
  const std::optional<GraphCamera>& transform() const { return *transform_; }
  const std::optional<records::CodebaseFile>& file_detail() const { return file_detail_; }
  const std::optional<std::string>& file_detail_error() const { return file_detail_error_; }
  // What the canvases drew last: the treemap's tiles and the canvas rectangle.
  const TileCache& tiles() const { return *tiles_; }
  const std::optional<ui::Bounds>& canvas_bounds() const { return *canvas_bounds_; }
  // The links' picture last laid: while a gesture lasts, and for a large graph at rest too.
  const LinksPicture& links_picture() const { return *links_picture_; }
  const state::codebase_layout::FileAgents& file_agents() const { return *file_agents_; }

 private:
  // Lays the current mode out when its cache is empty, on the background executor (or at once
  // when `now`).
  void ensure_layout(ui::Context<CodebaseGraphView>& cx, bool now = false);
  void drop_layouts();
  // Lays the current mode out anew for other agents, keeping what is shown until it is in.
  void lay_out_again();
  // Matches the agents' files on the background executor.
  void refresh_file_agents(ui::Context<CodebaseGraphView>& cx);
  void write_prefs() const;
  void on_mouse_down(const ui::MouseDownEvent& e, ui::Context<CodebaseGraphView>& cx);
  void on_mouse_move(const ui::MouseMoveEvent& e, ui::Context<CodebaseGraphView>& cx);
  // The pointer gone off the map: no tile, unit or agent stays hovered, and the tip closes.
  void on_pointer_left(ui::Context<CodebaseGraphView>& cx);
  // The pointer over a side panel: what lies under the panel is not hovered.
  ui::Handler<ui::MouseMoveEvent> panel_pointer(ui::Context<CodebaseGraphView>& cx);
  void on_mouse_up(const ui::MouseUpEvent& e, ui::Context<CodebaseGraphView>& cx);
  void zoom_at_pointer(const ui::ScrollWheelEvent& e, ui::Context<CodebaseGraphView>& cx);
  std::optional<state::codebase_layout::TreemapTile> tile_at(std::size_t index) const;
  std::size_t unit_count() const;

  ui::AnyElement render_canvas(float rem, ui::Context<CodebaseGraphView>& cx);
  // With a file's panel open, the treemap gives up its right-hand strip to the panel, so no folder
  // lies hidden under it. In a window too narrow to keep kMapBesidePanelWidth beside a whole panel,
  // the panel narrows to half of the room and the map keeps the other half: laid over the map, it
  // hid most of it, and the tip of a tile beside it went under it. A map laid out again moves its
  // tiles from under a still pointer, so what was hovered is let go.
  void place_map_beside_panel(float rem);
  ui::AnyElement render_toolbar(ui::Context<CodebaseGraphView>& cx);
  ui::AnyElement render_search(ui::Window& window, ui::Context<CodebaseGraphView>& cx);
  ui::AnyElement render_treemap_legend(ui::Context<CodebaseGraphView>& cx);
  ui::AnyElement render_graph_key(ui::Context<CodebaseGraphView>& cx);
  // The key with a last row of chips of the agents whose files the layout's units hold.
  ui::Div with_agent_chips(ui::Div box, const std::vector<std::vector<std::size_t>>& unit_agents, ui::App& app) const;
  std::optional<ui::AnyElement> render_tooltip(ui::Context<CodebaseGraphView>& cx);
  ui::AnyElement render_file_panel(ui::Context<CodebaseGraphView>& cx);
  std::optional<ui::AnyElement> render_group_panel(ui::Context<CodebaseGraphView>& cx);

  api::client::Client api_;
  std::string space_id_;
  bool configured_ = false;
  std::filesystem::path prefs_path_;
  std::optional<std::string> space_name_;
  GraphInputs inputs_;
  Mode mode_ = Mode::Treemap;
  Paint paint_ = Paint::Changes;
  std::string focus_[3];
  std::optional<records::CodebaseFiles> answer_;
  std::optional<std::string> error_;
  // The first load has been on its way a while: the empty frame says the host is still sending.
  bool load_slow_ = false;
  std::shared_ptr<const state::codebase_layout::CodebaseModel> model_;
  std::shared_ptr<const state::codebase_layout::DependencyLayout> dependency_layout_;
  std::shared_ptr<const state::codebase_layout::ArchitectureLayout> architecture_layout_;
  std::shared_ptr<const state::codebase_layout::FileAgents> file_agents_ =
      std::make_shared<const state::codebase_layout::FileAgents>();
  // The agents last handed over, and those that `file_agents_` was matched for (what is drawn).
  std::vector<GraphAgent> agents_, shown_agents_;
  std::uint64_t agents_generation_ = 0;
  bool matching_agents_ = false;
  TileCell tiles_ = std::make_shared<TileCache>();
  TransformCell transform_ = std::make_shared<std::optional<GraphCamera>>();
  FittedCell fitted_ = std::make_shared<std::optional<FittedCamera>>();
  BoundsCell canvas_bounds_ = std::make_shared<std::optional<ui::Bounds>>();
  LinksCell links_picture_ = std::make_shared<LinksPicture>();
  std::shared_ptr<LinksAside> links_aside_ = std::make_shared<LinksAside>();
  std::shared_ptr<ui::KeptLayer> links_layer_ = std::make_shared<ui::KeptLayer>();
  std::shared_ptr<UnitMarks> unit_marks_ = std::make_shared<UnitMarks>();
  // A wheel zoom is under way until a moment passes without a wheel turn (`zoom_settle_`).
  bool zooming_ = false;
  ui::Task<> zoom_settle_;
  // The toolbar's height as last laid out: one row of 32 in a window wide enough, more when its
  // switches wrap in a narrow one; the treemap starts below it.
  std::shared_ptr<float> toolbar_height_ = std::make_shared<float>(32);
  // Whether the search field takes a row of its own under the switches (kSearchBesideWidth).
  bool search_below() const { return *canvas_bounds_ && (*canvas_bounds_)->size.width + map_aside_ < kSearchBesideWidth; }
  // What the treemap gives up on its right to the file panel (0 while no panel is open), and the
  // panel's width.
  float map_aside_ = 0;
  float file_panel_width_ = kSidePanelWidth;
  float treemap_top() const { return below_toolbar(*toolbar_height_, search_below()); }
  std::optional<std::size_t> hovered_;
  std::optional<std::size_t> selected_unit_;
  std::optional<std::size_t> hovered_agent_;
  ui::ScrollHandle file_panel_scroll_, group_panel_scroll_;
  struct Drag {
    bool pan = false;
    GraphCamera start;
    ui::Point pointer;
    bool moved = false;
  };
  std::optional<Drag> drag_;
  std::optional<ui::Point> pointer_;
  std::optional<std::string> selected_file_;
  std::optional<records::CodebaseFile> file_detail_;
  // Why the selected file's detail could not be loaded (the failure's reason); cleared by another
  // selection and by its Retry.
  std::optional<std::string> file_detail_error_;
  std::optional<ui::View<ui::kit::InputState>> search_input_;
  std::optional<ui::Subscription> search_subscription_;
  std::vector<records::CodebaseFileMatch> matches_;
  // The text last searched for, asked again by the failure's Retry.
  std::string search_query_;
  std::optional<std::string> search_error_;
  SearchState search_state_ = SearchState::Quiet;
  std::size_t match_index_ = 0;
  // A layout handed back by the background executor is taken only when nothing it was made
  // from changed meanwhile.
  std::uint64_t layout_generation_ = 0;
  bool layout_pending_ = false;
  // The layout shown was made for agents matched before: laid out again, and shown until then.
  bool layouts_stale_ = false;
  ui::Task<> load_, load_patience_, detail_, search_, search_wait_, layout_, match_;
};

// The space's graph view, built by the space overview when the graph is first shown.
ui::AnyView build_codebase_graph_view(const api::client::Client& api, const std::string& space_id,
                                      const GraphInputs& inputs, ui::App& app);

}  // namespace views::codebase_graph

namespace views::codebase {

// The click of a row of the file list: the view opens the file (nothing before its folder is known).
void open_list_row(codebase_graph::CodebaseGraphView& view, const std::string& path,
                   ui::Context<codebase_graph::CodebaseGraphView>& cx);

}  // namespace views::codebase
