// The sidebar's frame: header, connection banner, the scrolled body, the footer, and the open
// popup menu above them all.
#include "remote/connection.hpp"
#include "state/page_prefs.hpp"
#include "views/host_session.hpp"
#include "views/sidebar/detail/list_tabs.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/detail/section_header.hpp"
#include "views/common/sounds/sounds.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/scroll_area.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/common/host_profile.hpp"
#include "views/sidebar/detail/icon_images.hpp"
#include "views/menu/popup.hpp"
#include "views/sidebar/detail/documents_render.hpp"
#include "views/sidebar/detail/drag_ghost.hpp"
#include "views/sidebar/detail/host_requests.hpp"
#include "views/sidebar/detail/footer_notices.hpp"
#include "views/sidebar/detail/host_switcher.hpp"
#include "views/sidebar/detail/nav_marks.hpp"
#include "views/sidebar/detail/settings_nav_mode.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/sidebar_keys.hpp"
#include "views/sidebar/spaces_error.hpp"

namespace views::sidebar {

using ui::hsla;
using ui::Look;

namespace {

// A 28 × 28 round button with one 14 px icon.
ui::Div round_button(const Look& look, std::string id, std::string_view icon, bool bordered) {
  auto d = ui::build_icon_button(look, {std::move(id), icon, hsla(look.c().fg_subtle()), 28, 14}).relative();
  if (bordered) d = std::move(d).border(1).border_color(hsla(look.c().line()));
  return d;
}

// A canvas over its parent that keeps the parent's window bounds for the menu it opens.
ui::AnyElement bounds_probe(std::shared_ptr<ui::Bounds> cell) {
  return ui::AnyElement(ui::canvas([cell = std::move(cell)](ui::Bounds b, ui::Window&, ui::App&) { *cell = b; })
                            .in_sight_only()
                            .absolute()
                            .inset(ui::px(0)));
}

}  // namespace

void Sidebar::open_context_menu(ui::Point at, std::vector<menu::MenuEntry> entries, ui::Window& window,
                                ui::Context<Sidebar>& cx, std::optional<float> width) {
  // The click that just closed a menu here does not open it again.
  if (menu::consume_recent_dismissal(cx.app(), at)) {
    cx.notify();
    return;
  }
  auto opened = menu::open_popup_menu(at, width, std::move(entries), window, cx, &SidebarRender::forget_menu);
  views::ui::close_menu_slot(open_menu_);
  // The marks told of the menu just released; an opener that toggles sets its own afterwards.
  workspace_menu_open_ = false;
  host_menu_open_ = false;
  open_menu_ = std::move(opened);
  cx.notify();
}

void SidebarRender::forget_menu(Sidebar& s) {
  // The menu that went is closed with its slot, so nothing of it stays on screen or subscribed.
  views::ui::close_menu_slot(s.open_menu_);
  s.open_menu_.reset();
  s.open_menu_key_ = Sidebar::kNoMenuKey;
  // The toggled menus' buttons open their menu again once it is gone.
  s.workspace_menu_open_ = false;
  s.host_menu_open_ = false;
}

void SidebarRender::close_menu(Sidebar& s, ui::Context<Sidebar>& cx) {
  forget_menu(s);
  cx.notify();
}

void Sidebar::open_create_menu_below(std::vector<menu::MenuEntry> entries, const ui::Bounds& button,
                                     ui::Window& window, ui::Context<Sidebar>& cx) {
  const float z = theme::ui_zoom_factor(cx.app());
  open_context_menu({button.left(), button.bottom() + 4 * z}, std::move(entries), window, cx);
}

void Sidebar::open_space_create_menu(const records::SpaceSummary& space, const ui::Bounds& button,
                                     ui::Window& window, ui::Context<Sidebar>& cx) {
  open_create_menu_below(add_space_create_entries(space, cx.weak_view()), button, window, cx);
}

sidebar::Selection SidebarRender::selection(const Sidebar& s) {
  sidebar::Selection out;
  if (s.selection_)
    if (const auto* space = std::get_if<page_location::Space>(&*s.selection_)) {
      out.space = space->space;
      out.tab = s.active_tab_;
    }
  return out;
}

std::vector<menu::MenuEntry> Sidebar::build_workspace_switcher_entries(ui::WeakView<Sidebar> weak) const {
  using menu::MenuEntry;
  using menu::MenuIcon;
  const auto current = all_workspaces_ ? std::optional<std::string>() : current_workspace_;
  std::vector<MenuEntry> out;
  out.reserve(workspaces_.size());
  for (const auto& w : workspaces_)
    out.push_back(MenuEntry::item(w.name)
                      .with_icon(MenuIcon::identity(describe_workspace_identity(w.id)))
                      .with_detail(std::to_string(w.space_count))
                      .with_check(current == w.id)
                      .on_select([weak, id = w.id](ui::Window&, ui::App& app) {
                        (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.switch_workspace(id, scx); });
                      }));
  return out;
}

