/*
 * Words the question asked before something is stopped. The visit picks a branch by the target's
 * type at compile time, and each branch tells the user what the stop does and how to undo it.
 */
#include "views/model/stop_target/stop_target.hpp"

#include <fmt/format.h>

namespace state::stop_target {

std::optional<ConfirmRequest> StopTarget::confirmation() const {
  return std::visit(
      [](const auto& t) -> std::optional<ConfirmRequest> {
        using T = std::decay_t<decltype(t)>;
        // Made before the branches, so all three kinds share it; a container that needs no
        // question discards it.
        std::string title = fmt::format("Stop {}?", t.name);
        if constexpr (std::is_same_v<T, Process>) {
          return ConfirmRequest::create(
              std::move(title),
              fmt::format("This sends SIGTERM to process {}. Start it again from its terminal.", t.pid),
              "Stop process");
        } else if constexpr (std::is_same_v<T, Build>) {
          // A waiting build has no processes to signal, so the text speaks of leaving the queue
          // instead of SIGTERM.
          if (t.queued) {
            return ConfirmRequest::create(
                std::move(title),
                "This takes the command out of the vasdel heavy queue; it never runs. Queue it again from its terminal.",
                "Stop build");
          }
          // Only a count of 1 reads "1 process"; 0 and 3 read "0 processes" and "3 processes".
          return ConfirmRequest{std::move(title),
                                fmt::format("This sends SIGTERM to the build and the {} process{} in its tree. Start "
                                            "it again from its terminal.",
                                            t.processes, t.processes == 1 ? "" : "es"),
                                "Stop build"};
        } else {
          // Other container actions, such as "start", get no question.
          if (t.action != "stop") return std::nullopt;
          return ConfirmRequest::create(std::move(title),
                                        "Docker gives it 5 seconds to exit, then kills it. It stays listed as stopped, "
                                        "so it can be started again here.",
                                        "Stop container");
        }
      },
      static_cast<const variant&>(*this));
}

}  // namespace state::stop_target
