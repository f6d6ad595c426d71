#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace views::workbench {

// A count shared with the workbench's tasks: they read it when they start and compare it when
// they finish, to learn whether the workbench changed meanwhile.
using WakeCount = std::shared_ptr<std::atomic<std::uint64_t>>;

}  // namespace views::workbench
