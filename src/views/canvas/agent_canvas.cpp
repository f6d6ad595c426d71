#include "views/canvas/agent_canvas.hpp"

#include <algorithm>
#include <cmath>

#include "state/canvas/canvas_prefs.hpp"
#include "state/tab_naming.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/canvas_choices.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/canvas/detail/canvas_lists.hpp"
#include "views/canvas/detail/canvas_order.hpp"
#include "views/canvas/detail/canvas_provenance.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/strings/text_lists.hpp"

namespace views::canvas {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<AgentCanvas>;
namespace sc = state::canvas;

namespace {

constexpr float kTopBar = 44;

// The connector at `zoom` with each point placed by `place` (a screen point from a zoomed one),
// through the polylines it flattens to, cut into dashes `dash` long and `gap` apart, dash first.
// The dashes are measured on the placed points, so they keep their length on screen; each is a
// subpath of its own, and a point equal to the one before it is left out.
template <typename Place>
ui::Path dashed_path(const sc::ConnectorPath& c, float zoom, const Place& place, float dash, float gap) {
  ui::Path path;
  std::vector<state::canvas_provenance::Point> placed;
  for (const auto& line : sc::flatten_segments(c.segments)) {
    placed.clear();
    for (const auto& p : line) {
      const ui::Point q = place({p.x * zoom, p.y * zoom});
      placed.push_back({q.x, q.y});
    }
    for (const auto& piece : sc::split_dashes(placed, dash, gap)) {
      path.move_to({piece.front().x, piece.front().y});
      for (std::size_t i = 1; i < piece.size(); ++i)
        if (piece[i].x != piece[i - 1].x || piece[i].y != piece[i - 1].y) path.line_to({piece[i].x, piece[i].y});
    }
  }
  return path;
}

}  // namespace

void index_card_titles(std::span<const sc::CanvasCard> cards, std::unordered_map<std::string, std::string>& titles) {
  for (const auto& card : cards) titles.emplace(card.id, card.name);
}

std::vector<ui::AnyElement> render_group_labels(std::span<const sc::StatusLane> lanes, float scale, ui::Point pan,
                                                const theme::ThemeColors& c) {
  std::vector<ui::AnyElement> out;
  out.reserve(lanes.size());
  const float size = std::min(48 * scale, 13.f);
  for (const auto& lane : lanes)
    out.emplace_back(ui::div()
                         .id("canvas-lane-" + lane.key)
                         .absolute()
                         .left(ui::px(lane.x * scale + pan.x))
                         .top(ui::px(lane.y * scale + pan.y))
                         .w(ui::px(lane.width * scale))
                         .h(ui::px(28 * scale))
                         .flex_row()
                         .items_center()
                         .gap(ui::px(size / 2))
                         .text_size(ui::px(size))
                         .font_weight(500)
                         .text_color(hsla(c.fg_subtle()))
                         // A zoomed-out lane is narrower than its label: the label and count
                         // stay on one line, level with the other lanes', running into the gap.
                         .whitespace_nowrap()
                         .child(ui::div().flex_none().child(lane.label))
                         .child(ui::div().flex_none().text_color(hsla(c.fg_faint())).child(std::to_string(lane.count))));
  return out;
}

ui::TipDiv render_tool_button(const theme::ThemeColors& c, std::string id, std::string_view icon, std::string tooltip,
                              bool enabled) {
  auto button = ui::div()
                    .id(id)
                    .size(ui::px(28))
                    .flex_none()
                    .flex_row()
                    .items_center()
                    .justify_center()
                    .rounded(ui::px(6))
                    .child(ui::make_icon(icon, 14, hsla(c.fg_subtle())));
  if (enabled) button = std::move(button).cursor_pointer().hover(::ui::HoverStyle().bg(hsla(c.hover())));
  else button = std::move(button).opacity(0.4f);
  return ui::set_text_tooltip(std::move(button), std::move(id), std::move(tooltip));
}

std::vector<sc::CanvasCard> build_overview_cards(const records::SpaceSummary& space,
                                                 const std::vector<records::ConversationSummary>& conversations) {
  std::vector<sc::CanvasCard> cards;
  auto add = [&](auto& self, const records::SpaceSummary& s) -> void {
    cards.push_back(sc::build_space_cards(s, s.tabs, conversations));
    for (const auto& child : s.children) self(self, child);
  };
  add(add, space);
  return cards;
}

std::vector<sc::CanvasCard> build_group_cards(std::span<const records::SpaceSummary> spaces,
                                              const std::vector<records::ConversationSummary>& conversations,
                                              const std::vector<records::ShellAgent>& shell_agents) {
  return sc::collect_group_cards(spaces, conversations, shell_agents, state::tab_naming());
}

AgentCanvas::AgentCanvas(std::string key, std::string title, std::filesystem::path prefs_path, Cx&)
    : key_(std::move(key)), title_(std::move(title)), prefs_path_(std::move(prefs_path)) {
  if (prefs_path_.empty()) return;
  const auto prefs = state::canvas::CanvasPrefs::load(prefs_path_);
  if (auto it = prefs.layouts.find(key_); it != prefs.layouts.end()) {
    // "grid", or a word this version does not know, leaves the grid.
    if (it->second == "tree") layout_kind_ = ui::CanvasLayoutKind::Tree;
    else if (it->second == "columns") layout_kind_ = ui::CanvasLayoutKind::Columns;
    else if (it->second == "free") layout_kind_ = ui::CanvasLayoutKind::Free;
  }
  if (auto it = prefs.collapsed.find(key_); it != prefs.collapsed.end())
    collapsed_.insert(it->second.begin(), it->second.end());
  expert_ = prefs.expert;
  if (auto it = prefs.sizes.find(key_); it != prefs.sizes.end()) point_map::extend_from_ordered_map(sizes_, it->second);
  if (auto it = prefs.positions.find(key_); it != prefs.positions.end())
    for (const auto& [mode, places] : it->second)
      for (const auto& [id, at] : places) positions_[mode][id] = {at.first, at.second};
}

AgentCanvas AgentCanvas::new_overview(const std::string& space_id, std::filesystem::path prefs_path, Cx& cx) {
  return new_for_key("overview." + space_id, "All agents", std::move(prefs_path), cx);
}

AgentCanvas AgentCanvas::new_for_key(std::string key, std::string title, std::filesystem::path prefs_path, Cx& cx) {
  return AgentCanvas(std::move(key), std::move(title), std::move(prefs_path), cx);
}

std::map<std::string, std::pair<float, float>> AgentCanvas::collect_stored_sizes() const {
  return sc::collect_by_id(std::vector<std::pair<std::string, std::pair<float, float>>>(sizes_.begin(), sizes_.end()));
}

void AgentCanvas::save_into_canvas_file() {
  if (prefs_path_.empty()) return;
  // Only this canvas's entries change; the other canvases' and the file's other keys stay.
  auto prefs = state::canvas::CanvasPrefs::load(prefs_path_);
  std::map<std::string, std::map<std::string, state::canvas::FloatPair>> places_by_mode;
  for (const auto& [mode, places] : positions_) {
    auto& stored = places_by_mode[mode];
    for (const auto& [id, at] : places) stored[id] = {at.x, at.y};
  }
  // A mode without places is left out of the file rather than written as an empty section.
  std::map<std::string, std::map<std::string, state::canvas::FloatPair>> positions;
  for (auto& [mode, places] : sc::collect_nonempty_maps(places_by_mode)) positions.emplace(mode, std::move(places));
  std::vector<std::string> folded = ::strings::collect_set_members(collapsed_);
  prefs.store_canvas(key_, expert_, std::move(folded), collect_stored_sizes(), std::move(positions),
                     std::string(ui::canvas_layout_key(layout_kind_)));
  // A failed write keeps the choice on screen; the next canvas opens with the stored one.
  (void)prefs.save(prefs_path_);
}

void AgentCanvas::on_layout_option(ui::CanvasLayoutKind arrangement, Cx& cx) {
  if (arrangement == layout_kind_) return;
  layout_kind_ = arrangement;
  save_into_canvas_file();
  laid_out_for_.reset();
  relayout();
  fit_to_view(cx);
  cx.notify();
}

void AgentCanvas::reset_layout(Cx& cx) {
  positions_.erase(mode_name());
  layout_kind_ = ui::CanvasLayoutKind::Grid;
  save_into_canvas_file();
  laid_out_for_.reset();
  relayout();
  fit_to_view(cx);
  cx.notify();
}

void AgentCanvas::collapse_card(const std::string& card_id, Cx& cx) {
  auto place_of = [&](const sc::CanvasLayout& layout) -> std::optional<sc::CanvasPoint> {
    for (const auto& p : layout.cards)
      if (p.card.id == card_id) return sc::CanvasPoint{p.x, p.y};
    return std::nullopt;
  };
  const auto before = place_of(compute_card_layout());
  if (!collapsed_.erase(card_id)) collapsed_.insert(card_id);
  save_into_canvas_file();
  relayout();
  // The card stays where it was on screen while the cards under it show or hide.
  if (const auto after = place_of(layout_); before && after) {
    pan_ = {pan_.x + zoom_ * (before->x - after->x), pan_.y + zoom_ * (before->y - after->y)};
    fitted_ = true;
  }
  cx.notify();
}

void AgentCanvas::reveal_card(const std::string& card_id, Cx& cx) {
  std::vector<std::string> ancestors;
  for (const auto& root : cards_)
    if (state::canvas_provenance::collect_ancestors(card_id, root, ancestors)) break;
  bool unfolded = false;
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) unfolded = collapsed_.erase(*it) > 0 || unfolded;
  if (unfolded) save_into_canvas_file();
  relayout();
  if (*viewport_bounds_)
    for (const auto& p : layout_.cards)
      if (p.card.id == card_id) {
        const ui::Size size = (*viewport_bounds_)->size;
        pan_ = {size.width / 2 - zoom_ * (p.x + p.width / 2), size.height / 2 - zoom_ * (p.y + p.height / 2)};
        fitted_ = true;
        break;
      }
  selected_card_ = card_id;
  select_card(card_id, cx);
  cx.notify();
}

