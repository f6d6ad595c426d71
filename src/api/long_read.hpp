#pragma once

// Reads of answers that may be long (a workspace's every issue or pull request, a job's log of a
// million lines): the answer is taken in as it arrives, its long lists record by record, so that
// the read holds the records and never the whole text, and no host can make it hold more than a
// fixed bound.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/client.hpp"
#include "json/element_split.hpp"
#include "records/entry.hpp"
#include "records/unreadable.hpp"

namespace api::client {

// The most one long answer may bring (read_long): past it the read fails with
// http::too_large_text, so that no host can make the client hold more than a few times this.
inline constexpr std::size_t kLongAnswerLimit = std::size_t(512) << 20;

// GET with read_body's trace line and status check, read as it arrives: the elements of the
// arrays that `split` names (json::ElementSplitter) go to `on_element` one at a time, each at
// most http::kAnswerLimit long, and the rest of the answer (the frame, as long at most) is
// returned once it has ended. The whole answer is at most `limit`.
core::Result<std::string> read_split(const Client& client, std::string_view path, std::vector<std::string> split,
                                     const json::ElementSplitter::OnElement& on_element,
                                     std::size_t limit = kLongAnswerLimit);

// "record N of the host's answer: <reader's text>", as an answer that could not be read.
core::AppError unreadable_element(std::size_t number, const json::Error& error);

// Read shape for answers that may be long (many records, a long log): GET, the answer read as
// `T` while it arrives, the elements of its long lists read one by one as they come, so that
// what the read holds is the records, never the whole text. `split` leads to those lists (at
// most one json::ElementSplitter::kEach step); `slot(record, at)` gives the list of the frame's
// record that the elements found at position `at` of that step belong to (none: the answer
// could not be read).
template <typename T, typename E, typename Slot>
core::Result<T> read_long(const Client& client, std::string_view path, std::vector<std::string> split, Slot slot,
                          std::size_t limit = kLongAnswerLimit) {
  std::vector<std::pair<std::uint32_t, std::vector<E>>> lists;
  std::optional<core::AppError> bad;
  std::size_t count = 0;
  auto frame = read_split(
      client, path, std::move(split),
      [&](std::span<const std::uint32_t> at, std::string_view text) {
        ++count;
        const std::uint32_t where = at.empty() ? 0 : at[0];
        if (lists.empty() || lists.back().first != where) lists.emplace_back(where, std::vector<E>{});
        // Read in its place at the end of its list: no record is moved after it is read.
        std::vector<E>& list = lists.back().second;
        if (auto read = json::read_into(text, list.emplace_back()); !read) {
          list.pop_back();
          bad = unreadable_element(count, read.error());
          return false;
        }
        return true;
      },
      limit);
  if (bad) return std::unexpected(std::move(*bad));
  if (!frame) return std::unexpected(std::move(frame.error()));
  auto record = records::read_answer<T>(std::string_view(*frame));
  if (!record) return record;
  for (auto& [where, list] : lists) {
    std::vector<E>* into = slot(*record, where);
    if (!into) return std::unexpected(records::unreadable_answer(std::string("a list out of its place")));
    list.shrink_to_fit();
    *into = std::move(list);
  }
  return record;
}

// Reading leaves room for a few more elements in each short list of a record; a long answer's
// records are kept until the next answer, so their lists are cut to their length.
template <typename V>
void cut_to_length(V& list) {
  if (list.capacity() > list.size()) list.shrink_to_fit();
}

// read_long for an answer that is one list of records.
template <typename E>
core::Result<std::vector<E>> read_list(const Client& client, std::string_view path,
                                       std::size_t limit = kLongAnswerLimit) {
  return read_long<std::vector<E>, E>(client, path, {}, [](std::vector<E>& all, std::uint32_t) { return &all; },
                                      limit);
}

}  // namespace api::client
