// The codebase graph and the graph page.
//
// `codebase_graph/` holds `CodebaseGraphView`, built by the space overview when its graph is first
// shown. The host's file list becomes one `state::codebase_layout::CodebaseModel` on the background
// executor (`codebase_layout/codebase_model.hpp`: the folder tree, the units the graph modes draw, the layered
// architecture, the force-placed dependency graph and the squarified treemap, all pure and
// seeded); the dependency graph's simulation runs there too, the other two layouts on the UI thread.
// The canvases (`graph_paint.hpp`) publish what they drew (canvas rectangle, camera, tiles) into
// cells the pointer handlers hit-test. Opening a file is a `page_event::AddFile` the overview
// passes on. `pages/graph/` is the graph page of a workspace's documents: its force layout
// (`graph_layout/graph_layout.hpp`, the push between nodes summed over a quadtree past a thousand nodes) settles
// on the background executor a slice at a time, the page drawing each slice's positions, and keeps
// placed nodes where they were (a graph of over 20,000 nodes has its shown part and first places
// made there too, the graph shown before, or that it is coming, staying until they are in); a frame draws only what is in sight, nodes smaller than a few
// pixels (or past a couple of thousand in sight) and crowded links as pixels of one picture
// (`ui::image_from_pixels`), and at most a few hundred labels, the largest nodes';
// the root view hands it the workspaces the sidebar shows (`root/navigation/sidebar_graph.hpp`).
// Both move what they drew as one picture (`ui/raster.hpp`) while a pan or a wheel zoom lasts
// (the codebase graph its links, the graph page everything) and draw it anew once the gesture rests.
// At rest the graph page keeps what it last drew (`GraphRestFrame`) while it is shown, and a frame
// with the same drawing, camera, hover and colours draws those ops again.
// The context panel's file trees are `model/codebase_tree/codebase_tree.hpp`'s folder map and rows.

#include "views/codebase_graph/graph_view.hpp"

#include <algorithm>
#include <unordered_set>
#include <array>
#include <cmath>
#include <span>

#include "api/client_code.hpp"
#include "api/failure.hpp"
#include "state/page_prefs.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/controls.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/code_view.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/blocks/ui/tooltips.hpp"
#include "views/codebase_graph/choice_segment.hpp"
#include "views/codebase_graph/codebase_layout/codebase_order.hpp"
#include "views/common/texts.hpp"
#include "views/page_event.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/blocks/ui/children.hpp"

namespace views::codebase_graph {

namespace cl = state::codebase_layout;
using Cx = ui::Context<CodebaseGraphView>;

namespace {

constexpr GraphChoice kModeChoices[] = {{static_cast<std::uint8_t>(Mode::Treemap), "Treemap"},
                                        {static_cast<std::uint8_t>(Mode::Dependencies), "Dependencies"},
                                        {static_cast<std::uint8_t>(Mode::Architecture), "Architecture"}};
constexpr GraphChoice kPaintChoices[] = {{static_cast<std::uint8_t>(Paint::Changes), "Changes"},
                                         {static_cast<std::uint8_t>(Paint::Agents), "Agents"},
                                         {static_cast<std::uint8_t>(Paint::Language), "Type"},
                                         {static_cast<std::uint8_t>(Paint::Imported), "Most imported"}};

std::size_t index_of(Mode m) { return static_cast<std::size_t>(m); }

const theme::ThemeColors& colours(ui::App& app) { return *theme::get_or_build_current(app); }
ui::Hsla col(ui::App& app, std::size_t entry, float k = 1) { return theme_colour(colours(app), entry, k); }

std::vector<ui::BoxShadow> small_shadow() {
  return {ui::BoxShadow{{0, 1}, 3, 0, ui::Hsla{0, 0, 0, 0.1f}}, ui::BoxShadow{{0, 1}, 2, -1, ui::Hsla{0, 0, 0, 0.1f}}};
}
std::vector<ui::BoxShadow> medium_shadow() {
  return {ui::BoxShadow{{0, 4}, 6, -1, ui::Hsla{0, 0, 0, 0.1f}}, ui::BoxShadow{{0, 2}, 4, -2, ui::Hsla{0, 0, 0, 0.1f}}};
}

// The chrome of what floats over the graph (the panels, the bars, the lists, the tooltip): rounded
// corners, a 1-pixel border, the panel colour and a shadow, the deeper one for what pops up.
enum class Float : std::uint8_t { Resting, Raised };
template <typename D>
auto floating(ui::App& app, D d, float radius = 8, Float depth = Float::Resting) {
  return std::move(d)
      .rounded(ui::px(radius))
      .border_1()
      .border_color(col(app, 2))
      .bg(col(app, 1))
      .shadow(depth == Float::Raised ? medium_shadow() : small_shadow());
}

// The name a unit's paths were recorded under (`record_path_owners`) in either layout.
const std::string& unit_name(const cl::LayoutUnit& u) { return u.label; }
const std::string& unit_name(const cl::ArchUnit& u) { return u.label; }

// (folder, name) of a path split at its last "/".
std::pair<std::string, std::string> split_path(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

ui::Div panel_close_button(ui::App& app, std::string id) {
  return ui::div()
      .id(std::move(id))
      .w(ui::px(24))
      .h(ui::px(24))
      .flex_none()
      .flex_row()
      .items_center()
      .justify_center()
      .cursor_pointer()
      .rounded(ui::px(6))
      .hover(ui::HoverStyle().bg(col(app, 6)))
      .child(ui::make_icon("close", 12, col(app, 11)));
}

// A side panel's header: its icon, the title (13, weight 500) over a line and any further lines
// (12), the close button at the right, a line under it all.
ui::Div panel_header(ui::App& app, ui::AnyElement icon, std::string title, std::string line,
                     std::optional<ui::AnyElement> more, ui::AnyElement close) {
  auto texts = ui::div()
                   .flex_col()
                   .flex_1()
                   .flex_shrink()
                   .min_w(ui::px(0))
                   .child(ui::div().text_size(ui::px(13)).font_weight(500).text_color(col(app, 9)).child(ui::text(title).truncate()))
                   .child(ui::div().text_size(ui::px(12)).text_color(col(app, 12)).child(ui::text(line).truncate()));
  if (more) texts = std::move(texts).child(std::move(*more));
  return ui::div()
      .flex_row()
      .items_start()
      .gap(ui::rems(0.5f))
      .py(ui::rems(0.5f))
      .pr(ui::px(6))
      .pl(ui::rems(0.75f))
      .border_b(1)
      .border_color(col(app, 2))
      .child(ui::div().pt(ui::px(2)).child(std::move(icon)))
      .child(std::move(texts))
      .child(std::move(close));
}

// A clickable row of a panel's or the search's list, 28 high.
ui::Div list_row(std::string id) {
  return ui::div()
      .id(std::move(id))
      .h(ui::px(28))
      .px(ui::rems(0.75f))
      .flex_row()
      .items_center()
      .gap(ui::rems(0.5f))
      .text_size(ui::px(12))
      .cursor_pointer();
}

// What a row of a file list shows, in order: the file's type icon, its name with its folder after
// it (the name stays whole while the folder gives way) and how many files import it.
std::array<ui::AnyElement, 3> file_match_cells(ui::App& app, const records::CodebaseFileMatch& m) {
  auto [folder, name] = split_path(m.path);
  auto place = ui::div().flex_1().flex_shrink().min_w(ui::px(0)).flex_row().items_baseline().gap(ui::rems(0.25f)).child(
      ui::div().flex_none().font_weight(500).text_color(col(app, 9)).child(name));
  if (!folder.empty())
    place = std::move(place).child(ui::div().min_w(ui::px(0)).text_color(col(app, 12)).child(ui::text(folder).truncate()));
  return {ui::AnyElement(code_view::make_file_type_icon(app, m.path, 14)), ui::AnyElement(std::move(place)),
          ui::AnyElement(ui::div().flex_none().text_color(col(app, 12)).child(std::to_string(m.importers)))};
}

ui::AnyElement empty_text(ui::App& app, std::string text) {
  return ui::div().px(ui::rems(0.75f)).py(ui::rems(0.25f)).text_size(ui::px(12)).text_color(col(app, 12)).child(std::move(text));
}

}  // namespace

ui::AnyElement render_legend_row(ui::App& app, std::string label, ui::Hsla dot, std::optional<std::uint64_t> count) {
  auto row = ui::div()
                 .h(ui::px(28))
                 .px(ui::rems(0.75f))
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.5f))
                 .text_size(ui::px(12))
                 .font_weight(500)
                 .text_color(col(app, 11))
                 .child(ui::div().w(ui::px(8)).h(ui::px(8)).rounded(ui::px(9999)).bg(dot))
                 .child(std::move(label));
  if (count) row = std::move(row).child(ui::div().text_color(col(app, 12)).child(std::to_string(*count)));
  return row;
}

// A side panel's lists scroll under its header with the kit's scrollbar beside them, so a long
// list shows that there is more below. It starts under the switches (in a narrow window they take
// more rows), and the pointer over it is over the panel, not over the graph it covers.
ui::AnyElement render_side_panel(ui::App& app, std::string id, float top, ui::Length bottom, float width, ui::AnyElement header,
                                 std::vector<ui::AnyElement> items, const ui::ScrollHandle& scroll,
                                 ui::Handler<ui::MouseMoveEvent> on_move) {
  auto lists = ui::div().id(id + "-lists-scroll").flex_col();
  for (auto& item : items) lists = std::move(lists).child(std::move(item));
  return floating(app, ui::div()
                           .id(id)
                           .absolute()
                           .top(ui::px(top))
                           .right(ui::rems(0.75f))
                           .bottom(bottom)
                           .w(ui::px(width))
                           .flex_col()
                           .overflow_hidden())
      .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); })
      .on_mouse_move(std::move(on_move))
      .child(std::move(header))
      .child(ui::div().id(id + "-lists").flex_1().flex_shrink().min_h(ui::px(0)).child(
          ui::kit::scroll_area(id + "-lists-area", scroll, ui::AnyElement(std::move(lists)))));
}