std::vector<menu::MenuEntry> AgentCanvas::make_menu_entries(const std::vector<std::pair<std::string, std::string>>& cards,
                                                            ui::WeakView<AgentCanvas> weak) {
  std::vector<menu::MenuEntry> entries;
  entries.reserve(cards.size());
  for (const auto& [id, name] : cards)
    entries.push_back(menu::MenuEntry::item(name)
                          .with_icon(menu::MenuIcon::named("status-blocked"))
                          .on_select([weak, id](ui::Window& w, ui::App& app) {
                            (void)weak.update_in(app, w, [&](AgentCanvas& v, Cx& vcx) { v.reveal_card(id, vcx); });
                          }));
  return entries;
}

void AgentCanvas::on_fit_click(const ui::ClickEvent&, ui::Window&, Cx& cx) { fit_to_view(cx); }

void AgentCanvas::on_reset_layout_click(const ui::ClickEvent&, ui::Window&, Cx& cx) { reset_layout(cx); }

void AgentCanvas::on_needs_you_click(const ui::ClickEvent& event, ui::Window& window, Cx& cx) {
  const auto press = menu::click_press(event);
  if (!*needs_you_bounds_) return;
  const ui::Bounds b = **needs_you_bounds_;
  std::vector<std::pair<std::string, std::string>> waiting;
  for (const auto* card : sc::summarize_agents(cards_).needs_you)
    waiting.emplace_back(card->id, card->name.empty() ? std::string("Terminal") : ui::shown_name(card->name));
  if (waiting.empty()) return;
  auto entries = make_menu_entries(waiting, cx.weak_view());
  // 12 px under the press, whatever the zoom; from the keyboard, 12 px under the button's left end.
  const ui::Point at = press ? ui::Point{press->x, press->y + 12} : ui::Point{b.left(), b.bottom() + 12};
  // The press that just closed this list on its own button does not open it again.
  if (menu::consume_recent_dismissal(cx.app(), at)) return;
  auto opened = menu::open_popup_menu(at, std::nullopt, std::move(entries), window, cx,
                                      [](AgentCanvas& c) { c.open_menu_.reset(); });
  views::ui::close_menu_slot(open_menu_);
  open_menu_ = std::move(opened);
  cx.notify();
}