void Sidebar::toggle_workspace_menu(const ui::Bounds& button, ui::Window& window,
                                    ui::Context<Sidebar>& cx) {
  using menu::MenuEntry;
  using menu::MenuIcon;
  if (workspace_menu_open_) return SidebarRender::close_menu(*this, cx);
  auto weak = cx.weak_view();
  const auto current = all_workspaces_ ? std::optional<std::string>() : current_workspace_;
  std::vector<MenuEntry> m;
  if (current) {
    const PageLocation settings = page_location::Settings{*current};
    m.push_back(MenuEntry::item("Settings").with_icon(MenuIcon::named("settings")).with_chord("g s").on_select(
        [weak, settings](ui::Window&, ui::App& app) {
          (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.select_and_open_page(settings, false, scx); });
        }));
  }
  m.push_back(MenuEntry::separator());
  std::vector<MenuEntry> sub;
  sub.push_back(MenuEntry::item("General").with_icon(MenuIcon::named("general")).with_check(all_workspaces_).on_select(
      [weak](ui::Window&, ui::App& app) {
        (void)weak.update(app, [](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.show_all_workspaces(scx); });
      }));
  sub.push_back(MenuEntry::separator());
  for (auto& entry : build_workspace_switcher_entries(weak)) sub.push_back(std::move(entry));
  // With no workspace to switch to, the menu says what to do whatever the failure was: the
  // failure's own words stand beside the spaces, where the sidebar shows its error. A host that
  // answered it has none is not out of reach: creating one is what is left.
  if (workspaces_.empty() && load_error_)
    sub.push_back(MenuEntry::item("Server unreachable").with_detail("Start it, then wait").as_disabled());
  sub.push_back(MenuEntry::separator());
  sub.push_back(MenuEntry::item("Create workspace\u2026").with_icon(MenuIcon::named("plus")).on_select(
      [weak](ui::Window& w, ui::App& app) {
        (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.prompt_create_workspace(w, scx); });
      }));
  m.push_back(MenuEntry::item("Switch workspace").with_chord("o w").with_children(std::move(sub)));
  const float z = theme::ui_zoom_factor(cx.app());
  open_context_menu({button.left(), button.bottom() + 5 * z}, std::move(m), window, cx, z * 230);
  workspace_menu_open_ = open_menu_.has_value();
}

