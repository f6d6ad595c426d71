#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/dashboards.hpp"
#include "records/documents.hpp"

// The block editor's pictures and mentionables.
namespace state::rich {

// ---- Block editor ----

inline constexpr std::uint8_t kMentionIssues = 4;
inline constexpr std::uint8_t kMentionDocuments = 5;

}  // namespace state::rich
