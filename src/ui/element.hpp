#pragma once

#include <any>
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "ui/entity.hpp"
#include "ui/geometry.hpp"
#include "ui/input.hpp"
#include "ui/layout.hpp"
#include "ui/scene.hpp"
#include "ui/style.hpp"
#include "ui/text.hpp"

namespace ui {

class App;
class Window;
class AnyElement;
class Div;
class Text;
class Svg;
class ScrollHandle;
class FocusHandle;
struct FocusState;
struct ScrollState;

// One node of the element tree a render returns. Elements live for one frame: the window asks
// each for its layout, then (with its bounds known) to register hitboxes and listeners
// (prepaint), then to paint.
class Element {
 public:
  virtual ~Element() = default;
  // A long list builds and drops thousands of elements a frame: they take their memory from a
  // region of their own, cut in the order they are made from slabs that a dropped tree gives
  // back whole, rather than from the general heap (see elements.cpp).
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  virtual LayoutId request_layout(Window& window) = 0;
  virtual void prepaint(Bounds bounds, Window& window) { (void)bounds, (void)window; }
  virtual void paint(Bounds bounds, Window& window) = 0;
  // The element id, for per-id state and lookups.
  virtual const std::string* element_id() const { return nullptr; }
  // The text shown by a text element (for test lookups).
  virtual const std::string* shown_text() const { return nullptr; }
  virtual const Style* own_style() const { return nullptr; }
  // Children, for tree walks (tests, inspector).
  virtual void for_each_child(const std::function<void(AnyElement&)>& fn) { (void)fn; }
};

// Where the children a container skipped without looking at them lie: their bounds are worked
// out from it only when asked for.
struct SkippedIn {
  const LayoutEngine* engine = nullptr;
  Point origin;  // the children's parent origin in the window
};

// An owned element of any kind. Views, strings and all element types convert to it.
class AnyElement {
 public:
  AnyElement() = default;
  template <typename E>
    requires std::is_base_of_v<Element, std::decay_t<E>>
  AnyElement(E&& e)  // NOLINT
      : e_(std::make_unique<std::decay_t<E>>(std::forward<E>(e))) {}
  explicit AnyElement(std::unique_ptr<Element> e) : e_(std::move(e)) {}
  // The kinds every view builds most, made in one place rather than in every caller.
  AnyElement(Div&& e);   // NOLINT
  AnyElement(Text&& e);  // NOLINT
  AnyElement(Svg&& e);   // NOLINT
  AnyElement(std::string text);       // NOLINT: a text element
  AnyElement(const char* text);       // NOLINT
  AnyElement(AnyView view);           // NOLINT
  template <typename T>
  AnyElement(const View<T>& view) : AnyElement(AnyView(view)) {}  // NOLINT

  explicit operator bool() const { return static_cast<bool>(e_); }
  Element* get() const { return e_.get(); }

  // Frame phases; `prepaint` takes the offset of the parent's border box in the window.
  LayoutId request_layout(Window& window);
  void prepaint(Point parent_origin, Window& window);
  // For wrappers whose layout node is their child's: prepaints with the bounds already known.
  void prepaint_as(Bounds bounds, Window& window);
  void paint(Window& window);
  // Skips the element this frame without looking at it: its parent found it out of sight, and
  // keeps `in` up to date for as long as it skips it.
  void skip(const SkippedIn& in) {
    culled_ = true;
    skipped_in_ = &in;
  }
  LayoutId layout_id() const { return layout_id_; }
  // The element's border box in window coordinates, once prepainted (or skipped).
  const Bounds& bounds() const {
    if (skipped_in_) bounds_of_skipped();
    return bounds_;
  }
  // Whether the last frame skipped the element: nothing of it could be seen.
  bool culled() const { return culled_; }
  // Whether it stays in sight sideways or up and down, and so is drawn over its later siblings.
  bool stays_in_sight() const;

 private:
  void bounds_of_skipped() const;
  std::unique_ptr<Element> e_;
  const SkippedIn* skipped_in_ = nullptr;
  LayoutId layout_id_ = 0;
  mutable Bounds bounds_;
  bool culled_ = false;
};

// A container's children, in the blocks elements take (most hold one or two).
using ElementList = std::vector<AnyElement, SmallPartAllocator<AnyElement>>;

std::string element_id(std::string_view prefix, std::string_view key);
std::string element_id(std::string_view prefix, std::size_t index);

// A partial style applied on top of an element's own style while hovered.
struct HoverStyle : StyleRefinement {
  HoverStyle& bg(Fill f) { background = f; return *this; }
  HoverStyle& text_color(Hsla c) { text.edit().color = c; return *this; }
  HoverStyle& border_color(Hsla c) { StyleRefinement::border_color = c; return *this; }
  HoverStyle& opacity(float o) { StyleRefinement::opacity = o; return *this; }
  HoverStyle& cursor(Cursor c) { StyleRefinement::cursor = c; return *this; }
  HoverStyle& visibility(Visibility v) { StyleRefinement::visibility = v; return *this; }
  HoverStyle& pl(Length l) { padding.edit().left = l; return *this; }
  HoverStyle& pr(Length l) { padding.edit().right = l; return *this; }
  HoverStyle& pt(Length l) { padding.edit().top = l; return *this; }
  HoverStyle& pb(Length l) { padding.edit().bottom = l; return *this; }
};

// Style methods shared by every styled element; each returns the element for chaining.
template <typename D>
class Styled {
 public:
  Style& style() { return style_; }
  const Style& style() const { return style_; }

