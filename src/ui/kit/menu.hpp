#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/kit/component.hpp"
#include "ui/kit/theme.hpp"

namespace ui::kit {

// Emitted by a popup menu when it wants to close (an entry was taken, Escape, a press outside).
// `press` is where the pointer went down when a press outside closed it.
struct DismissEvent {
  std::optional<Point> press;
};

class PopupMenu;
using MenuBuilder = std::function<void(PopupMenu&, Window&, Context<PopupMenu>&)>;

// A menu of entries with keyboard navigation in the "PopupMenu" context.
class PopupMenu {
 public:
  struct Item {
    enum class Kind : std::uint8_t { Separator, Label, Entry, Element } kind = Kind::Entry;
    std::string label;
    std::optional<std::string> note;  // quieter text at the right (labels, entries)
    std::optional<std::string> icon;
    bool checked = false;
    bool disabled = false;
    bool danger = false;
    // The handler closes the menu itself (or keeps it open): taking the entry does not dismiss.
    bool keeps_open = false;
    // The item's own element acts on the left press; a pointer click on its row only marks it
    // (the keyboard still takes it through the handler).
    bool acts_on_press = false;
    std::function<AnyElement(Window&, App&)> render;  // element items
    std::function<void(Window&, App&)> handler;
    MenuBuilder submenu;
    bool selectable() const {
      return !disabled && (kind == Kind::Entry || (kind == Kind::Element && (handler || submenu)));
    }
  };

  // Builds a menu view; `builder` adds the entries.
  static View<PopupMenu> build(Window& window, App& app, MenuBuilder builder);

  PopupMenu& separator();
  PopupMenu& label(std::string text, std::optional<std::string> note = {});
  PopupMenu& entry(std::string label, std::function<void(Window&, App&)> handler);
  PopupMenu& checked_entry(std::string label, bool checked, std::function<void(Window&, App&)> handler);
  PopupMenu& element_item(std::function<AnyElement(Window&, App&)> render,
                          std::function<void(Window&, App&)> handler = {});
  PopupMenu& submenu(std::string label, MenuBuilder builder);
  // Modifies the last item added.
  PopupMenu& note(std::string text);
  PopupMenu& icon(std::string asset_path);
  PopupMenu& disabled(bool d = true);
  PopupMenu& danger(bool d = true);
  PopupMenu& keep_open(bool k = true);
  PopupMenu& act_on_press(bool p = true);
  // Presses for which `exempt` says true do not count as outside the menu (menus of the owner's
  // own drawn beside it).
  PopupMenu& outside_exempt(std::function<bool(Point)> exempt) { outside_exempt_ = std::move(exempt); return *this; }
  PopupMenu& min_w(float px_width) { min_width_ = px_width; return *this; }
  PopupMenu& max_w(float px_width) { max_width_ = px_width; return *this; }
  // Where the menu is placed from: it keeps to the room on its side of that point (below it for a
  // menu hung by a top corner) while that room is a useful height, rather than taking the whole
  // window's height and being pushed up over what opened it.
  PopupMenu& anchor_at(Point at, Corner corner) { anchor_ = std::pair{at, corner}; return *this; }
  // Called besides the dismiss event, for owners that do not subscribe.
  PopupMenu& on_dismiss(std::function<void(Window&, App&)> f) { on_dismiss_ = std::move(f); return *this; }

  const std::vector<Item>& items() const { return items_; }
  std::optional<std::size_t> selected() const { return selected_; }
  const FocusHandle& focus_handle() const { return focus_; }
  void select_next(int dir, Context<PopupMenu>& cx);
  void confirm(Window& window, Context<PopupMenu>& cx);
  void dismiss(Window& window, Context<PopupMenu>& cx, std::optional<Point> press = std::nullopt);

  AnyElement render(Window& window, Context<PopupMenu>& cx);

 private:
  void open_submenu(std::size_t index, Window& window, Context<PopupMenu>& cx);

  std::vector<Item> items_;
  std::optional<std::size_t> selected_;
  float min_width_ = 0, max_width_ = 0;
  FocusHandle focus_;
  std::function<void(Window&, App&)> on_dismiss_;
  std::function<bool(Point)> outside_exempt_;
  std::optional<std::size_t> submenu_index_;
  std::optional<View<PopupMenu>> submenu_;
  std::shared_ptr<std::vector<Bounds>> row_bounds_ = std::make_shared<std::vector<Bounds>>();
  // A menu taller than the window scrolls its rows, and the keys bring the marked row into sight.
  ScrollHandle scroll_;
  std::optional<std::pair<Point, Corner>> anchor_;
};

// Wraps an element (with an id) so a right click opens a menu built at that moment; the menu's
// own id is "context-menu-" + the element's id.
class ContextMenu : public Component {
 public:
  ContextMenu(std::string element_id, AnyElement child, MenuBuilder builder)
      : id_(std::move(element_id)), child_el_(std::move(child)), builder_(std::move(builder)) {}
  const std::string* element_id() const override { return &menu_id_; }
  // Sized as its child: the child's style until it is built, then its box's.
  const Style* own_style() const override {
    if (child_) return child_.get()->own_style();
    return child_el_ ? child_el_.get()->own_style() : nullptr;
  }

 protected:
  AnyElement build(Window& window) override;

 private:
  std::string id_;
  std::string menu_id_ = "context-menu-" + id_;
  AnyElement child_el_;
  MenuBuilder builder_;
};
inline ContextMenu context_menu(std::string element_id, AnyElement child, MenuBuilder builder) {
  return ContextMenu(std::move(element_id), std::move(child), std::move(builder));
}

// A select button: the label, an optional leading element, a chevron, and a menu below it.
class Dropdown : public Component {
 public:
  Dropdown(std::string id, std::string label, MenuBuilder builder)
      : id_(std::move(id)), label_(std::move(label)), builder_(std::move(builder)) {}
  Dropdown&& leading(AnyElement e) { leading_ = std::move(e); return std::move(*this); }
  Dropdown&& min_w(float w) { min_width_ = w; return std::move(*this); }

 protected:
  AnyElement build(Window& window) override;

 private:
  std::string id_, label_;
  MenuBuilder builder_;
  AnyElement leading_;
  float min_width_ = 0;
};
inline Dropdown dropdown(std::string id, std::string label, MenuBuilder builder) {
  return Dropdown(std::move(id), std::move(label), std::move(builder));
}

// Paints a chevron pointing down (or right when `right`).
AnyElement chevron(float size, Hsla color, bool right = false);

}  // namespace ui::kit