ui::AnyElement render_legend_entry(const theme::ThemeColors& colors, ui::Hsla swatch, std::string label, bool show_number,
                                   std::uint64_t number) {
  auto row = ui::div()
                 .flex_row()
                 .flex_none()
                 .items_center()
                 .gap(ui::px(6))
                 .child(ui::div().w(ui::px(10)).h(ui::px(10)).rounded(ui::px(2)).bg(swatch))
                 .child(std::move(label));
  if (show_number) row = std::move(row).child(ui::div().text_color(theme_colour(colors, 12)).child(std::to_string(number)));
  return row;
}

ui::AnyElement render_key_row(ui::AnyElement mark, std::string label) {
  return ui::div().flex_row().items_center().gap(ui::rems(0.5f)).child(std::move(mark)).child(std::move(label));
}

ui::AnyElement make_line_mark(ui::Hsla colour) { return ui::div().w(ui::px(12)).h(ui::px(2)).flex_none().bg(colour); }

// ---- The view.

void CodebaseGraphView::paint_graph_canvas(const GraphPaintInputs& in, ui::Bounds bounds, ui::Window& window,
                                           ui::App& app) {
  graph_paint::paint_graph_canvas(in, bounds, window, app);
}

void CodebaseGraphView::paint_treemap_canvas(const TreemapPaintInputs& in, ui::Bounds bounds, ui::Window& window,
                                             ui::App& app) {
  graph_paint::paint_treemap_canvas(in, bounds, window, app);
}

CodebaseGraphView::CodebaseGraphView(api::client::Client api, std::string space_id, std::filesystem::path prefs_path, Cx& cx)
    : api_(std::move(api)), space_id_(std::move(space_id)), prefs_path_(std::move(prefs_path)) {
  if (!prefs_path_.empty()) {
    const auto prefs = load_prefs(prefs_path_);
    mode_ = prefs.mode;
    paint_ = prefs.paint;
  }
  load(cx);
}

core::Result<CodebaseGraphView::LoadedMap> CodebaseGraphView::load_map_in_background(const api::client::Client& api,
                                                                                     const std::string& space_id,
                                                                                     std::vector<GraphAgent> agents) {
  auto answer = api::client::get_codebase_graph_files(api, space_id);
  if (!answer) return std::unexpected(answer.error());
  auto model = std::make_shared<const cl::CodebaseModel>(cl::build_model(*answer));
  // Matched here too: over a large space the matching takes longer than a frame.
  auto file_agents = match_file_agents(*model, agents);
  return LoadedMap{std::move(*answer), std::move(model), std::move(file_agents), std::move(agents)};
}

core::Result<std::vector<records::CodebaseFileMatch>> CodebaseGraphView::search_in_background(const api::client::Client& api,
                                                                                               const std::string& space_id,
                                                                                               const std::string& query) {
  return api::client::search_codebase_graph(api, space_id, query, kSearchLimit);
}

core::Result<records::CodebaseFile> CodebaseGraphView::fetch_file_in_background(const api::client::Client& api,
                                                                                const std::string& space_id,
                                                                                const std::string& path) {
  return api::client::get_codebase_graph_file(api, space_id, path);
}

void CodebaseGraphView::load(Cx& cx) {
  // Until anything was shown, a host that keeps the load a while is said to, rather than leaving
  // an empty frame that reads as a graph with nothing in it.
  if (!answer_) {
    load_slow_ = false;
    load_patience_ = tasks::start_load_patience(cx, [](CodebaseGraphView& v, Cx& vcx) {
      if (v.answer_ || v.error_) return;
      v.load_slow_ = true;
      vcx.notify();
    });
  }
  load_ = tasks::start_view_task(
      cx, [api = api_, space = space_id_, agents = agents_] { return load_map_in_background(api, space, agents); },
      &CodebaseGraphView::run_load_task);
}

void CodebaseGraphView::run_load_task(CodebaseGraphView& v, core::Result<LoadedMap> result, Cx& cx) {
  if (!result) {
    // What was shown stays; with nothing shown yet the view says why.
    v.error_ = api::load_failure_text(result.error());
    cx.notify();
    return;
  }
  // Agents that changed meanwhile are matched anew, aside.
  const bool same_agents = result->agents == v.agents_;
  v.apply_loaded_graph(std::move(result->files), std::move(result->model), cx,
                       same_agents ? std::move(result->file_agents) : nullptr);
}

void CodebaseGraphView::apply_loaded_graph(records::CodebaseFiles files, std::shared_ptr<const cl::CodebaseModel> model,
                                           Cx& cx, std::shared_ptr<const cl::FileAgents> file_agents) {
  error_.reset();
  // The same files again keep the layout and what is drawn from it.
  if (answer_ && *answer_ == files) return;
  answer_ = std::move(files);
  model_ = std::move(model);
  tiles_->valid = false;
  hovered_.reset();
  selected_unit_.reset();
  drop_layouts();
  if (file_agents) {
    file_agents_ = std::move(file_agents);
    shown_agents_ = agents_;
    ++agents_generation_;
    match_ = {};
    matching_agents_ = false;
  } else {
    // Over a large space the matching takes longer than a frame: until it is in, the files are
    // drawn with no agent rather than with another agent's colours.
    file_agents_ = std::make_shared<const cl::FileAgents>();
    shown_agents_.clear();
    refresh_file_agents(cx);
  }
  cx.notify();
}

void CodebaseGraphView::apply_page_inputs(GraphInputs inputs, Cx& cx) {
  // A caller without a label of its own leaves the one shown.
  if (inputs.label && inputs.label != inputs_.label) {
    space_name_ = inputs.label;
    inputs_.label = std::move(inputs.label);
    cx.notify();
  }
  set_entries(std::move(inputs.entries), cx);
  const bool was_configured = std::exchange(configured_, true);
  if (!inputs.key || *inputs.key == space_id_) return;
  // A view already configured and then pointed at another space reads that space; the first
  // configuration comes with the space the view was built for, which it is reading already.
  space_id_ = std::move(*inputs.key);
  if (was_configured) load(cx);
}

void CodebaseGraphView::set_entries(std::vector<GraphEntry> entries, Cx& cx) {
  if (inputs_.entries == entries) return;
  inputs_.entries = std::move(entries);
  cx.notify();
}

std::filesystem::path resolve_prefs_path() { return state::page_prefs::codebase_graph_path(); }

GraphPrefs load_prefs(const std::filesystem::path& path) { return state::page_prefs::load_codebase_graph_prefs(path); }

void save_prefs(const GraphPrefs& prefs, const std::filesystem::path& path) {
  // A failed write keeps the choice for this view; the next one opens with the stored one.
  (void)state::page_prefs::save_codebase_graph_prefs(prefs, path);
}

void CodebaseGraphView::write_prefs() const {
  if (prefs_path_.empty()) return;
  save_prefs({mode_, paint_}, prefs_path_);
}

void CodebaseGraphView::set_mode(Mode mode, Cx& cx) {
  if (mode == mode_) return;
  mode_ = mode;
  write_prefs();
  // Each mode lays the graph out afresh when it is shown again.
  drop_layouts();
  // What the pointer handlers hit-test belongs to the canvas of the mode left: until the new
  // one paints, nothing is hit, and the press that chose the mode is no click on the graph.
  *canvas_bounds_ = std::nullopt;
  drag_.reset();
  *transform_ = std::nullopt;
  hovered_.reset();
  selected_unit_.reset();
  cx.notify();
}

void CodebaseGraphView::set_paint(Paint paint, Cx& cx) {
  paint_ = paint;
  write_prefs();
  cx.notify();
}

void CodebaseGraphView::drop_layouts() {
  dependency_layout_.reset();
  architecture_layout_.reset();
  *links_picture_ = {};
  ++layout_generation_;
  layout_ = {};
  layout_pending_ = false;
  layouts_stale_ = false;
}

void CodebaseGraphView::lay_out_again() {
  ++layout_generation_;
  layout_ = {};
  layout_pending_ = false;
  // Only the colours of the units change: the graph shown stays, its units where they are,
  // until the new layout takes its place.
  layouts_stale_ = dependency_layout_ || architecture_layout_;
}

void CodebaseGraphView::set_focus(std::string path, Cx& cx) {
  auto& current = focus_[index_of(mode_)];
  if (current == path) return;
  current = std::move(path);
  if (mode_ != Mode::Treemap) {
    drop_layouts();
    *transform_ = std::nullopt;
    hovered_.reset();
    selected_unit_.reset();
  } else {
    select_file(std::nullopt, cx);
  }
  cx.notify();
}

void CodebaseGraphView::select_file(std::optional<std::string> path, Cx& cx) {
  // The picked tile goes with the file it was picked for: a file chosen by its path is focused
  // by that path, and none chosen leaves no tile picked.
  if (mode_ == Mode::Treemap) selected_unit_.reset();
  if (path == selected_file_) return;
  file_detail_error_.reset();
  if (!path) {
    selected_file_.reset();
    file_detail_.reset();
    detail_ = {};
    cx.notify();
    return;
  }
  selected_file_ = path;
  file_detail_.reset();
  start_file_detail(cx);
  cx.notify();
}

void CodebaseGraphView::start_file_detail(Cx& cx) {
  detail_ = tasks::start_view_task(
      cx, [api = api_, space = space_id_, p = *selected_file_] { return fetch_file_in_background(api, space, p); },
      &CodebaseGraphView::run_file_task);
}

void CodebaseGraphView::retry_file_detail(Cx& cx) {
  if (!selected_file_) return;
  file_detail_error_.reset();
  start_file_detail(cx);
  cx.notify();
}

