#include "ui/kit/tooltip.hpp"

#include <algorithm>

#include "core/shown_text.hpp"
#include "ui/kit/tooltip_place.hpp"

namespace ui::kit {

namespace {
struct TextTooltip {
  std::string title;
  std::optional<std::string> meta;
  AnyElement render(Window& w, Context<TextTooltip>&) {
    const Theme& t = theme(w.app());
    // The tooltip is drawn among its trigger's elements: it wraps at its own width even where
    // the trigger's row keeps its text to one line.
    auto d = div()
                 .max_w(px(t.rem(kTooltipMaxWidthRem)))
                 .whitespace_normal()
                 .flex_col()
                 .gap(px(2))
                 .px(px(t.rem(0.5f)))
                 .py(px(t.rem(0.25f)))
                 .rounded(px(t.radius / 2))
                 .bg(t.colors.popover)
                 .border_1()
                 .border_color(t.colors.popover_border)
                 .shadow_md()
                 .text_size(px(t.rem(0.8125f)))
                 .text_color(t.colors.popover_foreground)
                 .child(text(title));
    if (meta) d = std::move(d).child(text(*meta).text_color(t.colors.muted_foreground));
    return d;
  }
};

using Clock = std::chrono::steady_clock;

struct TooltipState {
  bool over_trigger = false;
  bool over_tip = false;
  bool suppressed = false;  // pressed: no tooltip until the pointer leaves
  Clock::time_point entered{};
  Clock::time_point left{};
  std::optional<AnyView> view;  // open while set
  Bounds trigger;
};

// The tooltip is part of the elements of the view that showed its trigger: opening or closing it
// renders that view again rather than the whole window.
void redraw(Window& window, std::optional<EntityId> owner) {
  if (owner) window.notify_view(*owner);
  else window.refresh();
}

// Redraws after `d`, when the tooltip may have to open (`opening`) or close; not when by then it
// will not: a press on the trigger, or the pointer gone, before the delay draws no frame later.
void redraw_after(Window& window, std::chrono::milliseconds d, std::optional<EntityId> owner, std::weak_ptr<TooltipState> state,
                  bool opening) {
  App& app = window.app();
  std::weak_ptr<bool> alive = app.alive_token();
  App* ap = &app;
  const WindowHandle handle = window.handle();
  app.foreground_executor().post_after(d + std::chrono::milliseconds(1), [alive, ap, handle, owner, state, opening] {
    if (alive.expired()) return;
    const auto st = state.lock();
    if (!st) return;
    if (opening ? (st->view || !st->over_trigger || st->suppressed) : !st->view) return;
    if (auto* w = ap->window(handle)) redraw(*w, owner);
  });
}
std::string state_key(Window& window, const std::string& id) { return window.global_id(id + "#tooltip"); }

// The triggers under the pointer, window-wide: a tooltip whose trigger holds another one under the
// pointer (a tab's close button inside the tab) gives way to it, so that one tooltip shows at a time.
struct HoveredTriggers {
  std::vector<std::weak_ptr<TooltipState>> states;
};
constexpr const char* kHoveredKey = "kit-tooltip-hovered-triggers";

bool inner_trigger_hovered(Window& window, const std::shared_ptr<TooltipState>& outer) {
  auto& listed = window.element_state_ptr<HoveredTriggers>(kHoveredKey)->states;
  std::erase_if(listed, [](const auto& w) {
    const auto st = w.lock();
    return !st || !st->over_trigger;
  });
  const Bounds& o = outer->trigger;
  return std::ranges::any_of(listed, [&](const auto& w) {
    const auto st = w.lock();
    if (!st || st == outer || st->suppressed) return false;
    const Bounds& b = st->trigger;
    const bool smaller = b.size.width * b.size.height < o.size.width * o.size.height;
    return smaller && b.left() >= o.left() && b.right() <= o.right() && b.top() >= o.top() && b.bottom() <= o.bottom();
  });
}

// The tooltip builds while its view lays out, before any element id is pushed, so its id alone
// would be shared by every view that shows an element of that id: each view keeps a state of its
// own, and the id's entry lists them for `tooltip_open`.
struct TooltipViews {
  std::vector<std::weak_ptr<TooltipState>> states;
};

std::shared_ptr<TooltipState> view_state(Window& window, const std::string& id) {
  const std::string key = state_key(window, id);
  const auto view = window.rendering_view();
  auto st = window.element_state_ptr<TooltipState>(key + (view ? "@v" + std::to_string(view->value) : "@w"));
  auto& listed = window.element_state_ptr<TooltipViews>(key)->states;
  std::erase_if(listed, [](const auto& w) { return w.expired(); });
  if (std::ranges::none_of(listed, [&](const auto& w) { return w.lock() == st; })) listed.push_back(st);
  return st;
}
}  // namespace

TooltipBuilder text_tooltip(std::string title, std::optional<std::string> meta) {
  // Each of the two is one line: a name from outside with a line break in it must not add lines
  // that read as the tooltip's own.
  core::make_one_line(title);
  if (meta) core::make_one_line(*meta);
  return [title = std::move(title), meta = std::move(meta)](Window&, App& app) {
    return AnyView(app.new_view<TextTooltip>([&](Context<TextTooltip>&) { return TextTooltip{title, meta}; }));
  };
}

bool tooltip_open(Window& window, const std::string& id) {
  const std::string key = state_key(window, id);
  for (const auto& weak : window.element_state<TooltipViews>(key).states)
    if (const auto st = weak.lock(); st && st->view) return true;
  return false;
}

AnyElement Tooltip::build(Window& window) {
  auto st = view_state(window, id_);
  const auto now = Clock::now();
  const bool hoverable = hoverable_;
  const auto delay = delay_;
  // Open after the delay; close once the pointer is neither on the element nor (for hoverable
  // tooltips) on the tooltip, after the grace period.
  const bool inner_hovered = st->over_trigger && inner_trigger_hovered(window, st);
  if (st->view && inner_hovered) st->view.reset();
  if (!st->view && st->over_trigger && !st->suppressed && !inner_hovered && !window.has_active_drag() &&
      now - st->entered >= delay) {
    AnyView v = build_ ? build_(window, window.app()) : AnyView();
    if (v) st->view = std::move(v);
  }
  const std::optional<EntityId> owner = window.rendering_view();
  if (st->view && !st->over_trigger && !st->over_tip) {
    if (!hoverable || now - st->left >= kGrace) st->view.reset();
    else redraw_after(window, kGrace, owner, st, false);
  }
  auto trigger = wrap_sized_as(child_el_)
                     .id(id_)
                     .relative()
                     .child(std::move(child_el_))
                     .child(canvas([st](Bounds b, Window&, App&) { st->trigger = b; })
                                .in_sight_only()
                                .absolute()
                                .inset(px(0)))
                     .on_hover([st, delay, owner](bool h, Window& w, App&) {
                       st->over_trigger = h;
                       if (h) w.element_state_ptr<HoveredTriggers>(kHoveredKey)->states.push_back(st);
                       // Passing over elements while dragging something, and coming to rest on one
                       // at the drop, is no request to read about them: the tooltip waits until the
                       // pointer has left and come back.
                       if (h && w.has_active_drag()) st->suppressed = true;
                       if (h) {
                         st->entered = Clock::now();
                         redraw_after(w, delay, owner, st, true);
                       } else {
                         st->left = Clock::now();
                         st->suppressed = false;
                         // Nothing on screen changes when no tooltip was open.
                         if (st->view) redraw(w, owner);
                       }
                     })
                     .capture_mouse_down(MouseButton::Left, [st, owner](const MouseDownEvent&, Window& w, App&) {
                       st->suppressed = true;
                       if (st->view) {
                         st->view.reset();
                         redraw(w, owner);
                       }
                     });
  if (!st->view) return trigger;
  auto tip = div().child(AnyElement(*st->view));
  if (hoverable)
    tip = std::move(tip).occlude().on_hover([st, owner](bool h, Window& w, App&) {
      st->over_tip = h;
      if (!h) {
        st->left = Clock::now();
        redraw_after(w, kGrace, owner, st, false);
      }
    });
  return std::move(trigger).child(place_tooltip(window, st->trigger, std::move(tip)));
}

AnyElement place_tooltip(Window& window, Bounds b, AnyElement tip) {
  const Theme& t = theme(window.app());
  const float gap = t.rem(0.25f);
  constexpr float kMargin = 8;
  const Size viewport = window.viewport_size();
  // Below the element, or above it when it sits in the lower part of the window.
  const bool above = b.bottom() > viewport.height * 0.7f;
  auto overlay = anchored()
                     .position(above ? Point{b.left(), b.top() - gap} : Point{b.left(), b.bottom() + gap})
                     .anchor(above ? Corner::BottomLeft : Corner::TopLeft)
                     .snap_to_window_with_margin(kMargin)
                     .child(std::move(tip));
  // The overlay is laid out in its parent's box and would wrap its text to the trigger's width (a
  // small icon button's tooltip one letter a line): an empty box at least as wide as the widest
  // tooltip, and no wider than the window, gives it room to size to its text.
  const float room = std::min(std::max(b.size.width, t.rem(kTooltipMaxWidthRem)), viewport.width - 2 * kMargin);
  return div()
      .absolute()
      .top(px(0))
      .left(px(0))
      .w(px(std::max(room, 0.0f)))
      .child(deferred(std::move(overlay)).priority(400));
}

}  // namespace ui::kit
