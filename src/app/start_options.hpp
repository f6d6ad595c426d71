#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "state/paths.hpp"

// What the program reads from its environment and command line before any window exists.
namespace app {

struct StartOptions {
  std::optional<std::string> workspace;  // KT_WORKSPACE
  std::optional<std::string> space;      // KT_SPACE
  std::optional<core::Instant> timing;   // the start instant when KT_TIMING is "1"
  bool gallery = false;                  // KT_GALLERY is "1": the building blocks' gallery for development
};

// A message handed to the running copy: from the single-instance pipe or the tray menu.
struct InstanceMessage {
  enum class Kind { Show, Pair, Quit };
  Kind kind = Kind::Show;
  std::string link;  // for Pair

  static InstanceMessage show() { return {Kind::Show, {}}; }
  static InstanceMessage pair(std::string link) { return {Kind::Pair, std::move(link)}; }
  static InstanceMessage quit() { return {Kind::Quit, {}}; }
  bool operator==(const InstanceMessage&) const = default;
};

StartOptions read_start_options(const state::EnvLookup& env, core::Instant start);

// Without an own app id the program keeps one copy and a tray icon; with one, only when KT_TRAY
// is exactly "1".
bool tray_flag(const state::EnvLookup& env);

// Whether `text` is one of the program's own links: it begins with "vasdel:" in any letter case.
bool is_deep_link(std::string_view text);

// The first argument after the program's path that is a deep link (is_deep_link), as typed;
// later arguments are not looked at.
std::optional<std::string> find_deep_link(std::span<const std::string> args);

// The variable's value when it is set and valid UTF-8.
std::optional<std::string> env_text(const state::EnvLookup& env, const char* name);

// True when the variable is set to exactly "1".
bool env_switch(const state::EnvLookup& env, const char* name);

}  // namespace app