void CodebaseGraphView::run_file_task(CodebaseGraphView& v, core::Result<records::CodebaseFile> answer, Cx& cx) {
  if (answer) return v.apply_file_details(std::move(*answer), cx);
  // A new selection drops the task it replaces, so a failure that arrives is the selected file's:
  // its sections say so with a Retry rather than wait for ever. The panel still opens the file.
  if (!v.selected_file_) return;
  v.file_detail_error_ = api::load_failure_reason(answer.error());
  cx.notify();
}

void CodebaseGraphView::apply_file_details(records::CodebaseFile file, Cx& cx) {
  // An answer for a file no longer selected is not this panel's.
  if (selected_file_ != file.path) return;
  file_detail_ = std::move(file);
  cx.notify();
}

void CodebaseGraphView::select_unit(std::optional<std::size_t> unit, Cx& cx) {
  selected_unit_ = unit;
  cx.notify();
}

void CodebaseGraphView::ensure_layout(Cx& cx, bool now) {
  if (!model_ || mode_ == Mode::Treemap) return;
  const bool architecture = mode_ == Mode::Architecture;
  if (!layouts_stale_ && (architecture ? architecture_layout_ != nullptr : dependency_layout_ != nullptr)) return;
  // Laid out once the agents' files are matched, rather than once before and again after.
  if (matching_agents_ && !now) return;
  const std::string focus = focus_[index_of(mode_)];
  if (now) {
    layout_ = {};
    layout_pending_ = false;
    layouts_stale_ = false;
    ++layout_generation_;
    if (architecture)
      architecture_layout_ = std::make_shared<const cl::ArchitectureLayout>(cl::build_architecture_layout(*model_, focus, *file_agents_));
    else
      dependency_layout_ = std::make_shared<const cl::DependencyLayout>(cl::build_dependency_layout(*model_, focus, *file_agents_));
    return;
  }
  if (layout_pending_) return;
  layout_pending_ = true;
  // Both layouts take their time on a large space (the simulation, the layering of thousands of
  // modules): the window keeps painting meanwhile.
  const std::uint64_t generation = ++layout_generation_;
  if (architecture) {
    layout_ = tasks::start_view_task(
        cx,
        [model = model_, agents = file_agents_, focus] {
          return std::make_shared<const cl::ArchitectureLayout>(cl::build_architecture_layout(*model, focus, *agents));
        },
        [generation](CodebaseGraphView& v, std::shared_ptr<const cl::ArchitectureLayout> layout, Cx& vcx) {
          if (generation != v.layout_generation_) return;
          v.layout_pending_ = false;
          v.layouts_stale_ = false;
          v.dependency_layout_.reset();
          auto& picture = *v.links_picture_;
          if (picture.architecture && picture.architecture == v.architecture_layout_ &&
              picture.architecture->layout.boxes == layout->layout.boxes && picture.architecture->edges == layout->edges)
            picture.architecture = layout;
          if (auto old = std::exchange(v.architecture_layout_, std::move(layout)))
            (void)ui::background([old = std::move(old)]() mutable { old.reset(); });
          vcx.notify();
        });
    return;
  }
  layout_ = tasks::start_view_task(
      cx,
      [model = model_, agents = file_agents_, focus] {
        return std::make_shared<const cl::DependencyLayout>(cl::build_dependency_layout(*model, focus, *agents));
      },
      [generation](CodebaseGraphView& v, std::shared_ptr<const cl::DependencyLayout> layout, Cx& vcx) {
        if (generation != v.layout_generation_) return;
        v.layout_pending_ = false;
        v.layouts_stale_ = false;
        v.architecture_layout_.reset();
        // Laid out again for other agents, the graph keeps its places and links: the links'
        // picture laid for the one before still shows it rather than none until another is in.
        auto& picture = *v.links_picture_;
        if (picture.layout && picture.layout == v.dependency_layout_ && picture.layout->discs == layout->discs &&
            picture.layout->edges == layout->edges && picture.layout->clusters == layout->clusters)
          picture.layout = layout;
        // Tens of thousands of units' files are let go on another thread.
        if (auto old = std::exchange(v.dependency_layout_, std::move(layout)))
          (void)ui::background([old = std::move(old)]() mutable { old.reset(); });
        vcx.notify();
      });
}

std::shared_ptr<const cl::FileAgents> CodebaseGraphView::match_file_agents(const cl::CodebaseModel& model,
                                                                          const std::vector<GraphAgent>& agents) {
  // The host names a file an agent wrote inside the space by its path in the space: such a path
  // is matched whole (the matching drops what comes before a "/", so it is handed in under the
  // root); an absolute one, as a worktree's, by its ending.
  std::vector<std::vector<std::string>> touched;
  for (const auto& a : agents) {
    auto& paths = touched.emplace_back();
    for (const auto& p : a.touched) {
      const bool absolute = p.starts_with('/') || p.starts_with('\\') || (p.size() > 2 && p[1] == ':');
      paths.push_back(absolute ? p : "/" + p);
    }
  }
  return std::make_shared<const cl::FileAgents>(cl::map_agent_files(model.files, touched));
}

void CodebaseGraphView::refresh_file_agents(Cx& cx) {
  const std::uint64_t generation = ++agents_generation_;
  if (!model_) {
    match_ = {};
    matching_agents_ = false;
    shown_agents_ = agents_;
    return;
  }
  matching_agents_ = true;
  // Matched on the background executor: over a large space the paths of every file are looked
  // through. What is drawn keeps the agents matched before until these are in.
  match_ = tasks::start_view_task(
      cx, [model = model_, agents = agents_] { return match_file_agents(*model, agents); },
      [generation, agents = agents_](CodebaseGraphView& v, std::shared_ptr<const cl::FileAgents> matched, Cx& vcx) {
        if (generation != v.agents_generation_) return;
        v.matching_agents_ = false;
        v.file_agents_ = std::move(matched);
        v.shown_agents_ = agents;
        v.lay_out_again();
        vcx.notify();
      });
}

void CodebaseGraphView::set_agents(std::vector<GraphAgent> agents, Cx& cx) {
  if (agents == agents_) return;
  agents_ = std::move(agents);
  refresh_file_agents(cx);
  cx.notify();
}

void CodebaseGraphView::reveal_file(const std::string& path, Cx& cx) {
  if (!model_) return;
  if (mode_ != Mode::Treemap) {
    auto& focus = focus_[index_of(mode_)];
    if (!focus.empty()) {
      focus.clear();
      drop_layouts();
      *transform_ = std::nullopt;
      hovered_.reset();
      selected_unit_.reset();
    }
    ensure_layout(cx, true);
    // The first unit that stands for the path, by the (name, path) pairs the layout recorded; a
    // path of no unit is no file of the model.
    auto find_owner = [&](const auto& units, const std::vector<cl::PathOwners>& owners) -> std::optional<std::size_t> {
      for (std::size_t u = 0; u < units.size() && u < owners.size(); ++u)
        if (owners[u].contains({unit_name(units[u]), path})) return u;
      return std::nullopt;
    };
    const auto owner = mode_ == Mode::Dependencies
                           ? find_owner(dependency_layout_->units, dependency_layout_->path_owners)
                           : find_owner(architecture_layout_->units, architecture_layout_->path_owners);
    if (!owner) {
      // A file of the model that no unit holds leaves nothing selected; a path the model does not
      // list changes nothing.
      if (std::ranges::none_of(model_->files, [&](const cl::FileFacts& f) { return f.path == path; })) return;
      selected_unit_.reset();
    } else {
      selected_unit_ = owner;
    }
  } else {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    focus_[index_of(Mode::Treemap)] = cl::find_folder(model_->root, folder).path;
    select_file(path, cx);
  }
  cx.notify();
}

void CodebaseGraphView::open_file(const std::string& path, Cx& cx) {
  if (!answer_) return;
  cx.emit(PageEvent{page_event::AddFile{space_id_, answer_->folder + "/" + path}});
}

void CodebaseGraphView::search(const std::string& query, Cx& cx) {
  match_index_ = 0;
  search_query_ = query;
  const bool blank = std::ranges::all_of(query, [](unsigned char ch) { return std::isspace(ch) != 0; });
  if (!blank) {
    // What the last text found, or failed to, is not this text's answer.
    if (search_state_ == SearchState::NoMatch) search_state_ = SearchState::Quiet;
    search_error_.reset();
    search_ = tasks::start_view_task(
        cx, [api = api_, space = space_id_, query] { return search_in_background(api, space, query); },
        &CodebaseGraphView::run_search_task);
    // A slow host shows the search is out; a quick one answers before the sign would flash.
    search_wait_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<CodebaseGraphView> task) -> ui::Task<> {
      co_await task.timer(std::chrono::milliseconds(300));
      (void)task.update([](CodebaseGraphView& v, Cx& vcx) {
        v.search_state_ = SearchState::Searching;
        vcx.notify();
      });
    });
    return;
  }
  clear_search(cx);
}

void CodebaseGraphView::run_search_task(CodebaseGraphView& v, core::Result<std::vector<records::CodebaseFileMatch>> found,
                                        Cx& cx) {
  if (found) {
    v.apply_search_results(std::move(*found), cx);
    return;
  }
  // Said under the field: a search that shows nothing reads as "no such file". The last
  // matches go with it, as they answer another text.
  v.matches_.clear();
  v.search_error_ = api::load_failure_reason(found.error());
  v.search_state_ = SearchState::Quiet;
  v.search_wait_ = {};
  cx.notify();
}

void CodebaseGraphView::clear_search(Cx& cx) {
  matches_.clear();
  search_error_.reset();
  search_state_ = SearchState::Quiet;
  search_ = {};
  search_wait_ = {};
  cx.notify();
}

