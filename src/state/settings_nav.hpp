#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/pref_docs.hpp"
#include "json/describe.hpp"

// The settings area's groups, pages and single settings, compiled into the program. This client
// shows only what lists "desktop" among its clients.
namespace state::settings_nav {

using records::SettingsScope;

struct Group {
  std::string id;
  std::string label;
};

struct Page {
  std::string id;
  std::string group;
  std::string label;
  std::string icon;
  SettingsScope scope = SettingsScope::Host;
  std::string description;
  std::string keywords;
  std::vector<std::string> clients;

  bool offered_to(std::string_view client) const;
};

struct Entry {
  std::string id;
  std::string page;
  std::string section;
  std::string label;
  std::optional<std::string> target;
  std::string keywords;
  std::vector<std::string> clients;

  bool offered_to(std::string_view client) const;
};

struct Nav {
  std::vector<Group> groups;
  std::vector<Page> pages;
  std::vector<Entry> settings;

  const Page* find_page(std::string_view id) const;
  const Entry* find_setting(std::string_view id) const;
};

// Read once on first use; a catalog that does not read, or that lacks a page the client's
// settings sections name, ends the program.
const Nav& get_nav();

// A catalog group with the pages it offers to one client.
struct NavGroup {
  const Group* group = nullptr;
  std::vector<const Page*> pages;
};

// One result of the settings search: a page, or one of its settings; it points into the catalog,
// which lives as long as the program.
struct SettingsHit {
  const Page* page = nullptr;
  const Group* group = nullptr;  // the page's group
  const Entry* entry = nullptr;  // none: the page itself
  bool operator==(const SettingsHit&) const = default;
};
// A hit with the score it is ordered by.
struct SettingsSearchHit {
  std::uint32_t score = 0;
  const Group* group = nullptr;
  const Page* page = nullptr;
  const Entry* entry = nullptr;  // none: a page hit
};

// A group's pages offered to the client, in catalog order.
std::vector<const Page*> select_group_pages(std::span<const Page> pages, const Group& group, std::string_view client);
// Each catalog group with its pages for the client; a group without pages is left out.
std::vector<NavGroup> group_pages_for_client(const Nav& nav, std::string_view client);
// The settings of a page offered to a client, in catalog order.
std::vector<const Entry*> page_settings_for_client(const Nav& nav, std::string_view page,
                                                   std::string_view client);

}  // namespace state::settings_nav

template <>
inline constexpr auto json::description<state::settings_nav::Group> = json::record(
    "Group", json::required("id", &state::settings_nav::Group::id),
    json::required("label", &state::settings_nav::Group::label));

template <>
inline constexpr auto json::description<state::settings_nav::Page> = json::record(
    "Page", json::required("id", &state::settings_nav::Page::id),
    json::required("group", &state::settings_nav::Page::group),
    json::required("label", &state::settings_nav::Page::label),
    json::required("icon", &state::settings_nav::Page::icon),
    json::required("scope", &state::settings_nav::Page::scope),
    json::required("description", &state::settings_nav::Page::description),
    json::required("keywords", &state::settings_nav::Page::keywords),
    json::required("clients", &state::settings_nav::Page::clients));

template <>
inline constexpr auto json::description<state::settings_nav::Entry> = json::record(
    "Entry", json::required("id", &state::settings_nav::Entry::id),
    json::required("page", &state::settings_nav::Entry::page),
    json::required("section", &state::settings_nav::Entry::section),
    json::required("label", &state::settings_nav::Entry::label),
    json::defaulted("target", &state::settings_nav::Entry::target),
    json::required("keywords", &state::settings_nav::Entry::keywords),
    json::required("clients", &state::settings_nav::Entry::clients));

template <>
inline constexpr auto json::description<state::settings_nav::Nav> = json::record(
    "Nav", json::required("groups", &state::settings_nav::Nav::groups),
    json::required("pages", &state::settings_nav::Nav::pages),
    json::required("settings", &state::settings_nav::Nav::settings));
