#include "ui/kit/root.hpp"

#include <algorithm>
#include <chrono>
#include <map>

#include "core/shown_text.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/keys.hpp"
#include "ui/platform.hpp"

namespace ui::kit {

namespace {
struct Roots {
  std::map<WindowHandle, WeakView<Root>> by_window;
  // How high a window's own pile in the bottom-right corner stands (`keep_notifications_above`).
  std::map<WindowHandle, float> floors;
};

Hsla kind_color(const Theme& t, NotificationKind k) {
  switch (k) {
    case NotificationKind::Success: return t.colors.success;
    case NotificationKind::Warning: return t.colors.warning;
    case NotificationKind::Error: return t.colors.danger;
    case NotificationKind::Info: break;
  }
  return t.colors.info;
}

// A notice often names what the host gave a name to: it reads as one paragraph whatever breaks
// that name carries.
std::string one_line(std::string message) {
  core::make_one_line(message);
  return message;
}
}  // namespace

View<Root> make_root(Window& window, App& app, AnyView child) {
  init(app);
  auto v = app.new_view<Root>([&](Context<Root>&) { return Root(std::move(child)); });
  app.global<Roots>().by_window[window.handle()] = v.downgrade();
  return v;
}

std::optional<View<Root>> root_of(Window& window) {
  auto& roots = window.app().global<Roots>().by_window;
  auto it = roots.find(window.handle());
  if (it == roots.end()) return std::nullopt;
  auto v = it->second.upgrade();
  if (!v) return std::nullopt;
  return *v;
}

void push_notification(Window& window, Notification n) {
  if (auto r = root_of(window))
    window.app().update_in(*r, &window, [&](Root& root, Context<Root>& cx) { root.push_notification(std::move(n), cx); });
}
void push_notification(Window& window, Notification n, NotificationAction action) {
  if (auto r = root_of(window))
    window.app().update_in(*r, &window, [&](Root& root, Context<Root>& cx) {
      root.push_notification(std::move(n), std::move(action), cx);
    });
}
void keep_notifications_above(Window& window, float height) {
  auto& floors = window.app().global<Roots>().floors;
  if (height > 0) floors[window.handle()] = height;
  else floors.erase(window.handle());
}

std::vector<std::string> path_pieces(std::string_view path) {
  const auto separator = [](char c) { return c == '/' || c == '\\'; };
  std::vector<std::string> pieces;
  std::size_t start = 0, i = 0;
  // The root's separators ("/", "//") go with the first name; a run of them with the piece it ends.
  while (i < path.size() && separator(path[i])) ++i;
  for (; i < path.size(); ++i) {
    if (!separator(path[i])) continue;
    while (i + 1 < path.size() && separator(path[i + 1])) ++i;
    pieces.emplace_back(path.substr(start, i + 1 - start));
    start = i + 1;
  }
  if (start < path.size()) pieces.emplace_back(path.substr(start));
  return pieces;
}

void open_dialog(Window& window, DialogBuilder builder) {
  if (auto r = root_of(window))
    window.app().update_in(*r, &window, [&](Root& root, Context<Root>& cx) { root.open_dialog(std::move(builder), cx); });
}
void open_view_dialog(Window& window, AnyView view) {
  if (auto r = root_of(window))
    window.app().update_in(*r, &window, [&](Root& root, Context<Root>& cx) { root.open_view_dialog(std::move(view), cx); });
}
void close_dialog(Window& window) {
  if (auto r = root_of(window))
    window.app().update_in(*r, &window, [&](Root& root, Context<Root>& cx) { root.close_dialog(cx); });
}

namespace {
// How long a notification stays unless closed before; one replaced in place stays that long from
// the replacement on.
constexpr std::chrono::seconds kNotificationLifetime{8};
}  // namespace

PilePlace place_pile(Size view, std::optional<Point> spot, float width, float height, float bottom, float edge) {
  // A little more than the pile itself: a button whose middle lies just outside it is covered too.
  const float margin = edge;
  const auto covers = [&](float left, float from_bottom) {
    return spot && spot->x >= left - margin && spot->x <= left + width + margin &&
           spot->y >= view.height - from_bottom - height - margin && spot->y <= view.height - from_bottom + margin;
  };
  if (!covers(view.width - edge - width, bottom)) return {false, bottom};
  if (!covers(edge, edge)) return {true, edge};
  // Both corners cover it (a narrow window): the pile stands above it, as far as the window lets.
  return {false, std::min(view.height - spot->y + margin, std::max(bottom, view.height - height - edge))};
}

void Root::push_notification(Notification n, Context<Root>& cx) {
  if (n.id.empty()) n.id = "notification-" + std::to_string(++next_id_);
  // The pile keeps out of the way of the spot the pointer stood on as it appeared: most often the
  // control the notice is about, which the user will want to press again.
  if (notifications_.empty())
    if (Window* w = cx.window()) pile_spot_ = w->mouse_position();
  // A notice tells of one moment: it leaves by itself rather than cover the page for good. The
  // timer is the event loop's own, not work of the app's executor that "idle" would wait for.
  // One that sends the user to a file stays until closed: the path is there to be read and typed.
  App* app = &cx.app();
  if (!n.path) app->platform().post_after(
      std::chrono::duration_cast<std::chrono::milliseconds>(kNotificationLifetime),
      [alive = app->alive_token(), app, weak = cx.weak_view(), id = n.id] {
        if (alive.expired()) return;
        (void)weak.update(*app, [&](Root& r, Context<Root>& rcx) {
          if (std::ranges::any_of(r.notifications_, [&](const Notification& shown) { return shown.id == id; }))
            r.dismiss_notification(id, rcx);
        });
      });
  if (n.identity) {
    for (auto& shown : notifications_)
      if (shown.identity == n.identity) {
        if (shown.id != n.id) actions_.erase(shown.id);
        shown = std::move(n);
        cx.notify();
        return;
      }
  }
  notifications_.push_back(std::move(n));
  cx.notify();
}

void Root::push_notification(Notification n, NotificationAction action, Context<Root>& cx) {
  if (n.id.empty()) n.id = "notification-" + std::to_string(++next_id_);
  actions_.insert_or_assign(n.id, std::move(action));
  push_notification(std::move(n), cx);
}

void Root::dismiss_notification(const std::string& id, Context<Root>& cx) {
  std::erase_if(notifications_, [&](const Notification& n) { return n.id == id; });
  actions_.erase(id);
  if (notifications_.empty()) pile_spot_.reset();
  cx.notify();
}

void Root::open_dialog(DialogBuilder builder, Context<Root>& cx) {
  OpenDialog d{std::move(builder), std::nullopt, FocusHandle{}, std::nullopt};
  if (auto* w = cx.window()) {
    d.focus_before = w->focused();
    d.focus.focus(*w);
  }
  dialogs_.push_back(std::move(d));
  cx.notify();
}

void Root::open_view_dialog(AnyView view, Context<Root>& cx) {
  open_dialog([](Dialog&, Window&, App&) {}, cx);
  dialogs_.back().view = std::move(view);
}

std::optional<AnyView> Root::open_view() const {
  if (dialogs_.empty()) return std::nullopt;
  return dialogs_.back().view;
}

void Root::close_dialog(Context<Root>& cx) {
  if (dialogs_.empty()) return;
  dialogs_.pop_back();
  if (auto* w = cx.window()) {
    // Focus goes back into the dialog below, if any; otherwise the window keeps no focus
    // until the view that had it takes it again.
    if (!dialogs_.empty()) dialogs_.back().focus.focus(*w);
    else w->blur();
  }
  cx.notify();
}

void Root::dismiss_top(Window& window, Context<Root>& cx) {
  if (dialogs_.empty()) return;
  Dialog d;
  dialogs_.back().builder(d, window, window.app());
  close_dialog(cx);
  if (d.on_dismiss) d.on_dismiss(window, window.app());
}

void Root::show_image_preview(ImagePreview preview, Context<Root>& cx) {
  preview_ = std::move(preview);
  cx.notify();
}
void Root::close_image_preview(Context<Root>& cx) {
  preview_.reset();
  cx.notify();
}

AnyElement Root::render_dialog(std::size_t index, Window& window, Context<Root>& cx) {
  const Theme& t = theme(window.app());
  Dialog d;
  dialogs_[index].builder(d, window, window.app());
  const bool top = index + 1 == dialogs_.size();
  const std::string id = "dialog-" + std::to_string(index);
  auto header = div().flex_row().items_center().gap(px(t.rem(0.5f)));
  if (d.title) header = std::move(header).child(div().flex_1().font_semibold().text_size(px(t.rem(1))).child(std::move(d.title)));
  else header = std::move(header).child(div().flex_1());
  if (d.close_button)
    header = std::move(header).child(Button(id + "-close").label("✕").ghost().size(ButtonSize::Small).on_click(
        cx.listener([](Root& r, const ClickEvent&, Window& w, Context<Root>& cx) { r.dismiss_top(w, cx); })));
  Div box;
  if (dialogs_[index].view) {
    // The view draws the whole dialog; the layer gives it focus, its context and dismissal.
    box = div().id(id).occlude().track_focus(dialogs_[index].focus).child(AnyElement(*dialogs_[index].view));
  } else {
    box = div()
               .id(id)
               .flex_col()
               .gap(px(t.rem(0.75f)))
               .w(px(d.width > 0 ? d.width : t.rem(28)))
               .max_h(relative(0.9f))
               .p(px(t.rem(1)))
               .rounded(px(t.radius_lg))
               .bg(t.colors.popover)
               .border_1()
               .border_color(t.colors.popover_border)
               .shadow_lg()
               .text_color(t.colors.popover_foreground)
               .text_size(px(t.rem(0.875f)))
               .occlude()
               .track_focus(dialogs_[index].focus)
               .child(std::move(header))
               .children(std::move(d.content));
    if (d.footer) box = std::move(box).child(div().flex_row().justify_end().gap(px(t.rem(0.5f))).child(std::move(d.footer)));
  }
  const auto placed = dialogs_[index].placed;
  const Size viewport = window.viewport_size();
  const bool kept = d.keep_top && placed->known && placed->viewport.width == viewport.width &&
                    placed->viewport.height == viewport.height;
  if (d.keep_top && !kept)
    box = std::move(box).relative().child(canvas([placed, viewport](Bounds b, Window&, App&) {
      *placed = {b.top(), viewport, true};
    }).absolute().inset(px(0)));
  box = std::move(box).key_context("Dialog");
  // A press inside a modal dialog that left the keyboard nowhere (an input gives it up to a click
  // outside itself) hands it to the dialog: the window's one-key shortcuts would otherwise act on
  // the page behind it. A menu or field the press gave the keyboard to keeps it.
  if (top)
    box = std::move(box).on_mouse_down(MouseButton::Left, [weak = cx.weak_view()](const MouseDownEvent&, Window& w, App&) {
      w.on_next_frame([weak](Window& nw, App& na) {
        if (nw.focused()) return;
        (void)weak.update(na, [&](Root& r, Context<Root>&) {
          if (!r.dialogs_.empty()) r.dialogs_.back().focus.focus(nw);
        });
      });
    });
  auto confirm = d.on_confirm;
  box = std::move(box)
            .on_action<dialog::Cancel>(cx.listener([](Root& r, const dialog::Cancel&, Window& w, Context<Root>& cx) { r.dismiss_top(w, cx); }))
            .on_action<dialog::Confirm>([confirm](const dialog::Confirm&, Window& w, App& a) {
              if (confirm) confirm(w, a);
            });
  auto backdrop = div()
                      .id(id + "-backdrop")
                      .absolute()
                      .inset(px(0))
                      .flex()
                      .justify_center()
                      .bg(top ? t.colors.overlay : t.colors.transparent)
                      .occlude();
  // A kept dialog stands below a gap as high as its first top edge; the gap gives way when the
  // dialog grows taller than the room under it, so the dialog never runs out of the window.
  if (kept)
    backdrop = std::move(backdrop).flex_col().items_center().justify_start()
                   .child(div().flex_basis(px(placed->top)).flex_shrink(1).min_h(px(0)))
                   .child(std::move(box).flex_shrink_0());
  else backdrop = std::move(backdrop).items_center().child(std::move(box));
  if (top && d.dismiss_on_backdrop)
    backdrop = std::move(backdrop).on_mouse_down(MouseButton::Left, cx.listener([](Root& r, const MouseDownEvent& ev, Window& w, Context<Root>& cx) {
      // Presses inside the box are occluded from the backdrop only for hover; check the point.
      (void)ev;
      r.dismiss_top(w, cx);
    }));
  return deferred(std::move(backdrop)).priority(100 + static_cast<int>(index));
}

AnyElement Root::render(Window& window, Context<Root>& cx) {
  const Theme& t = theme(window.app());
  if (window.rem_size() != t.text_size) window.set_rem_size(t.text_size);
  auto root = div()
                  .id("kit-root")
                  .relative()
                  .size_full()
                  .flex_col()
                  .bg(t.colors.background)
                  .text_color(t.colors.foreground)
                  .font_family(t.font_family)
                  .text_size(px(t.text_size))
                  .child(div().flex_1().min_h(px(0)).flex_col().child(child_));
  for (std::size_t i = 0; i < dialogs_.size(); ++i) root = std::move(root).child(render_dialog(i, window, cx));
  if (preview_) {
    auto& p = *preview_;
    auto box = div()
                   .id("image-preview")
                   .flex_col()
                   .gap(px(t.rem(0.5f)))
                   .p(px(t.rem(0.5f)))
                   .rounded(px(t.radius_lg))
                   .bg(t.colors.popover)
                   .shadow_lg()
                   .occlude()
                   .child(img(p.source).w(px(p.size.width)).h(px(p.size.height)).rounded(px(t.radius / 2)))
                   .child(div()
                              .flex_row()
                              .items_center()
                              .gap(px(t.rem(0.5f)))
                              .text_size(px(t.rem(0.8125f)))
                              .child(text(p.file_name).font_medium())
                              .child(div().flex_1().child(text(p.caption).text_color(t.colors.muted_foreground))));
    if (p.action_label) {
      auto act = p.on_action;
      box = std::move(box).child(Button("image-preview-action").label(*p.action_label).size(ButtonSize::Small).on_click(
          [act](const ClickEvent&, Window& w, App& a) { if (act) act(w, a); }));
    }
    root = std::move(root).child(deferred(div()
                                              .id("image-preview-backdrop")
                                              .absolute()
                                              .inset(px(0))
                                              .flex()
                                              .items_center()
                                              .justify_center()
                                              .bg(t.colors.overlay)
                                              .on_mouse_down(MouseButton::Left, cx.listener([](Root& r, const MouseDownEvent&, Window&, Context<Root>& cx) { r.close_image_preview(cx); }))
                                              .child(std::move(box)))
                                     .priority(90));
  }
  if (!notifications_.empty()) {
    // In the bottom-right corner, where pages keep no switches: not over the band of tabs and
    // page headers nor over a page's first row, which hold the buttons a notice is most often
    // about (a narrow window brings that row under the right edge). Above the window's own pile
    // there, if it keeps one.
    const auto& floors = window.app().global<Roots>().floors;
    const auto floor = floors.find(window.handle());
    const float bottom = floor == floors.end() ? t.rem(1) : floor->second + t.rem(0.5f);
    const Size view = window.viewport_size();
    const auto width_of = [&](const Notification& n) {
      return n.path ? std::min(t.rem(28), std::max(t.rem(20), view.width - t.rem(2))) : t.rem(20);
    };
    float widest = 0;
    for (const auto& n : notifications_) widest = std::max(widest, width_of(n));
    const PilePlace place = place_pile(view, pile_spot_, widest, static_cast<float>(notifications_.size()) * t.rem(4.5f),
                                       bottom, t.rem(1));
    auto list = div().id("notifications").absolute().bottom(px(place.bottom)).flex_col().gap(px(t.rem(0.5f)));
    list = place.left ? std::move(list).left(px(t.rem(1))).items_start() : std::move(list).right(px(t.rem(1))).items_end();
    for (const auto& n : notifications_) {
      const std::string nid = n.id;
      auto words = div().flex_1().min_w(px(0)).flex_col().gap(px(t.rem(0.25f))).child(text(one_line(n.message)));
      if (n.path) {
        // The path on a line of its own, broken only after its separators: a name's hyphens and
        // dots are no place to break what is to be typed.
        auto path = div().id(nid + "-path").flex_row().flex_wrap();
        for (auto& piece : path_pieces(one_line(*n.path))) path = std::move(path).child(div().min_w(px(0)).child(text(std::move(piece))));
        words = std::move(words).child(std::move(path));
      }
      list = std::move(list).child(
          div()
              .id(nid)
              .flex_row()
              .items_center()
              .gap(px(t.rem(0.5f)))
              // Wider with a path, so that a folder's name fits on a line whole.
              .w(px(width_of(n)))
              .px(px(t.rem(0.75f)))
              .py(px(t.rem(0.5f)))
              .rounded(px(t.radius))
              .bg(t.colors.popover)
              .text_color(t.colors.popover_foreground)
              .border_1()
              .border_color(t.colors.popover_border)
              .shadow_md()
              .text_size(px(t.rem(0.875f)))
              .occlude()
              .child(div().flex_none().size(px(t.rem(0.5f))).rounded_full().bg(kind_color(t, n.kind)))
              .child(std::move(words))
              .when(actions_.contains(nid), [&](Div d) {
                const NotificationAction& action = actions_.at(nid);
                return std::move(d).child(Button(action.id).label(action.label).size(ButtonSize::XSmall).on_click(
                    cx.listener([nid, run = action.run](Root& r, const ClickEvent&, Window& w, Context<Root>& cx) {
                      r.dismiss_notification(nid, cx);
                      if (run) run(w, cx.app());
                    })));
              })
              .child(Button(nid + "-close").label("✕").ghost().size(ButtonSize::XSmall).on_click(
                  cx.listener([nid](Root& r, const ClickEvent&, Window&, Context<Root>& cx) { r.dismiss_notification(nid, cx); }))));
    }
    root = std::move(root).child(deferred(std::move(list)).priority(200));
  }
  return root;
}

}  // namespace ui::kit
