/*
 * Picks the wording, title, hint and tone for the memory tool by comparing the reported state with
 * three known words in turn.
 */
#include "records/optimization.hpp"

#include <fmt/format.h>

namespace records {

MemoryToolStatus AgentMemoryStatus::describe() const {
  if (state == "ready")
    return {fmt::format("ai-memory answers at {}. Which agents it is wired into is up to ai-memory setup; vasdel does "
                        "not run ai-memory doctor to check.",
                        server_url),
            "Running", std::nullopt, 0};
  // Without a binary the bare command name fills the sentence: "Found at ai-memory, but nothing
  // answers at ...".
  if (state == "not-running")
    return {fmt::format("Found at {}, but nothing answers at {}.", binary.value_or("ai-memory"), server_url),
            "Installed, not running",
            "Set it up in a terminal: it starts its service and wires your agents, asking first. vasdel never runs it for "
            "you.",
            1};
  if (state == "other-service")
    return {fmt::format("Something that is not ai-memory answers at {}. Free the port, or set AI_MEMORY_SERVER_URL for "
                        "vasdel's server.",
                        server_url),
            "Address taken", std::nullopt, 1};
  // Takes every other state, so an empty text also reads as not installed, with tone 2. Title and
  // hint can be views because they point at literals.
  return {fmt::format("No ai-memory command on this host, and nothing answers at {}.", server_url), "Not installed",
          "Install it, then set it up, in a terminal. vasdel never installs it for you.", 2};
}

}  // namespace records