ui::AnyElement SidebarRender::header(Sidebar& s, ui::Window&, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();

  // The workspace's label and icon.
  const records::WorkspaceSummary* record = nullptr;
  if (s.current_workspace_)
    for (const auto& w : s.workspaces_)
      if (w.id == *s.current_workspace_) {
        record = &w;
        break;
      }
  std::string label = s.all_workspaces_ ? "General" : record ? record->name : "vasdel";
  ui::AnyElement icon;
  if (s.all_workspaces_) {
    icon = ui::div()
               .flex_none()
               .size(look.px(16))
               .flex_row()
               .items_center()
               .justify_center()
               .rounded(look.px(4))
               .bg(hsla(c.control_active()))
               .child(ui::make_icon("general", look.zoomed(12), hsla(c.fg_muted())));
  } else if (record) {
    icon = entity_icon::render_icon(cx.app(), s.describe_workspace_identity(record->id),
                                    look.zoomed(16));
  } else {
    // A workspace the list does not hold (yet): its initial, as a workspace without an appearance.
    icon = entity_icon::render_icon_or_initial(cx.app(), label, std::nullopt, look.zoomed(16), look.zoomed(11));
  }

  const auto& ws_bounds = s.workspace_switcher_bounds_;
  auto switcher = ui::div()
                      .id("workspace-switcher")
                      .relative()
                      .h(look.px(28))
                      .min_w(ui::px(0))
                      .flex_row()
                      .items_center()
                      .rounded(look.px(10))
                      .px(look.px(4))
                      .gap(look.px(4))
                      .font_weight(500)
                      .text_color(hsla(c.fg()))
                      .cursor_pointer()
                      .hover(ui::HoverStyle().bg(hsla(c.hover())))
                      .child(bounds_probe(ws_bounds))
                      .child(std::move(icon))
                      .child(ui::div().flex_1().min_w(ui::px(0)).child(ui::make_truncated_text(label)))
                      .child(ui::make_icon("chevron-down", look.zoomed(12), hsla(c.fg_subtle())))
                      .on_click(SidebarClickListener(cx, [ws_bounds](Sidebar& sb, const ui::ClickEvent&, ui::Window& w,
                                                        ui::Context<Sidebar>& scx) {
                        sb.toggle_workspace_menu(*ws_bounds, w, scx);
                      }));
  // A workspace dragged from the lists of every workspace and dropped here goes to the end.
  const std::string switcher_drop = "workspace-switcher";
  switcher = std::move(switcher)
                 .on_drag_move<SidebarDrag>([weak = cx.weak_view(), switcher_drop](
                                                    const ui::DragMoveEvent<SidebarDrag>& e, ui::Window&, ui::App& app) {
                   std::optional<DropPosition> position;
                   if (e.payload && e.bounds.contains(e.position) &&
                       std::holds_alternative<sidebar::drag::Workspace>(e.drag().item))
                     position = DropPosition::Into;
                   (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
                     sb.track_drop_hover(switcher_drop, position, e.bounds, scx);
                   });
                 });
  s.register_drop(switcher_drop, [](Sidebar& sb, const SidebarDrag& item, DropPosition, ui::Window& w,
                                    ui::Context<Sidebar>& scx) { sb.drop_workspace_in_switcher(item, w, scx); });
  if (s.drop_target_ && s.drop_target_->key == switcher_drop)
    switcher = std::move(switcher).bg(hsla(c.accent()).scale_alpha(0.15f));
  ui::AnyElement workspace_switcher;
  if (s.workspace_menu_open_)
    workspace_switcher = ui::AnyElement(std::move(switcher).bg(hsla(c.hover())));
  else
    workspace_switcher = ui::AnyElement(ui::set_text_tooltip(std::move(switcher), "workspace-switcher", label));

  // The host shown.
  const records::Host host = sidebar::header_host(host_session(cx.app()).host);
  const std::string host_name = host_profile::get_display_name(cx.app(), host);
  const auto& host_bounds = s.host_switcher_bounds_;
  const std::string host_tip = host.id == "local" ? host_name + " (this computer)" : host_name;
  auto host_box = ui::build_icon_button(
                      look, {.id = "host-switcher"},
                      entity_icon::render_icon(cx.app(), host_profile::describe_host_identity(cx.app(), host), look.zoomed(14)))
                      .relative()
                      .child(bounds_probe(host_bounds))
                      .on_click(SidebarClickListener(cx, [host_bounds](Sidebar& sb, const ui::ClickEvent&, ui::Window& w,
                                                          ui::Context<Sidebar>& scx) {
                        const float z = theme::ui_zoom_factor(scx.app());
                        sb.toggle_host_menu({host_bounds->left(), host_bounds->bottom() + 5 * z}, w, scx);
                      }));
  ui::AnyElement host_switcher = s.host_menu_open_
                                     ? ui::AnyElement(std::move(host_box).bg(hsla(c.control_active())))
                                     : ui::AnyElement(ui::set_text_tooltip(std::move(host_box), "host-switcher", host_tip));

  auto left = ui::div()
                  .flex_row()
                  .min_w(ui::px(0))
                  .items_center()
                  .child(std::move(host_switcher))
                  .child(ui::div().flex_none().ml(look.px(2)).mr(look.px(5)).text_color(hsla(c.fg_faint())).child(ui::text("/")))
                  .child(ui::div().flex_row().min_w(ui::px(0)).child(std::move(workspace_switcher)));

  auto search = ui::set_text_tooltip(round_button(look, "search", "search", false), "search", "Search (Ctrl+K)")
                    .on_click(SidebarClickListener(cx, [](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                      sb.toggle_palette(scx);
                    }));
  const auto& create_bounds = s.create_button_bounds_;
  auto create_box = round_button(look, "create", "plus", false)
                        .child(bounds_probe(create_bounds))
                        .on_click(SidebarClickListener(cx, [create_bounds](Sidebar& sb, const ui::ClickEvent&, ui::Window& w,
                                                              ui::Context<Sidebar>& scx) {
                          sb.open_top_create_menu(*create_bounds, w, scx);
                        }));
  ui::AnyElement create =
      s.open_menu_.has_value()
          ? ui::AnyElement(std::move(create_box))
          : ui::AnyElement(ui::set_text_tooltip(std::move(create_box), "create", "Create"));
  auto right =
      ui::div().flex_row().flex_none().items_center().child(std::move(search)).child(std::move(create));

  return ui::div()
      .flex_none()
      .flex_row()
      .items_center()
      .justify_between()
      .gap(ui::rems(0.25f))
      .h(look.px(32))
      .pr(ui::rems(0.75f))
      .pl(look.px(13))
      .child(std::move(left))
      .child(std::move(right));
}

