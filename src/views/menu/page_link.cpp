/*
 * Turns an element that stands for a page into a link with several gestures, all of which end in
 * one place. The `make_*` builders nest: a crumb becomes a clickable link, that becomes a page
 * link, and `add_page_link_actions` adds the drag, the middle click and the right-click menu. Each
 * opening gesture runs a closure holding its own copy of the page, which looks up the window's
 * opener in an app-wide map only when it fires. A window's opener must therefore be registered
 * before the gesture, not before the link is built; until then the gesture does nothing.
 */
#include "views/menu/page_link.hpp"

#include <map>

#include "ui/kit/component.hpp"
#include "views/blocks/drag_chip.hpp"
#include "views/menu/popup.hpp"

namespace views::menu {
namespace {

// What follows the pointer while a page link is dragged: the page's title in a chip.
class PageGhost {
 public:
  static constexpr std::string_view kTypeName = "PageGhost";
  explicit PageGhost(std::string title) : title_(std::move(title)) {}
  ui::AnyElement render(ui::Window&, ui::Context<PageGhost>& cx) {
    return ui::render_drag_chip(cx.app(), title_, {ui::DragChipKind::Menu, "page-ghost", true});
  }

 private:
  std::string title_;
};

}  // namespace

ui::AnyView build_page_ghost(std::string title, ui::App& app) {
  // The builder takes `title` by reference and moves it out, so it is good for a single run within
  // this call.
  return ui::AnyView(app.new_view<PageGhost>([&](auto&) { return PageGhost(std::move(title)); }));
}

MenuEntry open_in_new_tab_entry(OpenInNewTabTarget target) {
  return MenuEntry::item("Open in new tab").with_icon(MenuIcon::named("open")).on_select(
      [target = std::move(target)](ui::Window& window, ui::App& app) {
        if (target) (*target)(window, app);
      });
}

std::vector<MenuEntry> prepend_open_in_new_tab(OpenInNewTabTarget target, std::vector<MenuEntry> entries) {
  std::vector<MenuEntry> out;
  // Room for the new entry and its separator: 3 entries reserve 5.
  out.reserve(entries.size() + 2);
  out.push_back(open_in_new_tab_entry(std::move(target)));
  out.push_back(MenuEntry::separator());
  for (auto& e : entries) out.push_back(std::move(e));
  return tidy_menu_entries(std::move(out));
}

std::vector<MenuEntry> remove_open_in_new_tab_entries(std::vector<MenuEntry> entries) {
  // Separators are tested first, so they stay whatever their label holds. One left at the front or
  // doubled by the removal is not tidied here.
  std::erase_if(entries, [](const MenuEntry& e) { return !e.is_separator() && e.label == "Open in new tab"; });
  return entries;
}

std::vector<MenuEntry> build_page_link_menu(const PageOpenAction& open) {
  if (!open) return {};
  std::vector<MenuEntry> out;
  out.push_back(open_in_new_tab_entry(open));
  return out;
}

ui::AnyElement add_page_link_actions(std::string id, ui::AnyElement child, PageOpenAction open,
                                     std::optional<PageDrag> drag) {
  // Sized as the element it holds: a row spans its list, a link in a line of text keeps its width.
  auto link = ui::kit::wrap_sized_as(child).id(id + "-page").child(std::move(child));
  if (drag)
    link = std::move(link).on_drag<PageDrag>(
        std::move(*drag), [](const PageDrag& d, ui::Point, ui::Window&, ui::App& app) {
          // `d` is const, so the title is copied and the dragged value keeps its own for the drop
          // target.
          return ui::AnyView(app.new_view<PageGhost>([&](auto&) { return PageGhost(d.title); }));
        });
  if (open)
    link = std::move(link).on_mouse_up(ui::MouseButton::Middle,
                                       [open](const ui::MouseUpEvent&, ui::Window& window, ui::App& app) {
                                         (*open)(window, app);
                                       });
  // `id` is moved only here, after the wrapper took its "-page" form. The entries are built from
  // the captured `open` each time the callback runs.
  return with_context_menu(std::move(id), ui::AnyElement(std::move(link)),
                           [open](ui::Window&, ui::App&) { return build_page_link_menu(open); });
}

}  // namespace views::menu

