/*
 * Loads the embedded settings catalog once, checks it against the pages this client opens by id,
 * and filters it per client. The results are pointers into the catalog passed in, in its own
 * order, so they stay valid only while that catalog lives and its vectors are unchanged. For the
 * shared catalog that is the rest of the program.
 */
#include "state/settings_nav.hpp"

#include <algorithm>
#include <array>

#include "core/error.hpp"
#include "state/catalog.hpp"
#include "state/embedded.hpp"

namespace state::settings_nav {
namespace {

bool has(const std::vector<std::string>& clients, std::string_view client) {
  return std::find(clients.begin(), clients.end(), client) != clients.end();
}

// The pages the client's app settings sections and the workspace settings page open by id.
constexpr std::array<std::string_view, 13> kAppSections{
    "general", "agents", "providers", "vasdel", "optimization", "writing", "appearance",
    "shortcuts", "notifications", "updates", "hosts", "runners", "import"};

}  // namespace

bool Page::offered_to(std::string_view client) const { return has(clients, client); }
bool Entry::offered_to(std::string_view client) const { return has(clients, client); }

// A linear search that gives the first match when ids repeat, and null when none matches.
const Page* Nav::find_page(std::string_view id) const {
  for (const auto& p : pages) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const Entry* Nav::find_setting(std::string_view id) const {
  for (const auto& s : settings) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

const Nav& get_nav() {
  // A function-local static: the first call runs the lambda, and concurrent first callers wait for
  // it to finish.
  static const Nav nav = [] {
    Nav n = catalog::read_or_die<Nav>(embedded::settings_nav(),
                                      "packages/contracts/src/settings-nav.json is valid");
    // The check runs one way: each listed section needs a page, while the catalog may hold further
    // pages. A section added to the list therefore needs its catalog page in the same build.
    for (auto id : kAppSections) {
      if (!n.find_page(id)) core::fatal("every app section has its page in settings-nav.json");
    }
    if (!n.find_page("workspace")) core::fatal("settings-nav.json has the workspace page");
    return n;
  }();
  return nav;
}

std::vector<const Page*> select_group_pages(std::span<const Page> pages, const Group& group, std::string_view client) {
  std::vector<const Page*> out;
  for (const Page& p : pages)
    if (p.group == group.id && p.offered_to(client)) out.push_back(&p);
  return out;
}

// Starts from the groups, so a page naming an unknown group appears nowhere.
std::vector<NavGroup> group_pages_for_client(const Nav& nav, std::string_view client) {
  std::vector<NavGroup> out;
  for (const Group& g : nav.groups) {
    auto pages = select_group_pages(nav.pages, g, client);
    // The loop variable is a reference, so its address is that of the catalog's group; with a copy
    // the pointer would dangle.
    if (!pages.empty()) out.push_back({&g, std::move(pages)});
  }
  return out;
}

// Only the setting's own client list is tested, not whether its page is offered to the client; an
// unknown page id gives an empty list.
std::vector<const Entry*> page_settings_for_client(const Nav& nav, std::string_view page,
                                                   std::string_view client) {
  std::vector<const Entry*> out;
  for (const auto& s : nav.settings) {
    if (s.page == page && s.offered_to(client)) out.push_back(&s);
  }
  return out;
}

}  // namespace state::settings_nav
