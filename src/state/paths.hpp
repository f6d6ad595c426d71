#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Where the client's own files live. Every file of an app id sits in one product folder under the
// user's local application data, and every file name begins with the app id, so several copies of
// the program with different app ids share the folder without mixing their state.
namespace state {

// Looks an environment variable up; none when it is unset. Injected so the rules can be tested.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> process_env(const char* name);

// Which platform's rule names the local application data folder.
enum class DataDirRule {
  // LOCALAPPDATA when set and not empty, else USERPROFILE (empty when unset) + AppData\Local.
  windows,
  // XDG_DATA_HOME when set to an absolute path, else HOME + .local/share.
  xdg,
};

#ifdef _WIN32
inline constexpr DataDirRule kPlatformDataDirRule = DataDirRule::windows;
#else
inline constexpr DataDirRule kPlatformDataDirRule = DataDirRule::xdg;
#endif

inline constexpr std::string_view kProductFolder = "vasdel";
inline constexpr std::string_view kDefaultAppId = "vasdel-desktop";

std::filesystem::path local_app_data_base(const EnvLookup& env, DataDirRule rule);
std::filesystem::path local_app_data_base();

// The path of the JSON file `name` + ".json" in the product folder; creates nothing, never fails.
std::filesystem::path state_file_path(std::string_view name, const EnvLookup& env,
                                   DataDirRule rule = kPlatformDataDirRule);
std::filesystem::path state_file_path(std::string_view name);

// KT_APP_ID when it is set and valid UTF-8 (an empty value included), else "vasdel-desktop".
std::string app_id(const EnvLookup& env);
std::string app_id();

// Replaces the text after the last dot of the file name with `ext`; a name without an extension
// (no dot, or only a leading one) gets "." + `ext` appended. So "a.b.json" becomes
// "a.b.layout.json" for "layout.json".
std::filesystem::path replace_extension(const std::filesystem::path& path, std::string_view ext);

// The app's file `file_name` ("layout.json", "onboarded" ...): the base state file of the current
// app id with its extension replaced. Resolved anew at every call.
std::filesystem::path app_state_file(std::string_view file_name);
std::filesystem::path app_state_file(std::string_view app, std::string_view file_name,
                                     const EnvLookup& env, DataDirRule rule = kPlatformDataDirRule);

// The key of a host in file names: its id, or its first address when the id is empty, with every
// character other than an ASCII letter, digit or "-" replaced by one "_".
std::string host_file_key(std::string_view id, std::optional<std::string_view> first_url);

// The host list: the base state file of "<app id>-hosts".
std::filesystem::path host_list_path(std::string_view app);

// The program file to start when the program restarts itself after an update. A program that
// lies in a versioned install folder ("<root>/app-1.4.0/prog") is replaced by the same file in the
// version folder that "<root>/current.txt" names; any problem gives `program` back unchanged.
std::filesystem::path resolve_current_program_path(const std::filesystem::path& program);

}  // namespace state