  D&& flex() { style_.display = Display::Flex; return self(); }
  D&& block() { style_.display = Display::Block; return self(); }
  D&& hidden() { style_.display = Display::None; return self(); }
  // Keeps the element's room; a hover refinement may show it again.
  D&& invisible() { style_.visibility = Visibility::Hidden; return self(); }
  D&& flex_row() { style_.flex_direction = FlexDirection::Row; return self(); }
  D&& flex_col() { style_.flex_direction = FlexDirection::Column; return self(); }
  D&& flex_row_reverse() { style_.flex_direction = FlexDirection::RowReverse; return self(); }
  D&& flex_col_reverse() { style_.flex_direction = FlexDirection::ColumnReverse; return self(); }
  D&& flex_wrap() { style_.flex_wrap = FlexWrap::Wrap; return self(); }
  D&& flex_wrap_reverse() { style_.flex_wrap = FlexWrap::WrapReverse; return self(); }
  D&& flex_nowrap() { style_.flex_wrap = FlexWrap::NoWrap; return self(); }
  D&& flex_grow(float g = 1) { style_.flex_grow = g; return self(); }
  D&& flex_shrink(float s = 1) { style_.flex_shrink = s; return self(); }
  D&& flex_shrink_0() { style_.flex_shrink = 0; return self(); }
  D&& flex_basis(Length l) { style_.flex_basis = l; return self(); }
  // Grow 1, shrink 1, basis 0 %: share the free space.
  D&& flex_1() { style_.flex_grow = 1; style_.flex_shrink = 1; style_.flex_basis = ui::relative(0); return self(); }
  D&& flex_auto() { style_.flex_grow = 1; style_.flex_shrink = 1; style_.flex_basis = {}; return self(); }
  // Does not flex: grow 0, shrink 0, basis auto.
  D&& flex_none() { style_.flex_grow = 0; style_.flex_shrink = 0; style_.flex_basis = {}; return self(); }
  D&& items_start() { style_.align_items = Align::Start; return self(); }
  D&& items_end() { style_.align_items = Align::End; return self(); }
  D&& items_center() { style_.align_items = Align::Center; return self(); }
  D&& items_stretch() { style_.align_items = Align::Stretch; return self(); }
  D&& items_baseline() { style_.align_items = Align::Baseline; return self(); }
  D&& self_start() { style_.align_self = Align::Start; return self(); }
  D&& self_end() { style_.align_self = Align::End; return self(); }
  D&& self_center() { style_.align_self = Align::Center; return self(); }
  D&& self_stretch() { style_.align_self = Align::Stretch; return self(); }
  D&& content_start() { style_.align_content = Align::Start; return self(); }
  D&& content_center() { style_.align_content = Align::Center; return self(); }
  D&& content_end() { style_.align_content = Align::End; return self(); }
  D&& content_stretch() { style_.align_content = Align::Stretch; return self(); }
  D&& justify_start() { style_.justify_content = Justify::Start; return self(); }
  D&& justify_end() { style_.justify_content = Justify::End; return self(); }
  D&& justify_center() { style_.justify_content = Justify::Center; return self(); }
  D&& justify_between() { style_.justify_content = Justify::SpaceBetween; return self(); }
  D&& justify_around() { style_.justify_content = Justify::SpaceAround; return self(); }
  D&& justify_evenly() { style_.justify_content = Justify::SpaceEvenly; return self(); }
  D&& gap(Length l) { style_.gap_x = l; style_.gap_y = l; return self(); }
  D&& gap_x(Length l) { style_.gap_x = l; return self(); }
  D&& gap_y(Length l) { style_.gap_y = l; return self(); }

  D&& w(Length l) { style_.width = l; return self(); }
  D&& h(Length l) { style_.height = l; return self(); }
  D&& size(Length l) { style_.width = l; style_.height = l; return self(); }
  D&& w_full() { style_.width = ui::relative(1); return self(); }
  D&& h_full() { style_.height = ui::relative(1); return self(); }
  D&& size_full() { style_.width = ui::relative(1); style_.height = ui::relative(1); return self(); }
  D&& min_w(Length l) { style_.min_width = l; return self(); }
  D&& min_h(Length l) { style_.min_height = l; return self(); }
  D&& max_w(Length l) { style_.rare.edit().max_width = l; return self(); }
  D&& max_h(Length l) { style_.rare.edit().max_height = l; return self(); }
  D&& aspect_ratio(float r) { style_.rare.edit().aspect_ratio = r; return self(); }
  D&& aspect_square() { style_.rare.edit().aspect_ratio = 1.0f; return self(); }