void CodebaseGraphView::apply_search_results(std::vector<records::CodebaseFileMatch> matches, Cx& cx) {
  search_error_.reset();
  search_wait_ = {};
  search_state_ = matches.empty() ? SearchState::NoMatch : SearchState::Quiet;
  matches_ = std::move(matches);
  match_index_ = 0;
  cx.notify();
}

bool CodebaseGraphView::on_search_key(std::string_view key, Cx& cx) {
  const std::size_t count = matches_.size();
  if (key == "escape") {
    if (search_input_)
      ui::set_input_text(cx.app(), *search_input_, "");
    clear_search(cx);
    return true;
  }
  if (count == 0) return false;
  if (key == "up") match_index_ = (match_index_ + count - 1) % count;
  else if (key == "down") match_index_ = (match_index_ + 1) % count;
  else if (key == "enter") choose_match(match_index_, cx);
  else return false;
  cx.notify();
  return true;
}

void CodebaseGraphView::choose_match(std::size_t index, Cx& cx) {
  if (index >= matches_.size()) return;
  const std::string path = matches_[index].path;
  if (search_input_)
    ui::set_input_text(cx.app(), *search_input_, "");
  clear_search(cx);
  reveal_file(path, cx);
}

std::optional<cl::TreemapTile> CodebaseGraphView::tile_at(std::size_t index) const {
  if (!tiles_->valid || index >= tiles_->tiles.size()) return std::nullopt;
  return tiles_->tiles[index];
}

std::size_t CodebaseGraphView::unit_count() const {
  if (mode_ == Mode::Dependencies) return dependency_layout_ ? dependency_layout_->units.size() : 0;
  if (mode_ == Mode::Architecture) return architecture_layout_ ? architecture_layout_->units.size() : 0;
  return 0;
}

std::optional<std::size_t> CodebaseGraphView::hit_test(ui::Point p) const {
  if (!*canvas_bounds_) return std::nullopt;
  if (mode_ == Mode::Treemap) {
    if (!tiles_->valid) return std::nullopt;
    const auto& o = (*canvas_bounds_)->origin;
    return cl::treemap_hit(tiles_->tiles, p.x - o.x, p.y - o.y);
  }
  // The graphs are shown only below the toolbar: what the camera moved up there is cut off, and
  // the pointer there is over the toolbar, not over a disc or a box.
  if (p.y < (*canvas_bounds_)->top() + treemap_top()) return std::nullopt;
  const auto plane = to_plane(canvas_bounds_, transform_, p);
  if (!plane) return std::nullopt;
  if (mode_ == Mode::Dependencies) {
    if (!dependency_layout_) return std::nullopt;
    std::optional<std::size_t> best;
    const auto& discs = dependency_layout_->discs;
    for (std::size_t i = 0; i < discs.size(); ++i) {
      if (std::hypot(plane->x - discs[i].x, plane->y - discs[i].y) > discs[i].radius + 2) continue;
      if (!best || discs[i].radius < discs[*best].radius) best = i;
    }
    return best;
  }
  if (!architecture_layout_) return std::nullopt;
  const auto& boxes = architecture_layout_->layout.boxes;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i].x <= plane->x && plane->x <= boxes[i].x + boxes[i].width && boxes[i].y <= plane->y &&
        plane->y <= boxes[i].y + boxes[i].height)
      return i;
  return std::nullopt;
}

void CodebaseGraphView::on_mouse_down(const ui::MouseDownEvent& e, Cx& cx) {
  if (e.click_count < 2) {
    drag_ = Drag{transform_->has_value() && mode_ != Mode::Treemap, transform_->value_or(GraphCamera{}), e.position, false};
    return;
  }
  const auto hit = hit_test(e.position);
  if (!hit) return;
  if (mode_ == Mode::Dependencies && dependency_layout_ && *hit < dependency_layout_->units.size()) {
    const auto& u = dependency_layout_->units[*hit];
    if (!u.loose && u.files.size() >= 2 && u.path != focus_[index_of(Mode::Dependencies)]) set_focus(u.path, cx);
  } else if (mode_ == Mode::Architecture && architecture_layout_ && *hit < architecture_layout_->units.size()) {
    const auto& u = architecture_layout_->units[*hit];
    if (!u.id.ends_with("/*") && u.files.size() >= 2) set_focus(u.id, cx);
  } else if (mode_ == Mode::Treemap) {
    if (const auto tile = tile_at(*hit); tile && tile->file && answer_) open_file(tile->path, cx);
  }
}

void CodebaseGraphView::on_mouse_move(const ui::MouseMoveEvent& e, Cx& cx) {
  if (drag_) {
    if (e.pressed_button != ui::MouseButton::Left) {
      drag_.reset();
    } else if (drag_->pan) {
      const float dx = e.position.x - drag_->pointer.x, dy = e.position.y - drag_->pointer.y;
      if (drag_->moved || std::hypot(dx, dy) > 4) {
        drag_->moved = true;
        *transform_ = GraphCamera{drag_->start.pan_x + dx, drag_->start.pan_y + dy, drag_->start.zoom};
        hovered_.reset();
        pointer_.reset();
        cx.notify();
        return;
      }
    }
  }
  const auto hit = hit_test(e.position);
  if (hit != hovered_) {
    hovered_ = hit;
    if (mode_ == Mode::Treemap)
      pointer_ = hit && *canvas_bounds_ ? std::optional(ui::Point{e.position.x - (*canvas_bounds_)->origin.x,
                                                                  e.position.y - (*canvas_bounds_)->origin.y})
                                        : std::nullopt;
    cx.notify();
    return;
  }
  if (mode_ != Mode::Treemap) return;
  if (hit && *canvas_bounds_) {
    const ui::Point local{e.position.x - (*canvas_bounds_)->origin.x, e.position.y - (*canvas_bounds_)->origin.y};
    if (pointer_ == local) return;
    pointer_ = local;
    cx.notify();
  } else if (pointer_) {
    pointer_.reset();
    cx.notify();
  }
}

void CodebaseGraphView::place_map_beside_panel(float rem) {
  const float gap = 0.75f * rem;
  float aside = 0;
  float width = kSidePanelWidth;
  if (mode_ == Mode::Treemap && selected_file_ && *canvas_bounds_) {
    // The map's width and what it last gave up: the same whether or not the panel stood beside it.
    const float area = (*canvas_bounds_)->size.width + map_aside_;
    if (std::isnan(area)) return;
    if (area - kSidePanelWidth - gap < kMapBesidePanelWidth) width = std::max((area - gap) / 2, 0.0f);
    aside = width + gap;
  }
  if (aside != map_aside_) {
    hovered_.reset();
    pointer_.reset();
  }
  map_aside_ = aside;
  file_panel_width_ = width;
}

void CodebaseGraphView::on_pointer_left(Cx& cx) {
  if (!hovered_ && !pointer_ && !hovered_agent_) return;
  hovered_.reset();
  pointer_.reset();
  hovered_agent_.reset();
  cx.notify();
}

ui::Handler<ui::MouseMoveEvent> CodebaseGraphView::panel_pointer(Cx& cx) {
  return cx.listener([](CodebaseGraphView& v, const ui::MouseMoveEvent& e, ui::Window& w, Cx& vcx) {
    if (v.drag_ && e.pressed_button == ui::MouseButton::Left) return;  // a pan carried over the panel goes on
    w.stop_propagation();
    if (!v.hovered_ && !v.pointer_) return;
    v.hovered_.reset();
    v.pointer_.reset();
    vcx.notify();
  });
}

void CodebaseGraphView::on_mouse_up(const ui::MouseUpEvent& e, Cx& cx) {
  const auto drag = drag_;
  drag_.reset();
  if (!drag) return;
  if (drag->moved) {
    cx.notify();
    return;
  }
  const auto hit = hit_test(e.position);
  if (mode_ == Mode::Treemap) {
    const auto tile = hit ? tile_at(*hit) : std::nullopt;
    if (!tile) {
      select_file(std::nullopt, cx);
    } else if (tile->file) {
      const bool again = selected_file_ == tile->path;
      select_file(again ? std::nullopt : std::optional(tile->path), cx);
      selected_unit_ = again ? std::nullopt : hit;
    } else {
      set_focus(tile->path, cx);
    }
    return;
  }
  selected_unit_ = hit && hit == selected_unit_ ? std::nullopt : hit;
  cx.notify();
}

void CodebaseGraphView::zoom_at_pointer(const ui::ScrollWheelEvent& e, Cx& cx) {
  if (mode_ == Mode::Treemap || !*canvas_bounds_ || !*transform_) return;
  const double k = e.delta.unit == ui::ScrollDelta::Unit::Lines ? 0.2 : 0.002;
  const double f = std::pow(2.0, k * e.delta.delta.y);
  auto& t = **transform_;
  const double px = e.position.x - (*canvas_bounds_)->origin.x, py = e.position.y - (*canvas_bounds_)->origin.y;
  t.zoom *= f;
  t.pan_x = px - f * (px - t.pan_x);
  t.pan_y = py - f * (py - t.pan_y);
  // The links move as one picture while the wheel turns, and are drawn anew once it rests.
  zooming_ = true;
  zoom_settle_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<CodebaseGraphView> task) -> ui::Task<> {
    co_await task.timer(std::chrono::milliseconds(200));
    (void)task.update([](CodebaseGraphView& v, Cx& vcx) {
      v.zooming_ = false;
      vcx.notify();
    });
  });
  cx.notify();
}

// ---- Render.

