// The host switcher's menu, the "Add host" prompt and host removal.
#include "views/sidebar/detail/host_switcher.hpp"

#include <cstdint>
#include <filesystem>
#include <mutex>

#include "api/failure.hpp"
#include "api/host_pairing.hpp"
#include "core/text.hpp"
#include "remote/connection.hpp"
#include "remote/pair.hpp"
#include "remote/registry.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/tasks/app_task.hpp"
#include "views/common/host_profile.hpp"
#include "views/dialogs.hpp"
#include "views/host_call.hpp"
#include "views/host_session.hpp"
#include "views/menu/entries.hpp"
#include "views/menu/popup.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

std::string host_display_name(const records::Host& host) {
  if (host.custom_name && !host.custom_name->empty()) return *host.custom_name;
  return host.name;
}

HostRow describe_host_row(const records::Host& host, const std::string& current_key) {
  HostRow row;
  row.key = host.key();
  row.label = host_display_name(host);
  if (host.id == "local") row.detail = "this computer";
  else if (!host.token && !host.via) row.detail = "not paired";
  row.checked = row.key == current_key;
  return row;
}

namespace {

// The host list as last read, and what the hosts file looked like then.
struct ReadHostList {
  std::mutex lock;
  std::filesystem::path path;
  std::uint64_t saves = 0;
  std::filesystem::file_time_type written{};
  std::uintmax_t size = 0;
  bool read = false;
  std::vector<records::Host> hosts;
};

}  // namespace

records::Host header_host(const records::Host& connected) {
  if (!remote::registry::has_host_registry()) return connected;
  const auto& registry = remote::registry::host_registry();
  static ReadHostList cache;
  std::lock_guard guard(cache.lock);
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(registry.hosts_file, ec);
  const auto size = ec ? 0 : std::filesystem::file_size(registry.hosts_file, ec);
  const std::uint64_t saves = records::HostFile::save_count();
  if (!cache.read || cache.path != registry.hosts_file || cache.saves != saves || cache.written != written ||
      cache.size != size) {
    cache.hosts = remote::registry::load_all_hosts(registry);
    cache.path = registry.hosts_file;
    cache.saves = saves;
    cache.written = written;
    cache.size = size;
    cache.read = true;
  }
  if (auto found = remote::registry::find_host_by_key(cache.hosts, connected.key())) return std::move(*found);
  return connected;
}

}  // namespace views::sidebar

namespace views::sidebar {

namespace {

// The pairing's answer waits here for the step after the prompt's submission.
struct PairedSlot {
  std::mutex lock;
  std::optional<std::string> host;
};

}  // namespace

std::optional<menu::MenuEntry> next_remove_host_entry(ui::App& app, const std::vector<records::Host>& hosts, std::size_t& position,
                                                      const ui::WeakView<Sidebar>& weak) {
  using menu::MenuEntry;
  using menu::MenuIcon;
  while (position < hosts.size()) {
    const auto& h = hosts[position++];
    if (h.id == "local") continue;
    const std::string name = host_profile::get_display_name(app, h);
    return MenuEntry::item(name).with_icon(MenuIcon::named("trash")).on_select(
        [weak, key = h.key(), name, hub = h.via.has_value()](ui::Window& w, ui::App& app) {
          (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.confirm_remove_host(key, name, hub, w, scx); });
        });
  }
  return std::nullopt;
}

void Sidebar::toggle_host_menu(ui::Point at, ui::Window& window, ui::Context<Sidebar>& cx) {
  using menu::MenuEntry;
  using menu::MenuIcon;
  if (host_menu_open_) {
    SidebarRender::close_menu(*this, cx);
    return;
  }
  // The press that just closed this menu from outside only uses up that dismissal: nothing is
  // read, built or refreshed for it.
  if (menu::consume_recent_dismissal(cx.app(), at)) {
    cx.notify();
    return;
  }
  auto weak = cx.weak_view();
  const auto& registry = remote::registry::host_registry();
  const auto hosts = remote::registry::load_all_hosts(registry);
  const std::string current = host_session(cx.app()).host.key();
  std::vector<MenuEntry> m;
  m.push_back(MenuEntry::item("Settings").with_icon(MenuIcon::named("settings")).on_select([weak](ui::Window&, ui::App& app) {
    (void)weak.update(app, [](Sidebar& sb, ui::Context<Sidebar>& scx) {
      sb.select_and_open_page(page_location::AppSettings{AppSettingsSection::hosts}, false, scx);
    });
  }));
  m.push_back(MenuEntry::separator());
  remote::registry::build_host_rows(hosts, current, weak, cx.app(), m);
  // The hosts this computer's server keeps come with its answer: when it did not answer, the list
  // above may lack them, and says so.
  if (auto failure = host_profile::read_sync_failure(cx.app()))
    m.push_back(MenuEntry::heading_item("Could not load the other hosts: " + *failure + ".")
                    .with_width_limit(theme::ui_zoom_factor(cx.app()) * 236));
  m.push_back(MenuEntry::separator());
  m.push_back(MenuEntry::item("Add host\u2026").with_icon(MenuIcon::named("plus")).on_select([weak](ui::Window& w, ui::App& app) {
    (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.open_add_host_prompt(std::nullopt, w, scx); });
  }));
  std::vector<MenuEntry> removable = remote::registry::collect_removable_hosts(cx.app(), hosts, weak);
  if (!removable.empty())
    m.push_back(MenuEntry::item("Remove host")
                    .with_icon(MenuIcon::named("trash"))
                    .with_children(std::move(removable)));
  open_context_menu(at, std::move(m), window, cx, theme::ui_zoom_factor(cx.app()) * 250);
  host_menu_open_ = open_menu_.has_value();
  // The host shown may have been renamed or given another icon since the menu last opened.
  host_profile::refresh_profile(cx.app());
}

