#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

// Readers of the sidebar's saved view entries.
namespace state::view_prefs {

// Groups were once called projects: entries saved under "project.<rest>" read as "group.<rest>";
// every other key and every value stays as it is. The entries come back in key order.
template <class Value>
std::map<std::string, Value> rename_project_keys(std::map<std::string, Value> entries) {
  constexpr std::string_view kOld = "project.";
  std::map<std::string, Value> out;
  for (auto& [key, value] : entries) {
    if (key.starts_with(kOld))
      out.insert_or_assign("group." + key.substr(kOld.size()), std::move(value));
    else
      out.insert_or_assign(key, std::move(value));
  }
  return out;
}

}  // namespace state::view_prefs
