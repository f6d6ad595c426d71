#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/hosts.hpp"
#include "ui/ui.hpp"
#include "views/menu/entries.hpp"

namespace views::sidebar {
class Sidebar;
}

// The sidebar's host switcher: one row per known host, the host the window shows checked.
namespace views::sidebar {

// The name the user knows a host by: its own name for it, else the host's name.
std::string host_display_name(const records::Host& host);

struct HostRow {
  std::string key;
  std::string label;
  // "this computer" for the local host, "not paired" for a host that holds no pairing.
  std::optional<std::string> detail;
  bool checked = false;
  bool operator==(const HostRow&) const = default;
};

// A host's row; `current_key` is the key of the host the window shows.
HostRow describe_host_row(const records::Host& host, const std::string& current_key);

// The host the sidebar's header shows: the host list's entry with the key of `connected` (the host
// the window talks to), so that a name or icon changed in the host settings shows at once; the
// window's own copy when the list holds no such host or the program keeps no host list. The list
// is read again only when the hosts file changed.
records::Host header_host(const records::Host& connected);

}  // namespace views::sidebar

// The host menu's host rows: one entry per host, in the order given, named as the host profile
// names it, with its picture, checked when its key is `current_key`; choosing one makes the
// sidebar ask for a switch to that host.
namespace remote::registry {
void build_host_rows(const std::vector<records::Host>& hosts, const std::string& current_key,
                     ui::WeakView<views::sidebar::Sidebar> sidebar, ui::App& app,
                     std::vector<views::menu::MenuEntry>& entries);
// The "Remove host" submenu's entries: one (icon "trash") per host whose id is not "local", in the
// order given, each asking to remove that host; empty when every host is this computer.
std::vector<views::menu::MenuEntry> collect_removable_hosts(ui::App& app, const std::vector<records::Host>& hosts,
                                                            const ui::WeakView<views::sidebar::Sidebar>& sidebar);
}  // namespace remote::registry
