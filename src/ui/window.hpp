#pragma once

#include <any>
#include <array>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ui/element.hpp"
#include "ui/entity.hpp"
#include "ui/input.hpp"
#include "ui/key_context.hpp"
#include "ui/layout.hpp"
#include "ui/platform.hpp"
#include "ui/scene.hpp"

namespace ui {

class App;
class InputHandler;

using HitboxId = std::uint32_t;
inline constexpr HitboxId kNoHitbox = ~HitboxId{0};

struct FocusState {
  std::uint64_t id = 0;
};

// Identifies a focusable place; elements that track it become the key-dispatch anchor while it
// has the focus.
class FocusHandle {
 public:
  FocusHandle();
  explicit FocusHandle(std::shared_ptr<FocusState> state) : state_(std::move(state)) {}
  std::uint64_t id() const { return state_->id; }
  void focus(Window& window) const;
  bool is_focused(const Window& window) const;
  // Whether the focus is on this handle's element or inside it.
  bool contains_focused(const Window& window) const;
  bool operator==(const FocusHandle& o) const { return id() == o.id(); }
  const std::shared_ptr<FocusState>& state() const { return state_; }

 private:
  std::shared_ptr<FocusState> state_;
};

struct ScrollState {
  Point offset;        // 0 at the start; negative as the content moves up/left
  Point max_offset;    // how far the content can move (positive numbers)
  Bounds viewport;     // the scroll container's bounds in the last frame
  std::vector<Bounds> child_bounds;  // children's bounds in the last frame, unscrolled
  // The layout `child_bounds` were taken from, and where the container lay in it.
  struct LaidOut {
    std::uint64_t generation = 0;
    LayoutId node = 0;
    Point origin;
    bool operator==(const LaidOut&) const = default;
  };
  LaidOut child_bounds_from;
  std::optional<std::size_t> scroll_to_item;
  bool scroll_to_bottom = false;
  // The row that stays where it is on screen when what lies above it changes height (rows that
  // stood in at an estimated height being measured): whoever builds the rows names it as it
  // paints (`owner` tells apart the lists sharing the container, `key` the row among them), and
  // marks its node as the tree asks for its layout. A container scrolled off its top then moves
  // its offset by as much as the row moved in its content.
  struct Anchor {
    const void* owner = nullptr;
    std::string key;
    float content_top = 0;  // the row's top in the unscrolled content when named
    std::uint64_t named_frame = UINT64_MAX;
    const LayoutEngine* engine = nullptr;
    LayoutId node = 0;
    std::uint64_t marked_frame = UINT64_MAX;
  };
  Anchor anchor;
};

// A handle on a scroll container's position; it survives re-renders when kept in a view.
class ScrollHandle {
 public:
  ScrollHandle() : state_(std::make_shared<ScrollState>()) {}
  Point offset() const { return state_->offset; }
  Point max_offset() const { return state_->max_offset; }
  Bounds bounds() const { return state_->viewport; }
  void set_offset(Point p) const { state_->offset = p; }
  // Scrolls the child at `index` into view at the next layout.
  void scroll_to_item(std::size_t index) const { state_->scroll_to_item = index; }
  // Scrolls to the end at the next layout.
  void scroll_to_bottom() const { state_->scroll_to_bottom = true; }
  std::optional<Bounds> bounds_for_item(std::size_t index) const;
  std::size_t child_count() const { return state_->child_bounds.size(); }
  const std::shared_ptr<ScrollState>& state() const { return state_; }

