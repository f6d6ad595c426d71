// A frame.
//
// `Window::draw()` runs four phases over the root view's tree:
//
// 1. render: each view's `render(Window&, Context<T>&)` returns elements; element ids give
//    per-element state (hover, scroll, animation, press) kept across frames by id path.
// 2. layout: elements add nodes to the `LayoutEngine` (`request_layout`), then one `compute`.
//    Boxes nested more than 256 deep, or past 4 MiB of stack below where the walk began (only
//    hostile text nests so), are laid out empty: each level of the engine's walk takes kilobytes.
// 3. prepaint: with bounds known, elements register hitboxes, mouse listeners and dispatch nodes.
//    Subtrees whose paintable area lies outside the visible region are skipped. Children that lie
//    in order (a list) are found by binary search: those out of sight are not looked at, and work
//    out their bounds only when asked.
// 4. paint: elements append quads, text, images and paths to the scene; `platform::paint_scene`
//    draws it with QPainter, clipped inside the border of each container that hides or scrolls its
//    overflow (per axis).
//
// A scroll box's range is the size of its direct children. A box is a row unless it says otherwise,
// and a row stretches its one child to the box's height, which leaves nothing to scroll: a box that
// scrolls up and down is a column (`flex_col()`) whose content keeps its own height (`flex_none()`).
// A scroll box may keep one row in place (`ScrollState::Anchor`): a list names the row at the top of
// what is in sight as it paints and marks it as the next tree is laid out, and when that row's top
// moved in the content (rows above it measured at other heights than the list estimated), the box
// moves its offset by as much before its children are placed. At the very top nothing moves.
// An element that says `stays_in_sight_x()` is not carried off by the innermost box around it that
// scrolls sideways: it moves back by that box's sideways offset while prepainting (it is always
// visited, since where it was laid out may be scrolled away), as a group's label or a row's name
// cell in a wide table. It is prepainted and painted after its siblings, so that it is drawn over
// the cells scrolled under it and takes the pointer there, from them and not from its row (give it
// a background: the row's own, so the cells under it do not show through).
// One that says `stays_in_sight_y()` keeps to the top of the innermost box around it that scrolls up
// and down the same way, and is prepainted and painted after its siblings too, so that it is drawn
// over what scrolls under it and takes the pointer there: a board's column headers over its cards.
// One that says `stays_in_sight_y_in_parent(below)` keeps `below` under that box's top only while
// its parent is in sight there, goes up with the parent's end, and never lies lower than it is laid
// out: a group's title over its rows, under the table's column titles, until the next group's takes
// the place.
//
// Deferred elements (menus, popovers) prepaint and paint after the tree, by priority.
//
// Keeping work across frames.
//
// - `cached(view)` keeps a child view's elements and layout until it is notified (or a view it shows
//   is), the window is refreshed, or the text style it inherits changes.
// - A virtual list kept with a cached view's elements keeps the rows it rendered, laid out, while
//   it stands where it stood: the same size, the same list state, rows settled (a frame rendered
//   them at the heights and scroll top it began with), no view shown in them notified, and none
//   of them asking for every frame. A notify elsewhere in the window (the sidebar, a status view)
//   then costs the list's rows nothing.
// - `Window::refresh()` renders everything again; `Window::repaint()` draws a new frame and leaves
//   cached views alone. Hover, wheel scrolling and list scrolling only repaint; a change of a view's
//   state notifies that view.
// - Single-line texts are measured from a cached line width and shaped only when painted.
// - A layout tree built again (a view notified, the window's own tree every frame) takes the layout
//   of each subtree equal to one of the tree before: the same styles and shadows, the same shape,
//   and leaves whose measure gives the key its answers follow from (single-line texts, images of a
//   known size). Such a subtree is laid out again only when asked something the tree before was not
//   asked; a leaf without a key (a wrapping text, a custom element) or a kept view inside keeps
//   its subtree from being taken.
// - A long text (over 4 KB, or over 256 bytes for a text cut to one line) is shaped only as far as
//   it can be seen: a truncated or line-clamped text up to the width and lines it fills, an unwrapped
//   line up to 20,000 pixels. A wrapped text over 4 KB without a line limit is shaped in pieces of
//   about 2 KB, each starting at a line start of its own, up to 400,000 pixels of lines (the last
//   then ends in an ellipsis; a text with right-to-left letters is shaped whole, up to 20,000). A
//   piece is kept while a layout made from it lives, so an edit shapes again only the pieces it
//   reaches, and the breaks, glyphs, carets and hits are those of the whole text
//   (`platform/qt_text.cpp`). In it, a
//   line that starts with a word longer than the line is broken anywhere, where the line is full.
//   A name of a megabyte costs what a screenful costs.
// - A wrapping text is never narrower than its widest word when its container shrinks it to its
//   content (a flex item without a least width of its own): a number, a state or a button's word
//   stays whole in a squeezed row. A word wider than ten times the font size, and any word of a
//   text over 512 bytes, may still break anywhere, so a path or an address never props its row open.
// - A wrapped text's lines start at its box's left unless its text style says otherwise:
//   `text_center()` centres each line on its own, `text_end()` puts each against the box's right
//   (`text_start()` is the default), for a right-to-left text too, whose letters run right to left
//   within the line; the window lays out left to right. The alignment is inherited like the rest of
//   the text style, applies where the text has a width to wrap to (a one-line text is as wide as its
//   box says), and moves only the painted lines within the box: the text measures the same, and its
//   carets and hit tests answer for the lines where they are drawn. A text in a column that centres
//   its children is as wide as its widest line, so `text_center()` on a message of several lines puts
//   every line on the column's axis, where a button centred under it sits.
// - In a row short of room, a child that says `drops_whole()` is left out (laid out zero wide, its
//   clip showing nothing) rather than squeezed under its content, and one that says `shrink_wrap()`
//   is as wide as what its own children take once they gave way, handing the rest back to the
//   children beside it: a place label drops its group part whole, narrows to the space's name, and
//   the title before it takes the room. Less than a pixel short is not short of room.
// - In a wrapping row (`flex_wrap()`) a child is never put on a line narrower than its content's
//   least width (a chip of an icon and an unbreakable number): it goes whole onto the next line, so a
//   row that clips its lines after the first shows such a chip whole or not at all.
// - Out of sight is skipped: a subtree whose ink lies outside the visible area is neither prepainted
//   nor painted, unless something in it must take part in every frame (focus targets, scroll
//   containers, elements that stay in sight, canvases, icons turned by other than quarter turns). A canvas that only probes where
//   its parent is (for the menu a click opens) says `in_sight_only()`, so long lists of rows that
//   carry one are not walked whole every frame.
// - A tooltip belongs to the view that rendered its trigger (`Window::rendering_view()`): hovering
//   the trigger repaints, and the tooltip opening or closing renders that view alone.
// - A wrapper's box around one element (the kit's tooltip and right-click menu, the views' tree
//   branches) is laid out as the element would be on its own (`kit::wrap_sized_as`): it asks for the
//   element's width, height and flex values and the element fills it, so a full-width row stays full
//   width inside it and a chip stays as wide as its content. A wrapper that builds its box later
//   (`kit::Component`) reports its child's style as its own until then.
// - A kit popup menu is no taller than the window: its rows scroll under the wheel and the kit's
//   bar, and a key that marks a row scrolls it into sight. One whose rows cannot fit the window
//   keeps to the room on its anchor's side (`PopupMenu::anchor_at`), so it hangs from its button;
//   near the window's edge it takes the window's height. A drag of a kit control (a scrollbar,
//   a slider, the colour picker) is followed by a layer over the whole window that also hears the
//   pointer past the window's edge (`Window::on_mouse_event`) and a release anywhere.
// - The kit's window notices (`kit::push_notification`) stand in the bottom-right corner, clear of a
//   page's header and its first row, and above the agents' cards when those show
//   (`kit::keep_notifications_above`). One naming a file gives its path a line of its own, broken
//   only after a "/" (`kit::path_pieces`), and stays until it is closed; the others leave by
//   themselves.
// - `on_hover` hears the pointer leave also when its element leaves the frames under a still
//   pointer (scrolled out of a list's built rows, culled, its view put away): after the first frame
//   drawn without it (`Window::watch_hovered`), so a tooltip or preview it opened closes.
// - Hover refinements (`hover`, `group_hover`) change looks at paint. A hidden element
//   (`invisible()`, `Visibility::Hidden`) keeps its room and paints nothing; one that no refinement
//   can show takes no pointer either. Padding in a group hover changes the layout, which comes
//   before the pointer is known: it is laid out with the groups hovered at the frame before
//   (`Window::group_hovered`, by group name), and when that has changed the element's view is
//   notified and laid out again in the next frame. An element's own hover does not pad.
// - Element state (`element_state`) is kept while a frame uses it, and through the next; a cached
//   view that is reused marks the state its render used without looking it up again.
// - The main window shows the sidebar, and the home page when it is shown, as cached views: each
//   renders again only when it changes (the home page also once a minute, for its clock).
// - A frame is drawn before anything is painted: one whose ops equal the frame before (a refresh
//   that changed nothing) is neither painted nor handed to the display (`same_as_last_frame`).
//   A frame that did change is painted only in the 32 px squares where it looks different from
//   what the screen shows (`platform::hash_scene_tiles` / `changed_tiles`: a hash per square of
//   the ops whose ink reaches into it, cut by their clips, with their clips and opacities; shared
//   text layouts, images and icons by identity, kept alive while compared). The squares are painted
//   straight into the window's picture through a clip to them (`platform::paint_scene_region`),
//   pixel for pixel as a whole frame, with no picture of their own to hold; ops that
//   reach far past the squares are cut to them where that paints the same pixels (plain and
//   gradient boxes, the fill inside a rounded or bordered box's edges, a large shadow's pieces, a
//   kept layer's raster), and the rest are painted whole.
// - The paint an update request asks for shows the frame that request drew: an animation that asks
//   for its next frame while it draws gets it from the next request, so each frame is drawn once.
// - The Qt platform runs the UI queue (`ForegroundExecutor` posts) after each frame it paints. Qt
//   hands a window's expose and update requests over before the queued call that drains the queue:
//   without this, the tasks the views start while the window is built (their first host calls)
//   would start only after the first two frames, and an answer that comes back during an animation
//   would wait for its frames. They start once the first frame is on the screen rather than while
//   it is painted: their threads would take the processor from that paint on a busy machine.
// - `Window::before_first_frame` runs its callbacks once, in one update, just before the first frame
//   is drawn. The root view uses it to have the window open with the sidebar's spaces listed: the
//   first listing's calls go out as the sidebar is built, and the first frame waits for their answer
//   up to `VasdelApp::kFirstListingWait` (25 ms; only the program's first window waits, headless ones do not), saving the frame
//   that would have shown an empty sidebar.
// - A window's start has the font library Qt uses read the system's font configuration on another
//   thread while the application object is made (`ensure_qt_app`): Qt's text system would read it
//   on the UI thread when the program adds its fonts, ahead of the first frame. A window's new
//   picture (the first frame's, a resized window's) has its pages mapped on another thread while
//   the frame is drawn, and a whole-window paint fills it black first only when the frame's first
//   box does not cover every pixel.
// - The program's window icon (`app::tray::set_window_icon`: a look-up in the installed icon themes,
//   else the mark drawn at seven sizes) is set once the first frame is on the screen, after what
//   else waited for that frame (`Window::on_frame_presented`, then `App::defer`).
// - Icons a frame paints for the first time are rendered on a thread of their own as the frame is
//   drawn (`platform::prepare_svg`, from `Window::paint_svg`); painting takes each picture that is
//   ready and renders the others itself, the same pixels either way. Pictures with text are
//   rendered where they are painted (fonts are loaded per thread).
// - An icon turned by a `LiveTurn` (`svg().rotate(turn)`, a spinner) reads the turn when painted:
//   `turn->set(radians, app)` repaints the square it can reach in the windows whose last frame
//   painted it (`PlatformWindow::request_area`), from that frame's display list, with no new frame.
//   The painter paints only the ops that reach into the square; over a kept raster it paints such
//   icons again, inside their squares, from the layer's ops.
// - A cached view's ops are one layer (`draw::Layer`, not nested): when they equal its ops of the
//   frame before (compared op by op with the last scene) and begin with an opaque box that holds
//   all their ink, the painter keeps them rasterised and draws the raster while they stay the same,
//   pixel for pixel what the ops paint; any difference drops it. Without such a box, or under part
//   opacity, the ops are painted one by one. The ops stay in the scene either way. The sidebar
//   paints its own copy of the window's background for this, and the agent's details panel its own
//   copy of the panel surface it stands on. The bookkeeping is `ui::KeptLayer`, which a canvas can
//   use for its own ops too: the codebase graph at rest is one kept layer, clipped to its canvas.
// - A view that moves a costly part of its drawing as a whole while a gesture lasts (the codebase
//   graph's links while the user pans or zooms) paints those ops once into a picture
//   (`ui/raster.hpp`, `rasterize_ops`) and draws the picture moved and scaled (`paint_image`); once
//   the gesture ends it paints the ops again.

