#include "state/written_files.hpp"

#include <algorithm>
#include <unordered_set>

#include "core/unicode_case.hpp"

namespace state::written_files {

namespace {

std::string slashes(std::string_view text) {
  std::string out(text);
  std::ranges::replace(out, '\\', '/');
  return out;
}

// Trailing slashes go; a path made only of slashes that began with one stays "/".
std::string normalise(std::string_view text) {
  std::string out = slashes(text);
  const bool rooted = !out.empty() && out.front() == '/';
  while (!out.empty() && out.back() == '/') out.pop_back();
  if (out.empty() && rooted) out = "/";
  return out;
}

}  // namespace

std::optional<std::string> relative_to(std::string_view root, std::string_view path) {
  std::string base = slashes(root);
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.empty()) return std::nullopt;
  const std::string p = slashes(path);
  if (p.size() <= base.size() || p.compare(0, base.size(), base) != 0 || p[base.size()] != '/') return std::nullopt;
  std::size_t start = base.size();
  while (start < p.size() && p[start] == '/') ++start;
  std::size_t end = p.size();
  while (end > start && p[end - 1] == '/') --end;
  if (end == start) return std::nullopt;
  return p.substr(start, end - start);
}

std::string display_path(std::string_view path, const std::optional<std::string>& home) {
  std::string p = normalise(path);
  if (!home) return p;
  if (p == normalise(*home)) return "~";
  if (auto rest = relative_to(*home, p)) return "~/" + *rest;
  return p;
}

WrittenFiles group_paths(const std::vector<std::string>& paths, const std::optional<std::string>& root,
                         const std::optional<std::string>& home) {
  WrittenFiles out;
  std::unordered_set<std::string> seen;
  for (const auto& given : paths) {
    if (given.empty()) continue;
    std::string p = normalise(given);
    if (!seen.insert(p).second) continue;
    if (root)
      if (auto rest = relative_to(*root, p)) {
        out.inside.emplace_back(std::move(*rest), given);
        continue;
      }
    const auto slash = p.rfind('/');
    std::string folder, name;
    if (slash == std::string::npos) {
      name = p;
    } else if (slash == 0) {
      folder = "/";
      name = p.substr(1);
    } else {
      folder = p.substr(0, slash);
      name = p.substr(slash + 1);
    }
    std::string display = folder.empty() ? std::string() : display_path(folder, home);
    auto group = std::ranges::find(out.groups, display, &FolderGroup::display);
    if (group == out.groups.end()) {
      out.groups.push_back({std::move(display), std::move(folder), {}});
      group = std::prev(out.groups.end());
    }
    group->files.emplace_back(std::move(name), given);
  }
  // Lower-cased keys, bytewise, stable: a prefix sorts before what it begins.
  const auto by_lower = [](const auto& key_of) {
    return [key_of](const auto& a, const auto& b) {
      return core::to_lower_unicode(key_of(a)) < core::to_lower_unicode(key_of(b));
    };
  };
  std::ranges::stable_sort(out.groups, by_lower([](const FolderGroup& g) -> const std::string& { return g.display; }));
  for (auto& g : out.groups)
    std::ranges::stable_sort(g.files, by_lower([](const auto& f) -> const std::string& { return f.first; }));
  return out;
}

}  // namespace state::written_files