 private:
  std::shared_ptr<ScrollState> state_;
};

// An action value of any type (the key map and part of dispatch work with these).
struct AnyAction {
  std::type_index type = typeid(void);
  std::string name;
  std::shared_ptr<const void> data;
  bool (*equal)(const void*, const void*) = nullptr;  // set for types with ==
  template <typename A>
  static AnyAction of(A a) {
    std::string n;
    if constexpr (requires { A::kName; }) n = std::string(A::kName);
    AnyAction out{typeid(A), std::move(n), std::make_shared<A>(std::move(a))};
    if constexpr (std::equality_comparable<A>)
      out.equal = [](const void* x, const void* y) { return *static_cast<const A*>(x) == *static_cast<const A*>(y); };
    return out;
  }
};

// What a run of ops painted as one layer keeps between frames: where its ops lay in the last
// frame it was painted in, their raster once they stayed the same, and how many times they have
// changed since (the raster is brought up to date by the painter).
struct KeptLayer {
  std::uint64_t frame = UINT64_MAX;
  std::size_t begin = 0, count = 0;
  Bounds area;
  std::shared_ptr<PlatformLayer> raster;
  std::uint64_t version = 0;
};

// One window: its root view, its frame (element tree, layout, display list), hit testing and
// input dispatch, focus, and per-element state kept across frames.
class Window {
 public:
  Window(App& app, WindowHandle handle, std::unique_ptr<PlatformWindow> platform);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  App& app() { return app_; }
  WindowHandle handle() const { return handle_; }
  void set_root(AnyView root) { root_ = std::move(root); refresh(); }
  const AnyView& root() const { return root_; }

  Size viewport_size() const;
  float scale_factor() const;
  bool is_active() const;
  WindowAppearance appearance() const;
  Point mouse_position() const { return mouse_position_; }
  core::Modifiers modifiers() const { return modifiers_; }
  float rem_size() const { return rem_size_; }
  // All rem lengths resolve against this at layout; changing it redraws.
  void set_rem_size(float rem);

  // Redraws soon, rendering every view again, cached ones too (a no-op while a redraw is pending).
  void refresh();
  // Draws a new frame soon for a change that only affects painting (hover, scroll offsets):
  // cached views keep their elements and layout.
  void repaint();
  // A view changed: cached views that show it render again, and a frame follows if this window
  // shows it.
  void notify_view(EntityId id);
  // Asks for one more frame after this one (animations).
  void request_animation_frame();
  // A live turn changed: repaints the squares of the icons it turns in the last frame, and no
  // other pixel, without a new frame. False when the last frame painted none.
  bool repaint_turn(const LiveTurn& turn);
  bool is_dirty() const { return dirty_; }
  // The last frame drew exactly the ops of the frame before it (a kept layer's raster aside): the
  // window shows it already.
  bool same_as_last_frame() const;
  // Runs `fn` after the next frame has been drawn.
  void on_next_frame(std::function<void(Window&, App&)> fn);
  // Runs `fn` once, inside one update, just before the window's first frame is drawn: a view may
  // take there what it would otherwise show a frame later (an answer already on its way). Asked
  // for after the first frame: never runs.
  void before_first_frame(std::function<void(Window&, App&)> fn);
  // Runs `fn` once the frame being drawn (or the next one) has been presented: painted and
  // handed to the display.
  void on_frame_presented(std::function<void(Window&, App&)> fn);
  // Called by the platform window when it has presented a frame.
  void frame_presented();
  void resize(Size content);
  void activate();
  void minimize();
  void zoom();
  void toggle_fullscreen();
  void set_title(const std::string& title);
  void close();
  // Asked when the user asks the window to close (its close button, the desktop's close): false
  // keeps it open, the handler then asking the user and closing it with `close` itself.
  void set_close_request(std::function<bool(Window&, App&)> allow) { close_request_ = std::move(allow); }
  // What the desktop's close does: closes unless the handler keeps the window open.
  void request_close();
  PlatformWindow& platform_window() { return *platform_; }

  // Platform callbacks.
  void on_active_changed(bool active);
  void on_appearance_changed();
  Subscription observe_activation(std::function<void(Window&, App&)> fn);
  Subscription observe_appearance(std::function<void(Window&, App&)> fn);
  // Sees every key-down the window is given, before any listener or binding and whatever they
  // do with it; it cannot stop the key.
  Subscription observe_keystrokes(std::function<void(const KeyDownEvent&, Window&, App&)> fn);

  // Input, exactly as from the operating system. Returns whether a listener handled it.
  bool dispatch_input(const PlatformInput& input);
  // A key-down of `keystroke` through capture listeners, bindings and bubble listeners.
  bool dispatch_keystroke(const core::Keystroke& keystroke);
  // Sends an action along the focus path (capture, then bubble), then to app-level handlers.
  bool dispatch_action(const AnyAction& action);
  template <typename A>
  bool dispatch_action(A action) {
    return dispatch_action(AnyAction::of(std::move(action)));
  }
  void stop_propagation() { propagate_ = false; }