  D&& p(Length l) { style_.padding = Edges<Length>::all(l); return self(); }
  D&& px(Length l) { style_.padding.left = l; style_.padding.right = l; return self(); }
  D&& py(Length l) { style_.padding.top = l; style_.padding.bottom = l; return self(); }
  D&& pt(Length l) { style_.padding.top = l; return self(); }
  D&& pr(Length l) { style_.padding.right = l; return self(); }
  D&& pb(Length l) { style_.padding.bottom = l; return self(); }
  D&& pl(Length l) { style_.padding.left = l; return self(); }
  D&& m(Length l) { style_.rare.edit().margin = Edges<Length>::all(l); return self(); }
  D&& mx(Length l) { auto& m = style_.rare.edit().margin; m.left = l; m.right = l; return self(); }
  D&& my(Length l) { auto& m = style_.rare.edit().margin; m.top = l; m.bottom = l; return self(); }
  D&& mt(Length l) { style_.rare.edit().margin.top = l; return self(); }
  D&& mr(Length l) { style_.rare.edit().margin.right = l; return self(); }
  D&& mb(Length l) { style_.rare.edit().margin.bottom = l; return self(); }
  D&& ml(Length l) { style_.rare.edit().margin.left = l; return self(); }
  D&& m_auto() { style_.rare.edit().margin = Edges<Length>::all(Length{}); return self(); }
  D&& mx_auto() { auto& m = style_.rare.edit().margin; m.left = {}; m.right = {}; return self(); }
  D&& my_auto() { auto& m = style_.rare.edit().margin; m.top = {}; m.bottom = {}; return self(); }
  D&& ml_auto() { style_.rare.edit().margin.left = {}; return self(); }
  D&& mr_auto() { style_.rare.edit().margin.right = {}; return self(); }
  D&& mt_auto() { style_.rare.edit().margin.top = {}; return self(); }
  D&& mb_auto() { style_.rare.edit().margin.bottom = {}; return self(); }

  D&& relative() { style_.position = Position::Relative; return self(); }
  D&& absolute() { style_.position = Position::Absolute; return self(); }
  D&& inset(Length l) { style_.rare.edit().inset = Edges<Length>::all(l); return self(); }
  D&& top(Length l) { style_.rare.edit().inset.top = l; return self(); }
  D&& right(Length l) { style_.rare.edit().inset.right = l; return self(); }
  D&& bottom(Length l) { style_.rare.edit().inset.bottom = l; return self(); }
  D&& left(Length l) { style_.rare.edit().inset.left = l; return self(); }

  // Keeps its place in sight while a container around it scrolls sideways (see `RareStyle`).
  D&& stays_in_sight_x() { style_.rare.edit().stays_in_sight_x = true; return self(); }
  D&& stays_in_sight_y() { style_.rare.edit().stays_in_sight_y = true; return self(); }
  D&& stays_in_sight_y_in_parent(float below_top) {
    auto& rare = style_.rare.edit();
    rare.stays_in_sight_y = true;
    rare.in_parent = true;
    rare.below_top = below_top;
    return self();
  }
  // Left out whole, or kept as wide as what it shows, in a row short of room (see `RareStyle`).
  D&& drops_whole() { style_.rare.edit().drops_whole = true; return self(); }
  D&& shrink_wrap() { style_.rare.edit().shrink_wrap = true; return self(); }

  D&& overflow_hidden() { style_.overflow_x = style_.overflow_y = Overflow::Hidden; return self(); }
  D&& overflow_x_hidden() { style_.overflow_x = Overflow::Hidden; return self(); }
  D&& overflow_y_hidden() { style_.overflow_y = Overflow::Hidden; return self(); }
  D&& overflow_scroll() { style_.overflow_x = style_.overflow_y = Overflow::Scroll; return self(); }
  D&& overflow_x_scroll() { style_.overflow_x = Overflow::Scroll; return self(); }
  D&& overflow_y_scroll() { style_.overflow_y = Overflow::Scroll; return self(); }

  D&& bg(Fill f) { style_.background = f; return self(); }
  D&& border(float w) { style_.border_widths = Edges<float>::all(w); return self(); }
  D&& border_1() { return border(1); }
  D&& border_t(float w = 1) { style_.border_widths.top = w; return self(); }
  D&& border_r(float w = 1) { style_.border_widths.right = w; return self(); }
  D&& border_b(float w = 1) { style_.border_widths.bottom = w; return self(); }
  D&& border_l(float w = 1) { style_.border_widths.left = w; return self(); }
  D&& border_color(Hsla c) { style_.border_color = c; return self(); }
  D&& border_dashed() { style_.border_style = BorderStyle::Dashed; return self(); }
  D&& rounded(Length r) { style_.corner_radii = Corners<Length>::all(r); return self(); }
  D&& rounded_full() { return rounded(ui::px(9999)); }
  D&& rounded_t(Length r) { style_.corner_radii.top_left = style_.corner_radii.top_right = r; return self(); }
  D&& rounded_b(Length r) { style_.corner_radii.bottom_left = style_.corner_radii.bottom_right = r; return self(); }
  D&& rounded_l(Length r) { style_.corner_radii.top_left = style_.corner_radii.bottom_left = r; return self(); }
  D&& rounded_r(Length r) { style_.corner_radii.top_right = style_.corner_radii.bottom_right = r; return self(); }
  D&& rounded_tl(Length r) { style_.corner_radii.top_left = r; return self(); }
  D&& rounded_tr(Length r) { style_.corner_radii.top_right = r; return self(); }
  D&& rounded_br(Length r) { style_.corner_radii.bottom_right = r; return self(); }
  D&& rounded_bl(Length r) { style_.corner_radii.bottom_left = r; return self(); }
  D&& shadow(std::vector<BoxShadow> s) { style_.box_shadows = std::move(s); return self(); }
  D&& shadow_sm() { return shadow(ui::shadow_sm()); }
  D&& shadow_md() { return shadow(ui::shadow_md()); }
  D&& shadow_lg() { return shadow(ui::shadow_lg()); }
  D&& opacity(float o) { style_.rare.edit().opacity = o; return self(); }
  D&& cursor(Cursor c) { style_.cursor = c; return self(); }
  D&& cursor_pointer() { return cursor(Cursor::PointingHand); }