ui::AnyElement SidebarRender::nav_list(Sidebar& s, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // A label that grows pushes what follows it (the issues' marks) to the row's right end.
  using PageOpener = void (Sidebar::*)(bool, ui::Context<Sidebar>&);
  auto nav_row = [&](std::string id, std::string_view icon, std::string label, bool selected, PageLocation location,
                     PageOpener open, bool grows, std::vector<ui::AnyElement> trailing = {}) {
    auto text = ui::div().min_w(ui::px(0)).child(ui::make_truncated_text(std::move(label)));
    if (grows) text = std::move(text).flex_1();
    auto row = sidebar::build_nav_row(look, id)
                   .text_color(hsla(selected ? c.fg() : c.fg_subtle()))
                   .child(ui::make_icon(icon, look.zoomed(14), hsla(c.fg_subtle())))
                   .child(std::move(text))
                   // Ctrl held, the page opens in a new app tab and the selection stays.
                   .on_click(SidebarClickListener(cx, [open](Sidebar& sb, const ui::ClickEvent& e, ui::Window&,
                                                ui::Context<Sidebar>& scx) { (sb.*open)(e.modifiers().control, scx); }));
    for (auto& part : trailing) row = std::move(row).child(std::move(part));
    if (selected) row = std::move(row).bg(hsla(c.hover()));
    return sidebar::wrap_row_with_target(std::move(row), NavTarget{NavTarget::Page{location}}, cx);
  };
  // An agent's unreviewed issue lights a dot; the count is of the issues to do or under way.
  std::vector<ui::AnyElement> issue_marks;
  auto& counted = s.issues_marks;
  const std::uint64_t revision = s.issues ? s.issues_revision : 0;
  if (!counted || counted->first != revision)
    counted = std::pair{revision, sidebar::issues_row_marks(s.issues ? &s.issues->issues : nullptr)};
  const auto marks = counted->second;
  if (marks.agent_filed_unreviewed)
    issue_marks.emplace_back(
        ui::div().id("issues-agent-dot").flex_none().size(look.px(6)).rounded_full().bg(hsla(c.accent())));
  if (marks.open > 0)
    issue_marks.emplace_back(ui::div()
                                 .id("issues-open-count")
                                 .flex_none()
                                 .text_size(look.px(12))
                                 .text_color(hsla(c.fg_subtle()))
                                 .child(ui::text(std::to_string(marks.open))));
  const bool studio = state::page_prefs::app_mode() == records::AppMode::Studio;
  const auto& shown = s.selection_;
  const bool on_issues = shown && (std::holds_alternative<page_location::Issues>(*shown) ||
                                   std::holds_alternative<page_location::Issue>(*shown));
  auto list = ui::div()
                  .flex_col()
                  .gap(ui::px(1))
                  .child(nav_row("home", "home", "Home", shown == PageLocation{page_location::Home{}},
                                 page_location::Home{}, &Sidebar::open_home_page, false))
                  .child(nav_row("issues", "issues", studio ? "Requests" : "Issues", on_issues,
                                 page_location::Issues{"active"}, &Sidebar::open_active_issues, true,
                                 std::move(issue_marks)));
  if (!s.all_workspaces_)
    list = std::move(list).child(nav_row("pipeline", "pipeline", studio ? "Progress" : "Shipping",
                                         shown == PageLocation{page_location::Pipeline{}}, page_location::Pipeline{},
                                         &Sidebar::open_pipeline_page, true));
  list = std::move(list).child(DocumentsRender::nav_row(s, cx));
  for (auto& row : s.build_free_terminal_rows(cx)) list = std::move(list).child(std::move(row));
  return list;
}