  // Drag and drop. A drag starts when the pointer moves a few px with the left button down on
  // a draggable element and ends at the release (dropping on the topmost element that takes
  // its type) or on `cancel_drag` (no drop runs).
  bool has_active_drag() const { return active_drag_.has_value(); }
  std::optional<std::type_index> active_drag_type() const {
    return active_drag_ ? std::optional<std::type_index>(active_drag_->type) : std::nullopt;
  }
  template <typename T>
  const T* active_drag() const {
    return active_drag_ && active_drag_->type == typeid(T) ? static_cast<const T*>(active_drag_->payload.get()) : nullptr;
  }
  const void* active_drag_payload() const { return active_drag_ ? active_drag_->payload.get() : nullptr; }
  void start_drag(std::type_index type, std::shared_ptr<const void> payload, AnyView preview, Point offset);
  void cancel_drag();
  // Where the drag preview was drawn in the last frame.
  std::optional<Bounds> drag_preview_bounds() const { return drag_preview_bounds_; }
  static constexpr float kDragThreshold = 3;

  // The focus handle tracked by the element with this id (its own id, or the end of its id path).
  std::optional<FocusHandle> focus_handle_for(std::string_view element_id) const;
  void note_focus_element(const std::string& global_id, const std::shared_ptr<FocusState>& focus);
  // An element pressed and not yet released keeps the pointer: it hears moves outside itself
  // and keeps its cursor.
  void note_captured(HitboxId id) { captured_.push_back(id); }

  // Text input: the focused view registers its handler while it paints; typed text and the
  // input method go to it while `focus` holds the focus.
  void handle_input(const FocusHandle& focus, std::shared_ptr<InputHandler> handler);
  // The handler of the focused view, if it registered one in the last frame.
  InputHandler* input_handler() const;
  bool propagating() const { return propagate_; }

  // Focus.
  std::optional<std::uint64_t> focused() const { return focused_; }
  void focus(const FocusHandle& handle);
  void blur();
  // Runs `fn(true)` when the focus enters the handle's element or its descendants and `fn(false)`
  // when it leaves them.
  Subscription observe_focus(const FocusHandle& handle, std::function<void(bool, Window&, App&)> fn);
  // Whether the element tracking `focus_id` is the focused element or one of its ancestors.
  bool focus_path_contains(std::uint64_t focus_id) const;
  // The key contexts along the focus path, root first.
  std::vector<KeyContext> context_stack() const;
  // The keystrokes of a chord typed so far ("g" of "g s").
  const std::vector<core::Keystroke>& pending_keystrokes() const { return pending_keystrokes_; }

  // The frame: render the root view, lay out, prepaint, paint.
  void draw();
  const Scene& scene() const { return scene_; }
  std::uint64_t frame_count() const { return frame_count_; }
  AnyElement& root_element() { return root_element_; }
  // Time spent in the phases of the last frame, in ms.
  struct FrameTimes {
    double render = 0, layout = 0, prepaint = 0, paint = 0;
  };
  const FrameTimes& frame_times() const { return frame_times_; }
  // The views rendered in the last frame; a notify of any of them redraws the window.
  bool rendered(EntityId id) const { return rendered_views_.contains(id); }