ui::AnyElement CodebaseGraphView::render_canvas(float rem, Cx& cx) {
  if (mode_ == Mode::Treemap) {
    auto frame = ui::div()
                     .id("codebase-canvas")
                     .absolute()
                     .top(ui::px(treemap_top()))
                     .right(map_aside_ > 0 ? ui::px(map_aside_ + 0.75f * rem) : ui::rems(0.75f))
                     .bottom(ui::px(36))
                     .left(ui::rems(0.75f))
                     .overflow_hidden()
                     .rounded(ui::px(8))
                     .border_1()
                     .border_color(col(cx.app(), 2));
    if (!model_) return frame;
    TreemapPaintInputs in{model_,         focus_[0],      paint_, file_agents_, hovered_, selected_unit_,
                          hovered_agent_, selected_file_, tiles_, canvas_bounds_};
    return std::move(frame).child(
        ui::canvas([in = std::move(in)](ui::Bounds b, ui::Window& w, ui::App& app) { paint_treemap_canvas(in, b, w, app); })
            .size_full());
  }
  // While a pan or a wheel zoom lasts the links are drawn from one picture.
  GraphPaintInputs in{mode_,      dependency_layout_, architecture_layout_, model_, hovered_ ? hovered_ : selected_unit_,
                      hovered_,   transform_,         canvas_bounds_,       zooming_ || (drag_ && drag_->pan && drag_->moved),
                      links_picture_, links_aside_, links_layer_, ui::hsla(colours(cx.app()).app()), *toolbar_height_,
                      unit_marks_,    fitted_};
  return ui::div().id("codebase-canvas").absolute().inset(ui::px(0)).child(
      ui::canvas([in = std::move(in)](ui::Bounds b, ui::Window& w, ui::App& app) { paint_graph_canvas(in, b, w, app); })
          .size_full());
}

ui::AnyElement CodebaseGraphView::render_toolbar(Cx& cx) {
  auto& app = cx.app();
  auto weak = cx.weak_view();
  auto frame = [&](ui::Div d) {
    return std::move(d)
        .flex_row()
        .flex_none()
        .items_center()
        .gap(ui::px(2))
        .p(ui::px(2))
        .rounded(ui::px(8))
        .bg(col(app, 4))
        .text_size(ui::px(12))
        .whitespace_nowrap();
  };
  // The strip of one switch: a segment per choice, in table order.
  auto strip = [&](std::string_view prefix, std::span<const GraphChoice> choices, std::uint8_t current, ChoiceSetter setter) {
    auto d = frame(ui::div());
    views::ui::extend_children_from_items(d.child_elements(), choices, [&](const GraphChoice& choice, std::size_t i) {
      return render_choice_segment(choice, i, prefix, current, colours(app), weak, setter);
    });
    return d;
  };
  auto bar = ui::div()
                 .id("codebase-toolbar")
                 .absolute()
                 .top(ui::rems(0.75f))
                 .left(ui::rems(0.75f))
                 .right(search_below() ? ui::rems(0.75f) : ui::px(304))
                 .min_h(ui::px(32))
                 .flex_row()
                 // In a narrow window what does not fit goes on to a row below, whole.
                 .flex_wrap()
                 .items_center()
                 .gap(ui::rems(0.5f))
                 .child(strip("codebase-mode", kModeChoices, static_cast<std::uint8_t>(mode_),
                              [](CodebaseGraphView& v, std::uint8_t value, Cx& vcx) {
                                v.set_mode(static_cast<Mode>(std::min<std::uint8_t>(value, 2)), vcx);
                              }));
  const auto chain = cl::focus_chain(model_->root, focus());
  if (chain.size() >= 2) {
    std::string root_label = "Codebase";
    if (space_name_) {
      root_label = *space_name_;
    } else if (answer_) {
      std::string_view folder = answer_->folder;
      while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.remove_suffix(1);
      const auto cut = folder.find_last_of("/\\");
      const auto last = cut == std::string_view::npos ? folder : folder.substr(cut + 1);
      if (!last.empty()) root_label = std::string(last);
    }
    auto crumbs = floating(app, ui::div()
                                    .id("codebase-crumbs")
                                    .flex_row()
                                    .items_center()
                                    .gap(ui::px(2))
                                    .p(ui::px(2))
                                    .min_w(ui::px(0))
                                    .max_w(ui::relative(1))
                                    .overflow_hidden()
                                    .whitespace_nowrap())
                      .text_size(ui::px(12));
    for (std::size_t i = 0; i < chain.size(); ++i) {
      if (i) crumbs = std::move(crumbs).child(ui::div().text_color(col(app, 12)).child("/"));
      const bool last = i + 1 == chain.size();
      crumbs = std::move(crumbs).child(
          ui::div()
              .id("codebase-crumb-" + std::to_string(i))
              .min_w(ui::px(0))
              .h(ui::px(24))
              .px(ui::px(6))
              .flex_row()
              .items_center()
              .rounded(ui::px(6))
              .cursor_pointer()
              .hover(ui::HoverStyle().bg(col(app, 6)))
              .text_color(col(app, last ? 9 : 11))
              .font_weight(last ? 500 : 400)
              .on_click(cx.listener([path = i == 0 ? std::string() : chain[i]->path](CodebaseGraphView& v, const ui::ClickEvent&,
                                                                                       ui::Window&, Cx& vcx) { v.set_focus(path, vcx); }))
              .child(ui::text(i == 0 ? root_label : chain[i]->label).truncate()));
    }
    bar = std::move(bar).child(std::move(crumbs));
  }
  if (mode_ == Mode::Treemap) {
    bar = std::move(bar).child(ui::div().ml_auto().flex_none().child(strip(
        "codebase-paint", kPaintChoices, static_cast<std::uint8_t>(paint_), [](CodebaseGraphView& v, std::uint8_t value, Cx& vcx) {
          v.set_paint(static_cast<Paint>(std::min<std::uint8_t>(value, 3)), vcx);
        })));
  }
  // Measured where it is painted: a change of height lays the treemap out again below it.
  return std::move(bar).child(
      ui::canvas([cell = toolbar_height_](ui::Bounds b, ui::Window& w, ui::App&) {
        if (*cell == b.size.height) return;
        *cell = b.size.height;
        w.refresh();
      })
          .absolute()
          .top(ui::px(0))
          .left(ui::px(0))
          .size_full());
}

ui::AnyElement CodebaseGraphView::render_search(ui::Window& window, Cx& cx) {
  auto& app = cx.app();
  if (!search_input_) {
    auto input = app.new_view<ui::kit::InputState>([](auto&) {
      ui::kit::InputState s;
      s.placeholder("Search files\u2026");
      return s;
    });
    search_subscription_ = cx.template subscribe<ui::kit::InputChangeEvent>(
        input, [](CodebaseGraphView& v, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent& e, Cx& vcx) {
          v.search(e.text, vcx);
        });
    search_input_ = input;
  }
  (void)window;
  auto box = ui::div().id("codebase-search").absolute().right(ui::rems(0.75f));
  if (search_below())
    box = std::move(box).top(ui::px(12 + *toolbar_height_ + 8)).left(ui::rems(0.75f));
  else
    box = std::move(box).top(ui::rems(0.75f)).w(ui::px(280));
  box = std::move(box)
                 .flex_col()
                 .gap(ui::px(6))
                 // Before the field's own bindings: up, down and enter move through the matches.
                 .capture_key_down(cx.listener([](CodebaseGraphView& v, const ui::KeyDownEvent& e, ui::Window& w, Cx& vcx) {
                   if (e.keystroke.modifiers == core::Modifiers{} && v.on_search_key(e.keystroke.key, vcx)) w.stop_propagation();
                 }))
                 .child(floating(app, ui::div()
                                          .h(ui::px(32))
                                          .flex_row()
                                          .items_center()
                                          .gap(ui::rems(0.5f))
                                          .pl(ui::px(10))
                                          .pr(ui::rems(0.5f)))
                            .child(ui::make_icon("search", 14, col(app, 12)))
                            .child(ui::div().flex_1().flex_shrink().min_w(ui::px(0)).child(
                                ui::kit::text_input(*search_input_).id("codebase-search-input").appearance(false).text_size(12))));
  if (!matches_.empty()) {
    auto list = floating(app,
                         ui::div()
                             .id("codebase-matches")
                             .flex_col()
                             .max_h(ui::px(320))
                             .overflow_hidden()
                             .py(ui::rems(0.25f)),
                         8, Float::Raised);
    std::vector<ui::AnyElement> rows;
    render_match_rows(matches_, 0, rows, cx);
    list = std::move(list).children(std::move(rows));
    box = std::move(box).child(std::move(list));
  } else if (search_state_ != SearchState::Quiet) {
    // A search out again after a failure says so over it; a failure leaves the state quiet.
    const bool out = search_state_ == SearchState::Searching;
    box = std::move(box).child(floating(app,
                                        ui::div()
                                            .id(out ? "codebase-searching" : "codebase-no-match")
                                            .px(ui::rems(0.75f))
                                            .py(ui::rems(0.5f))
                                            .text_size(ui::px(12))
                                            .text_color(col(app, 12)),
                                        8, Float::Raised)
                                   .child(out ? "Searching\u2026" : "No file matches."));
  } else if (search_error_) {
    box = std::move(box).child(
        floating(app, ui::div().text_size(ui::px(12)), 8, Float::Raised)
            .child(ui::render_call_failed(app, "search the files", *search_error_,
                                              cx.listener([](CodebaseGraphView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) {
                                                v.search(v.search_query_, vcx);
                                              }),
                                              "codebase-search-failed")));
  }
  return box;
}

// One row per match, numbered from `start`: the file's icon, its name with its folder after it
// (the folder gives way first), and how many files import it; the pointer highlights a row and a
// press opens its file.
void CodebaseGraphView::render_match_rows(const std::vector<records::CodebaseFileMatch>& matches, std::size_t start,
                                          std::vector<ui::AnyElement>& out, Cx& cx) {
  auto& app = cx.app();
  for (std::size_t k = 0; k < matches.size(); ++k) {
    const std::size_t i = start + k;
    auto row = list_row("codebase-match-" + std::to_string(i))
                   .on_mouse_move(cx.listener([i](CodebaseGraphView& v, const ui::MouseMoveEvent&, ui::Window&, Cx& vcx) {
                     if (v.match_index_ == i) return;
                     v.match_index_ = i;
                     vcx.notify();
                   }))
                   .on_mouse_down(ui::MouseButton::Left,
                                  cx.listener([i](CodebaseGraphView& v, const ui::MouseDownEvent&, ui::Window& w, Cx& vcx) {
                                    w.stop_propagation();
                                    v.choose_match(i, vcx);
                                  }));
    for (auto& cell : file_match_cells(app, matches[k])) row = std::move(row).child(std::move(cell));
    if (i == match_index_) row = std::move(row).bg(col(app, 6));
    out.push_back(ui::AnyElement(std::move(row)));
  }
}

