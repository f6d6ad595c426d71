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

std::optional<std::string> find_deep_link(std::span<const std::string> args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (is_deep_link(args[i])) return args[i];
  }
  return std::nullopt;
}

}  // namespace app