  // ---- Used by elements while a frame is built ----
  LayoutEngine& layout_engine() { return *engines_.back(); }
  Bounds layout_bounds(LayoutId id) const { return engines_.back()->bounds(id); }
  const TextStyle& text_style() const { return text_styles_.back(); }
  void push_text_style(const TextStyleRefinement& r);
  void pop_text_style();
  // The inherited text style refined by `own` (when given), shared with the texts laid out just
  // before that resolved the same.
  std::shared_ptr<const TextStyle> resolved_text_style(const TextStyleRefinement* own);
  void note_rendered(EntityId id);
  // The view whose render is building elements right now, innermost first; none while rows of a
  // virtual list render during prepaint. An element that must change later notifies this view
  // instead of refreshing the whole window.
  std::optional<EntityId> rendering_view() const {
    return render_stack_.empty() ? std::nullopt : std::optional<EntityId>(render_stack_.back());
  }
  void begin_render(EntityId id) { render_stack_.push_back(id); }
  void end_render() { render_stack_.pop_back(); }
  // The layout engine elements add their nodes to: the window's, or a cached view's own.
  void push_layout_engine(LayoutEngine& engine) { engines_.push_back(&engine); }
  void pop_layout_engine() { engines_.pop_back(); }
  // Lays out a cached view: its previous elements and layout are reused unless it was notified,
  // the window refreshed, or what it inherits changed. Nothing when the view is already shown
  // elsewhere in this frame.
  struct ViewCache;
  std::optional<LayoutId> layout_cached_view(const AnyView& view, ViewCache*& cache);
  static LayoutEngine& cache_engine(ViewCache& cache);
  // Says that the elements being built depend on something that changes without a notify (a
  // clock, an image still loading): enclosing cached views render again in the next frame.
  void uncacheable();
  // Elements an element renders while prepainting (a virtual list's rows), kept by it between
  // frames: `begin_keeping` records in `keep` what they note (views shown, element state, time)
  // and lays them out in its engine until `end_keeping`. `reuse_kept` says whether they may be
  // shown again unchanged (no view they show notified, the window not refreshed, nothing
  // inherited changed, nothing they built asking for every frame) and, if so, notes again what
  // they noted; the caller then prepaints them in `keep.engine`. Their owner is an element kept
  // with a cached view's elements, so a notify of the view that built it makes a new owner.
  void begin_keeping(ViewCache& keep);
  void end_keeping(ViewCache& keep);
  bool reuse_kept(ViewCache& keep);

  Bounds content_mask() const { return masks_.back(); }
  // How far the innermost container that scrolls sideways, around what is being prepainted, has
  // moved its content left (0 outside any): elements that stay in sight move back by it.
  float sideways_scrolled() const { return sideways_scrolled_; }
  // Sets it for a sideways scroller's children and answers the value to put back after them.
  float exchange_sideways_scrolled(float scrolled) { return std::exchange(sideways_scrolled_, scrolled); }
  // The same for the innermost container that scrolls up and down (its content moved up).
  float upward_scrolled() const { return upward_scrolled_; }
  float exchange_upward_scrolled(float scrolled) { return std::exchange(upward_scrolled_, scrolled); }
  // That container's top in the window, and the end of the parent of the children being
  // prepainted that stay in sight there (what keeps to its parent goes up with it).
  float upward_top() const { return upward_top_; }
  float exchange_upward_top(float top) { return std::exchange(upward_top_, top); }
  float kept_parent_bottom() const { return kept_parent_bottom_; }
  float exchange_kept_parent_bottom(float bottom) { return std::exchange(kept_parent_bottom_, bottom); }
  void push_content_mask(Bounds b, Corners<float> radii = {});
  void pop_content_mask();
  void scene_push_clip(Bounds b, Corners<float> radii) { scene_.push(draw::PushClip{b, radii}); }
  void scene_pop_clip() { scene_.push(draw::PopClip{}); }
  void push_opacity(float o);
  void pop_opacity();
  // Around the paint of a cached view, or of a canvas's ops that stay the same over many frames:
  // the ops painted between become one layer, which the painter keeps rasterised while they stay
  // the same from one frame to the next. Layers do not nest.
  std::size_t begin_layer();
  void end_layer(std::size_t at, KeptLayer& kept);