ui::AnyElement CodebaseGraphView::render_treemap_legend(Cx& cx) {
  auto& app = cx.app();
  const auto& node = cl::find_folder(model_->root, focus_[0]);
  auto bar = ui::div()
                 .id("codebase-legend")
                 .absolute()
                 .left(ui::rems(0.75f))
                 .right(ui::rems(0.75f))
                 .bottom(ui::px(0))
                 .h(ui::px(36))
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.75f))
                 .overflow_hidden()
                 .text_size(ui::px(12))
                 .text_color(col(app, 11))
                 .child(ui::div().flex_none().text_color(col(app, 12)).child(std::to_string(node.file_count) + " files \u00b7 " +
                                                                            std::to_string(node.lines) + " lines"));
  switch (paint_) {
    case Paint::Changes:
      return std::move(bar)
          .child(render_legend_entry(colours(app), col(app, 18, 0.6f), "Changed on the branch", true, node.changed))
          .child(render_legend_entry(colours(app), col(app, 14, 0.7f), "Written by agents", true, node.written));
    case Paint::Agents: {
      // Agents whose files are still being matched have not been found to write nothing.
      if (shown_agents_.empty() && !agents_.empty()) return bar;
      if (shown_agents_.empty())
        return std::move(bar).child(ui::div().text_color(col(app, 12)).child("No agent of this space wrote a file yet."));
      const auto counts = count_files_by_writer(*file_agents_, 0, shown_agents_.size());
      for (std::size_t k = 0; k < shown_agents_.size(); ++k) {
        const std::uint64_t count = counts[k];
        if (count == 0) continue;
        const bool lit = hovered_agent_ == k;
        auto chip = ui::div()
                        .id("codebase-agent-" + std::to_string(k))
                        .h(ui::px(24))
                        .px(ui::px(6))
                        .flex_row()
                        .items_center()
                        .gap(ui::px(6))
                        .min_w(ui::px(0))
                        .rounded(ui::px(6))
                        .hover(ui::HoverStyle().bg(col(app, 6)))
                        .on_hover(cx.listener([k](CodebaseGraphView& v, const bool& in, ui::Window&, Cx& vcx) {
                          v.hovered_agent_ = in ? std::optional(k) : std::nullopt;
                          vcx.notify();
                        }))
                        .child(ui::div().w(ui::px(10)).h(ui::px(10)).flex_none().rounded(ui::px(2)).bg(col(app, agent_colour_entry(k))))
                        .child(ui::div().max_w(ui::px(180)).child(ui::text(shown_agents_[k].label.empty() ? "Agent" : shown_agents_[k].label).truncate()))
                        .child(ui::div().text_color(col(app, 12)).child(std::to_string(count)));
        if (lit) chip = std::move(chip).bg(col(app, 6)).text_color(col(app, 9));
        bar = std::move(bar).child(std::move(chip));
      }
      return bar;
    }
    case Paint::Language: {
      const bool light = !colours(app).is_dark;
      for (auto [label, sample] : {std::pair{"TypeScript", "x.ts"}, {"JavaScript", "x.js"}, {"Rust", "x.rs"}}) {
        const auto type = state::code_view::file_icon_for_name(sample);
        const auto colour = code_view::parse_file_type_color(light ? type.light : type.dark).value_or(col(app, 12));
        bar = std::move(bar).child(render_legend_entry(colours(app), colour.scale_alpha(0.6f), label, false, 0));
      }
      return bar;
    }
    case Paint::Imported:
      return std::move(bar).child(
          render_legend_entry(colours(app), col(app, 26, 0.6f), "The more files import it, the deeper", false, 0));
  }
  return bar;
}

ui::AnyElement CodebaseGraphView::render_graph_key(Cx& cx) {
  auto& app = cx.app();
  auto box = floating(app, ui::div()
                                 .id("codebase-key")
                                 .absolute()
                                 .left(ui::rems(0.75f))
                                 .bottom(ui::rems(0.75f))
                                 .max_w(ui::px(420))
                                 .p(ui::rems(0.5f))
                                 .flex_col()
                                 .gap(ui::rems(0.25f)))
                 .text_size(ui::px(12))
                 .text_color(col(app, 11));
  auto faint = [&](std::string text) { return ui::div().text_color(col(app, 12)).child(std::move(text)); };
  if (mode_ == Mode::Dependencies) {
    const std::uint64_t changed = model_->root.changed;
    box = std::move(box)
        .child(render_key_row(ui::div().w(ui::px(10)).h(ui::px(10)).rounded(ui::px(9999)).border_1().border_color(col(app, 12)),
                              "A module (folder), sized by its files"))
        .child(render_key_row(ui::div().w(ui::px(10)).h(ui::px(10)).rounded(ui::px(9999)).bg(col(app, 18, 0.6f)),
                              "Share changed on the branch \u00b7 " + std::to_string(changed)))
        .child(ui::div()
                   .flex_row()
                   .items_center()
                   .gap(ui::rems(0.5f))
                   .child(make_line_mark(col(app, 25)))
                   .child("Imports")
                   .child(make_line_mark(col(app, 26)))
                   .child("Imported by"))
        .child(faint(std::to_string(dependency_layout_->units.size()) + " modules \u00b7 " +
                     std::to_string(dependency_layout_->edges.size()) + " links \u00b7 double click to open one"));
    return with_agent_chips(std::move(box), dependency_layout_->agents, app);
  }
  const auto cycles = architecture_layout_->cycle_links;
  auto bar = [&](std::size_t entry) { return ui::div().w(ui::px(16)).h(ui::px(6)).rounded(ui::px(9999)).bg(col(app, entry)); };
  box = std::move(box)
      .child(ui::div().child("Layers by dependency, found from the imports"))
      .child(faint("Top: nothing here imports it \u00b7 Base: imports nothing here"))
      .child(ui::div()
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.5f))
                 .child(bar(18))
                 .child("Changed")
                 .child(bar(14))
                 .child("Written by agents"))
      .child(render_key_row(ui::div().w(ui::px(16)).h(ui::px(1)).border_t(1).border_dashed().border_color(col(app, 17)),
                            cycles == 1 ? "1 link closes a cycle" : std::to_string(cycles) + " links close a cycle"))
      .child(faint(focus_[2].empty() ? "Double click a package to see its modules"
                                     : "Modules of this folder \u00b7 double click to open one"));
  return with_agent_chips(std::move(box), architecture_layout_->agents, app);
}

std::optional<ui::AnyElement> next_legend_row(LegendRowCursor& cursor, const theme::ThemeColors& colors) {
  while (cursor.at < cursor.groups.size()) {
    const std::size_t i = cursor.at++;
    if (std::ranges::find(cursor.in_use, i) == cursor.in_use.end()) continue;
    return ui::AnyElement(ui::div()
        .id("codebase-key-agent-" + std::to_string(i))
        .flex_row()
        .items_center()
        .gap(ui::px(6))
        .min_w(ui::px(0))
        .child(ui::div().w(ui::px(8)).h(ui::px(8)).flex_none().rounded(ui::px(9999)).bg(theme_colour(colors, agent_colour_entry(i))))
        .child(ui::div().max_w(ui::px(180)).child(ui::text(cursor.groups[i].label).truncate())));
  }
  return std::nullopt;
}

ui::Div CodebaseGraphView::with_agent_chips(ui::Div box, const std::vector<std::vector<std::size_t>>& unit_agents,
                                            ui::App& app) const {
  // The agents that wrote a file of a unit drawn, in the order of the space's agents.
  const std::vector<std::size_t> in_use = flatten_reference_lists(std::span(unit_agents));
  LegendRowCursor cursor{shown_agents_, 0, in_use};
  auto chips = ui::div().id("codebase-key-agents").flex_row().flex_wrap().gap(ui::rems(0.5f));
  bool any = false;
  while (auto row = next_legend_row(cursor, colours(app))) {
    any = true;
    chips = std::move(chips).child(std::move(*row));
  }
  if (!any) return box;
  return std::move(box).child(std::move(chips));
}

std::optional<ui::AnyElement> CodebaseGraphView::render_tooltip(Cx& cx) {
  if (!model_ || !pointer_ || !hovered_ || !*canvas_bounds_) return std::nullopt;
  const auto tile = tile_at(*hovered_);
  if (!tile) return std::nullopt;
  auto& app = cx.app();
  std::string title, detail;
  ui::AnyElement icon = ui::make_icon("folder", 14, col(app, 11));
  if (tile->file) {
    const std::size_t f = *tile->file;
    const auto& file = model_->files[f];
    title = file.path;
    detail = std::to_string(file.lines) + " lines \u00b7 imported by " + std::to_string(model_->importers[f].size()) +
             " \u00b7 imports " + std::to_string(model_->imports[f].size());
    if (file.changed) detail += " \u00b7 changed";
    if (file.written) detail += " \u00b7 written by agents";
    icon = code_view::make_file_type_icon(app, file.path, 14);
  } else {
    title = tile->label + "/";
    detail = "Click to open this folder";
  }
  // Beside the pointer and kept inside the treemap: 14 right of and below it, moved back left and
  // up where the tip would pass the canvas's right or bottom edge.
  const ui::Size canvas = (*canvas_bounds_)->size;
  const auto inside = [](float at, float room) { return std::isnan(room) ? at : std::max(std::min(at, room), 0.0f); };
  const float left = inside(pointer_->x + 14, canvas.width - 330);
  const float top = inside(pointer_->y + 14, canvas.height - 50);
  auto tip = floating(app,
                      ui::div()
                          .id("codebase-tooltip")
                          .absolute()
                          .left(ui::px(left + 12))
                          .top(ui::px(top + treemap_top()))
                          .flex_col()
                          .max_w(ui::px(320))
                          .px(ui::rems(0.5f))
                          .py(ui::rems(0.25f)),
                      6, Float::Raised)
                 .text_size(ui::px(12))
                 .child(ui::div()
                            .flex_row()
                            .items_center()
                            .gap(ui::px(6))
                            .child(std::move(icon))
                            .child(ui::div().min_w(ui::px(0)).font_weight(500).text_color(col(app, 9)).child(ui::text(title).truncate())))
                 .child(ui::div().text_color(col(app, 12)).child(ui::text(detail).truncate()));
  return ui::AnyElement(std::move(tip));
}