  D&& text_color(Hsla c) { style_.text.edit().color = c; return self(); }
  D&& text_size(Length l) { style_.text.edit().font_size = l; return self(); }
  D&& line_height(Length l) { style_.text.edit().line_height = l; return self(); }
  D&& font_family(std::string f) { style_.text.edit().font_family = std::move(f); return self(); }
  D&& font_weight(int w) { style_.text.edit().font_weight = FontWeight{w}; return self(); }
  D&& font_medium() { return font_weight(FontWeight::kMedium); }
  D&& font_semibold() { return font_weight(FontWeight::kSemibold); }
  D&& font_bold() { return font_weight(FontWeight::kBold); }
  D&& italic() { style_.text.edit().font_style = FontStyle::Italic; return self(); }
  D&& underline(Decoration d = {}) { style_.text.edit().underline = d; return self(); }
  D&& line_through(Decoration d = {}) { style_.text.edit().strikethrough = d; return self(); }
  D&& text_bg(Hsla c) { style_.text.edit().background = c; return self(); }
  D&& whitespace_nowrap() { style_.text.edit().white_space = WhiteSpace::NoWrap; return self(); }
  D&& whitespace_normal() { style_.text.edit().white_space = WhiteSpace::Normal; return self(); }
  // One line, clipped, ending in "…" when it does not fit.
  D&& truncate() {
    style_.text.edit().white_space = WhiteSpace::NoWrap;
    style_.text.edit().truncate = true;
    style_.overflow_x = Overflow::Hidden;
    return self();
  }
  // The lines of a wrapped text from the box's left (the default), centred one by one, or from
  // its right (`TextAlign`); inherited like the rest of the text style.
  D&& text_start() { style_.text.edit().text_align = TextAlign::Start; return self(); }
  D&& text_center() { style_.text.edit().text_align = TextAlign::Center; return self(); }
  D&& text_end() { style_.text.edit().text_align = TextAlign::End; return self(); }
  // At most `lines` lines, the last ending in "…" when the text is longer.
  D&& line_clamp(std::size_t lines) { style_.text.edit().line_clamp = static_cast<std::uint32_t>(lines); return self(); }