void AgentCanvas::set_cards(std::vector<sc::CanvasCard> cards, Cx& cx) {
  // A space an agent created follows the space of that agent; an unchanged canvas keeps its layout.
  cards = state::canvas_provenance::order_by_provenance(std::move(cards));
  if (loaded_ && cards == cards_) return;
  cards_ = std::move(cards);
  loaded_ = true;
  laid_out_for_.reset();
  cx.notify();
}

std::optional<float> link_curve_progress(double elapsed_ms) {
  if (elapsed_ms >= 1400) return std::nullopt;
  return std::min(1.f, static_cast<float>(std::max(0.0, elapsed_ms)) / 1400.f);
}

std::vector<std::pair<LinkCurve, float>> AgentCanvas::compute_curve_progress(std::vector<LinkCurve>& curves,
                                                                              core::Instant now) {
  std::erase_if(curves, [&](const LinkCurve& c) { return !link_curve_progress(core::elapsed_ms(c.started, now)); });
  std::vector<std::pair<LinkCurve, float>> out;
  out.reserve(curves.size());
  for (const auto& c : curves) out.emplace_back(c, *link_curve_progress(core::elapsed_ms(c.started, now)));
  return out;
}

std::pair<float, float> link_streak(float t) {
  // Eased: the streak starts slowly, runs, and slows into the receiving card.
  const float e = (3 - 2 * t) * t * t * 114;
  return {std::max(e - 14, 0.f) / 100, std::min(e, 100.f) / 100};
}

void AgentCanvas::apply_link_curve(const ui::View<AgentCanvas>& canvas, const LinkEnd& from, const LinkEnd& to,
                                   ui::App& app) {
  canvas.update(app, [&](AgentCanvas& c, Cx& cx) { c.start_link_curve(from, to, cx); });
}

void AgentCanvas::start_link_curve(const LinkEnd& from, const LinkEnd& to, Cx& cx) {
  if (!laid_out_for_) relayout();
  const auto ends = sc::find_message_cards(sc::CanvasLinkRequest{from, to}, layout_.cards);
  if (!ends) return;
  const auto [a, b] = *ends;
  const sc::CanvasPoint p0{a->x + a->width / 2, a->y + a->height};
  const sc::CanvasPoint p1{b->x + b->width / 2, b->y + b->height};
  const float bend = 48 + 0.12f * std::abs(p1.x - p0.x);
  link_curves_.push_back({p0, {p0.x, p0.y + bend}, {p1.x, p1.y + bend}, p1, clock_()});
  cx.notify();
}

void AgentCanvas::relayout() {
  layout_ = compute_card_layout();
  laid_out_for_ = *viewport_bounds_ ? (*viewport_bounds_)->size : ui::Size{};
}

std::vector<sc::CardLink> AgentCanvas::grid_links() const {
  // A freely placed card still belongs to the grid row it was laid out in: its link runs along the
  // gap below that row, as in the grid, and not round the bottom of the whole canvas.
  if (layout_kind_ == ui::CanvasLayoutKind::Grid || layout_kind_ == ui::CanvasLayoutKind::Free)
    return state::canvas_provenance::compute_links(cards_, layout_.cards, layout_.rows);
  return {};
}

void AgentCanvas::fit_to_view(Cx& cx) {
  if (!*viewport_bounds_) return;
  if (apply_fit()) cx.notify();
}