#include "ui/window.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/shown_text.hpp"
#include "ui/app.hpp"
#include "ui/input_handler.hpp"
#include "ui/keymap.hpp"
#include "ui/live_turn.hpp"
#include "ui/platform.hpp"

namespace ui {

namespace {

// How many notifies between two frames the window tells apart for kept elements.
constexpr std::size_t kNotifiedLogBound = 512;

// The element trees a frame replaced (the window's own, a cached view's rendered again), by
// window: freed once the frame is presented, so that it reaches the screen without waiting for
// them. Windows live on the UI thread alone.
std::unordered_map<const Window*, std::vector<AnyElement>>& retired_trees() {
  static std::unordered_map<const Window*, std::vector<AnyElement>> trees;
  return trees;
}

// The same picture: a kept layer's raster and the count of its versions say how the painter
// holds the layer's ops, not what they paint, so a frame that only made a raster of ops that stood
// still (the first frame after a view came or changed) draws what the window shows already.
bool same_picture(const std::vector<DrawOp>& now, const std::vector<DrawOp>& before) {
  return std::equal(now.begin(), now.end(), before.begin(), before.end(), [](const DrawOp& a, const DrawOp& b) {
    const auto* la = std::get_if<draw::Layer>(&a);
    const auto* lb = std::get_if<draw::Layer>(&b);
    if (la && lb) return la->area == lb->area && la->count == lb->count;
    return a == b;
  });
}

}  // namespace

FocusHandle::FocusHandle() : state_(std::make_shared<FocusState>()) {
  static std::uint64_t next = 0;
  state_->id = ++next;
}
void FocusHandle::focus(Window& window) const { window.focus(*this); }
bool FocusHandle::is_focused(const Window& window) const { return window.focused() == id(); }
bool FocusHandle::contains_focused(const Window& window) const {
  // Part of the focus path when an element tracking this handle is an ancestor of the focused one.
  return window.focus_path_contains(id());
}

std::optional<Bounds> ScrollHandle::bounds_for_item(std::size_t index) const {
  if (index >= state_->child_bounds.size()) return std::nullopt;
  return state_->child_bounds[index].translated(state_->offset);
}

Window::Window(App& app, WindowHandle handle, std::unique_ptr<PlatformWindow> platform)
    : app_(app), handle_(handle), platform_(std::move(platform)) {}

Window::~Window() {
  // Elements may hold views; drop them while the app is still whole.
  retired_trees().erase(this);
  root_element_ = AnyElement();
  view_caches_.clear();
}

Size Window::viewport_size() const { return platform_ ? platform_->content_size() : Size{}; }
float Window::scale_factor() const { return platform_ ? platform_->scale_factor() : 1.0f; }
bool Window::same_as_last_frame() const {
  return frame_count_ > 1 && same_picture(scene_.ops(), last_scene_.ops());
}

bool Window::is_active() const { return platform_ && platform_->is_active(); }
WindowAppearance Window::appearance() const {
  return platform_ ? platform_->appearance() : WindowAppearance::Light;
}

void Window::set_rem_size(float rem) {
  if (rem == rem_size_) return;
  rem_size_ = rem;
  refresh();
}

void Window::refresh() {
  // Cached elements may be running a listener right now: they are dropped by the next frame.
  invalidate_caches_ = true;
  repaint();
}

void Window::repaint() {
  if (drawing_) {
    animation_frame_requested_ = true;
    return;
  }
  if (dirty_ && frame_count_ > 0) return;
  dirty_ = true;
  if (platform_) platform_->request_frame();
}

void Window::notify_view(EntityId id) {
  ++change_epoch_;
  if (notified_.size() >= kNotifiedLogBound) {
    notified_.clear();
    notified_from_ = change_epoch_;
  } else {
    notified_.emplace_back(change_epoch_, id);
  }
  for (auto& [view, cache] : view_caches_)
    if (view == id || std::find(cache->views.begin(), cache->views.end(), id) != cache->views.end())
      cache->valid = false;
  if (rendered(id)) repaint();
}

void Window::request_animation_frame() {
  // Asked for while a cached view renders: its elements change with time.
  uncacheable();
  if (drawing_) animation_frame_requested_ = true;
  else repaint();
}

bool Window::repaint_turn(const LiveTurn& turn) {
  bool shown = false;
  for (const LiveSquare& s : live_turns_) {
    if (s.turn != &turn) continue;
    shown = true;
    // Also with a frame on its way: one that draws what the window shows is not painted.
    if (platform_) platform_->request_area(s.area);
  }
  return shown;
}

void Window::uncacheable() {
  for (ViewCache* c : cache_stack_) c->valid = false;
}

void Window::note_rendered(EntityId id) {
  rendered_views_.insert(id);
  for (ViewCache* c : cache_stack_) c->views.push_back(id);
}

void Window::note_state(StateEntry* entry) {
  for (ViewCache* c : cache_stack_) c->states.push_back(entry);
}

// A kept view's render is not run: what it noted is noted again, for enclosing caches too, and
// the cached views inside stay (their elements are part of the kept ones). This cache is not on
// the stack of caches being rendered, so its own lists are walked in place.
void Window::keep_noted(ViewCache& c) {
  for (EntityId id : c.views) note_rendered(id);
  for (StateEntry* e : c.states) {
    e->frame = frame_count_;
    note_state(e);
  }
  for (EntityId id : c.nested) {
    for (ViewCache* outer : cache_stack_) outer->nested.push_back(id);
    if (auto it = view_caches_.find(id); it != view_caches_.end()) {
      it->second->frame = frame_count_;
      it->second->engine.truncate(it->second->nodes);
    }
  }
}

LayoutEngine& Window::cache_engine(ViewCache& cache) { return cache.engine; }

std::optional<LayoutId> Window::layout_cached_view(const AnyView& view, ViewCache*& out) {
  out = nullptr;
  auto& slot = view_caches_[view.id()];
  if (!slot) slot = std::make_unique<ViewCache>();
  ViewCache& c = *slot;
  if (c.frame == frame_count_) return std::nullopt;  // shown twice: the second renders afresh
  c.frame = frame_count_;
  out = &c;
  note_rendered(view.id());
  for (ViewCache* outer : cache_stack_) outer->nested.push_back(view.id());
  if (c.valid && c.rem == rem_size_ && c.inherited == text_style()) {
    // Unchanged: what its render noted is noted again, for enclosing caches too, and the cached
    // views inside stay (their elements are part of the kept ones).
    keep_noted(c);
    c.engine.truncate(c.nodes);
  } else {
    c.valid = true;
    c.rem = rem_size_;
    c.inherited = text_style();
    c.views.clear();
    c.states.clear();
    c.nested.clear();
    retired_trees()[this].push_back(std::move(c.element));
    c.element = AnyElement();
    c.engine.clear();
    c.engine.set_rem_size(rem_size_);
    cache_stack_.push_back(&c);
    engines_.push_back(&c.engine);
    auto& cell = view.cell();
    if (!cell.render) core::fatal("a " + cell.type_name + " has no render and cannot be shown");
    begin_render(cell.id);
    c.element = cell.render(cell, *this, app_);
    if (!c.element) c.element = AnyElement(div());
    c.root = c.element.request_layout(*this);
    end_render();
    c.nodes = c.engine.node_count();
    c.engine.trim();  // kept for many frames: no room for growth
    engines_.pop_back();
    cache_stack_.pop_back();
  }
  return engines_.back()->add_foreign(c.engine, c.root);
}

void Window::begin_keeping(ViewCache& c) {
  c.valid = true;
  c.rem = rem_size_;
  c.inherited = text_style();
  c.epoch = change_epoch_;
  c.refreshes = refresh_epoch_;
  c.frame = frame_count_;
  c.views.clear();
  c.states.clear();
  c.nested.clear();
  c.engine.clear();
  c.engine.set_rem_size(rem_size_);
  cache_stack_.push_back(&c);
  engines_.push_back(&c.engine);
}

void Window::end_keeping(ViewCache& c) {
  c.nodes = c.engine.node_count();
  engines_.pop_back();
  cache_stack_.pop_back();
}

bool Window::reuse_kept(ViewCache& c) {
  if (!c.valid || c.refreshes != refresh_epoch_ || c.rem != rem_size_ || !(c.inherited == text_style())) return false;
  if (c.epoch != change_epoch_) {
    // Views were notified since: only those shown inside count. The log reaches back to the
    // frame before, so the elements must have been checked in it.
    if (c.frame + 1 != frame_count_ || c.epoch < notified_from_) return false;
    for (const auto& [epoch, id] : notified_)
      if (epoch > c.epoch && std::find(c.views.begin(), c.views.end(), id) != c.views.end()) return false;
  }
  c.epoch = change_epoch_;
  c.frame = frame_count_;
  keep_noted(c);
  c.engine.truncate(c.nodes);  // nodes its elements added while painting
  return true;
}

void Window::on_next_frame(std::function<void(Window&, App&)> fn) {
  next_frame_.push_back(std::move(fn));
  // Any frame will do: cached views need not render again for it.
  repaint();
}

void Window::before_first_frame(std::function<void(Window&, App&)> fn) {
  if (frame_count_ == 0) before_first_frame_.push_back(std::move(fn));
}

void Window::on_frame_presented(std::function<void(Window&, App&)> fn) {
  presented_.push_back(std::move(fn));
  // Asked for outside a frame: one must come.
  if (!drawing_) repaint();
}

void Window::frame_presented() {
  const auto retired = retired_trees().find(this);
  const bool any_retired = retired != retired_trees().end() && !retired->second.empty();
  if (presented_.empty() && !any_retired) return;
  auto callbacks = std::move(presented_);
  presented_.clear();
  // The trees the frame replaced go once it is on the screen, after what waited for that: their
  // views' last handles with them, inside the update so that what a dropped view releases runs
  // as it ends.
  auto trees = any_retired ? std::move(retired->second) : std::vector<AnyElement>();
  if (any_retired) retired->second.clear();
  app_.begin_update();
  for (auto& fn : callbacks) fn(*this, app_);
  trees.clear();
  app_.end_update();
}

void Window::resize(Size content) {
  if (platform_) platform_->resize(content);
  refresh();
}
void Window::activate() {
  if (platform_) platform_->activate();
}
void Window::minimize() {
  if (platform_) platform_->minimize();
}
void Window::zoom() {
  if (platform_) platform_->zoom();
}
void Window::toggle_fullscreen() {
  if (platform_) platform_->toggle_fullscreen();
}
void Window::set_title(const std::string& title) {
  // A title may carry a name from outside: one line, in the order it was written.
  std::string shown = title;
  core::make_one_line(shown);
  if (platform_) platform_->set_title(shown);
}
void Window::close() { app_.close_window(handle_); }
void Window::request_close() {
  if (close_request_ && !close_request_(*this, app_)) return;
  close();
}

namespace {
template <typename Fn>
Subscription add_window_observer(std::vector<std::pair<std::shared_ptr<bool>, Fn>>& list, Fn fn) {
  auto alive = std::make_shared<bool>(true);
  std::erase_if(list, [](const auto& p) { return !*p.first; });
  list.emplace_back(alive, std::move(fn));
  return Subscription(alive);
}
}  // namespace

Subscription Window::observe_activation(std::function<void(Window&, App&)> fn) {
  return add_window_observer(activation_observers_, std::move(fn));
}
Subscription Window::observe_appearance(std::function<void(Window&, App&)> fn) {
  return add_window_observer(appearance_observers_, std::move(fn));
}
Subscription Window::observe_keystrokes(std::function<void(const KeyDownEvent&, Window&, App&)> fn) {
  return add_window_observer(keystroke_observers_, std::move(fn));
}

void Window::on_active_changed(bool) {
  app_.begin_update();
  auto list = activation_observers_;
  for (auto& [alive, fn] : list)
    if (*alive) fn(*this, app_);
  refresh();
  app_.end_update();
}

void Window::on_appearance_changed() {
  app_.begin_update();
  auto list = appearance_observers_;
  for (auto& [alive, fn] : list)
    if (*alive) fn(*this, app_);
  refresh();
  app_.end_update();
}

// ---- frame ----

void Window::draw() {
  if (drawing_) return;
  if (frame_count_ == 0 && !before_first_frame_.empty()) {
    auto fns = std::exchange(before_first_frame_, {});
    app_.begin_update();
    for (auto& fn : fns) fn(*this, app_);
    app_.end_update();
  }
  drawing_ = true;
  dirty_ = false;
  animation_frame_requested_ = false;
  app_.begin_update();
  const auto t0 = core::now();

  // State used in the last frame (or since) stays through this one, as a view not shown for a
  // frame may come back; older state goes.
  if (frame_count_ > 0)
    std::erase_if(states_, [before = frame_count_ - 1](const auto& e) { return e.second.frame < before; });
  if (invalidate_caches_) {
    invalidate_caches_ = false;
    ++change_epoch_;
    ++refresh_epoch_;
    for (auto& [_, cache] : view_caches_) cache->valid = false;
  }
  // Elements kept in the last frame were checked at or after its start: older notifies are
  // behind every one of them.
  std::erase_if(notified_, [from = last_frame_epoch_](const auto& n) { return n.first <= from; });
  notified_from_ = std::max(notified_from_, last_frame_epoch_);
  last_frame_epoch_ = change_epoch_;
  engines_.assign(1, &layout_);
  cache_stack_.clear();
  render_stack_.clear();
  layout_.clear();
  layout_.set_rem_size(rem_size_);
  // The frame before stays for layers to compare with; its storage is reused for this one.
  std::swap(scene_, last_scene_);
  scene_.clear();
  live_turns_.clear();
  layer_depth_ = 0;
  hitboxes_.clear();
  rounded_clips_.clear();
  mouse_listeners_.clear();
  groups_.clear();
  group_candidates_.clear();
  dispatch_nodes_.clear();
  dispatch_stack_.clear();
  focus_nodes_.clear();
  deferred_.clear();
  rendered_views_.clear();
  cursor_.reset();
  focus_elements_.clear();
  captured_.clear();
  drag_preview_bounds_.reset();
  AnyElement drag_preview;
  const auto before_input = input_handler_;
  input_handler_.reset();
  id_stack_.clear();
  TextStyle base;
  base.font_size = rem_size_;
  text_styles_.assign(1, base);
  const Size size = viewport_size();
  reset_masks(size);
  opacities_.assign(1, 1.0f);
  // A frame drawn before the last one was presented (a window out of sight is not painted) frees
  // the trees that one replaced now, so that they never pile up.
  auto& retired = retired_trees()[this];
  retired.clear();
  retired.push_back(std::move(root_element_));
  root_element_ = AnyElement();

  if (root_) {
    root_element_ = AnyElement(root_);
    const LayoutId root_id = root_element_.request_layout(*this);
    LayoutId preview_id = 0;
    if (active_drag_ && active_drag_->preview) {
      drag_preview = AnyElement(active_drag_->preview);
      preview_id = drag_preview.request_layout(*this);
    }
    const auto t1 = core::now();
    layout_.compute(root_id, size);
    if (drag_preview) layout_.compute(preview_id, size);
    const auto t2 = core::now();
    root_element_.prepaint({0, 0}, *this);
    // Deferred elements go above everything, lowest priority first, then in tree order. One
    // inside another is found while its parent is prepainted, and goes above it.
    auto by_priority = [](const DeferredDraw& a, const DeferredDraw& b) { return a.priority < b.priority; };
    std::stable_sort(deferred_.begin(), deferred_.end(), by_priority);
    for (std::size_t i = 0; i < deferred_.size(); ++i) {
      reset_masks(size);
      const DeferredDraw d = deferred_[i];
      const std::size_t before = deferred_.size();
      engines_.push_back(d.engine);
      d.element->child_.prepaint_as(d.bounds, *this);
      engines_.pop_back();
      if (deferred_.size() != before)
        std::stable_sort(deferred_.begin() + static_cast<std::ptrdiff_t>(i) + 1, deferred_.end(), by_priority);
    }
    if (drag_preview) {
      // The preview follows the pointer and never stands between it and the drop targets.
      reset_masks(size);
      const Bounds b{mouse_position_ - active_drag_->offset, layout_.bounds(preview_id).size};
      suppress_hitboxes_ = true;
      drag_preview.prepaint_as(b, *this);
      suppress_hitboxes_ = false;
      drag_preview_bounds_ = b;
    }
    update_hover(false);
    const auto t3 = core::now();
    reset_masks(size);
    root_element_.paint(*this);
    for (auto& d : deferred_) {
      reset_masks(size);
      d.element->child_.paint(*this);
    }
    if (drag_preview) {
      reset_masks(size);
      drag_preview.paint(*this);
    }
    const auto t4 = core::now();
    frame_times_ = {core::elapsed_ms(t0, t1), core::elapsed_ms(t1, t2), core::elapsed_ms(t2, t3),
                    core::elapsed_ms(t3, t4)};
  }
  app_.text_system().end_frame();
  // Caches of views no longer shown go with this frame.
  std::erase_if(view_caches_, [this](const auto& e) { return e.second->frame != frame_count_; });
  ++frame_count_;
  if (platform_) {
    platform_->set_cursor(cursor_.value_or(Cursor::Arrow));
    if (input_handler_ || before_input) platform_->input_state_changed();
  }
  drawing_ = false;
  if (!hovered_watch_.empty()) {
    auto watched = std::move(hovered_watch_);
    hovered_watch_.clear();
    for (auto& check : watched)
      if (check(frame_count_ - 1, *this, app_)) hovered_watch_.push_back(std::move(check));
  }
  auto callbacks = std::move(next_frame_);
  next_frame_.clear();
  for (auto& fn : callbacks) fn(*this, app_);
  app_.end_update();
  if (animation_frame_requested_) {
    animation_frame_requested_ = false;
    dirty_ = true;
    if (platform_) platform_->request_frame();
  }
}

void Window::push_text_style(const TextStyleRefinement& r) {
  TextStyle next = text_styles_.back();
  next.refine(r, rem_size_);
  text_styles_.push_back(std::move(next));
}
void Window::pop_text_style() {
  if (text_styles_.size() > 1) text_styles_.pop_back();
}

namespace {

// A text's own refinement and the style it refines that hold nothing out of line (no family
// named, no decorations): kept, they take no element memory for longer than a frame.
bool kept_whole(const TextStyleRefinement& r) { return !r.font_family && !r.underline && !r.strikethrough; }
bool kept_whole(const TextStyle& s) { return !s.underline && !s.strikethrough; }

bool same_refinement(const TextStyleRefinement& a, const TextStyleRefinement& b) {
  return a.font_weight == b.font_weight && a.font_style == b.font_style && a.font_size == b.font_size &&
         a.line_height == b.line_height && a.color == b.color && a.background == b.background &&
         a.white_space == b.white_space && a.truncate == b.truncate && a.line_clamp == b.line_clamp &&
         a.text_align == b.text_align;
}

// The last style a text's own refinement resolved to, with what it was resolved from: the texts
// of a list's rows refine the same style the same way, one after the other.
struct LastResolved {
  TextStyle inherited;
  TextStyleRefinement own;
  float rem_size = 0;
  std::shared_ptr<const TextStyle> style;
};
thread_local LastResolved last_resolved;

}  // namespace

std::shared_ptr<const TextStyle> Window::resolved_text_style(const TextStyleRefinement* own) {
  const bool refined = own && !own->empty();
  const bool keep = refined && kept_whole(*own) && kept_whole(text_style());
  if (keep) {
    const LastResolved& last = last_resolved;
    if (last.style && last.rem_size == rem_size_ && same_refinement(last.own, *own) && last.inherited == text_style())
      return last.style;
  }
  // One of the few styles kept lately, or a new one kept in place of the oldest.
  auto resolve = [&]() -> std::shared_ptr<const TextStyle> {
    TextStyle style;
    if (refined) {
      style = text_style();
      style.refine(*own, rem_size_);
    }
    const TextStyle& resolved = refined ? style : text_style();
    for (const auto& kept : resolved_styles_)
      if (kept && *kept == resolved) return kept;
    auto made =
        refined ? std::make_shared<const TextStyle>(std::move(style)) : std::make_shared<const TextStyle>(resolved);
    resolved_styles_[next_resolved_] = made;
    next_resolved_ = static_cast<std::uint8_t>((next_resolved_ + 1) % resolved_styles_.size());
    return made;
  };
  std::shared_ptr<const TextStyle> style = resolve();
  if (keep) last_resolved = {text_style(), *own, rem_size_, style};
  return style;
}

void Window::reset_masks(Size size) {
  masks_.assign(1, Bounds{{0, 0}, size});
  rounded_stack_.assign(1, -1);
}

void Window::push_content_mask(Bounds b, Corners<float> radii) {
  masks_.push_back(masks_.back().intersect(b));
  std::int32_t rounded = rounded_stack_.back();
  if (radii.top_left > 0 || radii.top_right > 0 || radii.bottom_right > 0 || radii.bottom_left > 0) {
    rounded_clips_.push_back({b, radii, rounded});
    rounded = static_cast<std::int32_t>(rounded_clips_.size() - 1);
  }
  rounded_stack_.push_back(rounded);
}
void Window::pop_content_mask() {
  if (rounded_stack_.size() > 1) rounded_stack_.pop_back();
  if (masks_.size() > 1) masks_.pop_back();
}

void Window::push_opacity(float o) {
  opacities_.push_back(opacities_.back() * o);
  scene_.push(draw::PushOpacity{o});
}
void Window::pop_opacity() {
  if (opacities_.size() > 1) opacities_.pop_back();
  scene_.push(draw::PopOpacity{});
}

std::size_t Window::begin_layer() {
  if (layer_depth_++ > 0) return SIZE_MAX;
  const std::size_t at = scene_.size();
  scene_.push(draw::Layer{masks_.back().intersect(Bounds{{0, 0}, viewport_size()}), 0, nullptr});
  return at;
}

void Window::end_layer(std::size_t at, KeptLayer& kept) {
  --layer_depth_;
  if (at == SIZE_MAX) return;
  auto& ops = scene_.ops();
  auto& layer = std::get<draw::Layer>(ops[at]);
  const std::size_t begin = at + 1, count = ops.size() - begin;
  layer.count = static_cast<std::uint32_t>(count);
  // The same ops as in the frame just before (a view that did not change, painted where it was):
  // the raster of the last frame still shows them, or is made now and kept while they stay so.
  // Other ops are a new version: the painter paints again only where they differ from those its
  // raster holds, or, where most of it changed, paints them op by op as without layers (a view
  // that changes all over every frame). What can be seen of it moving drops the raster.
  const auto& last = last_scene_.ops();
  const bool same = count > 0 && kept.frame + 1 == frame_count_ && kept.count == count && kept.area == layer.area &&
                    kept.begin + count <= last.size() &&
                    std::equal(ops.begin() + static_cast<std::ptrdiff_t>(begin), ops.end(),
                               last.begin() + static_cast<std::ptrdiff_t>(kept.begin));
  if (kept.area != layer.area || count == 0) kept.raster.reset();
  if (!same) ++kept.version;
  else if (!kept.raster) kept.raster = platform::new_layer();
  layer.raster = kept.raster;
  layer.version = kept.version;
  kept.frame = frame_count_;
  kept.begin = begin;
  kept.count = count;
  kept.area = layer.area;
}

HitboxId Window::insert_hitbox(Bounds b, bool occlude) {
  if (suppress_hitboxes_) b = {};
  hitboxes_.push_back({b.intersect(masks_.back()), occlude, rounded_stack_.back()});
  return static_cast<HitboxId>(hitboxes_.size() - 1);
}
HitboxId Window::insert_hitbox_over(Bounds b, HitboxId floor) {
  const HitboxId id = insert_hitbox(b, false);
  hitboxes_.back().floor = floor;
  return id;
}

bool Window::is_hovered(HitboxId id) const {
  return std::find(hovered_.begin(), hovered_.end(), id) != hovered_.end();
}

void Window::set_cursor_style(Cursor c, HitboxId hitbox) {
  // While something holds the pointer, only its cursor shows.
  if (!captured_.empty()) {
    if (std::find(captured_.begin(), captured_.end(), hitbox) != captured_.end()) cursor_ = c;
    return;
  }
  if (is_hovered(hitbox)) cursor_ = c;
}

void Window::push_dispatch_bounds(Bounds b) {
  if (!dispatch_stack_.empty()) dispatch_nodes_[dispatch_stack_.back()].bounds = b;
}

void Window::start_drag(std::type_index type, std::shared_ptr<const void> payload, AnyView preview, Point offset) {
  active_drag_ = ActiveDrag{type, std::move(payload), std::move(preview), offset};
  refresh();
}

void Window::cancel_drag() {
  if (!active_drag_) return;
  active_drag_.reset();
  refresh();
}

void Window::note_focus_element(const std::string& global_id, const std::shared_ptr<FocusState>& focus) {
  std::string id = global_id;
  if (!id.empty() && id.back() == '/') id.pop_back();
  focus_elements_.emplace_back(std::move(id), focus);
}

std::optional<FocusHandle> Window::focus_handle_for(std::string_view element_id) const {
  // The id, or the end of the id path on a "/" boundary ("list/row-3").
  for (const auto& [gid, state] : focus_elements_) {
    const std::string_view g(gid);
    if (g == element_id || (g.size() > element_id.size() && g.ends_with(element_id) &&
                            g[g.size() - element_id.size() - 1] == '/'))
      return FocusHandle(state);
  }
  return std::nullopt;
}

bool Window::inside_rounded(std::int32_t clip, Point p) const {
  for (; clip >= 0; clip = rounded_clips_[static_cast<std::size_t>(clip)].parent) {
    const RoundedClip& c = rounded_clips_[static_cast<std::size_t>(clip)];
    const Bounds& b = c.bounds;
    // Only the corner squares can cut the point off; there the point must lie in the arc.
    auto outside_corner = [&p](float r, float cx, float cy, bool left, bool top) {
      if (r <= 0) return false;
      if ((left ? p.x >= cx : p.x <= cx) || (top ? p.y >= cy : p.y <= cy)) return false;
      const float dx = p.x - cx, dy = p.y - cy;
      return dx * dx + dy * dy > r * r;
    };
    const float half = std::min(b.size.width, b.size.height) / 2;
    const float tl = std::min(c.radii.top_left, half), tr = std::min(c.radii.top_right, half);
    const float br = std::min(c.radii.bottom_right, half), bl = std::min(c.radii.bottom_left, half);
    if (outside_corner(tl, b.left() + tl, b.top() + tl, true, true) ||
        outside_corner(tr, b.right() - tr, b.top() + tr, false, true) ||
        outside_corner(br, b.right() - br, b.bottom() - br, false, false) ||
        outside_corner(bl, b.left() + bl, b.bottom() - bl, true, false))
      return false;
  }
  return true;
}

void Window::update_hover(bool notify_listeners) {
  hovered_.clear();
  for (std::size_t i = hitboxes_.size(); i-- > 0;) {
    const Hitbox& h = hitboxes_[i];
    if (!h.bounds.empty() && h.bounds.contains(mouse_position_) && inside_rounded(h.rounded, mouse_position_)) {
      hovered_.push_back(static_cast<HitboxId>(i));
      if (h.occlude) break;
      // Skips to its floor: the next looked at is the floor itself.
      if (h.floor != kNoHitbox && h.floor < i) i = h.floor + 1;
    }
  }
  // Between frames (for the listeners) the pointer may have left the candidates of the frame
  // drawn: the groups are found again by the next frame.
  if (notify_listeners) return;
  hovered_groups_.clear();
  for (const auto& [id, name] : group_candidates_)
    if (is_hovered(id)) hovered_groups_.push_back(name);
}

void Window::push_group(const std::string& name, HitboxId id) {
  groups_[name].push_back(id);
  if (hitboxes_[id].bounds.contains(mouse_position_)) group_candidates_.emplace_back(id, name);
}
bool Window::group_hovered(std::string_view name) const {
  return std::find(hovered_groups_.begin(), hovered_groups_.end(), name) != hovered_groups_.end();
}
void Window::pop_group(const std::string& name) {
  auto it = groups_.find(name);
  if (it != groups_.end() && !it->second.empty()) it->second.pop_back();
}
std::optional<HitboxId> Window::group_hitbox(const std::string& name) const {
  auto it = groups_.find(name);
  if (it == groups_.end() || it->second.empty()) return std::nullopt;
  return it->second.back();
}

void Window::push_dispatch_node(const Interactivity* ia, const std::string* context) {
  DispatchNode n;
  n.ia = ia;
  if (context) {
    // A bad context is a programming slip in one view; the rest of the window keeps working.
    if (auto parsed = KeyContext::parse(*context)) n.context = std::move(*parsed);
    else core::log::warn("{}", parsed.error().message());
  }
  n.parent = dispatch_stack_.empty() ? -1 : dispatch_stack_.back();
  dispatch_nodes_.push_back(n);
  const auto index = static_cast<std::int32_t>(dispatch_nodes_.size() - 1);
  dispatch_stack_.push_back(index);
  if (ia && ia->more().focus) focus_nodes_[ia->more().focus->id] = index;
}
void Window::pop_dispatch_node() {
  if (!dispatch_stack_.empty()) dispatch_stack_.pop_back();
}

std::string Window::global_id(const std::string& id) const {
  std::string out;
  for (const auto& part : id_stack_) {
    out += part;
    out += '/';
  }
  out += id;
  return out;
}

std::string Window::anonymous_id(Bounds b) const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "@%.1f,%.1f,%.1f,%.1f", b.origin.x, b.origin.y, b.size.width,
                b.size.height);
  return global_id(buf);
}