 protected:
  D&& self() { return std::move(static_cast<D&>(*this)); }
  Style style_;
};

using MouseListener = std::function<void(const PlatformInput&, DispatchPhase, Window&, App&)>;

// The pointer moved while a payload of type T is dragged: every element listening for T hears
// it with its own bounds and decides itself whether the pointer is inside.
template <typename T>
struct DragMoveEvent {
  Point position;
  Bounds bounds;
  const T* payload = nullptr;
  const T& drag() const { return *payload; }
};
template <typename E>
using Handler = std::function<void(const E&, Window&, App&)>;

// Listeners and state-dependent looks of an interactive element; allocated only when used. Lists
// and rare members are one pointer wide while unset: an element usually sets one or two of them.
// A row of a long list listens for a click or a hover and has a hover look: those and their like
// fill one cache line, and everything else sits behind `rare`.
struct Interactivity {
  // As many come and go as elements: kept in the same pools.
  static void* operator new(std::size_t size) { return Element::operator new(size); }
  static void operator delete(void* p, std::size_t size) noexcept { Element::operator delete(p, size); }
  // Out of line: its many lists would otherwise be torn down inline in every caller.
  ~Interactivity();
  Boxed<HoverStyle> hover_style;
  Boxed<std::string> group;
  SmallList<std::pair<std::string, HoverStyle>> group_hover;
  SmallList<std::pair<MouseButton, Handler<MouseDownEvent>>> mouse_down;
  SmallList<Handler<ClickEvent>> click;
  Boxed<std::function<void(bool, Window&, App&)>> hover;
  // Drag and drop: a typed payload with the view that follows the pointer; listeners by type.
  struct DragSource {
    std::type_index type;
    std::shared_ptr<const void> payload;
    std::function<AnyView(const void*, Point, Window&, App&)> preview;
  };
  Boxed<DragSource> drag;
  // Of an element whose group hovers pad it: its own padding, which of them (bit i for
  // group_hover[i]) its last layout applied, and the cached view that layout belongs to.
  struct HoverPadding {
    Edges<Length> own;
    std::uint32_t applied = 0;
    std::optional<EntityId> view;
  };
  // Actions: handlers by action type; the bool says whether the handler took the action.
  struct ActionListener {
    std::type_index type;
    bool capture;
    std::function<bool(const void*, Window&, App&)> fn;
  };
  struct DragMoveListener {
    std::type_index type;
    std::function<void(Point, Bounds, const void*, Window&, App&)> fn;
  };
  struct DropListener {
    std::type_index type;
    std::function<void(const void*, Window&, App&)> fn;
  };
  // What fewer elements listen for or keep: menus, popovers, focus targets, scroll containers,
  // drop targets.
  struct Rare {
    SmallList<std::pair<MouseButton, Handler<MouseUpEvent>>> mouse_up;
    SmallList<Handler<MouseMoveEvent>> mouse_move;
    SmallList<Handler<ScrollWheelEvent>> scroll_wheel;
    SmallList<Handler<KeyDownEvent>> key_down;
    SmallList<std::pair<MouseButton, Handler<MouseDownEvent>>> mouse_down_capture, mouse_down_out;
    SmallList<std::pair<MouseButton, Handler<MouseUpEvent>>> mouse_up_capture, mouse_up_out;
    SmallList<Handler<PinchEvent>> pinch;
    SmallList<Handler<ModifiersChangedEvent>> modifiers_changed;
    SmallList<Handler<KeyDownEvent>> key_down_capture;
    SmallList<Handler<KeyUpEvent>> key_up;
    Boxed<std::string> key_context;
    Boxed<HoverPadding> hover_padding;
    SmallList<ActionListener> actions;
    SmallList<DragMoveListener> drag_move;
    SmallList<DropListener> drop;
    std::shared_ptr<FocusState> focus;
    std::shared_ptr<ScrollState> scroll;
    bool occlude = false;
    bool interactive = false;  // has a hitbox even with no listener ("make interactive")
  };
  Boxed<Rare> rare;
  // What `rare` holds, or an empty one.
  const Rare& more() const { return rare.or_default(); }
  Rare& edit_more() { return rare.edit(); }
};

// Interaction methods of elements that can have listeners.
template <typename D>
class InteractiveMixin {
 public:
  D&& id(std::string id) { id_ = std::move(id); return self(); }
  D&& on_mouse_down(MouseButton b, Handler<MouseDownEvent> f) { ia().mouse_down.emplace_back(b, std::move(f)); return self(); }
  D&& capture_mouse_down(MouseButton b, Handler<MouseDownEvent> f) { ia().edit_more().mouse_down_capture.emplace_back(b, std::move(f)); return self(); }
  // A press anywhere outside this element.
  D&& on_mouse_down_out(MouseButton b, Handler<MouseDownEvent> f) { ia().edit_more().mouse_down_out.emplace_back(b, std::move(f)); return self(); }
  D&& on_mouse_up(MouseButton b, Handler<MouseUpEvent> f) { ia().edit_more().mouse_up.emplace_back(b, std::move(f)); return self(); }
  D&& capture_mouse_up(MouseButton b, Handler<MouseUpEvent> f) { ia().edit_more().mouse_up_capture.emplace_back(b, std::move(f)); return self(); }
  // A release anywhere outside this element.
  D&& on_mouse_up_out(MouseButton b, Handler<MouseUpEvent> f) { ia().edit_more().mouse_up_out.emplace_back(b, std::move(f)); return self(); }
  D&& on_mouse_move(Handler<MouseMoveEvent> f) { ia().edit_more().mouse_move.push_back(std::move(f)); return self(); }
  D&& on_scroll_wheel(Handler<ScrollWheelEvent> f) { ia().edit_more().scroll_wheel.push_back(std::move(f)); return self(); }
  D&& on_pinch(Handler<PinchEvent> f) { ia().edit_more().pinch.push_back(std::move(f)); return self(); }
  D&& on_click(Handler<ClickEvent> f) { ia().click.push_back(std::move(f)); return self(); }
  D&& on_modifiers_changed(Handler<ModifiersChangedEvent> f) { ia().edit_more().modifiers_changed.push_back(std::move(f)); return self(); }
  D&& on_hover(std::function<void(bool, Window&, App&)> f) {
    if (f) ia().hover = std::move(f);
    return self();
  }
  D&& on_key_down(Handler<KeyDownEvent> f) { ia().edit_more().key_down.push_back(std::move(f)); return self(); }
  D&& capture_key_down(Handler<KeyDownEvent> f) { ia().edit_more().key_down_capture.push_back(std::move(f)); return self(); }
  D&& on_key_up(Handler<KeyUpEvent> f) { ia().edit_more().key_up.push_back(std::move(f)); return self(); }
  template <typename A>
  D&& on_action(std::function<void(const A&, Window&, App&)> f) {
    ia().edit_more().actions.push_back({typeid(A), false, [f = std::move(f)](const void* a, Window& w, App& app) {
                              f(*static_cast<const A*>(a), w, app);
                              return true;
                            }});
    return self();
  }
  template <typename A>
  D&& capture_action(std::function<void(const A&, Window&, App&)> f) {
    ia().edit_more().actions.push_back({typeid(A), true, [f = std::move(f)](const void* a, Window& w, App& app) {
                              f(*static_cast<const A*>(a), w, app);
                              return true;
                            }});
    return self();
  }
  // Pressing and moving the pointer a few px drags `payload`; `preview(payload, offset)` builds,
  // once, the view that follows the pointer (`offset`: the press inside this element).
  template <typename T>
  D&& on_drag(T payload, std::function<AnyView(const T&, Point, Window&, App&)> preview) {
    ia().drag = Interactivity::DragSource{
        typeid(T), std::make_shared<const T>(std::move(payload)),
        [preview = std::move(preview)](const void* p, Point offset, Window& w, App& app) {
          return preview ? preview(*static_cast<const T*>(p), offset, w, app) : AnyView();
        }};
    return self();
  }
  template <typename T>
  D&& on_drag_move(std::function<void(const DragMoveEvent<T>&, Window&, App&)> f) {
    ia().edit_more().drag_move.push_back({typeid(T), [f = std::move(f)](Point p, Bounds b, const void* payload, Window& w, App& app) {
                                f(DragMoveEvent<T>{p, b, static_cast<const T*>(payload)}, w, app);
                              }});
    return self();
  }
  // A T released over this element (the topmost such element takes it).
  template <typename T>
  D&& on_drop(std::function<void(const T&, Window&, App&)> f) {
    ia().edit_more().drop.push_back({typeid(T), [f = std::move(f)](const void* p, Window& w, App& app) {
                           f(*static_cast<const T*>(p), w, app);
                         }});
    return self();
  }
  D&& key_context(std::string context) { ia().edit_more().key_context = std::move(context); return self(); }
  D&& track_focus(const FocusHandle& handle);
  D&& track_scroll(const ScrollHandle& handle);
  D&& hover(HoverStyle s) { ia().hover_style = std::move(s); return self(); }
  D&& group(std::string name) { ia().group = std::move(name); return self(); }
  D&& group_hover(std::string name, HoverStyle s) { ia().group_hover.emplace_back(std::move(name), std::move(s)); return self(); }
  // The element's only group hover: any it had before goes.
  D&& set_group_hover(std::string name, HoverStyle s) {
    ia().group_hover.clear();
    return group_hover(std::move(name), std::move(s));
  }
  // Stops hover and presses reaching elements painted below this one.
  D&& occlude() { ia().edit_more().occlude = true; return self(); }
  // Gives the element a hitbox without any listener.
  D&& interactive() { ia().edit_more().interactive = true; return self(); }