  HitboxId insert_hitbox(Bounds b, bool occlude);
  // A hitbox over what lies under it down to `floor` (the box that scrolls what it covers), which
  // still takes the pointer: a header that stays in sight hides the rows scrolled under it from
  // the pointer, not the wheel from the box that scrolls them.
  HitboxId insert_hitbox_over(Bounds b, HitboxId floor);
  // The hitbox of the innermost container that scrolls up and down, around what is being
  // prepainted (`kNoHitbox` outside any); set for its children and put back after them.
  HitboxId upward_scroller() const { return upward_scroller_; }
  HitboxId exchange_upward_scroller(HitboxId id) { return std::exchange(upward_scroller_, id); }
  // The hitbox inserted last (`kNoHitbox` before any).
  HitboxId last_hitbox() const { return hitboxes_.empty() ? kNoHitbox : static_cast<HitboxId>(hitboxes_.size() - 1); }
  // While the children that stay in sight are prepainted, the last hitbox inserted before their
  // siblings: one that stays in sight sideways hides from the pointer what was drawn under it down
  // to there, and no further (its parent, a row, still takes the pointer).
  HitboxId kept_floor() const { return kept_floor_; }
  HitboxId exchange_kept_floor(HitboxId id) { return std::exchange(kept_floor_, id); }
  bool is_hovered(HitboxId id) const;
  Bounds hitbox_bounds(HitboxId id) const { return hitboxes_[id].bounds; }
  void on_mouse_event(MouseListener l) { mouse_listeners_.push_back(std::move(l)); }
  // An element under the pointer that leaves the frames without the pointer moving off it
  // (scrolled out of a list's built rows, culled, its view gone) never hears the pointer leave
  // through input: after each frame, `check` is asked with the frame's number whether its
  // element took part; it tells the element and returns false once it did not.
  void watch_hovered(std::function<bool(std::uint64_t frame, Window&, App&)> check) {
    hovered_watch_.push_back(std::move(check));
  }
  void set_cursor_style(Cursor c, HitboxId hitbox);
  // Elements that hold the keyboard focus and take clicks are clicked by Enter and Space.
  void push_dispatch_bounds(Bounds b);

  // Group hover: an ancestor registers its hitbox under a name for descendants to check.
  void push_group(const std::string& name, HitboxId id);
  void pop_group(const std::string& name);
  std::optional<HitboxId> group_hitbox(const std::string& name) const;
  // Whether an element carrying the group name was under the pointer when the last frame was
  // painted (what layouts that follow a group's hover take).
  bool group_hovered(std::string_view name) const;

  // Key dispatch nodes mirror the interactive elements; part of the dispatch path.
  void push_dispatch_node(const Interactivity* ia, const std::string* context);
  void pop_dispatch_node();

  // Element ids: a path of ids names per-element state kept across frames.
  void push_element_id(const std::string& id) { id_stack_.push_back(id); }
  void pop_element_id() { id_stack_.pop_back(); }
  std::string global_id(const std::string& id) const;
  template <typename S>
  S& element_state(const std::string& global_id) { return *element_state_ptr<S>(global_id); }
  template <typename S>
  std::shared_ptr<S> element_state_ptr(const std::string& global_id);
  // A key for per-element state of an element without an id: its place in the window.
  std::string anonymous_id(Bounds bounds) const;
  // Action handlers decline by calling this: the action goes on to the next handler.
  void propagate() { propagate_ = true; }

  // Deferred children paint after the whole tree.
  void defer_draw(Deferred* element, Bounds bounds, int priority);

  void paint_quad(const draw::Quad& q);
  void paint_shadows(Bounds b, Corners<float> radii, std::span<const BoxShadow> shadows);
  void paint_text(Point origin, std::shared_ptr<const TextLayout> layout);
  void paint_path(Path p, Fill fill);
  void paint_stroke(Path p, PathStroke stroke, Hsla color);
  void paint_svg(Bounds b, std::shared_ptr<const std::string> data, std::uint64_t data_id,
                 std::optional<Hsla> tint, float rotation, std::shared_ptr<LiveTurn> live = nullptr);
  void paint_image(Bounds b, std::shared_ptr<const RenderImage> image, ObjectFit fit,
                   Corners<float> radii, bool grayscale);

