#include "views/blocks/tips.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <chrono>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/kit/theme.hpp"
#include "ui/task.hpp"
#include "ui/kit/tooltip_place.hpp"

namespace views::ui {
namespace {

struct TipState;

struct ThreadViewState {
  bool tooltip_suppressed = false;
  std::uint64_t open_menus = 0;
  ConversationTable conversations;
  std::vector<std::weak_ptr<TipState>> row_tips_shown;  // may be stale: checked when used
};

ThreadViewState& state(ui::App& app) { return app.global<ThreadViewState>(); }

using Clock = std::chrono::steady_clock;

struct TipState {
  bool over = false;
  bool suppressed = false;  // pressed: no tooltip until the pointer leaves
  Clock::time_point entered{};
  std::optional<ui::AnyView> view;
  ui::Bounds trigger;
};

// A tooltip is part of the elements of the view that rendered its trigger: showing or hiding it
// renders that view again, not the whole window (a hover must stay a repaint).
void redraw(ui::Window& window, std::optional<ui::EntityId> owner) {
  if (owner) window.notify_view(*owner);
  else window.refresh();
}

void redraw_after(ui::Window& window, std::chrono::milliseconds d, std::optional<ui::EntityId> owner,
                  std::weak_ptr<TipState> tip) {
  ui::App& app = window.app();
  std::weak_ptr<bool> alive = app.alive_token();
  ui::App* ap = &app;
  const ui::WindowHandle handle = window.handle();
  app.foreground_executor().post_after(d + std::chrono::milliseconds(1), [alive, ap, handle, owner, tip] {
    if (alive.expired()) return;
    auto st = tip.lock();
    if (!st || !st->over || st->view) return;
    if (auto* w = ap->window(handle)) redraw(*w, owner);
  });
}

// Whether a row's tooltip is on screen: an element's tooltip hides it, which only a render can.
bool row_tip_showing(ui::App& app) {
  auto& shown = state(app).row_tips_shown;
  std::erase_if(shown, [](const std::weak_ptr<TipState>& w) {
    auto st = w.lock();
    return !st || !st->view;
  });
  return !shown.empty();
}

void set_suppressed(ui::Window& w, ui::App& app, bool on) {
  bool& flag = state(app).tooltip_suppressed;
  if (flag == on) return;
  flag = on;
  if (row_tip_showing(app)) w.refresh();
}

}  // namespace

bool& get_tooltip_suppress_flag(ui::App& app) { return state(app).tooltip_suppressed; }
std::uint64_t& get_tooltip_hide_flag(ui::App& app) { return state(app).open_menus; }
void note_popup_menu_opened(ui::App& app) { ++state(app).open_menus; }
void note_popup_menu_closed(ui::App& app) {
  auto& n = state(app).open_menus;
  if (n > 0) --n;
}
bool row_tooltips_hidden(ui::App& app) {
  const auto& s = state(app);
  return s.tooltip_suppressed || s.open_menus != 0;
}

const ConversationTable& conversation_table(ui::App& app) { return state(app).conversations; }

ConversationTable::ConversationTable(List list) : list_(std::move(list)) {
  if (!list_) return;
  index_.reserve(list_->size());
  for (std::size_t i = 0; i < list_->size(); ++i) index_.insert_or_assign((*list_)[i].id, i);
}

const records::ConversationSummary* ConversationTable::find(std::string_view id) const {
  const auto it = index_.find(id);
  return it == index_.end() ? nullptr : &(*list_)[it->second];
}

void publish_conversations(ui::App& app, ConversationTable::List conversations) {
  publish_conversations(app, ConversationTable(std::move(conversations)));
}

void publish_conversations(ui::App& app, ConversationTable table) {
  // The table let go indexes as many conversations as the new one: it is freed off the UI thread.
  ui::release_in_background(std::exchange(state(app).conversations, std::move(table)));
}

void publish_conversations(ui::App& app, const std::vector<records::ConversationSummary>& conversations) {
  publish_conversations(app, std::make_shared<const std::vector<records::ConversationSummary>>(conversations));
}

const records::ConversationSummary* find_conversation(ui::App& app, std::string_view id) {
  return state(app).conversations.find(id);
}

std::optional<state::agent_status::AgentStatusLabel> describe_conversation_by_id(ui::App& app, std::string_view id,
                                                                                 std::int64_t now_ms) {
  const auto* conversation = find_conversation(app, id);
  if (!conversation) return std::nullopt;
  return records::ConversationSummary::describe_status(*conversation, std::nullopt, now_ms);
}

// A component builds while its view lays out, before any element id is pushed, so the key alone
// would be shared by every view that shows an element of that id (the sidebar's row of a tab and
// the workbench's tab box are both "tab." and the id): the state is the rendering view's own.
namespace {
std::string tip_state_id(ui::Window& window, const std::string& key) {
  std::string id = window.global_id(key + "#tip");
  if (const auto view = window.rendering_view()) id += "@v" + std::to_string(view->value);
  return id;
}
}  // namespace

ui::AnyElement TipDiv::build(ui::Window& window) {
  auto st = window.element_state_ptr<TipState>(tip_state_id(window, key_));
  const auto now = Clock::now();
  const bool silenced = rule_ == TipRule::Row && row_tooltips_hidden(window.app());
  if (silenced || !st->over) st->view.reset();
  if (!st->view && !silenced && st->over && !st->suppressed && !window.has_active_drag() &&
      now - st->entered >= ui::kit::Tooltip::kDelay) {
    ui::AnyView v = build_ ? build_(window, window.app()) : ui::AnyView();
    if (v) st->view = std::move(v);
    if (st->view && rule_ == TipRule::Row) state(window.app()).row_tips_shown.push_back(st);
  }
  const bool element_rule = rule_ == TipRule::Element;
  const std::optional<ui::EntityId> owner = window.rendering_view();
  auto d = std::move(div_)
               .child(ui::canvas([st](ui::Bounds b, ui::Window&, ui::App&) { st->trigger = b; }).in_sight_only().absolute().inset(ui::px(0)))
               .on_hover([st, element_rule, owner](bool h, ui::Window& w, ui::App& app) {
                 const bool shown = st->view.has_value();
                 st->over = h;
                 // Passed over while dragging, or where a drop comes to rest: no request to read
                 // about it until the pointer has left and come back.
                 if (h && w.has_active_drag()) st->suppressed = true;
                 if (h) {
                   st->entered = Clock::now();
                   redraw_after(w, ui::kit::Tooltip::kDelay, owner, st);
                 } else {
                   st->suppressed = false;
                 }
                 if (element_rule) set_suppressed(w, app, h);
                 if (shown) redraw(w, owner);
               });
  // The wheel scrolls the row away from under its tooltip, which would stay where the row was,
  // over the rows that come in: it closes as on a press, and the wheel goes on to the list.
  d = std::move(d).on_scroll_wheel([st, owner](const ui::ScrollWheelEvent&, ui::Window& w, ui::App&) {
    st->suppressed = true;
    if (st->view) {
      st->view.reset();
      redraw(w, owner);
    }
  });
  for (auto button : {ui::MouseButton::Left, ui::MouseButton::Right, ui::MouseButton::Middle}) {
    d = std::move(d).on_mouse_down(button, [st, element_rule, owner](const ui::MouseDownEvent&, ui::Window& w, ui::App& app) {
      st->suppressed = true;
      if (element_rule) set_suppressed(w, app, false);
      if (st->view) {
        st->view.reset();
        redraw(w, owner);
      }
    });
  }
  if (!st->view) return d;
  return std::move(d).child(ui::kit::place_tooltip(window, st->trigger, ui::div().child(ui::AnyElement(*st->view))));
}

ui::kit::TooltipBuilder build_text_tooltip(std::shared_ptr<const std::string> text) {
  return [text = std::move(text)](ui::Window& window, ui::App& app) { return ui::kit::text_tooltip(*text)(window, app); };
}

ui::kit::TooltipBuilder build_text_tooltip_owned(std::string text) { return ui::kit::text_tooltip(std::move(text)); }

TipDiv set_text_tooltip(ui::Div div, std::string key, std::string text) {
  return TipDiv(std::move(div), std::move(key), build_text_tooltip(std::make_shared<const std::string>(std::move(text))),
                TipRule::Row);
}

ui::AnyElement attach_element_tooltip(ui::AnyElement element, std::string key, ui::kit::TooltipBuilder build) {
  auto wrapper = ui::div().flex_none().flex_row().items_center().child(std::move(element));
  return TipDiv(std::move(wrapper), std::move(key), std::move(build), TipRule::Element);
}

}  // namespace views::ui