  Interactivity* interactivity() const { return ia_.get(); }

 protected:
  Interactivity& ia() {
    if (!ia_) ia_ = std::make_unique<Interactivity>();
    return *ia_;
  }
  D&& self() { return std::move(static_cast<D&>(*this)); }
  Boxed<std::string> id_;  // most elements have none
  std::unique_ptr<Interactivity> ia_;
};

// The general container.
class Div : public Element, public InteractiveMixin<Div>, public Styled<Div> {
 public:
  using Styled<Div>::self;
  Div() = default;
  // Moves and the destructor are out of line: inline, every view would compile its own copy.
  Div(Div&&) noexcept;
  // `d = std::move(d).child(x)` assigns a div to itself; that must keep its children.
  Div& operator=(Div&& o) noexcept;
  ~Div() override;
  Div&& child(AnyElement e) {
    if (e) {
      // Room for a row's few children at once rather than regrowing for the second.
      if (children_.capacity() == 0) children_.reserve(2);
      children_.push_back(std::move(e));
    }
    return std::move(*this);
  }
  Div&& children(std::vector<AnyElement> es) {
    children_.reserve(children_.size() + es.size());
    for (auto& e : es)
      if (e) children_.push_back(std::move(e));
    return std::move(*this);
  }
  // Applies `f(Div) -> Div` when `cond` holds.
  template <typename F>
  Div&& when(bool cond, F&& f) {
    if (cond) {
      Div next = std::forward<F>(f)(std::move(*this));
      *this = std::move(next);
    }
    return std::move(*this);
  }

  LayoutId request_layout(Window& window) override;
  void prepaint(Bounds bounds, Window& window) override;
  void paint(Bounds bounds, Window& window) override;
  const std::string* element_id() const override { return id_ ? &*id_ : nullptr; }
  const Style* own_style() const override { return &style_; }
  void for_each_child(const std::function<void(AnyElement&)>& fn) override {
    for (auto& c : children_) fn(c);
  }
  ElementList& child_elements() { return children_; }

 private:
  void apply_group_hover_padding(Window& window);
  ElementList children_;
  // Frame data.
  LayoutId layout_id_ = 0;
  std::uint32_t hitbox_ = 0;
  bool has_hitbox_ = false;
  // Some child stays in sight up and down: those are visited after the others.
  bool kept_on_top_ = false;
  // Something inside must be painted even out of sight (a probe of where it lies): found in
  // prepaint, where the layout it belongs to is at hand.
  bool must_visit_ = false;
  // The children visited in the last prepaint (all may have been at first).
  std::uint32_t visit_first_ = 0, visit_end_ = UINT32_MAX;
  // What only some containers keep from frame to frame: those in a hover group, those that
  // scroll and those with children out of sight. Made when first needed.
  struct Kept {
    SmallList<std::uint32_t> group_hitboxes;
    Point scroll_offset;
    std::shared_ptr<ScrollState> scroll_state;
    SkippedIn skipped;  // where the skipped children lie
  };
  Boxed<Kept> kept_;
};

Div div();

// A text, in the inherited text style, optionally with styled runs (UTF-8 byte lengths).
class Text : public Element, public InteractiveMixin<Text>, public Styled<Text> {
 public:
  using Styled<Text>::self;
  explicit Text(std::string text, std::vector<TextRun> runs = {})
      : text_(std::move(text)), runs_(std::move(runs)) {}
  Text(std::string text, std::vector<StyledRange> highlights);
  Text(Text&&) noexcept;
  Text& operator=(Text&&) noexcept;
  ~Text() override;
  LayoutId request_layout(Window& window) override;
  void prepaint(Bounds bounds, Window& window) override;
  void paint(Bounds bounds, Window& window) override;
  const std::string* element_id() const override { return id_ ? &*id_ : nullptr; }
  const std::string* shown_text() const override { return &text_; }
  const Style* own_style() const override { return &style_; }
  // The laid-out text of the last frame (after paint).
  const std::shared_ptr<const TextLayout>& text_layout() const { return layout_; }

