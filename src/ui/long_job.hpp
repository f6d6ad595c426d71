#pragma once

#include <functional>

namespace ui {

// Runs `job` on a thread of its own instead of a worker of the background pool: for a job that
// blocks for as long as something stays open (a live stream read until its view closes). On the
// pool such a job would hold a worker that long, and a few of them every worker. Nothing awaits
// it: it reports through what it holds (a channel's sender, dropped at its end, ends the channel).
void start_long_job(std::function<void()> job);

}  // namespace ui