 private:
  friend class App;
  struct Hitbox {
    Bounds bounds;
    bool occlude = false;
    std::int32_t rounded = -1;  // the innermost rounded clip it lies in, if any
    // Hides what was inserted after this one (the content of a box that scrolls) and before it.
    HitboxId floor = kNoHitbox;
  };
  // A rounded content mask; `parent` is the rounded one it lies in (-1: none).
  struct RoundedClip {
    Bounds bounds;
    Corners<float> radii;
    std::int32_t parent = -1;
  };
  void reset_masks(Size size);
  bool inside_rounded(std::int32_t clip, Point p) const;
  struct DispatchNode {
    const Interactivity* ia = nullptr;
    Bounds bounds;
    std::int32_t parent = -1;
    std::optional<KeyContext> context;
  };
  struct FocusObserver {
    std::shared_ptr<bool> alive;
    std::uint64_t focus_id;
    std::function<void(bool, Window&, App&)> fn;
  };
  void focus_changed(std::optional<std::uint64_t> before_focus);
  struct StateEntry {
    std::type_index type = typeid(void);
    std::shared_ptr<void> value;
    std::uint64_t frame = 0;  // the last frame that used it
  };
  // An entry a cached view's render used: kept while the view is, so a reuse marks it without
  // looking it up by its key.
  void note_state(StateEntry* entry);
  void keep_noted(ViewCache& c);
  void update_hover(bool notify_listeners);
  std::vector<std::int32_t> dispatch_path() const;
  bool dispatch_mouse(const PlatformInput& input);

  App& app_;
  WindowHandle handle_;
  std::unique_ptr<PlatformWindow> platform_;
  AnyView root_;
  AnyElement root_element_;
  float rem_size_ = 16;
  bool dirty_ = true;
  bool drawing_ = false;
  bool animation_frame_requested_ = false;
  std::uint64_t frame_count_ = 0;
  FrameTimes frame_times_;

  LayoutEngine layout_;
  std::vector<LayoutEngine*> engines_{&layout_};
  std::unordered_map<EntityId, std::unique_ptr<ViewCache>> view_caches_;
  std::vector<ViewCache*> cache_stack_;
  std::vector<EntityId> render_stack_;  // cached views being rendered, outermost first
  bool invalidate_caches_ = false;       // at the start of the next frame
  std::uint64_t change_epoch_ = 0;       // counts notifies and refreshes, for kept elements
  std::uint64_t refresh_epoch_ = 0;      // counts refreshes alone
  // The views notified (at which change epoch) since the last frame began, and the epoch at its
  // start: elements kept in the last frame see from it which of the views they show changed.
  // Past a bound (a window not drawn while views change) it is emptied and nothing kept before
  // is reused.
  std::vector<std::pair<std::uint64_t, EntityId>> notified_;
  std::uint64_t last_frame_epoch_ = 0;
  std::uint64_t notified_from_ = 0;  // the log holds every notify after this epoch
  Scene scene_;
  Scene last_scene_;        // the frame before, which layers compare their ops with
  // The icons of this frame turned by a live turn, and the squares they may paint.
  struct LiveSquare {
    const LiveTurn* turn;
    Bounds area;
  };
  std::vector<LiveSquare> live_turns_;
  int layer_depth_ = 0;
  std::vector<TextStyle> text_styles_;
  // The text styles texts resolved last, in turn: the texts of a list's rows resolve a few alike.
  std::array<std::shared_ptr<const TextStyle>, 4> resolved_styles_;
  std::uint8_t next_resolved_ = 0;
  std::vector<Bounds> masks_;
  float sideways_scrolled_ = 0;
  float upward_scrolled_ = 0;
  float upward_top_ = 0;
  float kept_parent_bottom_ = 0;
  HitboxId upward_scroller_ = kNoHitbox;
  HitboxId kept_floor_ = kNoHitbox;
  // Rounded masks of this frame, and per entry of masks_ the innermost rounded one (-1: none), so
  // presses in the cut-off corners of a rounded clipping container miss its children.
  std::vector<RoundedClip> rounded_clips_;
  std::vector<std::int32_t> rounded_stack_;
  std::vector<float> opacities_;
  std::vector<Hitbox> hitboxes_;
  std::vector<HitboxId> hovered_;  // topmost first
  std::vector<MouseListener> mouse_listeners_;
  std::optional<Cursor> cursor_;
  std::unordered_map<std::string, std::vector<HitboxId>> groups_;
  // The groups whose hitboxes held the pointer as they were inserted (few), and of those the ones
  // hovered once the frame's hitboxes were all in.
  std::vector<std::pair<HitboxId, std::string>> group_candidates_;
  std::vector<std::string> hovered_groups_;
  std::vector<DispatchNode> dispatch_nodes_;
  std::vector<std::int32_t> dispatch_stack_;
  std::unordered_map<std::uint64_t, std::int32_t> focus_nodes_;
  std::vector<std::string> id_stack_;
  // Element state by global id. An entry no frame used since the one before last is dropped.
  std::unordered_map<std::string, StateEntry> states_;
  struct DeferredDraw {
    Deferred* element;
    Bounds bounds;
    int priority;
    std::size_t order;
    LayoutEngine* engine;
  };
  std::vector<DeferredDraw> deferred_;
  std::unordered_set<EntityId> rendered_views_;
  std::vector<std::function<void(Window&, App&)>> next_frame_;
  std::function<bool(Window&, App&)> close_request_;
  std::vector<std::function<void(Window&, App&)>> before_first_frame_;
  std::vector<std::function<bool(std::uint64_t, Window&, App&)>> hovered_watch_;
  std::vector<std::function<void(Window&, App&)>> presented_;