 private:
  TextLayoutRequest make_request(const TextStyle& style, std::optional<float> width) const;
  std::string text_;
  SmallList<TextRun> runs_;  // most texts have one style throughout
  // Laid over the text's own style once layout has resolved it; none for most texts.
  Boxed<std::vector<StyledRange>> highlights_;
  // The text style layout resolved, shared with the texts beside it that resolve the same (the
  // rows of a list): a text holds a pointer rather than a copy.
  std::shared_ptr<const TextStyle> resolved_;
  // The last few sizes layout asked for, by width: it asks the same questions several times.
  // Only a text that may wrap asks them (a single line is measured once): made when first asked.
  struct Measured {
    std::array<std::pair<std::optional<float>, Size>, 3> sizes;
    std::uint8_t count = 0;
  };
  Boxed<Measured> measured_;
  std::shared_ptr<const TextLayout> layout_;
  std::uint32_t hitbox_ = 0;
  bool has_hitbox_ = false;
};

Text text(std::string s);
// Runs override font, colour and decorations of stretches of the text.
Text styled_text(std::string s, std::vector<TextRun> runs);
// Highlights change only what they set of the text's inherited style, over their ranges.
Text highlighted_text(std::string s, std::vector<StyledRange> highlights);

// A one-colour SVG icon (tinted by the text colour unless told otherwise) or a full-colour one.
class Svg : public Element, public InteractiveMixin<Svg>, public Styled<Svg> {
 public:
  using Styled<Svg>::self;
  Svg() = default;
  Svg(Svg&&) noexcept;
  Svg& operator=(Svg&&) noexcept;
  ~Svg() override;
  // Asset paths are few and the same every frame: an icon holds a copy shared with every icon
  // naming the same asset.
  Svg&& path(std::string_view asset_path);
  Svg&& data(std::shared_ptr<const std::string> bytes) {
    given_.edit().data = std::move(bytes);
    return std::move(*this);
  }
  Svg&& rotate(float radians) { rotation_ = radians; return std::move(*this); }
  // Turned by whatever the turn holds when painted: stepping it repaints the icon alone.
  Svg&& rotate(std::shared_ptr<LiveTurn> turn) {
    given_.edit().live = std::move(turn);
    return std::move(*this);
  }
  // Paints the document's own colours instead of tinting.
  Svg&& full_color() { tint_ = false; return std::move(*this); }
  LayoutId request_layout(Window& window) override;
  void prepaint(Bounds bounds, Window& window) override;
  void paint(Bounds bounds, Window& window) override;
  const std::string* element_id() const override { return id_ ? &*id_ : nullptr; }
  const Style* own_style() const override { return &style_; }

 private:
  const std::string* path_ = nullptr;  // shared, or `given_->path`
  // Bytes given in place of a path, a turn that steps, and a path not shared (past the number of
  // paths kept): few icons have any, and without them an icon takes less room.
  struct Given {
    std::shared_ptr<const std::string> data;
    std::shared_ptr<LiveTurn> live;
    std::string path;
  };
  Boxed<Given> given_;
  float rotation_ = 0;
  std::uint32_t hitbox_ = 0;
  bool tint_ = true;
  bool has_hitbox_ = false;
};

Svg svg();

// Where an image comes from.
struct ImageData {
  std::shared_ptr<const std::string> bytes;
  std::string format;  // "png", "jpeg", "gif", "webp", "bmp", "svg"; empty: guess
  std::uint64_t id = 0;  // identity for the decode cache
};
struct ImageLoadResult {
  enum class State : std::uint8_t { NotYet, Ready, Failed } state = State::NotYet;
  std::shared_ptr<const RenderImage> image;
  std::string error;
};
struct ImageSource {
  enum class Kind : std::uint8_t { Asset, File, Url, Data, Loader } kind = Kind::Asset;
  std::string path;
  ImageData data;
  std::function<ImageLoadResult(Window&, App&)> loader;
  static ImageSource asset(std::string p) { return {Kind::Asset, std::move(p), {}, {}}; }
  static ImageSource file(std::string p) { return {Kind::File, std::move(p), {}, {}}; }
  static ImageSource url(std::string u) { return {Kind::Url, std::move(u), {}, {}}; }
  static ImageSource from_data(ImageData d) { return {Kind::Data, {}, std::move(d), {}}; }
  static ImageSource custom(std::function<ImageLoadResult(Window&, App&)> f) {
    return {Kind::Loader, {}, {}, std::move(f)};
  }
};

class Img : public Element, public InteractiveMixin<Img>, public Styled<Img> {
 public:
  using Styled<Img>::self;
  explicit Img(ImageSource src) : source_(std::move(src)) {}
  Img&& object_fit(ObjectFit f) { fit_ = f; return std::move(*this); }
  Img&& grayscale(bool g = true) { grayscale_ = g; return std::move(*this); }
  LayoutId request_layout(Window& window) override;
  void prepaint(Bounds bounds, Window& window) override;
  void paint(Bounds bounds, Window& window) override;
  const std::string* element_id() const override { return id_ ? &*id_ : nullptr; }
  const Style* own_style() const override { return &style_; }
  // The load state of the last frame.
  const ImageLoadResult& load_state() const { return loaded_; }

 private:
  ImageSource source_;
  ObjectFit fit_ = ObjectFit::Contain;
  bool grayscale_ = false;
  ImageLoadResult loaded_;
  std::uint32_t hitbox_ = 0;
  bool has_hitbox_ = false;
};

Img img(ImageSource src);

// Custom paint: `prepaint` runs with the element's bounds once layout is done and returns a state
// that `paint` receives (a probe can record the bounds there).
template <typename S>
class Canvas : public Element, public Styled<Canvas<S>> {
 public:
  using PrepaintFn = std::function<S(Bounds, Window&, App&)>;
  using PaintFn = std::function<void(Bounds, S&, Window&, App&)>;
  Canvas(PrepaintFn pre, PaintFn paint) : pre_(std::move(pre)), paint_(std::move(paint)) {}
  // Paints inside its own bounds and needs to run only while it can be seen (a probe of where a
  // row is, for the menu its click opens): out of sight it is skipped like any box, so a long
  // list of rows that carry one is not walked whole every frame.
  Canvas&& in_sight_only() {
    in_sight_only_ = true;
    return std::move(*this);
  }
  LayoutId request_layout(Window& window) override;
  void prepaint(Bounds bounds, Window& window) override;
  void paint(Bounds bounds, Window& window) override;
  const Style* own_style() const override { return &this->style_; }

