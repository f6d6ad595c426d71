#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "views/model/dialogs/confirm_request.hpp"

// What the running list asks to stop: a process, a build of the heavy queue or a container.
namespace state::stop_target {

struct Process {
  std::string name;
  std::uint32_t pid = 0;
  bool operator==(const Process&) const = default;
};
struct Build {
  std::string name;
  std::uint32_t processes = 0;  // in its process tree
  bool queued = false;          // still waiting in the heavy queue
  bool operator==(const Build&) const = default;
};
struct Container {
  std::string id;
  std::string name;
  std::string action;  // the container action asked for ("stop", "start" ...)
  bool operator==(const Container&) const = default;
};

struct StopTarget : std::variant<Process, Build, Container> {
  using variant::variant;
  using Process = stop_target::Process;
  using Build = stop_target::Build;
  using Container = stop_target::Container;

  // The confirmation to ask before stopping; none when the stop goes ahead at once.
  std::optional<ConfirmRequest> confirmation() const;
};

}  // namespace state::stop_target