void AgentCanvas::fit_unless_fitted(Cx& cx) {
  if (!fitted_ && loaded_) {
    // The surface may have a new shape since the last frame's layout; fit what it will show.
    relayout();
    fit_to_view(cx);
  }
  cx.notify();
}

bool AgentCanvas::apply_fit() {
  const bool links = !grid_links().empty();
  const auto camera =
      fit_camera(layout_.origin.x, layout_.origin.y, layout_.width, layout_.height, (*viewport_bounds_)->size, expert_, links);
  // Without content (or before the surface has a size) the camera stays, and the next chance fits.
  if (!camera) return false;
  zoom_ = camera->zoom;
  pan_ = camera->pan;
  fitted_camera_ = *camera;
  fitted_ = true;
  return true;
}

void AgentCanvas::zoom_at(float factor, ui::Point anchor, Cx& cx) {
  const float next = std::clamp(zoom_ * factor, kMinZoom, kMaxZoom);
  if (next == zoom_) return;
  // The canvas point under the anchor stays under it.
  const ui::Point canvas_point{(anchor.x - pan_.x) / zoom_, (anchor.y - pan_.y) / zoom_};
  zoom_ = next;
  pan_ = {anchor.x - canvas_point.x * zoom_, anchor.y - canvas_point.y * zoom_};
  fitted_ = true;
  cx.notify();
}

void AgentCanvas::pan_by(ui::Point delta, Cx& cx) {
  pan_ = pan_ + delta;
  fitted_ = true;
  cx.notify();
}

ui::Div AgentCanvas::with_card_input(ui::Div element, const sc::PlacedCard& placed, Cx& cx) {
  return std::move(element)
      .on_mouse_down(ui::MouseButton::Left,
                     cx.listener([id = placed.card.id, at = sc::CanvasPoint{placed.x, placed.y}](
                                     AgentCanvas& v, const ui::MouseDownEvent& e, ui::Window& w, Cx& vcx) {
                       w.stop_propagation();
                       v.press_card(id, at, e.position, w, vcx);
                     }))
      .on_mouse_down(ui::MouseButton::Right,
                     cx.listener([id = placed.card.id](AgentCanvas& v, const ui::MouseDownEvent& e, ui::Window& w, Cx& vcx) {
                       w.stop_propagation();
                       v.open_card_menu(id, e.position, w, vcx);
                     }))
      .on_click(cx.listener([card = placed.card](AgentCanvas& v, const ui::ClickEvent& e, ui::Window&, Cx& vcx) {
        v.on_card_double_click(card, e, vcx);
      }));
}

void AgentCanvas::on_card_double_click(const sc::CanvasCard& card, const ui::ClickEvent& event, Cx& cx) {
  if (!event.keyboard && event.click_count() == 2) emit_open_item_event(card, cx);
}

void AgentCanvas::on_mouse_move(const ui::MouseMoveEvent& event, Cx& cx) {
  const ui::Point pointer = event.position;
  const bool left = event.pressed_button == ui::MouseButton::Left;
  const bool middle = event.pressed_button == ui::MouseButton::Middle;
  // A pan, drag or resize whose button was let go elsewhere ends at the next move.
  if (resize_) {
    if (!left) return finish_pointer(cx);
    // Never smaller than a terminal of a few lines.
    const float w = std::round(std::max(resize_->size.first + (pointer.x - resize_->pointer.x) / zoom_, 380.f));
    const float h = std::round(std::max(resize_->size.second + (pointer.y - resize_->pointer.y) / zoom_, 220.f));
    // Siblings keep one size so that their row stays even; alt sizes the one card.
    if (event.modifiers.alt) sizes_[resize_->id] = {w, h};
    else
      for (const auto& id : sc::sibling_agent_ids(cards_, resize_->id)) sizes_[id] = {w, h};
    laid_out_for_.reset();
    cx.notify();
  } else if (card_drag_) {
    if (!left) return drop_dragged_card(cx);
    const sc::CanvasPoint offset{(pointer.x - card_drag_->pointer.x) / zoom_, (pointer.y - card_drag_->pointer.y) / zoom_};
    // A press that stays within a few pixels is a click, not a move.
    if (!card_drag_->moved && std::hypot(offset.x * zoom_, offset.y * zoom_) < 3) return;
    card_drag_->offset = offset;
    card_drag_->moved = true;
    cx.notify();
  } else if (pan_drag_) {
    if (!left && !middle) return finish_pointer(cx);
    pan_ = pan_drag_->pan + (pointer - pan_drag_->pointer);
    fitted_ = true;
    cx.notify();
  } else {
    hover_links(pointer, cx);
  }
}

// Each choice's click holds the canvas weakly: a canvas closed since its render takes nothing.
ui::AnyElement AgentCanvas::render_layout_choice(ui::CanvasLayoutKind layout, Cx& cx) {
  return ui::render_layout_choice(cx.app(), layout_kind_, layout,
                                      [weak = cx.weak_view()](ui::CanvasLayoutKind picked, ui::Window&, ui::App& app) {
                                        (void)weak.update(app, [picked](AgentCanvas& v, Cx& vcx) { v.on_layout_option(picked, vcx); });
                                      });
}