 private:
  PrepaintFn pre_;
  PaintFn paint_;
  std::optional<S> state_;
  bool in_sight_only_ = false;
};

template <typename S>
Canvas<S> canvas(typename Canvas<S>::PrepaintFn pre, typename Canvas<S>::PaintFn paint) {
  return Canvas<S>(std::move(pre), std::move(paint));
}
Canvas<std::monostate> canvas(std::function<void(Bounds, Window&, App&)> paint);

// Base of custom elements that measure their own content (editors, probes).
class CustomElement : public Element, public Styled<CustomElement> {
 public:
  virtual Size measure(KnownSize known, AvailableSize available, Window& window) = 0;
  LayoutId request_layout(Window& window) override;
  const Style* own_style() const override { return &style_; }
};

// An element painted after everything else in the window (popups, menus). Higher priorities
// paint later, above lower ones.
class Deferred : public Element {
 public:
  explicit Deferred(AnyElement child) : child_(std::move(child)) {}
  Deferred&& priority(int p) { priority_ = p; return std::move(*this); }
  LayoutId request_layout(Window& window) override;
  void prepaint(Bounds bounds, Window& window) override;
  void paint(Bounds bounds, Window& window) override;
  void for_each_child(const std::function<void(AnyElement&)>& fn) override { fn(child_); }

 private:
  friend class Window;
  AnyElement child_;
  int priority_ = 0;
  Point parent_origin_;
};

Deferred deferred(AnyElement child);

enum class Corner : std::uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };

// Places its children at a window point by a chosen corner, kept inside the window.
class Anchored : public Element {
 public:
  Anchored&& position(Point p) { position_ = p; return std::move(*this); }
  Anchored&& anchor(Corner c) { corner_ = c; return std::move(*this); }
  Anchored&& offset(Point o) { offset_ = o; return std::move(*this); }
  Anchored&& snap_to_window_with_margin(float margin) { margin_ = margin; return std::move(*this); }
  Anchored&& child(AnyElement e) { children_.push_back(std::move(e)); return std::move(*this); }
  LayoutId request_layout(Window& window) override;
  void prepaint(Bounds bounds, Window& window) override;
  void paint(Bounds bounds, Window& window) override;
  void for_each_child(const std::function<void(AnyElement&)>& fn) override {
    for (auto& c : children_) fn(c);
  }

 private:
  std::optional<Point> position_;
  Corner corner_ = Corner::TopLeft;
  Point offset_;
  std::optional<float> margin_;
  std::vector<AnyElement> children_;
  Style style_;
};

Anchored anchored();

// Renders a view in place (what a view handle becomes as a child).
// A cached view keeps its elements and their layout from frame to frame until it is notified
// (or a view it shows is), the window is refreshed, or the text style it inherits changes: a
// frame that only repaints (hover, scrolling, another view's change) costs it no render and no
// layout. Its render must depend only on its own state, the views it shows or observes, and
// window state whose changes refresh the window (focus, activation, size, appearance).
class ViewElement : public Element {
 public:
  explicit ViewElement(AnyView v) : view_(std::move(v)) {}
  ViewElement&& cached(bool on = true) { cached_ = on; return std::move(*this); }
  LayoutId request_layout(Window& window) override;
  void prepaint(Bounds bounds, Window& window) override;
  void paint(Bounds bounds, Window& window) override;
  void for_each_child(const std::function<void(AnyElement&)>& fn) override { fn(shown()); }
  const AnyView& view() const { return view_; }

 private:
  AnyElement& shown();
  AnyView view_;
  AnyElement child_;
  bool cached_ = false;
  void* cache_ = nullptr;  // the window's cache entry, in a frame that used one
};

// A view shown as a cached child (see ViewElement).
inline ViewElement cached(AnyView view) { return std::move(ViewElement(std::move(view)).cached()); }

// Easing functions map 0..1 to 0..1.
namespace easing {
inline float linear(float t) { return t; }
inline float ease_in_out_quad(float t) { return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2; }
inline float ease_out_cubic(float t) { float u = 1 - t; return 1 - u * u * u; }
}  // namespace easing

struct Animation {
  std::chrono::milliseconds duration{300};
  bool repeat = false;
  std::function<float(float)> easing = easing::linear;
};

// Wraps an element whose looks depend on an animation's progress. The clock is kept by element
// id across frames: a new id starts the animation over. While it runs the window keeps asking
// for frames.
template <typename E>
class AnimationElement : public Element {
 public:
  AnimationElement(std::string id, Animation anim, E element, std::function<E(E, float)> animate)
      : id_(std::move(id)), anim_(std::move(anim)), element_(std::move(element)), animate_(std::move(animate)) {}
  LayoutId request_layout(Window& window) override;
  void prepaint(Bounds bounds, Window& window) override { child_.prepaint_as(bounds, window); }
  void paint(Bounds, Window& window) override { child_.paint(window); }
  const std::string* element_id() const override { return &id_; }
  void for_each_child(const std::function<void(AnyElement&)>& fn) override { fn(child_); }

 private:
  std::string id_;
  Animation anim_;
  std::optional<E> element_;
  std::function<E(E, float)> animate_;
  AnyElement child_;
};

template <typename E>
AnimationElement<E> with_animation(E element, std::string id, Animation anim,
                                   std::function<E(E, float)> animate) {
  return AnimationElement<E>(std::move(id), std::move(anim), std::move(element), std::move(animate));
}

}  // namespace ui