void Window::defer_draw(Deferred* element, Bounds bounds, int priority) {
  deferred_.push_back({element, bounds, priority, deferred_.size(), engines_.back()});
}

// ---- painting ----

void Window::paint_quad(const draw::Quad& q) {
  if (!q.bounds.intersects(masks_.back())) return;
  scene_.push(q);
}

void Window::paint_shadows(Bounds b, Corners<float> radii, std::span<const BoxShadow> shadows) {
  for (const auto& s : shadows) {
    const float reach = s.blur + std::abs(s.spread) + std::max(std::abs(s.offset.x), std::abs(s.offset.y));
    if (!Bounds::from_ltrb(b.left() - reach, b.top() - reach, b.right() + reach, b.bottom() + reach)
             .intersects(masks_.back()))
      continue;
    scene_.push(draw::Shadow{b, radii, s});
  }
}

void Window::paint_text(Point origin, std::shared_ptr<const TextLayout> layout) {
  if (!layout) return;
  Bounds b{origin, layout->size()};
  b.size.width = std::max(b.size.width, 1.0f);
  if (!b.intersects(masks_.back())) return;
  scene_.push(draw::Text{origin, std::move(layout)});
}

void Window::paint_path(Path p, Fill fill) { scene_.push(draw::PathFill{std::move(p), fill}); }
void Window::paint_stroke(Path p, PathStroke stroke, Hsla color) {
  scene_.push(draw::PathLine{std::move(p), std::move(stroke), color});
}
namespace {
// Turned about its centre, an icon stays within the square around the circle through its corners.
Bounds turned_square(Bounds b) {
  const float half = std::hypot(b.size.width, b.size.height) / 2;
  const Point c{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
  return Bounds{{c.x - half, c.y - half}, {2 * half, 2 * half}};
}
}  // namespace

void Window::paint_svg(Bounds b, std::shared_ptr<const std::string> data, std::uint64_t data_id,
                       std::optional<Hsla> tint, float rotation, std::shared_ptr<LiveTurn> live) {
  if (!b.intersects(masks_.back())) return;
  if (live) {
    live->note_window(handle_);
    live_turns_.push_back({live.get(), turned_square(b)});
  }
  draw::Svg icon{b, std::move(data), data_id, tint, rotation, std::move(live)};
  // Rendered while the rest of the frame is drawn and painted.
  platform::prepare_svg(icon, scale_factor());
  scene_.push(std::move(icon));
}
void Window::paint_image(Bounds b, std::shared_ptr<const RenderImage> image, ObjectFit fit,
                         Corners<float> radii, bool grayscale) {
  if (!b.intersects(masks_.back())) return;
  scene_.push(draw::Image{b, std::move(image), fit, radii, grayscale});
}

// ---- input ----

std::vector<std::int32_t> Window::dispatch_path() const {
  std::vector<std::int32_t> path;
  std::int32_t node = dispatch_nodes_.empty() ? -1 : 0;
  if (focused_) {
    if (auto it = focus_nodes_.find(*focused_); it != focus_nodes_.end()) node = it->second;
  }
  while (node >= 0) {
    path.push_back(node);
    node = dispatch_nodes_[node].parent;
  }
  std::reverse(path.begin(), path.end());  // root first
  return path;
}

void Window::focus(const FocusHandle& handle) {
  if (focused_ == handle.id()) return;
  const auto before = focused_;
  focused_ = handle.id();
  focus_changed(before);
}

void Window::blur() {
  if (!focused_) return;
  const auto before = focused_;
  focused_.reset();
  focus_changed(before);
}

bool Window::focus_path_contains(std::uint64_t focus_id) const {
  if (!focused_) return false;
  if (*focused_ == focus_id) return true;
  auto it = focus_nodes_.find(*focused_);
  if (it == focus_nodes_.end()) return false;
  for (std::int32_t n = it->second; n >= 0; n = dispatch_nodes_[n].parent) {
    const auto* ia = dispatch_nodes_[n].ia;
    if (ia && ia->more().focus && ia->more().focus->id == focus_id) return true;
  }
  return false;
}

std::vector<KeyContext> Window::context_stack() const {
  std::vector<KeyContext> out;
  for (std::int32_t n : dispatch_path())
    if (dispatch_nodes_[n].context) out.push_back(*dispatch_nodes_[n].context);
  return out;
}

Subscription Window::observe_focus(const FocusHandle& handle, std::function<void(bool, Window&, App&)> fn) {
  auto alive = std::make_shared<bool>(true);
  // Those let go go at the next move of the focus, or once as many were added as were left: views
  // made and let go while the focus stays (a long list scrolled through) do not pile up here.
  if (focus_observers_.size() >= 2 * focus_observers_kept_ + 64) {
    std::erase_if(focus_observers_, [](const FocusObserver& o) { return !*o.alive; });
    focus_observers_kept_ = focus_observers_.size();
  }
  focus_observers_.push_back({alive, handle.id(), std::move(fn)});
  return Subscription(alive);
}

void Window::focus_changed(std::optional<std::uint64_t> before_focus) {
  pending_keystrokes_.clear();
  // Whether each observed handle held the focus path before and after the move.
  std::erase_if(focus_observers_, [](const FocusObserver& o) { return !*o.alive; });
  auto observers = focus_observers_;
  std::vector<bool> before;
  const auto now_focus = focused_;
  focused_ = before_focus;
  for (const auto& o : observers) before.push_back(focus_path_contains(o.focus_id));
  focused_ = now_focus;
  app_.begin_update();
  for (std::size_t i = 0; i < observers.size(); ++i) {
    const bool after = focus_path_contains(observers[i].focus_id);
    if (after != before[i] && *observers[i].alive) observers[i].fn(after, *this, app_);
  }
  refresh();
  app_.end_update();
}

bool Window::dispatch_mouse(const PlatformInput& input) {
  // Listeners are those of the last frame; hover follows the pointer at once.
  const auto before = hovered_;
  update_hover(true);
  if (hovered_ != before) repaint();
  propagate_ = true;
  auto listeners = mouse_listeners_;  // a listener may redraw the window
  for (auto& l : listeners) {
    l(input, DispatchPhase::Capture, *this, app_);
    if (!propagate_) return true;
  }
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
    (*it)(input, DispatchPhase::Bubble, *this, app_);
    if (!propagate_) return true;
  }
  return false;
}