  Point mouse_position_;
  core::Modifiers modifiers_;
  std::optional<std::uint64_t> focused_;
  bool propagate_ = true;
  std::vector<core::Keystroke> pending_keystrokes_;
  std::vector<FocusObserver> focus_observers_;
  std::size_t focus_observers_kept_ = 0;  // how many were left when those let go were last dropped
  std::vector<std::uint64_t> focus_path_ids_;  // focus ids along the focus path of the last frame
  std::vector<std::pair<std::shared_ptr<bool>, std::function<void(Window&, App&)>>> activation_observers_;
  std::vector<std::pair<std::shared_ptr<bool>, std::function<void(Window&, App&)>>> appearance_observers_;
  std::vector<std::pair<std::shared_ptr<bool>, std::function<void(const KeyDownEvent&, Window&, App&)>>> keystroke_observers_;
  std::optional<std::string> pending_click_id_;  // element pressed, awaiting release
  std::shared_ptr<InputHandler> input_handler_;
  struct ActiveDrag {
    std::type_index type;
    std::shared_ptr<const void> payload;
    AnyView preview;
    Point offset;
  };
  std::optional<ActiveDrag> active_drag_;
  std::optional<Bounds> drag_preview_bounds_;
  bool suppress_hitboxes_ = false;
  std::vector<std::pair<std::string, std::shared_ptr<FocusState>>> focus_elements_;
  std::vector<HitboxId> captured_;
  std::uint64_t input_focus_ = 0;
};

// What a cached view keeps between frames.
struct Window::ViewCache {
  AnyElement element;
  LayoutEngine engine;
  LayoutId root = 0;
  std::size_t nodes = 0;  // nodes of the element tree; later ones were added while painting
  bool valid = false;
  std::uint64_t frame = UINT64_MAX;  // the last frame that showed it
  float rem = 0;
  TextStyle inherited;
  std::vector<EntityId> views;           // views rendered inside it
  std::vector<EntityId> nested;          // cached views inside it, kept while it is reused
  std::vector<StateEntry*> states;       // element state its render used
  std::uint64_t epoch = 0;               // kept elements: the change epoch they were last checked in
  std::uint64_t refreshes = 0;           // kept elements: the refresh epoch they were built in
  KeptLayer layer;  // its ops as one layer
};

template <typename S>
std::shared_ptr<S> Window::element_state_ptr(const std::string& gid) {
  auto it = states_.find(gid);
  if (it == states_.end()) it = states_.emplace(gid, StateEntry{typeid(S), std::make_shared<S>()}).first;
  else if (it->second.type != typeid(S)) it->second = StateEntry{typeid(S), std::make_shared<S>()};
  it->second.frame = frame_count_;
  if (!cache_stack_.empty()) note_state(&it->second);
  return std::static_pointer_cast<S>(it->second.value);
}

template <typename D>
D&& InteractiveMixin<D>::track_focus(const FocusHandle& handle) {
  ia().edit_more().focus = handle.state();
  return self();
}
template <typename D>
D&& InteractiveMixin<D>::track_scroll(const ScrollHandle& handle) {
  ia().edit_more().scroll = handle.state();
  return self();
}

}  // namespace ui
