// Links and paths under the pointer while ctrl is held: the line under the pointer is read for a
// program's hyperlink, a web link or file paths; paths are confirmed by the host for the pane (in
// the background, answers kept for 10 s) before they are underlined and opened.

#include <algorithm>

#include "api/client_files.hpp"
#include "core/strings.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/terminal/detail/image_preview.hpp"
#include "views/terminal/terminal_input/terminal_links.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/terminal/terminal_view.hpp"

namespace views::terminal {

namespace {

constexpr auto kAnswerLife = std::chrono::seconds(10);
constexpr std::size_t kExaminedLimit = 500;

}  // namespace

void TerminalView::set_link_opener(std::optional<PathContext> context) {
  // What the host said of paths holds for the pane it was asked about: a kept view placed in
  // another pane asks again.
  const bool same_pane = path_context_ && context && path_context_->pane_id == context->pane_id;
  path_context_ = std::move(context);
  if (same_pane) return;
  examined_paths_.clear();
  pending_paths_.clear();
}

std::u32string TerminalView::collect_line_chars(const term::Term& grid, std::size_t line, std::size_t start,
                                                std::size_t end) {
  std::u32string chars;
  if (start >= end) return chars;
  const term::Row& row = grid.visible_row(line);
  chars.reserve(end - start);
  for (std::size_t c = start; c < end; ++c) chars.push_back(row.cells[c].ch);
  return chars;
}

std::vector<std::string> TerminalView::collect_link_texts(const std::vector<LinkCandidate>& candidates) {
  std::vector<std::string> texts;
  texts.reserve(candidates.size());
  for (const auto& c : candidates) texts.push_back(c.text);
  return texts;
}

void TerminalView::scan_visible_links(ui::Point pointer, bool ctrl_hover, ui::Context<TerminalView>& cx) {
  std::optional<state::terminal_input::UrlAt> web;
  std::optional<records::TerminalPathHit> hovered;
  std::optional<HoverUnderline> underline;
  if (!ctrl_hover) {
    last_pointer_.reset();
  } else {
    const Cell cell = cell_at(pointer);
    // The row is read under the core's lock, held for the rest of the scan.
    const auto core = feed_->lock();
    const term::Row& row = core->visible_row(cell.line);
    const std::u32string chars = collect_line_chars(*core, cell.line, 0, row.size());
    std::vector<LinkCandidate> candidates;
    const term::CellExtra* extra = row.extra(cell.column);
    if (extra && extra->hyperlink) {
      // A program's hyperlink: the neighbouring cells with the same one make its range.
      const auto& link = *extra->hyperlink;
      auto same = [&](std::size_t col) {
        const term::CellExtra* x = row.extra(col);
        return x && x->hyperlink && *x->hyperlink == link;
      };
      std::size_t start = cell.column, end = cell.column + 1;
      while (start > 0 && same(start - 1)) --start;
      while (end < row.size() && same(end)) ++end;
      if (auto path = state::terminal_input::parse_file_url(link.uri); path && path_context_) {
        candidates.push_back({*path, start, end});
      } else {
        web = state::terminal_input::UrlAt{start, end, link.uri};
      }
    } else if (auto url = state::terminal_input::find_url_at(chars, cell.column)) {
      web = std::move(url);
    } else if (path_context_) {
      for (auto& l : state::terminal_input::find_terminal_links(chars))
        candidates.push_back({std::move(l.path), l.start, l.end});
    }
    last_pointer_ = pointer;

    // New candidates go to the host in one check.
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::string> ask = collect_link_texts(candidates);
    keep_paths_to_check(ask, now);
    std::sort(ask.begin(), ask.end(), ::strings::is_before_in_byte_order);
    ask.erase(std::unique(ask.begin(), ask.end()), ask.end());
    if (!ask.empty() && path_context_) {
      pending_paths_.insert(ask.begin(), ask.end());
      run_path_check(std::move(ask), cx);
    }
    if (auto found = find_link_under_pointer(candidates, cell.column, now)) {
      underline = HoverUnderline{cell.line, found->first->start, found->first->end};
      hovered = std::move(found->second);
    }
    if (web) underline = HoverUnderline{cell.line, web->start, web->end};
  }
  std::optional<std::string> text = web ? std::optional(web->url) : std::nullopt;
  if (text == hover_text_ && hovered == hovered_link_ && underline == hover_underline_) return;
  hover_text_ = std::move(text);
  hovered_link_ = std::move(hovered);
  hover_underline_ = underline;
  cx.notify();
}

void TerminalView::keep_paths_to_check(std::vector<std::string>& texts,
                                       std::chrono::steady_clock::time_point now) const {
  std::erase_if(texts, [&](const std::string& text) {
    if (pending_paths_.contains(text)) return true;
    const auto it = examined_paths_.find(text);
    return it != examined_paths_.end() && now - it->second.at < kAnswerLife;
  });
}

std::optional<std::pair<const TerminalView::LinkCandidate*, records::TerminalPathHit>> TerminalView::find_link_under_pointer(
    const std::vector<LinkCandidate>& candidates, std::size_t column, std::chrono::steady_clock::time_point now) const {
  for (const auto& c : candidates) {
    if (column < c.start || column >= c.end) continue;
    const auto it = examined_paths_.find(c.text);
    if (it == examined_paths_.end() || !it->second.hit || now - it->second.at >= kAnswerLife) continue;
    return std::pair{&c, *it->second.hit};
  }
  return std::nullopt;
}

void TerminalView::run_path_check(std::vector<std::string> sent, ui::Context<TerminalView>& cx) {
  run_host_call(
      path_context_->api,
      [pane = path_context_->pane_id, sent](const api::client::Client& api) {
        return api::client::find_pane_paths(api, pane, sent);
      },
      [sent](TerminalView& v, auto answer, ui::Context<TerminalView>& vcx) mutable {
        v.apply_path_checks(std::move(sent), std::move(answer), vcx);
      },
      cx);
}

void TerminalView::apply_path_checks(std::vector<std::string> sent,
                                    core::Result<std::vector<records::TerminalPathHit>> answer,
                                    ui::Context<TerminalView>& cx) {
  for (const auto& t : sent) pending_paths_.erase(t);
  // A failed check is not scanned again at once: the paths would be neither pending nor answered,
  // and the scan would ask the failing host again and again while ctrl is held. The next move of
  // the pointer asks anew.
  if (!answer) return;
  const auto now = std::chrono::steady_clock::now();
  for (auto& t : sent) {
    std::optional<records::TerminalPathHit> hit;
    for (const auto& h : *answer)
      if (h.text == t) {
        hit = h;
        break;
      }
    examined_paths_[t] = Examined{now, std::move(hit)};
  }
  if (examined_paths_.size() > kExaminedLimit)
    std::erase_if(examined_paths_, [&](const auto& e) { return now - e.second.at >= kAnswerLife; });
  if (last_pointer_) scan_visible_links(*last_pointer_, true, cx);
  cx.notify();
}

bool TerminalView::open_link_at(ui::Point pointer, bool shift, ui::Window& window, ui::Context<TerminalView>& cx) {
  scan_visible_links(pointer, true, cx);
  if (hovered_link_ && path_context_) {
    const records::TerminalPathHit& hit = *hovered_link_;
    if (hit.kind == "image") {
      ImagePreviewRequest request{path_context_->pane_id, hit.path, path_context_->api,
                                  std::string(file_name_of(hit.path)),
                                  state::relative_time::format_ago(state::relative_time::whole_millis(hit.mtime_ms),
                                                                   state::relative_time::now_millis()),
                                  {}};
      if (hit.openable && path_context_->open)
        request.open_beside = [open = path_context_->open, hit](ui::Window& w, ui::App& app) { open(hit, false, w, app); };
      run_image_preview(cx.app(), window.handle(), std::move(request));
    } else if (hit.openable && path_context_->open) {
      path_context_->open(hit, shift && hit.editable, window, cx.app());
    }
    return true;
  }
  if (hover_text_) {
    (void)cx.app().services().opener->open_url(*hover_text_);
    return true;
  }
  return false;
}

}  // namespace views::terminal