ui::AnyElement AgentCanvas::render_mode_choice(ui::CanvasMode mode, Cx& cx) {
  const auto current = expert_ ? ui::CanvasMode::Expert : ui::CanvasMode::Simple;
  return ui::render_mode_choice(cx.app(), current, mode,
                                    [weak = cx.weak_view()](ui::CanvasMode picked, ui::Window&, ui::App& app) {
                                      (void)weak.update(app, [picked](AgentCanvas& v, Cx& vcx) { v.on_detail_option(picked, vcx); });
                                    });
}

ui::AnyElement AgentCanvas::render_tool_button(std::string_view icon, ui::CanvasTool tool, std::string_view tooltip,
                                               Cx& cx) {
  const auto current = select_tool_ ? ui::CanvasTool::Select : ui::CanvasTool::Grab;
  return ui::render_tool_button(cx.app(), current, icon, tool, tooltip,
                                    [weak = cx.weak_view()](ui::CanvasTool picked, ui::Window&, ui::App& app) {
                                      (void)weak.update(app, [picked](AgentCanvas& v, Cx& vcx) { v.on_tool_option(picked, vcx); });
                                    });
}

ui::AnyElement AgentCanvas::render_mode_bar(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  return ui::div()
      .flex_row()
      .flex_none()
      .items_center()
      .gap(ui::px(8))
      .child(ui::make_framed_bar(cx.app())
                 .relative()
                 .bottom(ui::auto_length())  // in the header's line, not floating
                 .id("canvas-modes")
                 .flex_none()
                 .gap(ui::px(2))
                 .bg(hsla(c.control()))
                 .text_size(ui::px(12))
                 .child(render_mode_choice(ui::CanvasMode::Simple, cx))
                 .child(render_mode_choice(ui::CanvasMode::Expert, cx)));
}

ui::AnyElement AgentCanvas::render_tool_bar(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Floating at the bottom left, over the surface the tools act on.
  return ui::make_framed_bar(cx.app())
      .id("canvas-tools")
      .left(ui::px(8))
      .gap(ui::px(2))
      .bg(hsla(c.control()))
      .child(render_tool_button("hand", ui::CanvasTool::Grab, "Grab (H)", cx))
      .child(render_tool_button("cursor", ui::CanvasTool::Select, "Select (V)", cx));
}

ui::AnyElement AgentCanvas::render_top_bar(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const auto summary = sc::summarize_agents(cards_);
  // The counts stay whole on their line; where they and the controls do not fit side by side, the
  // controls go to a second line under them, and only then does the title give way, cut.
  auto counts = ui::div()
                    .id("canvas-counts")
                    .flex_row()
                    .flex_none()
                    .whitespace_nowrap()
                    .items_center()
                    .gap(ui::rems(0.75f))
                    .text_size(look.px(12))
                    .text_color(hsla(c.fg_subtle()));
  // Before the first agents are handed over (still on their way, or their lists could not be
  // read) there is nothing to count: "0 agents" would say that none runs.
  if (loaded_)
    counts = std::move(counts).child(
        ui::div().child(std::to_string(summary.active) + (summary.active == 1 ? " agent" : " agents")));
  if (summary.working > 0)
    counts = std::move(counts).child(ui::div().text_color(hsla(c.fg())).child(std::to_string(summary.working) + " working"));
  if (!summary.needs_you.empty())
    counts = std::move(counts).child(ui::div()
                                         .id("canvas-needs-you")
                                         .flex_none()
                                         .relative()
                                         .flex_row()
                                         .items_center()
                                         .h(look.px(24))
                                         .px(ui::rems(0.5f))
                                         .gap(ui::rems(0.25f))
                                         .rounded(look.px(6))
                                         .cursor(ui::Cursor::PointingHand)
                                         .font_weight(500)
                                         .text_color(hsla(c.status_blocked()))
                                         .bg(hsla(c.status_blocked()).scale_alpha(0.15f))
                                         .child(std::to_string(summary.needs_you.size()) + " needs you")
                                         .child(ui::make_caret_icon(cx.app(), true).text_color(hsla(c.status_blocked())))
                                         // Where the button lies, for the menu that opens under it.
                                         .child(ui::canvas<std::monostate>(
                                                    [cell = needs_you_bounds_](ui::Bounds b, ui::Window&, ui::App&) {
                                                      *cell = b;
                                                      return std::monostate{};
                                                    },
                                                    [](ui::Bounds, std::monostate&, ui::Window&, ui::App&) {})
                                                    .absolute()
                                                    .size_full())
                                         .on_click(cx.listener(&AgentCanvas::on_needs_you_click)));
  // The bar has the surface's own backing: cards panned or zoomed up under it are hidden there,
  // not drawn under its words, and a press on it is not a press on a card beneath.
  return ui::div()
      .id("canvas-top")
      .absolute()
      .top(ui::px(0))
      .left(ui::px(0))
      .right(ui::px(0))
      .bg(hsla(c.panel()))
      .occlude()
      .min_h(look.px(kTopBar))
      .px(look.px(8))
      .py(look.px(6))
      .flex_row()
      .flex_wrap()
      .items_center()
      .justify_between()
      .gap_x(ui::rems(0.75f))
      .gap_y(look.px(4))
      .child(ui::div()
                 .id("canvas-heading")
                 .flex_row()
                 .items_center()
                 .min_w(ui::px(0))
                 .overflow_hidden()  // what still does not fit is cut, not drawn under the selectors
                 .gap(ui::rems(0.75f))
                 .child(ui::div().id("canvas-title").min_w(ui::px(0)).flex_shrink(100).font_weight(500).text_size(look.px(13)).text_color(hsla(c.fg())).child(
                     ui::text(title_).truncate()))
                 .child(std::move(counts)))
      // The arrangements first, then the view; on a line of their own they keep to the right.
      .child(ui::div().id("canvas-controls").ml_auto().flex_row().flex_none().items_center().gap(ui::rems(0.75f)).child(ui::make_framed_bar(cx.app())
                 .relative()
                 .bottom(ui::auto_length())  // in the header's line, not floating
                 .id("canvas-layouts")
                 .flex_none()
                 .gap(ui::px(2))
                 .bg(hsla(c.control()))
                 .text_size(ui::px(12))
                 .children([&] {
                   std::vector<ui::AnyElement> choices;
                   for (auto layout : {ui::CanvasLayoutKind::Grid, ui::CanvasLayoutKind::Tree, ui::CanvasLayoutKind::Columns,
                                       ui::CanvasLayoutKind::Free})
                     choices.push_back(render_layout_choice(layout, cx));
                   return choices;
                 }())).child(render_mode_bar(cx)));
}