namespace views::page_link {

namespace {
// Kept as an app global and keyed by window handle, so each window has at most one opener.
struct Openers {
  std::map<ui::WindowHandle, Opener> by_window;
};
}  // namespace

void register_page_opener(ui::Window& window, Opener opener) {
  ui::App& app = window.app();
  // Set only when absent: setting it again would drop the openers of the other windows.
  if (!app.has_global<Openers>()) app.set_global(Openers{});
  app.global<Openers>().by_window[window.handle()] = std::move(opener);
}

std::optional<Opener> page_opener_for_window(ui::App& app, ui::WindowHandle window) {
  if (!app.has_global<Openers>()) return std::nullopt;
  const auto& openers = app.global<Openers>().by_window;
  const auto it = openers.find(window);
  // An empty function counts as no opener, since calling one would throw. Registering an empty
  // opener thus switches a window's links off.
  if (it == openers.end() || !it->second) return std::nullopt;
  return it->second;
}

void open_page_via_handler(const records::SavedPage& page, ui::Window& window, ui::App& app) {
  // A copy: the opener may outlive the frame the link was built in, and may be replaced while
  // it runs.
  if (const auto opener = page_opener_for_window(app, window.handle())) (*opener)(page, window, app);
}

namespace {
menu::PageOpenAction open_action(const records::SavedPage& page) {
  // Shared, so the middle click and the menu entry hold one function and one copy of the page.
  return std::make_shared<std::function<void(ui::Window&, ui::App&)>>(
      [page](ui::Window& window, ui::App& app) { open_page_via_handler(page, window, app); });
}
}  // namespace

ui::AnyElement make_page_link(std::string id, ui::AnyElement element, std::optional<records::SavedPage> page,
                              std::string title) {
  if (!page) return element;
  // Must come before the return, which moves the page into the drag value.
  auto open = open_action(*page);
  return menu::add_page_link_actions(std::move(id), std::move(element), std::move(open),
                                     menu::PageDrag{std::move(*page), std::move(title)});
}

void dispatch_link_click(const LinkAction& open, const LinkAction& action, const ui::ClickEvent& event,
                         ui::Window& window, ui::App& app) {
  const auto button = event.up.button;
  // Needs `open` as well as ctrl: on a link without a page, a ctrl-click falls through to
  // `action`. The return keeps one click from running both.
  if (open && (button == ui::MouseButton::Left || button == ui::MouseButton::Right) && event.modifiers().control) {
    open(window, app);
    return;
  }
  if (action) action(window, app);
}

ui::AnyElement make_page_link_with_action(std::string id, ui::AnyElement element,
                                          std::optional<records::SavedPage> page, std::string title,
                                          std::function<void(ui::Window&, ui::App&)> action) {
  // As wide as the element asks: a row spans its list, a text link stays its own width.
  LinkAction open;
  // Copies the page, because `page` itself is moved into `make_page_link` below.
  if (page) open = [page = *page](ui::Window& window, ui::App& app) { open_page_via_handler(page, window, app); };
  auto clickable = ui::kit::wrap_sized_as(element).child(std::move(element)).on_click(
      [open = std::move(open), action = std::move(action)](const ui::ClickEvent& event, ui::Window& window, ui::App& app) {
        dispatch_link_click(open, action, event, window, app);
      });
  return make_page_link(std::move(id), ui::AnyElement(std::move(clickable)), std::move(page), std::move(title));
}

ui::AnyElement make_crumb_link(ui::AnyElement element, std::optional<PageLocation> location, std::string title,
                               std::function<void(ui::Window&, ui::App&)> action) {
  if (!location && !action) return element;
  std::optional<records::SavedPage> page = location ? records::SavedPage::from_page_target(*location) : std::nullopt;
  // With a page and no action, plain and ctrl-clicks both open the page; with both given, only the
  // ctrl-click does.
  if (!action && page)
    action = [page = *page](ui::Window& window, ui::App& app) { open_page_via_handler(page, window, app); };
  // Built before `title` is moved: "Home" gives "crumb-link-Home", and the link's wrapper then
  // gets "crumb-link-Home-page".
  std::string id = "crumb-link-" + title;
  return make_page_link_with_action(std::move(id), std::move(element), std::move(page), std::move(title), std::move(action));
}

}  // namespace views::page_link
