/*
 * Turns reported paths into the lists the views show, in two separate pipelines. group_paths takes
 * out what relative_to finds under the root, gathers the rest by displayed folder, sorts without
 * case and hands back each path as it was given. split_written_files tests with path_below
 * instead, gathers by the folder itself, sorts bytewise and hands back normalised paths. Both
 * shorten folders through display_path.
 */
#include "state/written_files.hpp"

#include <algorithm>
#include <map>
#include <set>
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
  // Noted before the loop strips the slashes, since "/" and an empty text look the same
  // afterwards.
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
  // The byte after the base must be a slash, otherwise "/a/bc" would count as lying below "/a/b".
  if (p.size() <= base.size() || p.compare(0, base.size(), base) != 0 || p[base.size()] != '/') return std::nullopt;
  // Repeated slashes after the base are skipped, so "/a//b" below "/a" gives "b"; if only slashes
  // follow, nothing is left and the result is none.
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
  // Equality is tested first because relative_to gives none for the home folder itself.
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
    // Repeats are judged on the normalised form, so "a\b" and "a/b/" are one file; the first
    // spelling met is the one kept as given.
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
    // Groups are matched by what is displayed, not by folder: with home "/home/u", the folders
    // "/home/u/x" and "~/x" both show as "~/x" and share a group, which keeps the folder met
    // first.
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
  // Names that differ only in case compare equal here, and the stable sort leaves them in input
  // order.
  std::ranges::stable_sort(out.groups, by_lower([](const FolderGroup& g) -> const std::string& { return g.display; }));
  for (auto& g : out.groups)
    std::ranges::stable_sort(g.files, by_lower([](const auto& f) -> const std::string& { return f.first; }));
  return out;
}

namespace {

// `path` relative to `root` when it lies under it.
std::optional<std::string> path_below(std::string_view path, std::string_view root) {
  while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
  // At least one character must follow the slash. Backslashes are not converted here, so callers
  // pass paths that are already normalised.
  if (root.empty() || path.size() <= root.size() + 1) return std::nullopt;
  if (!path.starts_with(root) || path[root.size()] != '/') return std::nullopt;
  return std::string(path.substr(root.size() + 1));
}

}  // namespace

std::string normalise_written_path(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

WrittenSplit split_written_files(const std::vector<std::string>& paths, std::string_view root,
                                 const std::optional<std::string>& second_root, const std::optional<std::string>& home) {
  WrittenSplit out;
  const std::string base = normalise_written_path(std::string(root));
  std::set<std::string> seen;
  std::map<std::string, std::vector<OutsideFile>> groups;
  for (const auto& raw : paths) {
    std::string path = normalise_written_path(raw);
    if (path.empty() || !seen.insert(path).second) continue;
    if (auto rel = path_below(path, base)) {
      out.inside.emplace_back(std::move(*rel), path);
      continue;
    }
    const auto slash = path.rfind('/');
    // "/a/x" gives folder "/a", "/x" gives "/", and a bare "x" gives an empty folder, later
    // displayed as ".".
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    groups[folder].push_back({std::move(name), path});
  }
  const std::optional<std::string> second = second_root ? std::optional(normalise_written_path(*second_root)) : std::nullopt;
  for (auto& [folder, files] : groups) {
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::string display = folder.empty() ? std::string(".") : display_path(folder, home);
    // The second root takes precedence over the home form. A folder equal to that root is not
    // strictly below it, so it keeps the display made above.
    if (second) {
      if (auto rel = path_below(folder, *second)) display = *rel;
    }
    out.outside.push_back({folder, std::move(display), std::move(files)});
  }
  return out;
}

}  // namespace state::written_files
