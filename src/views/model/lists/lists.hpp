#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "records/conversations.hpp"
#include "records/inbox.hpp"
#include "records/pulls.hpp"
#include "records/tabs.hpp"
#include "records/workspaces.hpp"

// Small orders and selections of the command phrasing, the checks indicator, the agent details and
// the space pickers.
namespace views::order::lists {

// The text's words between runs of white space.
std::vector<std::string_view> split_into_slices(std::string_view text);

// The checks indicator's segments: failed, pending, passed, skipped, the empty ones left out.
struct CheckSegment {
  std::uint8_t kind = 0;  // 0 passed, 1 failed, 2 pending, 3 skipped
  std::uint32_t count = 0;
  bool operator==(const CheckSegment&) const = default;
};

// The conversations of the spaces that wrote files, as (id, title, paths) copies, in list order.
struct FileWriter {
  std::string id;
  std::string title;
  std::vector<std::string> paths;
  bool operator==(const FileWriter&) const = default;
};

// The listing's folders and worktrees (no brain spaces): its groups' spaces, then the ungrouped.
std::vector<const records::SpaceSummary*> collect_flagged_spaces(const records::SpaceListing& listing);

}  // namespace views::order::lists

// Code in namespace views reaches the framework through "ui::" whether or not this namespace has
// been seen: it sees the framework's names too.
namespace ui {}
namespace views::ui {
using namespace ::ui;

// The checks indicator's segments: failed, pending, passed, skipped, the empty ones left out.
std::vector<views::order::lists::CheckSegment> collect_check_segments(const records::PullRequestChecks& checks);

}  // namespace views::ui