bool Window::dispatch_input(const PlatformInput& input) {
  app_.begin_update();
  bool handled = false;
  std::visit(
      [&](const auto& ev) {
        using E = std::decay_t<decltype(ev)>;
        if constexpr (std::is_same_v<E, KeyDownEvent>) {
          modifiers_ = ev.keystroke.modifiers;
          handled = dispatch_keystroke(ev.keystroke);
        } else if constexpr (std::is_same_v<E, KeyUpEvent>) {
          auto path = dispatch_path();
          propagate_ = true;
          for (auto it = path.rbegin(); it != path.rend() && propagate_; ++it)
            if (auto* ia = dispatch_nodes_[*it].ia; ia && ia->rare)
              for (auto& l : ia->rare->key_up) l(ev, *this, app_);
          handled = !propagate_;
        } else if constexpr (std::is_same_v<E, ModifiersChangedEvent>) {
          modifiers_ = ev.modifiers;
          handled = dispatch_mouse(input);
        } else if constexpr (std::is_same_v<E, MouseExitEvent>) {
          mouse_position_ = {-1e9f, -1e9f};
          handled = dispatch_mouse(input);
        } else if constexpr (std::is_same_v<E, FileDropEvent>) {
          mouse_position_ = ev.position;
          handled = dispatch_mouse(input);
        } else if constexpr (std::is_same_v<E, MouseUpEvent>) {
          mouse_position_ = ev.position;
          modifiers_ = ev.modifiers;
          handled = dispatch_mouse(input);
          // The release ends a drag whether or not anything took the payload.
          if (active_drag_ && ev.button == MouseButton::Left) {
            active_drag_.reset();
            refresh();
          }
        } else if constexpr (std::is_same_v<E, MouseMoveEvent>) {
          mouse_position_ = ev.position;
          modifiers_ = ev.modifiers;
          handled = dispatch_mouse(input);
          if (active_drag_) refresh();  // the preview follows the pointer
        } else {
          mouse_position_ = ev.position;
          modifiers_ = ev.modifiers;
          handled = dispatch_mouse(input);
        }
      },
      input);
  app_.end_update();
  return handled;
}