void AgentCanvas::track_canvas_bounds(ui::Bounds bounds, const ViewportCell& cell, ui::WeakView<AgentCanvas> weak,
                                      ui::App& app) {
  if (*cell && **cell == bounds) return;
  const bool resized = *cell && (**cell).size != bounds.size;
  *cell = bounds;
  // Drawn again once this frame is done: the layout follows the surface's shape, and a camera the
  // user left where the last fit put it fits the new size (a window made narrow keeps its cards
  // within it).
  app.defer([weak, resized](ui::App& a) {
    (void)weak.update(a, [resized](AgentCanvas& v, Cx& vcx) {
      if (resized && v.fitted_camera_ == Camera{v.zoom_, v.pan_}) v.fitted_ = false;
      v.fit_unless_fitted(vcx);
    });
  });
}

void AgentCanvas::paint_backdrop(ui::Bounds b, ui::Window& w, const BackdropPaint& paint) {
  const float zoom = paint.zoom;
  const ui::Point pan = paint.pan;
  // Round dots 20 apart that move with the pan, half a step off the pan's own grid.
  const float step = 20;
  const float ox = std::fmod(std::fmod(pan.x, step) + step, step), oy = std::fmod(std::fmod(pan.y, step) + step, step);
  for (float y = oy + step / 2 - step; y < b.size.height; y += step)
    for (float x = ox + step / 2 - step; x < b.size.width; x += step) {
      ui::draw::Quad q;
      q.bounds = ui::Bounds{{b.left() + x - 1, b.top() + y - 1}, {2, 2}};
      q.radii = {1, 1, 1, 1};
      q.background = paint.dot;
      w.paint_quad(q);
    }
  // Dashed links on the device's pixel grid, so that a line of odd width lands on pixel centres
  // and stays sharp at any pan.
  const float width = std::max(zoom, 1.f);
  const float scale = std::max(w.scale_factor(), 1.f), half = scale * width * 0.5f;
  const ui::Point shift{b.left() + std::round(pan.x), b.top() + std::round(pan.y)};
  const auto snap = [&](ui::Point p) {
    const float qx = (p.x + shift.x) * scale - half, qy = (p.y + shift.y) * scale - half;
    return ui::Point{(std::round(qx) + half) / scale, (std::round(qy) + half) / scale};
  };
  const ui::PathStroke stroke{width, {}};
  for (const auto& path : paint.plain) w.paint_stroke(dashed_path(path, zoom, snap, 5 * width, 4 * width), stroke, paint.line);
  for (const auto& path : paint.highlighted)
    w.paint_stroke(dashed_path(path, zoom, snap, 5 * width, 4 * width), stroke, paint.accent);
  // The running link curves: a short streak moving from the sender's card to the receiver's.
  const auto at = [&](sc::CanvasPoint p) { return ui::Point{b.origin.x + pan.x + p.x * zoom, b.origin.y + pan.y + p.y * zoom}; };
  for (const auto& [curve, t] : paint.pulses) {
    const auto [t0, t1] = link_streak(t);
    if (t1 <= t0) continue;
    ui::Path streak;
    std::optional<ui::Point> last;
    for (int i = 0; i <= 8; ++i) {
      const float u = t0 + (t1 - t0) * static_cast<float>(i) / 8, v = 1 - u;
      const sc::CanvasPoint p{v * v * v * curve.from.x + 3 * v * v * u * curve.control1.x + 3 * v * u * u * curve.control2.x + u * u * u * curve.to.x,
                              v * v * v * curve.from.y + 3 * v * v * u * curve.control1.y + 3 * v * u * u * curve.control2.y + u * u * u * curve.to.y};
      const ui::Point q = at(p);
      if (last && *last == q) continue;
      if (!last) streak.move_to(q);
      else streak.line_to(q);
      last = q;
    }
    w.paint_stroke(std::move(streak), ui::PathStroke{2 * zoom, {}}, paint.accent);
  }
  if (!paint.pulses.empty()) w.request_animation_frame();
}