// The rows of a file panel's list, appended to its section: a search match's cells, then a button
// that shows the file in the graph; a click opens the file. Ids carry the section's title, so both
// lists of a panel number from 0.
ui::AnyElement render_match_rows(ui::App& app, const std::string& title,
                                     const std::vector<records::CodebaseFileMatch>& matches,
                                     ui::Context<CodebaseGraphView>& cx, ui::Div section) {
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const auto& m = matches[i];
    const std::string id = "codebase-" + title + "-" + std::to_string(i);
    auto show = ui::div()
                    .id(id + "-show")
                    .w(ui::px(24))
                    .h(ui::px(24))
                    .flex_none()
                    .flex_row()
                    .items_center()
                    .justify_center()
                    .rounded(ui::px(6))
                    .opacity(0)
                    .hover(ui::HoverStyle().bg(col(app, 5)))
                    .on_mouse_down(ui::MouseButton::Left,
                                   cx.listener([path = m.path](CodebaseGraphView& v, const ui::MouseDownEvent&, ui::Window& w, Cx& vcx) {
                                     w.stop_propagation();
                                     v.reveal_file(path, vcx);
                                   }))
                    .child(ui::make_icon("fit", 12, col(app, 11)));
    auto row =
        ui::div()
            .id(id)
            .group("row")
            .h(ui::px(28))
            .pl(ui::rems(0.75f))
            .pr(ui::px(6))
            .flex_row()
            .items_center()
            .gap(ui::rems(0.5f))
            .cursor_pointer()
            .text_size(ui::px(12))
            .hover(ui::HoverStyle().bg(col(app, 6)))
            .on_click(cx.listener([path = m.path](CodebaseGraphView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) {
              codebase::open_list_row(v, path, vcx);
            }));
    for (auto& cell : file_match_cells(app, m)) row = std::move(row).child(std::move(cell));
    section = std::move(section).child(std::move(row).child(ui::attach_element_tooltip(
        ui::reveal_on_group_hover(std::move(show), "row"), id + "-show", ui::build_text_tooltip_owned("Show in graph"))));
  }
  return section;
}


std::vector<const cl::UnitDisc*> CodebaseGraphView::collect_group_positions(std::span<const cl::UnitDisc> positions,
                                                                         std::span<const std::string> groups,
                                                                         std::string_view group) {
  std::vector<const cl::UnitDisc*> out;
  const std::size_t n = std::min(positions.size(), groups.size());
  for (std::size_t i = 0; i < n; ++i)
    if (groups[i] == group) out.push_back(&positions[i]);
  return out;
}

std::vector<std::uint64_t> CodebaseGraphView::count_files_by_writer(const cl::WriterIndex& index, std::size_t first,
                                                                  std::size_t last) {
  std::vector<std::uint64_t> out(last > first ? last - first : 0, 0);
  std::unordered_set<std::size_t> seen;
  for (const auto& [file, writers] : index) {
    seen.clear();
    for (std::size_t w : writers)
      if (w >= first && w < last && seen.insert(w).second) ++out[w - first];
  }
  return out;
}

void CodebaseGraphView::sort_by_weight_descending(std::vector<cl::WeightedNode>& pairs) {
  std::ranges::stable_sort(pairs, [](const cl::WeightedNode& a, const cl::WeightedNode& b) { return a.second > b.second; });
}

std::vector<cl::WeightedNode> CodebaseGraphView::collect_importers(std::span<const cl::UnitEdge> links, std::size_t node) {
  std::vector<cl::WeightedNode> out;
  for (const cl::UnitEdge& l : links)
    if (l.to == node) out.emplace_back(l.from, l.count);
  return out;
}

std::vector<cl::WeightedNode> CodebaseGraphView::collect_imports(std::span<const cl::UnitEdge> links, std::size_t node) {
  std::vector<cl::WeightedNode> out;
  for (const cl::UnitEdge& l : links)
    if (l.from == node) out.emplace_back(l.to, l.count);
  return out;
}

std::vector<ui::AnyElement> CodebaseGraphView::build_placeholder_bars(ui::App& app, std::initializer_list<float> fractions) {
  // The graph view keeps its pixel lengths at every zoom, as the rest of its panels do.
  const ui::Look look(app);
  std::vector<ui::AnyElement> out;
  for (const float fraction : fractions)
    out.emplace_back(ui::div().h(ui::px(20)).px(ui::rems(0.75f)).flex_row().items_center().child(
        ui::div().h(ui::px(10)).w(ui::relative(fraction)).rounded(ui::px(4)).bg(ui::hsla(look.c().control()))));
  return out;
}

ui::AnyElement render_file_links_section(ui::App& app, std::string title, ui::Hsla accent,
                                         const std::vector<records::CodebaseFileMatch>* list, std::string empty,
                                         ui::Context<CodebaseGraphView>& cx) {
  auto section = ui::div().flex_col().pb(ui::rems(0.5f)).child(
      render_legend_row(app, title, accent, list ? std::optional<std::uint64_t>(list->size()) : std::nullopt));
  if (!list) {
    for (auto& bar : CodebaseGraphView::build_placeholder_bars(app, {0.75f, 0.5f, 0.65f})) section = std::move(section).child(std::move(bar));
    return section;
  }
  if (list->empty()) return std::move(section).child(empty_text(app, std::move(empty)));
  return render_match_rows(app, title, *list, cx, std::move(section));
}

// One row per folder that the unit imports or is imported by (its position among the units, and
// how many imports join them); a click opens that folder's own panel.
ui::AnyElement render_module_links_section(ui::App& app, std::string title, ui::Hsla accent,
                                           std::vector<std::pair<std::size_t, std::uint64_t>> groups,
                                           const std::function<std::string(std::size_t)>& name_of, std::string empty,
                                           ui::Context<CodebaseGraphView>& cx) {
  CodebaseGraphView::sort_by_weight_descending(groups);
  auto section = ui::div().flex_col().pb(ui::rems(0.5f)).child(render_legend_row(app, title, accent, groups.size()));
  if (groups.empty()) return std::move(section).child(empty_text(app, std::move(empty)));
  for (auto& row : CodebaseGraphView::render_folder_group_rows(std::move(groups), title, name_of, cx.weak_view(), app))
    section = std::move(section).child(std::move(row));
  return section;
}

std::vector<ui::AnyElement> CodebaseGraphView::render_folder_group_rows(
    std::vector<std::pair<std::size_t, std::uint64_t>> groups, const std::string& title,
    const std::function<std::string(std::size_t)>& name_of, const ui::WeakView<CodebaseGraphView>& weak, ui::App& app) {
  std::vector<ui::AnyElement> rows;
  rows.reserve(groups.size());
  for (const auto& [unit, count] : groups)
    rows.push_back(ui::AnyElement(
        list_row("codebase-group-" + title + "-" + std::to_string(unit))
            .hover(ui::HoverStyle().bg(col(app, 6)))
            .on_click([weak, unit](const ui::ClickEvent&, ui::Window&, ui::App& a) {
              (void)weak.update(a, [&](CodebaseGraphView& v, ui::Context<CodebaseGraphView>& vcx) { v.select_unit(unit, vcx); });
            })
            .child(ui::make_icon("folder", 14, col(app, 11)))
            .child(ui::div().flex_1().flex_shrink().min_w(ui::px(0)).text_color(col(app, 9)).child(ui::text(name_of(unit)).truncate()))
            .child(ui::div().flex_none().text_color(col(app, 12)).child(std::to_string(count)))));
  return rows;
}

ui::AnyElement CodebaseGraphView::render_file_panel(Cx& cx) {
  auto& app = cx.app();
  const std::string& path = *selected_file_;
  auto [folder, name] = split_path(path);
  const bool loaded = file_detail_ && file_detail_->path == path;
  auto actions = ui::div()
                     .flex_row()
                     .items_center()
                     .gap(ui::rems(0.5f))
                     .px(ui::rems(0.75f))
                     .py(ui::rems(0.5f))
                     .text_size(ui::px(12))
                     .text_color(col(app, 11))
                     .child(ui::render_button(app, "codebase-file-open", "open", "Open file", ui::ButtonStyle::Control)
                                .on_click(cx.listener([](CodebaseGraphView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) {
                                  if (v.selected_file_) v.open_file(*v.selected_file_, vcx);
                                })));
  if (loaded) actions = std::move(actions).child(ui::div().ml_auto().child(std::to_string(file_detail_->lines) + " lines"));
  auto header = ui::div()
                    .flex_col()
                    .child(panel_header(app, code_view::make_file_type_icon(app, path, 16), name,
                                        folder.empty() ? "at the root" : folder, std::nullopt,
                                        panel_close_button(app, "codebase-file-close")
                                            .on_click(cx.listener([](CodebaseGraphView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) {
                                              v.select_file(std::nullopt, vcx);
                                            }))))
                    .child(std::move(actions));
  std::vector<ui::AnyElement> items;
  if (!loaded && file_detail_error_) {
    items.push_back(ui::AnyElement(ui::div().px(ui::rems(0.75f)).py(ui::rems(0.5f)).child(ui::render_call_failed(
        app, "load what the file imports", *file_detail_error_,
        cx.listener([](CodebaseGraphView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) { v.retry_file_detail(vcx); }),
        "codebase-file-failed"))));
    return render_side_panel(app, "codebase-file-panel", treemap_top(), ui::px(36), file_panel_width_, std::move(header),
                             std::move(items), file_panel_scroll_, panel_pointer(cx));
  }
  items.push_back(render_file_links_section(app, "Imported by", col(app, 26), loaded ? &file_detail_->importers : nullptr,
                                            "Nothing imports it.", cx));
  items.push_back(render_file_links_section(app, "Imports", col(app, 25), loaded ? &file_detail_->imports : nullptr,
                                            "It imports nothing of the space.", cx));
  // It ends where the map does, so the legend under the map keeps the whole width.
  return render_side_panel(app, "codebase-file-panel", treemap_top(), ui::px(36), file_panel_width_, std::move(header),
                           std::move(items), file_panel_scroll_, panel_pointer(cx));
}