std::optional<ui::AnyElement> SidebarRender::connection_banner(Sidebar& s, ui::Context<Sidebar>& cx) {
  auto& api = s.api_;
  if (!api || remote::connection::is_local_host(*api)) return std::nullopt;
  const Look look(cx.app());
  const auto& c = look.c();
  auto box = [&](ui::Div d) {
    return std::move(d)
        .mx(ui::rems(0.75f))
        .mt(ui::rems(0.5f))
        .px(ui::rems(0.5f))
        .py(look.px(6))
        .rounded(look.px(6))
        .text_size(look.px(12));
  };
  if (remote::connection::is_unauthorized(*api)) {
    return ui::AnyElement(box(ui::div().id("host-revoked"))
                              .bg(hsla(c.control()))
                              .text_color(hsla(c.status_blocked()))
                              .cursor_pointer()
                              .hover(ui::HoverStyle().bg(hsla(c.hover())))
                              .on_click(SidebarClickListener(cx, [](Sidebar& sb, const ui::ClickEvent&, ui::Window& w,
                                                       ui::Context<Sidebar>& scx) { sb.prompt_pair_again(w, scx); }))
                              .child(ui::text("This device was revoked: pair again")));
  }
  const auto host = remote::connection::current_host(*api);
  // The spaces came but the workspaces could not be read: the switcher has no name the host gave.
  if (s.workspaces_unreadable_ && (!s.load_error_ || s.current_listing_))
    return ui::AnyElement(box(ui::div().id("workspaces-unreadable"))
                              .text_color(hsla(c.fg_faint()))
                              .child(ui::text(host.name + ": " + std::string(sidebar::kWorkspacesUnreadable) + ".")));
  if (!s.load_error_ || s.load_error_->empty() || s.current_listing_) return std::nullopt;
  return ui::AnyElement(box(ui::div())
                            .text_color(hsla(c.fg_faint()))
                            .child(ui::text(host.name + ": " + *s.load_error_)));
}

ui::AnyElement SidebarRender::footer(Sidebar& s, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const bool in_settings = s.selection_ && std::holds_alternative<page_location::AppSettings>(*s.selection_);
  auto settings_box = round_button(look, "app-settings", "settings", true);
  if (in_settings) settings_box = std::move(settings_box).bg(hsla(c.hover()));
  const PageLocation settings_page = page_location::AppSettings{AppSettingsSection::general};
  auto settings_tip = ui::set_text_tooltip(std::move(settings_box), "app-settings", "Settings")
                          .on_click(SidebarClickListener(cx, [](Sidebar& sb, const ui::ClickEvent& e, ui::Window&,
                                                   ui::Context<Sidebar>& scx) {
                            sb.open_app_settings(e.modifiers().control, scx);
                          }));
  // Like every row that leads to a page, the button drags as that page and offers it in a new tab.
  auto settings = sidebar::wrap_row_with_target(std::move(settings_tip), NavTarget{NavTarget::Page{settings_page}}, cx);
  // The app's one copy of the sound settings: what plays the alerts and the sound settings page
  // read the same flag this button turns.
  const bool muted = sounds::Sounds::copy_settings(cx.app()).muted;
  auto mute = ui::set_text_tooltip(round_button(look, "mute-sounds", muted ? "volume-off" : "volume", true),
                                        "mute-sounds", muted ? "Unmute sounds" : "Mute sounds")
                  .on_click(SidebarClickListener(cx, [muted](Sidebar&, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                    sounds::Sounds::toggle_muted(scx.app(), muted);
                    scx.notify();
                  }));
  auto row = ui::div()
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .gap(ui::rems(0.5f))
                 .px(ui::rems(0.75f))
                 .pt(ui::rems(0.25f))
                 .pb(look.px(10))
                 .child(std::move(settings))
                 .child(std::move(mute));
  for (auto& notice : sidebar::render_footer_notices(s, cx)) row = std::move(row).child(std::move(notice));
  return row;
}