std::pair<std::unordered_set<std::string>, sc::TextPairs> AgentCanvas::link_highlight_sets(const sc::CardLink& link) {
  std::unordered_set<std::string> cards{link.from, link.to};
  cards.insert(link.facts.begin(), link.facts.end());
  return {std::move(cards), sc::collect_text_pairs(link.to, link.facts)};
}

void AgentCanvas::hover_links(ui::Point pointer, Cx& cx) {
  const ui::Point origin = *viewport_bounds_ ? (*viewport_bounds_)->origin : ui::Point{};
  const sc::CanvasPoint at{(pointer.x - origin.x - pan_.x) / zoom_, (pointer.y - origin.y - pan_.y) / zoom_};
  std::optional<std::string> hovered;
  if (const auto i = sc::nearest_link(links_, at, 6)) hovered = links_[*i].id;
  if (hovered == hovered_link_) return;
  hovered_link_ = std::move(hovered);
  cx.notify();
}

void AgentCanvas::leave_links(Cx& cx) {
  if (!hovered_link_) return;
  hovered_link_.reset();
  cx.notify();
}

ui::AnyElement AgentCanvas::render_agent_canvas(ui::Window&, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Laid out afresh every frame: a drag, a resize or the free places change it between frames.
  relayout();
  // Fitting changes only the pan and zoom read below; no second frame is needed.
  if (!fitted_ && loaded_ && *viewport_bounds_) apply_fit();

  // The hand says the plane moves under the pointer: held while it does, open while a press
  // would grab it (the Grab tool, or the space bar held as a passing grab).
  const ui::Cursor cursor = pan_drag_ || card_drag_       ? ui::Cursor::ClosedHand
                            : !select_tool_ || space_held_ ? ui::Cursor::OpenHand
                                                           : ui::Cursor::Arrow;
  auto root = ui::div()
                  .id("agent-canvas-" + key_)
                  .relative()
                  .size_full()
                  .min_w(ui::px(0))
                  .min_h(ui::px(0))
                  .overflow_hidden()
                  .bg(hsla(c.panel()))
                  .cursor(cursor);

  // The links from an agent's card to the spaces it created: routed around the cards in the grid
  // and free arrangements; the tree nests such spaces under their creators and joins them itself.
  links_ = layout_kind_ == ui::CanvasLayoutKind::Tree ? layout_.links : grid_links();
  auto link_named = [&](const std::optional<std::string>& id) -> const sc::CardLink* {
    if (!id) return nullptr;
    const auto it = std::find_if(links_.begin(), links_.end(), [&](const sc::CardLink& l) { return l.id == *id; });
    return it == links_.end() ? nullptr : &*it;
  };
  // A selected link whose cards went is forgotten.
  highlighted_cards_.clear();
  highlighted_edges_.clear();
  if (const auto* selected = link_named(selected_link_)) std::tie(highlighted_cards_, highlighted_edges_) = link_highlight_sets(*selected);
  else selected_link_.reset();
  if (!link_named(hovered_link_)) hovered_link_.reset();
  BackdropPaint backdrop;
  std::tie(backdrop.highlighted, backdrop.plain) =
      partition_links_by_emphasis(layout_.connectors, layout_.edges, highlighted_edges_);
  for (const auto& link : links_)
    (link.id == selected_link_ || link.id == hovered_link_ ? backdrop.highlighted : backdrop.plain).push_back(link.path);
  // Curves that have run their course go; the others are drawn at their progress.
  backdrop.pulses = compute_curve_progress(link_curves_, clock_());
  backdrop.dot = hsla(c.line());
  backdrop.line = hsla(c.fg_faint());
  backdrop.accent = hsla(c.accent());
  backdrop.pan = pan_;
  backdrop.zoom = zoom_;
  root = std::move(root).child(
      ui::canvas<std::monostate>(
          [cell = viewport_bounds_, weak = cx.weak_view()](ui::Bounds b, ui::Window&, ui::App& app) {
            track_canvas_bounds(b, cell, weak, app);
            return std::monostate{};
          },
          [backdrop = std::move(backdrop)](ui::Bounds b, std::monostate&, ui::Window& w, ui::App&) {
            paint_backdrop(b, w, backdrop);
          })
          .absolute()
          .size_full());

  // The columns arrangement names its lanes above them.
  for (auto& label : render_group_labels(layout_.lanes, zoom_, pan_, c)) root = std::move(root).child(std::move(label));
  // The columns mix the cards of every space: with more than one, each card names its space.
  std::unordered_map<std::string, std::string> captions;
  if (layout_kind_ == ui::CanvasLayoutKind::Columns && cards_.size() >= 2) index_card_titles(cards_, captions);
  // Only the cards on screen get elements; a card terminal lives while its card is on screen.
  std::set<std::string> shown;
  if (*viewport_bounds_) {
    const ui::Size size = (*viewport_bounds_)->size;
    // The selected card is drawn last, above any card it was dragged onto.
    std::vector<const sc::PlacedCard*> order;
    for (const auto& placed : layout_.cards)
      if (placed.card.id != selected_card_) order.push_back(&placed);
    for (const auto& placed : layout_.cards)
      if (placed.card.id == selected_card_) order.push_back(&placed);
    for (const auto* p : order) {
      const auto& placed = *p;
      const float left = placed.x * zoom_ + pan_.x, top = placed.y * zoom_ + pan_.y;
      if (left >= size.width || top >= size.height || left + placed.width * zoom_ <= 0 || top + placed.height * zoom_ <= 0)
        continue;
      if (expert_)
        if (auto target = card_terminal_target(placed.card, conversations_)) shown.insert(target->key());
      const auto caption = captions.empty() ? captions.end() : captions.find("space:" + placed.card.space_id);
      root = std::move(root).child(render_card(placed, caption == captions.end() ? nullptr : &caption->second, cx));
    }
  }
  std::erase_if(card_terminals_, [&](const auto& entry) { return !shown.contains(entry.first); });
  root = std::move(root).child(render_top_bar(cx));
  if (loaded_ && cards_.empty()) {
    root = std::move(root).child(ui::div().absolute().size_full().flex_col().items_center().justify_center().child(
        ui::render_empty_state(cx.app(), "canvas", "No agents running",
                                   {"Agents working in these spaces show here as cards, with what each is doing."}, {})
            .id("canvas-empty")));
  }
  // The canvas's own controls are drawn at plain pixels, like the surface they sit on.
  auto fit = views::canvas::render_tool_button(look.c(), "canvas-fit", "fit", "Fit to window", true)
                 .on_click(cx.listener(&AgentCanvas::on_fit_click));
  // Only hand-placed cards can be reset.
  const bool free = layout_kind_ == ui::CanvasLayoutKind::Free;
  auto reset = views::canvas::render_tool_button(look.c(), "canvas-reset", "restart", "Reset layout", free);
  if (free)
    reset = std::move(reset).on_click(cx.listener(&AgentCanvas::on_reset_layout_click));
  root = std::move(root).child(render_tool_bar(cx));
  root = std::move(root).child(ui::make_framed_bar(cx.app())
                                   .right(ui::px(8))
                                   .gap(ui::rems(0.25f))
                                   .child(std::move(reset))
                                   .child(std::move(fit)));
  root = std::move(root).child(views::ui::render_open_menu(cx.app(), open_menu_));

  // A press on the surface pans it (with the grab tool or space held) and clears the selection;
  // the wheel pans, and zooms about the pointer with ctrl held. The keys v and h pick the tool and
  // space grabs while held, only while the canvas itself has the focus (not a card's terminal).
  return std::move(root)
      .track_focus(focus_handle_)
      .on_key_down(cx.listener([](AgentCanvas& v, const ui::KeyDownEvent& e, ui::Window& w, Cx& vcx) {
        v.on_key_down(e, w, vcx);
      }))
      .on_key_up(cx.listener([](AgentCanvas& v, const ui::KeyUpEvent& e, ui::Window&, Cx& vcx) {
        if (e.keystroke.key == "space" && v.space_held_) {
          v.space_held_ = false;
          vcx.notify();
        }
      }))
      .on_mouse_down(ui::MouseButton::Left, cx.listener([](AgentCanvas& v, const ui::MouseDownEvent& e, ui::Window& w, Cx& vcx) {
        v.press_background(e.position, w, vcx);
      }))
      // The middle button pans whatever the tool.
      .on_mouse_down(ui::MouseButton::Middle, cx.listener([](AgentCanvas& v, const ui::MouseDownEvent& e, ui::Window& w, Cx& vcx) {
        v.start_pan(e.position, w, vcx);
      }))
      .on_mouse_move(cx.listener([](AgentCanvas& v, const ui::MouseMoveEvent& e, ui::Window&, Cx& vcx) {
        v.on_mouse_move(e, vcx);
      }))
      .on_hover([weak = cx.weak_view()](bool hovered, ui::Window&, ui::App& app) {
        if (!hovered) (void)weak.update(app, [](AgentCanvas& v, Cx& vcx) { v.leave_links(vcx); });
      })
      .on_mouse_up(ui::MouseButton::Middle, cx.listener([](AgentCanvas& v, const ui::MouseUpEvent&, ui::Window&, Cx& vcx) {
        v.finish_pointer(vcx);
      }))
      .on_mouse_up_out(ui::MouseButton::Middle, cx.listener([](AgentCanvas& v, const ui::MouseUpEvent&, ui::Window&, Cx& vcx) {
        v.finish_pointer(vcx);
      }))
      // A pinch zooms about the fingers.
      .on_pinch(cx.listener([](AgentCanvas& v, const ui::PinchEvent& e, ui::Window&, Cx& vcx) {
        const ui::Point origin = *v.viewport_bounds_ ? (*v.viewport_bounds_)->origin : ui::Point{};
        v.zoom_at(std::exp(e.delta), e.position - origin, vcx);
      }))
      .on_mouse_up(ui::MouseButton::Left, cx.listener([](AgentCanvas& v, const ui::MouseUpEvent&, ui::Window&, Cx& vcx) {
        v.finish_pointer(vcx);
      }))
      .on_mouse_up_out(ui::MouseButton::Left, cx.listener([](AgentCanvas& v, const ui::MouseUpEvent&, ui::Window&, Cx& vcx) {
        v.finish_pointer(vcx);
      }))
      .on_scroll_wheel(cx.listener([](AgentCanvas& v, const ui::ScrollWheelEvent& e, ui::Window&, Cx& vcx) {
        v.scroll_canvas(e, vcx);
      }));
}

}  // namespace views::canvas
