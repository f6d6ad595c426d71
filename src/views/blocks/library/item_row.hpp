#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/library.hpp"
#include "ui/ui.hpp"

// One row of an agent library: what the agents of a conversation, worktree or space produced or
// touched. The library search and the context panel's library list both draw their items with
// it; the list that holds a row decides what a click on it opens.
namespace views::library {

// The number a request address names: the digits after "/pull/" (else after
// "/-/merge_requests/") that run to the end or to "/", "#" or "?"; none otherwise.
std::optional<std::string> request_number_from_url(std::string_view url);

// The row's second line: the non-empty parts among [the request number or the commit's detail,
// the place label], joined with " · ".
std::string detail_line(const records::LibraryItem& item, const std::optional<std::string>& place);

// A commit key as shown: its first 7 bytes when it is longer and the 8th byte starts a
// character, else the whole key.
std::string_view short_commit_key(std::string_view key);

// The row: kind icon (or the request's mark), the commit's short key, the title, the detail line,
// and how long ago the item was last seen (nothing for an item without a time); a request with
// an address also gets an "open" button in place of the time while the pointer is over the row. `id` is the row's element id; "-row",
// "-mark" and "-forge" appended to it name its hover group, mark and button. `backdrop` is the
// colour of the surface behind the row.
ui::Div render_item_row(ui::App& app, std::string id, const records::LibraryItem& item,
                        const std::optional<std::string>& place, std::int64_t now_ms, bool selected,
                        ui::Hsla backdrop);

}  // namespace views::library