ui::AnyElement Sidebar::render(ui::Window& window, ui::Context<Sidebar>& cx) {
  // The hover card's room: what the window's height leaves, unzoomed.
  if (!hover_card_target_) hover_card_target_ = std::make_shared<sidebar::HoverCardTarget>();
  hover_card_target_->room = window.viewport_size().height / theme::ui_zoom_factor(cx.app());
  if (escape_window_ != &window) {
    escape_window_ = &window;
    escape_subscription_ = window.observe_keystrokes([weak = cx.weak_view()](const ui::KeyDownEvent& e, ui::Window&,
                                                                              ui::App& app) {
      if (e.keystroke.key != "escape") return;
      (void)weak.update(app, [](Sidebar& s, ui::Context<Sidebar>& scx) {
        if (s.hover_card_.phase() != sidebar::HoverCardState::Phase::Idle) s.dismiss_hover_card(scx);
      });
    });
  }
  // The pins follow the lists in either mode: a tab closed while the settings show drops its pin
  // then, not when the settings are left.
  refresh_tab_pins(cx);
  // From here on the spaces listed stay as they are until the render ends: the shown pull
  // groups are picked once for the tab bar, the order and the pulls section.
  struct LetGo {
    ShownPullGroups& held;
    ~LetGo() { held = {}; }
  } const let_go{shown_pull_groups_};
  shown_pull_groups_.held = true;
  // The tab bar and the pulls section count and show the requests in their order.
  order_pull_requests(cx);
  // While a settings page shows, the sidebar is the settings' own navigation.
  if (sidebar::settings_nav::is_settings_mode(selection_)) return sidebar::settings_nav::render_settings_mode(*this, window, cx);
  // A drop target is lit only while something is dragged: a drag released outside the rows (or
  // outside the window) reaches no row's drop, and the window renders again when it ends.
  if (drop_target_ && !window.has_active_drag()) drop_target_.reset();
  // The targets drawn below register their drops afresh.
  drop_registry_.clear();
  const Look look(cx.app());
  // A tab the user hid gives way to the first one still shown.
  tab_ = sidebar::resolve_shown_tab(tab_, hidden_tabs());
  const bool studio_mode = state::page_prefs::app_mode() == records::AppMode::Studio;
  const ui::ScrollHandle& scroll_handle = studio_mode ? studio_scroll_ : spaces_scroll_;
  auto scroll = ui::div()
                    .id("sidebar-scroll")
                    .flex_1()
                    .min_h(ui::px(0))
                    .flex_col()
                    .overflow_y_scroll()
                    // Each mode keeps its own place: the studio list does not open where the
                    // list tabs were left, nor push them back to the top.
                    .track_scroll(scroll_handle)
                    .pt(ui::rems(0.5f))
                    .pr(ui::rems(0.5f))
                    .pb(ui::rems(0.75f));
  // A long list of agents starts its ordering as it comes, so that the agents tab opens on it.
  if (tab_ != 1) SidebarRender::prepare_agents_model(*this, cx);
  // Studio mode shows its own navigation and lists in place of the list tabs.
  std::optional<StudioParts> studio;
  if (studio_mode) studio = render_studio(window, cx);
  if (studio) {
    for (auto& item : studio->items) scroll = std::move(scroll).child(std::move(item));
  } else if (tab_ == 0 && documents_view_) {
    for (auto& part : DocumentsRender::view(*this, cx)) scroll = std::move(scroll).child(std::move(part));
  } else if (tab_ == 0) {
    scroll = std::move(scroll).child(SidebarRender::nav_list(*this, cx));
    for (auto& section : SidebarRender::spaces_sections(*this, cx)) scroll = std::move(scroll).child(std::move(section));
    scroll = std::move(scroll).child(SidebarRender::spaces_tail(*this, cx));
  } else if (tab_ == 1) {
    // The agents' head stands above the list instead, so its rows start at the list's top.
    scroll = std::move(scroll).flex_col().gap(ui::rems(0.25f)).pt(ui::px(0));
    for (auto& part : SidebarRender::agents_view(*this, cx)) scroll = std::move(scroll).child(std::move(part));
  } else if (tab_ == 2) {
    scroll = std::move(scroll).flex_col().child(render_pulls_section(window, cx));
  } else {
    scroll = std::move(scroll).flex_col().gap(ui::rems(0.75f));
    for (auto& part : render_running_section(cx)) scroll = std::move(scroll).child(std::move(part));
  }
  auto body = ui::div()
                  .mt(ui::rems(0.75f))
                  .flex_1()
                  .min_h(ui::px(0))
                  .flex_col()
                  .pl(ui::rems(0.75f))
                  .child(studio ? std::move(studio->nav) : SidebarRender::tab_bar(*this, cx));
  // The agents' grouping switch and their row head the list and stay in sight while it scrolls
  // under them.
  if (!studio && tab_ == 1) body = std::move(body).child(SidebarRender::agents_head(*this, cx));
  body = std::move(body)
                  // Thousands of agents or requests make a long list: the kit's bar over its right
                  // edge shows where in it one is and drags to any point, as a listing page's does.
                  .child(ui::div()
                             .relative()
                             .mt(ui::rems(0.25f))
                             .flex_1()
                             .min_h(ui::px(0))
                             .flex_col()
                             .child(std::move(scroll))
                             .child(ui::render_overlay_scrollbar("sidebar-scroll-scrollbar", scroll_handle)));

  // Its own copy of the window's background: an opaque box under the rows lets the window keep
  // the unchanged sidebar as one picture instead of painting every row each frame.
  auto root = ui::div()
                  .id("sidebar")
                  .relative()
                  .size_full()
                  .flex_col()
                  .flex_none()
                  .bg(hsla(look.c().app()).alpha(1))
                  .pt(ui::rems(0.75f))
                  .text_size(look.px(13))
                  .text_color(hsla(look.c().fg()))
                  // Seen before the rows' own handlers: a Ctrl press arms the click that follows.
                  .capture_mouse_down(ui::MouseButton::Left,
                                      cx.listener([](Sidebar& s, const ui::MouseDownEvent& e, ui::Window&,
                                                     ui::Context<Sidebar>&) { s.arm_new_tab_click(e.modifiers.control); }))
                  .capture_mouse_down(ui::MouseButton::Right,
                                      cx.listener([](Sidebar& s, const ui::MouseDownEvent&, ui::Window&,
                                                     ui::Context<Sidebar>&) { s.arm_new_tab_click(false); }))
                  .capture_mouse_down(ui::MouseButton::Middle,
                                      cx.listener([](Sidebar& s, const ui::MouseDownEvent&, ui::Window&,
                                                     ui::Context<Sidebar>&) { s.arm_new_tab_click(false); }))
                  // A release that drops nothing here ends the drag's marks: no target stays lit.
                  .on_mouse_up(ui::MouseButton::Left,
                               cx.listener([](Sidebar& s, const ui::MouseUpEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                                 if (!s.drop_target_) return;
                                 s.drop_target_.reset();
                                 scx.notify();
                               }))
                  // Every row dropped anywhere in the sidebar lands here: on the current target.
                  .on_drop<SidebarDrag>([weak = cx.weak_view()](const SidebarDrag& item, ui::Window& w, ui::App& app) {
                    (void)weak.update(app, [&](Sidebar& s, ui::Context<Sidebar>& scx) { s.handle_drop(item, w, scx); });
                  })
                  .child(SidebarRender::header(*this, window, cx));
  if (auto banner = SidebarRender::connection_banner(*this, cx)) root = std::move(root).child(std::move(*banner));
  root = std::move(root).child(std::move(body)).child(SidebarRender::footer(*this, cx));
  if (open_menu_ && open_menu_->menu) {
    // The menu floats above the window, outside the sidebar's elements: its chords reach the
    // sidebar through the box around it (the keys are bound in the menu's own context).
    auto around = ui::div()
                      .on_action<sidebar::SettingsChord>(
                          [](const sidebar::SettingsChord&, ui::Window& w, ui::App& app) { run_settings_chord(w, app); })
                      .on_action<sidebar::SwitchWorkspaceChord>(
                          [](const sidebar::SwitchWorkspaceChord&, ui::Window& w, ui::App& app) {
                            run_switch_workspace_chord(w, app);
                          })
                      .child(ui::AnyView(open_menu_->menu));
    root = std::move(root).child(ui::deferred(ui::anchored()
                                                  .position(open_menu_->position)
                                                  .anchor(open_menu_->anchor)
                                                  .snap_to_window_with_margin(look.zoomed(8))
                                                  .child(std::move(around)))
                                     .priority(300));
  }
  return root;
}

void Sidebar::run_settings_chord(ui::Window& window, ui::App& app) { (void)menu::run_chord(window, app, "g s"); }

void Sidebar::run_switch_workspace_chord(ui::Window& window, ui::App& app) {
  (void)menu::run_chord(window, app, "o w");
}

}  // namespace views::sidebar