bool Window::dispatch_keystroke(const core::Keystroke& keystroke) {
  app_.begin_update();
  struct Guard {
    App& app;
    ~Guard() { app.end_update(); }
  } guard{app_};
  const KeyDownEvent ev{keystroke, false, false};
  {
    auto observers = keystroke_observers_;
    for (auto& [alive, fn] : observers)
      if (*alive) fn(ev, *this, app_);
  }
  const auto path = dispatch_path();
  propagate_ = true;
  for (std::int32_t n : path) {
    if (auto* ia = dispatch_nodes_[n].ia; ia && ia->rare)
      for (auto& l : ia->rare->key_down_capture) {
        l(ev, *this, app_);
        if (!propagate_) return true;
      }
  }
  // Key bindings: the deepest context wins, then the binding added last. A keystroke that
  // starts a longer chord waits for the next one; a chord that goes nowhere is dropped and the
  // keystroke is tried on its own.
  if (app_.has_global<Keymap>()) {
    const auto& keymap = app_.global<Keymap>();
    const auto stack = context_stack();
    auto typed = pending_keystrokes_;
    typed.push_back(keystroke);
    auto match = keymap.match(typed, stack);
    if (match.bindings.empty() && !match.pending && typed.size() > 1) {
      typed = {keystroke};
      match = keymap.match(typed, stack);
    }
    pending_keystrokes_.clear();
    if (match.pending) {
      pending_keystrokes_ = std::move(typed);
      return true;
    }
    for (const auto* binding : match.bindings) {
      const AnyAction action = binding->action;  // the key map may change in the handler
      if (dispatch_action(action)) return true;
    }
    propagate_ = true;
  }
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    if (auto* ia = dispatch_nodes_[*it].ia)
      for (auto& l : ia->more().key_down) {
        l(ev, *this, app_);
        if (!propagate_) return true;
      }
  }
  // Enter and Space click the focused element when it takes clicks (a text input types them
  // instead); a keyboard click has no pointer, so it carries the element's bottom-left corner.
  if (!keystroke.modifiers.any() && (keystroke.key == "enter" || keystroke.key == "space") && focused_ &&
      !input_handler()) {
    if (auto it = focus_nodes_.find(*focused_); it != focus_nodes_.end()) {
      const DispatchNode& node = dispatch_nodes_[it->second];
      if (node.ia && !node.ia->click.empty()) {
        const Point at = node.bounds.bottom_left();
        ClickEvent ev{MouseDownEvent{MouseButton::Left, at, {}, 1, false}, MouseUpEvent{MouseButton::Left, at, {}, 1}, true};
        auto handlers = node.ia->click;
        for (auto& f : handlers) f(ev, *this, app_);
        return true;
      }
    }
  }
  // What no one took and types a character goes to the focused text input. Keys held with
  // control or the system key are commands, not text.
  if (keystroke.key_char && !keystroke.key_char->empty() && !keystroke.modifiers.control &&
      !keystroke.modifiers.platform) {
    if (auto* handler = input_handler()) {
      handler->replace_text_in_range(std::nullopt, *keystroke.key_char, *this, app_);
      return true;
    }
  }
  return false;
}

void Window::handle_input(const FocusHandle& focus, std::shared_ptr<InputHandler> handler) {
  if (focused_ != focus.id()) return;
  input_handler_ = std::move(handler);
  input_focus_ = focus.id();
}

InputHandler* Window::input_handler() const {
  if (!input_handler_ || focused_ != input_focus_) return nullptr;
  return input_handler_.get();
}

bool Window::dispatch_action(const AnyAction& action) {
  app_.begin_update();
  struct Guard {
    App& app;
    ~Guard() { app.end_update(); }
  } guard{app_};
  const auto path = dispatch_path();
  auto run = [&](bool capture, std::int32_t n) {
    auto* ia = dispatch_nodes_[n].ia;
    if (!ia) return false;
    for (auto& l : ia->more().actions) {
      if (l.capture != capture || l.type != action.type) continue;
      propagate_ = false;
      l.fn(action.data.get(), *this, app_);
      if (!propagate_) return true;
    }
    return false;
  };
  for (std::int32_t n : path)
    if (run(true, n)) return true;
  for (auto it = path.rbegin(); it != path.rend(); ++it)
    if (run(false, *it)) return true;
  propagate_ = true;
  return app_.dispatch_app_action(action);
}

}  // namespace ui