std::optional<ui::AnyElement> CodebaseGraphView::render_group_panel(Cx& cx) {
  if (!selected_unit_ || *selected_unit_ >= unit_count()) return std::nullopt;
  auto& app = cx.app();
  const std::size_t n = *selected_unit_;
  std::string title, subtitle;
  std::uint64_t files = 0, lines = 0, changed = 0;
  const std::vector<cl::UnitEdge>* edges = nullptr;
  std::vector<std::string> names;  // what a row of the link lists calls a unit, by its index
  if (mode_ == Mode::Dependencies) {
    const auto& l = *dependency_layout_;
    const auto& u = l.units[n];
    title = l.labels[n];
    subtitle = u.loose ? "Files directly in " + (u.path.empty() ? std::string("the root") : u.path) : u.path;
    files = u.files.size(), lines = u.lines, changed = u.changed;
    edges = &l.edges;
    names = collect_node_folders(l.units);
  } else {
    const auto& l = *architecture_layout_;
    const auto& u = l.units[n];
    title = u.label;
    subtitle = u.id;
    files = u.files.size(), lines = u.lines, changed = u.changed;
    edges = &l.edges;
    names = collect_node_paths(l.units);
  }
  const std::function<std::string(std::size_t)> name_of = [&names](std::size_t i) { return names[i]; };
  auto importers = collect_importers(*edges, n);
  auto imports = collect_imports(*edges, n);
  auto header = panel_header(
      app, ui::make_icon("folder", 16, col(app, 11)), title, subtitle,
      ui::AnyElement(ui::div().text_size(ui::px(12)).text_color(col(app, 11)).pt(ui::rems(0.25f)).child(
          std::to_string(files) + " files \u00b7 " + std::to_string(lines) + " lines \u00b7 " + std::to_string(changed) +
          " changed")),
      panel_close_button(app, "codebase-group-close")
          .on_click(cx.listener([](CodebaseGraphView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) {
            v.select_unit(std::nullopt, vcx);
          })));
  std::vector<ui::AnyElement> items;
  items.push_back(render_module_links_section(app, "Imported by", col(app, 26), std::move(importers), name_of,
                                              "Nothing here imports it.", cx));
  items.push_back(render_module_links_section(app, "Imports", col(app, 25), std::move(imports), name_of,
                                              "It imports nothing here.", cx));
  return render_side_panel(app, "codebase-group-panel", treemap_top(), ui::rems(0.75f), kSidePanelWidth, std::move(header),
                           std::move(items), group_panel_scroll_, panel_pointer(cx));
}

ui::AnyElement CodebaseGraphView::render(ui::Window& window, Cx& cx) {
  auto& app = cx.app();
  if (error_ && !answer_) {
    // The view is kept while its page lives, and only the host's word on a change loads it
    // again: without a way to ask once more, a failed load would stay for as long as the page.
    std::vector<ui::AnyElement> why;
    why.push_back(ui::AnyElement(
        ui::div()
            .flex_col()
            .items_center()
            .gap(ui::rems(0.75f))
            .child(ui::div().id("codebase-error").text_color(col(app, 11)).child(*error_))
            .child(ui::render_retry_button("codebase-retry", cx.listener([](CodebaseGraphView& v, const ui::ClickEvent&,
                                                                          ui::Window&, Cx& vcx) {
              // Coming again, as on the first load.
              v.error_.reset();
              v.load(vcx);
              vcx.notify();
            })))));
    return ui::div().id("codebase-graph").size_full().child(
        ui::render_empty_state(app, "graph", "The graph could not be read", {}, std::move(why)));
  }
  if (answer_ && answer_->files.empty())
    return ui::div().id("codebase-graph").size_full().child(
        ui::render_empty_state(app, "graph", "No source files",
                                   {"The graph maps TypeScript, JavaScript and Rust files; this space has none."}, {}));
  ensure_layout(cx);
  place_map_beside_panel(window.rem_size());
  ui::Cursor cursor = ui::Cursor::Arrow;
  if (drag_ && drag_->moved) cursor = ui::Cursor::ClosedHand;
  else if (hovered_) cursor = ui::Cursor::PointingHand;
  else if (mode_ != Mode::Treemap) cursor = ui::Cursor::OpenHand;
  auto surface = ui::div()
                     .id("codebase-graph")
                     .relative()
                     .size_full()
                     .overflow_hidden()
                     .bg(ui::hsla(colours(app).app()))
                     .cursor(cursor)
                     .on_mouse_move(cx.listener([](CodebaseGraphView& v, const ui::MouseMoveEvent& e, ui::Window&, Cx& vcx) {
                       v.on_mouse_move(e, vcx);
                     }))
                     // Moves stop coming once the pointer is off the map: what it hovered is let go here.
                     .on_hover(cx.listener([](CodebaseGraphView& v, const bool& in, ui::Window&, Cx& vcx) {
                       if (!in) v.on_pointer_left(vcx);
                     }))
                     .on_mouse_down(ui::MouseButton::Left,
                                    cx.listener([](CodebaseGraphView& v, const ui::MouseDownEvent& e, ui::Window&, Cx& vcx) {
                                      v.on_mouse_down(e, vcx);
                                    }))
                     .on_mouse_up(ui::MouseButton::Left,
                                  cx.listener([](CodebaseGraphView& v, const ui::MouseUpEvent& e, ui::Window&, Cx& vcx) {
                                    v.on_mouse_up(e, vcx);
                                  }))
                     .on_mouse_up_out(ui::MouseButton::Left,
                                      cx.listener([](CodebaseGraphView& v, const ui::MouseUpEvent&, ui::Window&, Cx&) { v.drag_.reset(); }))
                     .on_scroll_wheel(cx.listener([](CodebaseGraphView& v, const ui::ScrollWheelEvent& e, ui::Window&, Cx& vcx) {
                       v.zoom_at_pointer(e, vcx);
                     }))
                     .child(render_canvas(window.rem_size(), cx));
  if (load_slow_ && !answer_ && !error_)
    surface = std::move(surface).child(ui::div().absolute().inset(ui::px(0)).flex_row().items_center().justify_center().child(
        ui::render_still_waiting(app, "codebase-waiting", "the codebase")));
  if (mode_ == Mode::Treemap && model_) surface = std::move(surface).child(render_treemap_legend(cx));
  if ((mode_ == Mode::Dependencies && dependency_layout_) || (mode_ == Mode::Architecture && architecture_layout_))
    surface = std::move(surface).child(render_graph_key(cx));
  if (model_) surface = std::move(surface).child(render_toolbar(cx));
  if (mode_ == Mode::Treemap && selected_file_) surface = std::move(surface).child(render_file_panel(cx));
  // Over the file panel, since a tip kept inside a narrow map reaches past it onto the panel, and
  // under the search's list, which lies over the map.
  if (mode_ == Mode::Treemap)
    if (auto tip = render_tooltip(cx)) surface = std::move(surface).child(std::move(*tip));
  surface = std::move(surface).child(render_search(window, cx));
  if (mode_ != Mode::Treemap)
    if (auto panel = render_group_panel(cx)) surface = std::move(surface).child(std::move(*panel));
  if (answer_ && answer_->truncated)
    surface = std::move(surface).child(
        ui::div()
            .id("codebase-truncated")
            .absolute()
            .left(ui::px(0))
            .right(ui::px(0))
            .bottom(ui::px(48))
            .flex_row()
            .justify_center()
            .child(ui::div()
                       .rounded(ui::px(8))
                       .border_1()
                       .border_color(col(app, 3))
                       .bg(col(app, 1))
                       .px(ui::rems(0.75f))
                       .py(ui::rems(0.5f))
                       .text_size(ui::px(12))
                       .text_color(col(app, 11))
                       .child("Only the first " + std::to_string(answer_->files.size()) + " source files were read.")));
  return surface;
}

ui::AnyView build_codebase_graph_view(const api::client::Client& api, const std::string& space_id, const GraphInputs& inputs,
                                      ui::App& app) {
  auto view = app.new_view<CodebaseGraphView>(
      [&](auto& cx) { return CodebaseGraphView(api, space_id, resolve_prefs_path(), cx); });
  view.update(app, [&](CodebaseGraphView& v, Cx& cx) { v.apply_page_inputs(inputs, cx); });
  return ui::AnyView(view);
}

}  // namespace views::codebase_graph

namespace views::codebase {

void open_list_row(codebase_graph::CodebaseGraphView& view, const std::string& path,
                   ui::Context<codebase_graph::CodebaseGraphView>& cx) {
  view.open_file(path, cx);
}

}  // namespace views::codebase
