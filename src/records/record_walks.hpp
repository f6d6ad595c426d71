#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "records/conversations.hpp"
#include "records/issues.hpp"
#include "records/running.hpp"
#include "records/tabs.hpp"
#include "records/workspaces.hpp"

// Walks over host records that several views share: ids in a space tree, the rank of a tab's
// panes, and the first pull-request link of a run of issues.
namespace records {

// A conversation that has finished: idle, with steps that are all done, and nothing asked of the
// user.
bool conversation_done(const ConversationSummary& conversation);

}  // namespace records
