/*
 * Builds file paths from an environment lookup and a platform rule; apart from reading the
 * current.txt beside a versioned folder, it leaves the disk alone. The overloads without a lookup
 * pass in the process environment and the rule of the build platform, so both forms share one
 * body. State paths grow in steps: base folder, product folder, name with ".json", and for an
 * app's further files a swap of that last extension.
 */
#include "state/paths.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "records/hosts.hpp"
#include "records/pref_docs.hpp"

namespace state {
namespace fs = std::filesystem;

std::optional<std::string> process_env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

// With neither variable of a rule set, the result is a relative path, such as ".local/share",
// which then depends on the working directory.
fs::path local_app_data_base(const EnvLookup& env, DataDirRule rule) {
  if (rule == DataDirRule::windows) {
    if (auto v = env("LOCALAPPDATA"); v && !v->empty()) return fs::path(*v);
    return fs::path(env("USERPROFILE").value_or("")) / "AppData" / "Local";
  }
  // The XDG rule ignores a relative XDG_DATA_HOME as invalid.
  if (auto v = env("XDG_DATA_HOME"); v && !v->empty() && fs::path(*v).is_absolute()) {
    return fs::path(*v);
  }
  return fs::path(env("HOME").value_or("")) / ".local" / "share";
}

fs::path local_app_data_base() { return local_app_data_base(process_env, kPlatformDataDirRule); }

fs::path state_file_path(std::string_view name, const EnvLookup& env, DataDirRule rule) {
  // The extension is appended as text, so a dot inside the name survives: "a.b" gives "a.b.json",
  // where replacing an extension would lose "b".
  return local_app_data_base(env, rule) / kProductFolder / (std::string(name) + ".json");
}

fs::path state_file_path(std::string_view name) {
  return state_file_path(name, process_env, kPlatformDataDirRule);
}

std::string app_id(const EnvLookup& env) {
  if (auto v = env("KT_APP_ID"); v && core::is_valid_utf8(*v)) return *v;
  return std::string(kDefaultAppId);
}

std::string app_id() { return app_id(process_env); }

fs::path replace_extension(const fs::path& path, std::string_view ext) {
  fs::path out = path;
  out.replace_extension(fs::path(std::string(ext)));
  return out;
}

fs::path app_state_file(std::string_view file_name) {
  // For the app id "vasdel-desktop" and "layout.json", "vasdel-desktop.json" becomes
  // "vasdel-desktop.layout.json".
  return replace_extension(state_file_path(app_id()), file_name);
}

fs::path app_state_file(std::string_view app, std::string_view file_name, const EnvLookup& env,
                        DataDirRule rule) {
  return replace_extension(state_file_path(app, env, rule), file_name);
}

std::string host_file_key(std::string_view id, std::optional<std::string_view> first_url) {
  return remote::registry::folder_safe_name(!id.empty() ? id : first_url.value_or(std::string_view{}));
}

fs::path host_list_path(std::string_view app) { return state_file_path(std::string(app) + "-hosts"); }

// Reads the install layout from the path itself: the program's folder must be named "app-" plus
// something, and its parent is the root. With "/opt/x/app-1.4.0/prog" and a current.txt holding
// "app-1.5.0", the result is "/opt/x/app-1.5.0/prog", provided that it exists.
fs::path resolve_current_program_path(const fs::path& program) {
  const fs::path folder = program.parent_path();
  if (folder.empty() || !folder.has_filename()) return program;
  const std::string name = folder.filename().string();
  if (!core::is_valid_utf8(name) || !name.starts_with("app-")) return program;
  const fs::path root = folder.parent_path();
  if (root.empty()) return program;
  const auto text = core::read_file(root / "current.txt", 64 * 1024);
  if (!text) return program;
  const std::string_view version = core::trim(*text);
  // The text becomes a path component below, so it has to pass the name check first; a length
  // above 4 rules out a bare "app-".
  const bool valid = version.size() > 4 && version.starts_with("app-") && !app_folder::has_foreign_name_char(version);
  if (!valid) return program;
  const fs::path candidate = root / std::string(version) / program.filename();
  std::error_code ec;
  (void)fs::status(candidate, ec);
  if (ec || !fs::exists(candidate, ec)) return program;
  return candidate;
}

}  // namespace state
