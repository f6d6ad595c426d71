#include "app/start_options.hpp"

#include "core/text.hpp"

namespace app {
namespace {

// A value that is not valid UTF-8 counts as unset.
std::optional<std::string> unicode_env(const state::EnvLookup& env, const char* name) {
  auto v = env(name);
  if (!v || !core::is_valid_utf8(*v)) return std::nullopt;
  return v;
}

}  // namespace

std::optional<std::string> env_text(const state::EnvLookup& env, const char* name) { return unicode_env(env, name); }

bool env_switch(const state::EnvLookup& env, const char* name) {
  auto v = unicode_env(env, name);
  return v && *v == "1";
}

StartOptions read_start_options(const state::EnvLookup& env, core::Instant start) {
  StartOptions o;
  o.workspace = unicode_env(env, "KT_WORKSPACE");
  o.space = unicode_env(env, "KT_SPACE");
  if (env_switch(env, "KT_TIMING")) o.timing = start;
  o.gallery = env_switch(env, "KT_GALLERY");
  return o;
}

bool tray_flag(const state::EnvLookup& env) {
  if (!unicode_env(env, "KT_APP_ID")) return true;
  return env_switch(env, "KT_TRAY");
}

bool is_deep_link(std::string_view text) {
  return text.size() >= 7 && core::to_lower_ascii(text.substr(0, 7)) == "vasdel:";
}

std::optional<InfoRequest> find_info_request(std::span<const std::string> args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help") return InfoRequest::Usage;
    if (arg == "--version") return InfoRequest::Version;
  }
  return std::nullopt;
}

std::string usage_text() {
  return "Usage: vasdel [LINK]\n"
         "Shows the workspaces, terminals, conversations, pull requests, issues and documents of an\n"
         "agent host in one window. LINK is a vasdel: pairing link to add a host; it is handed to the\n"
         "window already running, if any.\n"
         "\n"
         "  -h, --help     print this help and exit\n"
         "      --version  print the version and exit\n"
         "\n"
         "Environment:\n"
         "  VASDEL_URL     the address of this computer's host (default http://127.0.0.1:4780)\n"
         "  VASDEL_LOG     the diagnostic lines written on standard error: trace, debug, info,\n"
         "                 warn (default), error or off\n"
         "  KT_APP_ID      run as another application, with hosts, layout and state of its own\n"
         "  KT_TRAY        1: keep a tray icon and one running copy for an own KT_APP_ID too\n"
         "  KT_WORKSPACE   the id of the workspace to open on\n"
         "  KT_SPACE       the id of the space to open on\n"
         "\n"
         "The manual: man vasdel.\n";
}

std::string version_text() { return "vasdel " VASDEL_VERSION "\n"; }

std::optional<std::string> find_deep_link(std::span<const std::string> args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (is_deep_link(args[i])) return args[i];
  }
  return std::nullopt;
}

}  // namespace app
