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

// The block editor's pictures, mentionables and recent choices.
namespace views::order::rich {

// ---- Block editor ----

inline constexpr std::uint8_t kMentionIssues = 4;
inline constexpr std::uint8_t kMentionDocuments = 5;
// Mode 4 the issues, mode 5 the documents, any other all.
std::vector<const records::Mentionable*> select_mentionables(std::span<const records::Mentionable> mentionables,
                                                             std::uint8_t mode);

inline constexpr std::size_t kRecentEntries = 3;
// The choices the recent ids name, in recent order, at most three; ids that name none skipped.
template <typename Choice>
std::vector<const Choice*> collect_recent_entries(std::span<const std::string> recent, std::span<const Choice> choices) {
  std::vector<const Choice*> out;
  for (const auto& id : recent) {
    if (out.size() == kRecentEntries) break;
    const auto it = std::ranges::find_if(choices, [&](const Choice& c) { return c.id == id; });
    if (it != choices.end()) out.push_back(&*it);
  }
  return out;
}

}  // namespace views::order::rich
