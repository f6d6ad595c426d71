#pragma once

#include <cstdint>
#include <functional>

#include "core/clock.hpp"

namespace ui {

// Time-outs that can be taken back. One thread sleeps until the earliest and runs it there (the
// callback posts to the UI thread itself when it must). Unlike a timer of the background pool, a
// time-out removed before it is due leaves nothing queued, so a loop asleep for a minute and then
// woken another way costs no wake-up later.

// Runs `fn` at `when` unless taken back first; the id is never 0.
std::uint64_t add_deadline(core::Instant when, std::function<void()> fn);
// Takes back a time-out not yet run; an id already run or taken back is ignored.
void remove_deadline(std::uint64_t id);

}  // namespace ui