void Sidebar::emit_switch_host(std::optional<std::string> key, ui::Context<Sidebar>& cx) {
  cx.emit(SidebarEvent{sidebar::event::HostSelected{std::move(key)}});
}

void Sidebar::open_add_host_prompt(std::optional<std::string> link, ui::Window& window, ui::Context<Sidebar>& cx) {
  auto slot = std::make_shared<PairedSlot>();
  dialogs::PromptRequest request;
  request.title = "Add host";
  request.hint = "Paste the vasdel:// link from the other computer (vasdel pair), or one of its URLs followed by the "
                 "code it shows.";
  request.placeholder = "vasdel://pair?\u2026  or  http://192.168.1.20:4780 ABCDE-FGHJK";
  request.text = link.value_or("");
  request.submit_label = "Pair";
  // Pairing talks to the other computer: its own messages say what went wrong, as they stand,
  // except a transport's figure for a host that kept the request.
  request.on_submit = std::make_shared<const dialogs::PromptSubmit>([slot](std::string text) -> core::Result<void> {
    auto paired = remote::pair::post_pair_request(remote::registry::host_registry(), text);
    if (!paired) return core::fail(api::worded_failure(api::shown_error_text(paired.error()), paired.error()));
    std::lock_guard guard(slot->lock);
    slot->host = std::move(*paired);
    return {};
  });
  request = std::move(request).then([weak = cx.weak_view(), slot](ui::Window& w, ui::App& app) {
    std::optional<std::string> host;
    {
      std::lock_guard guard(slot->lock);
      host = std::exchange(slot->host, std::nullopt);
    }
    if (!host) return;
    (void)weak.update_in(app, w, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.emit_switch_host(std::move(host), scx); });
  });
  show_prompt(std::move(request), window, cx);
}

core::Result<void> Sidebar::remove_host_in_background(const std::string& key) {
  return remote::registry::forget_host(remote::registry::host_registry(), key);
}

void Sidebar::confirm_remove_host(std::string key, std::string name, bool hub, ui::Window& window,
                                  ui::Context<Sidebar>& cx) {
  // Whether the window shows the host being removed: the window then goes back to this computer.
  const bool current = remote::connection::current_host(*host_api(cx.app())).key() == key;
  std::string detail = hub ? "This computer's server forgets its token, for the web panel and the CLI too; pair "
                             "again to reach it."
                           : "This computer forgets its token; pair again to reach it.";
  dialogs::open_confirm(
      ConfirmRequest::create("Remove " + name + "?", detail, "Remove host"),
      [weak = cx.weak_view(), key, current](ui::Window& w, ui::App& app) { await_host_removal(weak, key, current, w, app); },
      window);
}

void Sidebar::await_host_removal(ui::WeakView<Sidebar> weak, std::string key, bool current, ui::Window& window,
                                 ui::App& app) {
  // The registry is the app's, not the sidebar's: the removal goes on whatever becomes of it.
  tasks::start_window_task(
      app, window.handle(), [key = std::move(key)] { return remove_host_in_background(key); },
      [weak = std::move(weak), current](core::Result<void> removed, ui::Window& win, ui::App& a) {
        if (!removed) {
          // The host list stays as it was; the alert says why.
          return dialogs::alert("Could not remove the host: " + removed.error().message(), win);
        }
        // The window cannot stay on a host it no longer knows: it goes back to this computer.
        if (current && weak.update_in(a, win, [](Sidebar& s, ui::Context<Sidebar>& c) { s.emit_switch_host(std::nullopt, c); }))
          return;
        // Every window drops the host from what it shows.
        a.refresh_windows();
      });
}

}  // namespace views::sidebar

namespace remote::registry {

void build_host_rows(const std::vector<records::Host>& hosts, const std::string& current_key,
                     ui::WeakView<views::sidebar::Sidebar> sidebar, ui::App& app,
                     std::vector<views::menu::MenuEntry>& entries) {
  using views::menu::MenuEntry;
  using views::menu::MenuIcon;
  namespace host_profile = views::host_profile;
  for (const auto& host : hosts) {
    const views::sidebar::HostRow row = views::sidebar::describe_host_row(host, current_key);
    // Every host goes by its profile's display name (this computer by the name its server was given).
    auto entry = MenuEntry::item(host_profile::get_display_name(app, host))
                     .with_icon(MenuIcon::identity(host_profile::describe_host_identity(app, host)))
                     .with_check(row.checked);
    if (row.detail) entry = std::move(entry).with_detail(*row.detail);
    entries.push_back(std::move(entry).on_select([sidebar, key = row.key](ui::Window&, ui::App& a) {
      (void)sidebar.update(a, [&](views::sidebar::Sidebar& sb, ui::Context<views::sidebar::Sidebar>& scx) {
        sb.emit_switch_host(key, scx);
      });
    }));
  }
}

std::vector<views::menu::MenuEntry> collect_removable_hosts(ui::App& app, const std::vector<records::Host>& hosts,
                                                            const ui::WeakView<views::sidebar::Sidebar>& sidebar) {
  std::vector<views::menu::MenuEntry> out;
  std::size_t position = 0;
  while (auto entry = views::sidebar::next_remove_host_entry(app, hosts, position, sidebar)) out.push_back(std::move(*entry));
  return out;
}

}  // namespace remote::registry
