#pragma once

#include <functional>
#include <string>

#include "core/error.hpp"

namespace ui {

// Runs `job` on a thread of its own instead of a worker of the background pool: for a job that
// blocks for as long as something stays open (a live stream read until its view closes). On the
// pool such a job would hold a worker that long, and a few of them every worker. Nothing awaits
// it: it reports through what it holds (a channel's sender, dropped at its end, ends the channel).
void start_long_job(std::function<void()> job);
// The same on a thread carrying `name` (at most 15 bytes are kept), for work the user waits on
// and may want to find among the process's threads; a thread the system refuses is an error
// with the system's text rather than the end of the program.
core::Result<void> start_named_job(std::string name, std::function<void()> job);

}  // namespace ui
