#include "views/codebase_graph/graph_view.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "api/client_code.hpp"
#include "state/page_prefs.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/code_view.hpp"
#include "views/host_call.hpp"
#include "views/task_frame.hpp"

namespace views::codebase_graph {

using blocks::hsla;
using blocks::Look;
using records::CodebaseGraphPaint;
using Cx = ui::Context<CodebaseGraphView>;
namespace layout = state::codebase_layout;

namespace {

constexpr CodebaseGraphPaint kPaints[] = {CodebaseGraphPaint::Changes, CodebaseGraphPaint::Language,
                                          CodebaseGraphPaint::Imported};
constexpr std::string_view kPaintLabels[] = {"Changes", "Language", "Imported"};

ui::Hsla entry_color(const theme::ThemeColors& c, std::size_t entry) {
  return hsla(c.entries[std::min(entry, theme::kEntryCount - 1)]);
}

std::size_t paint_index(CodebaseGraphPaint paint) {
  for (std::size_t i = 0; i < std::size(kPaints); ++i)
    if (kPaints[i] == paint) return i;
  return 0;
}

std::string with_thousands(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

}  // namespace

std::shared_ptr<const CodebaseGraphData> derive_graph_data(records::CodebaseFiles files) {
  auto data = std::make_shared<CodebaseGraphData>();
  const std::size_t n = files.files.size();
  data->outgoing.resize(n);
  data->incoming.resize(n);
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
  for (const auto& [from, to] : files.links) {
    if (from >= n || to >= n || from == to || !seen.insert({from, to}).second) continue;
    data->outgoing[from].push_back(static_cast<std::size_t>(to));
    data->incoming[to].push_back(static_cast<std::size_t>(from));
  }
  for (const auto& in : data->incoming) data->most_imported = std::max<std::uint64_t>(data->most_imported, in.size());
  data->tree = layout::build_folder_tree(files.files);
  data->files = std::move(files);
  return data;
}

TilePaint tile_paint(CodebaseGraphPaint paint, const records::CodebaseMapFile& file, std::uint64_t importers,
                     std::uint64_t most_imported) {
  switch (paint) {
    case CodebaseGraphPaint::Changes:
      if (file.written) return {false, 14, 0.7f};
      if (file.changed) return {false, 18, 0.6f};
      return {false, 12, 0.12f};
    case CodebaseGraphPaint::Language: return {true, 12, 0.45f};
    case CodebaseGraphPaint::Imported: {
      const double m = static_cast<double>(std::max<std::uint64_t>(most_imported, 1));
      return {false, 26, static_cast<float>(0.06 + 0.8 * std::sqrt(static_cast<double>(importers) / m))};
    }
    case CodebaseGraphPaint::Agents: break;
  }
  // No agent works on a file the view knows of: every tile is faint.
  return {false, 12, 0.1f};
}

CodebaseGraphView::CodebaseGraphView(api::client::Client api, std::string space_id, std::filesystem::path prefs_path,
                                     Cx& cx)
    : api_(std::move(api)), space_id_(std::move(space_id)), prefs_path_(std::move(prefs_path)) {
  if (!prefs_path_.empty()) {
    const auto prefs = state::page_prefs::load_codebase_graph_prefs(prefs_path_);
    // The agents colouring needs the agents of each file, which this view does not have.
    if (prefs.paint != CodebaseGraphPaint::Agents) paint_ = prefs.paint;
  }
  reload(cx);
}

void CodebaseGraphView::reload(Cx& cx) {
  loading_ = true;
  load_ = tasks::start_view_task(
      cx, [api = api_, space = space_id_] { return api::client::get_codebase_graph_files(api, space); },
      [](CodebaseGraphView& v, core::Result<records::CodebaseFiles> answer, Cx& vcx) {
        v.loading_ = false;
        if (!answer) {
          // What was shown stays; the line above it says why it is not fresh.
          v.error_ = answer.error().message();
        } else {
          v.error_.reset();
          if (!v.data_ || v.data_->files != *answer) {
            v.data_ = derive_graph_data(std::move(*answer));
            if (v.selected_ && *v.selected_ >= v.data_->files.files.size()) v.selected_.reset();
          }
        }
        vcx.notify();
      });
  cx.notify();
}

void CodebaseGraphView::apply_page_inputs(GraphInputs inputs, Cx& cx) {
  if (inputs_ == inputs) return;
  inputs_ = std::move(inputs);
  cx.notify();
}

void CodebaseGraphView::set_entries(std::vector<GraphEntry> entries, Cx& cx) {
  if (inputs_.entries == entries) return;
  inputs_.entries = std::move(entries);
  cx.notify();
}

void CodebaseGraphView::set_paint(CodebaseGraphPaint paint, Cx& cx) {
  if (paint_ == paint) return;
  paint_ = paint;
  if (!prefs_path_.empty()) {
    auto prefs = state::page_prefs::load_codebase_graph_prefs(prefs_path_);
    prefs.paint = paint;
    // A failed write keeps the colouring for this view; the next one opens with the stored one.
    (void)state::page_prefs::save_codebase_graph_prefs(prefs, prefs_path_);
  }
  cx.notify();
}

void CodebaseGraphView::open_folder(std::string path, Cx& cx) {
  folder_ = std::move(path);
  selected_.reset();
  cx.notify();
}

void CodebaseGraphView::select_file(std::optional<std::size_t> file, Cx& cx) {
  selected_ = selected_ == file ? std::nullopt : file;
  cx.notify();
}

ui::AnyElement CodebaseGraphView::render_bar(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  auto crumbs = ui::div().flex_row().items_center().gap(look.px(4)).min_w(ui::px(0)).text_size(look.px(13));
  std::vector<std::pair<std::string, std::string>> parts;  // (label, path)
  parts.emplace_back(inputs_.label.value_or("Code"), "");
  if (data_) {
    // Only the folders that exist: a folder that went away shows its deepest remaining parent.
    const auto& shown = layout::find_folder(data_->tree, folder_);
    std::size_t start = 0;
    const std::string& path = shown.path;
    while (start < path.size()) {
      auto slash = path.find('/', start);
      if (slash == std::string::npos) slash = path.size();
      parts.emplace_back(path.substr(start, slash - start), path.substr(0, slash));
      start = slash + 1;
    }
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (i > 0) crumbs = std::move(crumbs).child(blocks::make_icon("chevron", look.zoomed(12), hsla(c.fg_faint())));
    auto crumb = ui::div()
                     .id("codebase-crumb-" + std::to_string(i))
                     .flex_none()
                     .px(look.px(4))
                     .rounded(look.px(4))
                     .text_color(hsla(last ? c.fg() : c.fg_subtle()))
                     .child(parts[i].first);
    if (!last)
      crumb = std::move(crumb).cursor_pointer().hover(ui::HoverStyle().bg(hsla(c.hover()))).on_click(
          cx.listener([path = parts[i].second](CodebaseGraphView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) {
            v.open_folder(path, vcx);
          }));
    crumbs = std::move(crumbs).child(std::move(crumb));
  }

  std::string summary;
  if (data_) {
    std::uint64_t lines = 0;
    for (const auto& f : data_->files.files) lines += f.lines;
    summary = with_thousands(data_->files.files.size()) + (data_->files.files.size() == 1 ? " file · " : " files · ") +
              with_thousands(lines) + " lines";
    if (data_->files.truncated) summary += " · only the first files";
  }
  std::vector<blocks::SegmentItem> paints;
  for (auto label : kPaintLabels) paints.push_back({std::nullopt, std::string(label), std::nullopt, nullptr, false});
  return ui::div()
      .id("codebase-bar")
      .flex_row()
      .flex_none()
      .items_center()
      .justify_between()
      .gap(look.px(12))
      .h(look.px(40))
      .px(look.px(12))
      .border_b(1)
      .border_color(hsla(c.line()))
      .child(std::move(crumbs))
      .child(ui::div()
                 .flex_row()
                 .items_center()
                 .gap(look.px(12))
                 .flex_none()
                 .child(ui::div().id("codebase-summary").text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(summary))
                 .child(blocks::render_segmented_control(
                     cx.app(), "codebase-paint", std::move(paints), paint_index(paint_), false,
                     [weak = cx.weak_view()](std::size_t index, ui::Window&, ui::App& app) {
                       (void)weak.update(app, [index](CodebaseGraphView& v, Cx& vcx) {
                         v.set_paint(kPaints[std::min(index, std::size(kPaints) - 1)], vcx);
                       });
                     })));
}

ui::AnyElement CodebaseGraphView::render_map(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // The map fills what the view leaves it; its size is known after a frame, and a new size asks
  // for one more.
  auto map = ui::div()
                 .id("codebase-map")
                 .relative()
                 .flex_1()
                 .min_h(ui::px(0))
                 .overflow_hidden()
                 .child(ui::canvas([cell = map_size_](ui::Bounds b, ui::Window& w, ui::App&) {
                          if (!*cell || **cell != b.size) {
                            *cell = b.size;
                            w.refresh();
                          }
                        })
                            .absolute()
                            .size_full());
  if (!*map_size_ || !data_) return map;
  const ui::Size size = **map_size_;
  const auto& shown = layout::find_folder(data_->tree, folder_);
  if (cache_.data != data_.get() || cache_.folder != shown.path || cache_.size != size) {
    cache_.rects = layout::layout_treemap(shown, data_->files.files, 0, 0, size.width, size.height);
    cache_.data = data_.get();
    cache_.folder = shown.path;
    cache_.size = size;
  }

  const auto& files = data_->files.files;
  std::optional<std::size_t> focus = selected_;
  auto related = [&](std::size_t k) {
    if (!focus) return true;
    if (k == *focus) return true;
    return std::ranges::find(data_->outgoing[*focus], k) != data_->outgoing[*focus].end() ||
           std::ranges::find(data_->incoming[*focus], k) != data_->incoming[*focus].end();
  };
  const float z = look.z;
  for (const auto& r : cache_.rects) {
    if (r.width < 1 || r.height < 1 || r.depth == 0) continue;
    const auto x = static_cast<float>(r.x), y = static_cast<float>(r.y);
    const auto w = static_cast<float>(r.width), h = static_cast<float>(r.height);
    if (!r.file) {
      auto frame = ui::div()
                       .id("codebase-folder-" + r.path)
                       .absolute()
                       .left(ui::px(x))
                       .top(ui::px(y))
                       .w(ui::px(w))
                       .h(ui::px(h))
                       .bg(entry_color(c, 12).scale_alpha(0.05f))
                       .border_1()
                       .border_color(entry_color(c, 3));
      if (r.has_header) {
        const bool top = r.depth == 1;
        const float offset = w > 60 ? 21 : 6;
        auto header = ui::div()
                          .id("codebase-folder-head-" + r.path)
                          .absolute()
                          .left(ui::px(0))
                          .top(ui::px(0))
                          .w_full()
                          .h(ui::px(17))
                          .flex_row()
                          .items_center()
                          .cursor_pointer()
                          .hover(ui::HoverStyle().bg(entry_color(c, 6)))
                          .on_click(cx.listener([path = r.path](CodebaseGraphView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) {
                            v.open_folder(path, vcx);
                          }));
        if (w > 60)
          header = std::move(header).child(
              ui::div().absolute().left(ui::px(5)).top(ui::px(2.5f)).child(blocks::make_icon("folder", 12, entry_color(c, 11))));
        if (w - offset - 6 > 12)
          header = std::move(header).child(ui::div()
                                               .absolute()
                                               .left(ui::px(offset))
                                               .top(ui::px(2))
                                               .w(ui::px(w - offset - 6))
                                               .text_size(ui::px(11 * z))
                                               .font_weight(top ? 600 : 500)
                                               .text_color(entry_color(c, top ? 9 : 11))
                                               .child(ui::text(r.label).truncate()));
        frame = std::move(frame).child(std::move(header));
      }
      map = std::move(map).child(std::move(frame));
      continue;
    }
    const std::size_t index = *r.file;
    const auto& file = files[index];
    const auto paint = tile_paint(paint_, file, data_->incoming[index].size(), data_->most_imported);
    const auto type = code_view::file_icon_for_name(file.path);
    ui::Hsla color = entry_color(c, paint.entry);
    if (paint.language)
      color = code_view::parse_file_type_color(c.is_dark ? type.dark : type.light).value_or(entry_color(c, 12));
    const bool near = related(index);
    const float q = near ? 1.f : 0.35f;
    const float radius = std::min({w / 4, h / 4, 2.f});
    auto tile = ui::div()
                    .id("codebase-file-" + file.path)
                    .absolute()
                    .left(ui::px(x + 0.5f))
                    .top(ui::px(y + 0.5f))
                    .w(ui::px(std::max(w - 1, 0.f)))
                    .h(ui::px(std::max(h - 1, 0.f)))
                    .rounded(ui::px(radius))
                    .bg(color.scale_alpha(std::clamp(paint.strength * q, 0.f, 1.f)))
                    .cursor_pointer()
                    .on_click(cx.listener([index](CodebaseGraphView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) {
                      v.select_file(index, vcx);
                    }));
    if (focus && near) {
      std::size_t outline = 26;
      if (index == *focus) outline = 9;
      else if (std::ranges::find(data_->outgoing[*focus], index) != data_->outgoing[*focus].end()) outline = 25;
      tile = std::move(tile).border(2).border_color(entry_color(c, outline));
    }
    if (w > 44 && h > 15) {
      const float offset = w > 60 ? 19 : 4;
      if (w > 60) {
        auto icon = code_view::make_file_type_icon(cx.app(), file.path, 12);
        tile = std::move(tile).child(ui::div().absolute().left(ui::px(4)).top(ui::px(2.5f)).opacity(q).child(std::move(icon)));
      }
      tile = std::move(tile).child(ui::div()
                                       .absolute()
                                       .left(ui::px(offset))
                                       .top(ui::px(2))
                                       .w(ui::px(std::max(w - offset - 4, 0.f)))
                                       .text_size(ui::px(10.5f * z))
                                       .font_weight(500)
                                       .text_color(entry_color(c, 9).scale_alpha(q))
                                       .child(ui::text(r.label).truncate()));
      if (h > 30)
        tile = std::move(tile).child(ui::div()
                                         .absolute()
                                         .left(ui::px(4))
                                         .top(ui::px(15))
                                         .text_size(ui::px(10 * z))
                                         .text_color(entry_color(c, 12).scale_alpha(q))
                                         .child(with_thousands(file.lines) + " lines"));
    }
    map = std::move(map).child(std::move(tile));
  }
  return map;
}

ui::AnyElement CodebaseGraphView::render(ui::Window&, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  auto root = ui::div().id("codebase-graph").size_full().flex_col().min_h(ui::px(0)).bg(hsla(c.app()));
  root = std::move(root).child(render_bar(cx));
  if (error_) {
    root = std::move(root).child(
        ui::div()
            .id("codebase-error")
            .flex_row()
            .flex_none()
            .items_center()
            .gap(look.px(8))
            .px(look.px(12))
            .py(look.px(6))
            .text_size(look.px(12))
            .text_color(hsla(c.danger()))
            .child(ui::text("Could not read the code of this space: " + *error_).truncate())
            .child(blocks::render_button(cx.app(), "codebase-retry", "refresh", "Retry", blocks::ButtonStyle::ControlBordered)
                       .on_click(cx.listener([](CodebaseGraphView& v, const ui::ClickEvent&, ui::Window&, Cx& vcx) {
                         v.reload(vcx);
                       }))));
  }
  if (!data_) {
    const std::string word = loading_ ? "Reading the code\u2026" : "";
    return std::move(root).child(ui::div()
                                     .id("codebase-waiting")
                                     .flex_1()
                                     .flex_col()
                                     .items_center()
                                     .justify_center()
                                     .text_size(look.px(13))
                                     .text_color(hsla(c.fg_muted()))
                                     .child(word));
  }
  if (data_->files.files.empty()) {
    return std::move(root).child(blocks::render_empty_state(cx.app(), "graph", "No source files",
                                                            {"The files of this space's folder show here."}, {})
                                     .id("codebase-empty")
                                     .flex_1());
  }
  root = std::move(root).child(render_map(cx));
  if (selected_ && *selected_ < data_->files.files.size()) {
    const auto& file = data_->files.files[*selected_];
    const std::size_t imports = data_->outgoing[*selected_].size(), importers = data_->incoming[*selected_].size();
    std::string detail = with_thousands(file.lines) + " lines";
    if (file.language) detail += " \u00b7 " + *file.language;
    detail += " \u00b7 imports " + std::to_string(imports) + " \u00b7 imported by " + std::to_string(importers);
    root = std::move(root).child(ui::div()
                                     .id("codebase-selected")
                                     .flex_row()
                                     .flex_none()
                                     .items_center()
                                     .gap(look.px(8))
                                     .h(look.px(32))
                                     .px(look.px(12))
                                     .border_t(1)
                                     .border_color(hsla(c.line()))
                                     .text_size(look.px(12))
                                     .child(code_view::make_file_type_icon(cx.app(), file.path, look.zoomed(14)))
                                     .child(ui::div().text_color(hsla(c.fg())).child(ui::text(file.path).truncate()))
                                     .child(ui::div().flex_none().text_color(hsla(c.fg_faint())).child(detail)));
  }
  return root;
}

ui::AnyView build_codebase_graph_view(const api::client::Client& api, const std::string& space_id,
                                      const GraphInputs& inputs, ui::App& app) {
  auto view = app.new_view<CodebaseGraphView>([&](auto& cx) {
    return CodebaseGraphView(api, space_id, state::page_prefs::codebase_graph_path(), cx);
  });
  view.update(app, [&](CodebaseGraphView& v, Cx& cx) { v.apply_page_inputs(inputs, cx); });
  return ui::AnyView(view);
}

}  // namespace views::codebase_graph
