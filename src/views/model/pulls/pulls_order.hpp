#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "records/chat.hpp"
#include "records/checks.hpp"
#include "records/pipeline.hpp"
#include "records/pulls.hpp"
#include "records/spaces.hpp"
#include "state/written_files.hpp"
#include "views/model/pr_card/pr_card.hpp"

// The orders behind pull requests, their checks and files, and the conversation's messages.
namespace views::order::pulls {

// The oldest refresh of the request lists, for the age the lists show: none for no list, or when
// one list has no refresh time.
std::optional<std::int64_t> find_earliest_start(const std::vector<records::PullRequestGroup>& groups);

struct LogMatch {
  std::uint32_t step = 0;  // the step's number
  std::size_t line = 0;    // the line's place in that step, from 0
  bool operator==(const LogMatch&) const = default;
};
// The lines holding the query, trimmed and compared with A to Z folded only; steps in order.
std::vector<LogMatch> find_log_matches(std::span<const records::CheckLogStep> steps, std::string_view query);

// Placed threads of each file in turn (files as the list shows them), by line (none counting 0).
std::vector<const records::PullRequestThread*> list_threads_for_navigation(
    std::span<const std::string> file_paths, std::span<const records::PullRequestThread> threads);

// ---- Pull-state filter codes, forges of the pipeline, ranks of linked requests ----

// The listing's pull-state filter values, numbered like its filter words.
enum class PullStateCode : std::uint8_t { Open, Draft, Ready, ChangesRequested, Failing, Merged, Closed };

// The first three failing checks, for the card that counts the rest: the hover card's own rule.
using state::pr_card::take_first_failing_checks;

}  // namespace views::order::pulls

namespace state::written_files {

// The context panel's groups of written files outside the space folder by their shown folder,
// then each group's files by name, both with `strings::is_less_ignoring_case`; ties keep their
// order.
void sort_groups(std::vector<OutsideGroup>& groups);

}  // namespace state::written_files
