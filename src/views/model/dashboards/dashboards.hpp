#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/error.hpp"
#include "records/dashboards.hpp"

// Dashboards are HTML pages that agents write. The client never shows one itself: a page is
// accepted only when it declares its own content-security policy, and is then wrapped in a
// document of the client's whose policy forbids every network access and whose inner frame is
// sandboxed, and written to a new file in a private folder for the system browser to open.
namespace state::dashboards {

inline constexpr std::string_view kNoPolicyText =
    "This page came without its safety policy, so vasdel did not open it.";
// How much of a page the policy check reads.
inline constexpr std::size_t kPolicyWindow = 4096;

// "&", "<", ">", '"' and "'" as entities; everything else unchanged.
std::string escape_html(std::string_view text);

// The page's policy meta element among its first bytes (letter case ignored).
bool declares_policy(std::string_view html);

// The file name of a page: a slug of the title (at most 60 bytes), "-", `random8` and ".html".
std::string page_file_name(std::string_view title, std::string_view random8);

// The wrapper document: the client's policy, the escaped title, and the page (with the guard
// script after its doctype and its own policy) escaped inside a sandboxed frame's srcdoc.
std::string wrap_page(std::string_view title, std::string_view html);

// Checks the page, wraps it and writes it to a new file in the process's private pages folder
// (made on first use, owner-only, made again when it has gone); the written file's path.
core::Result<std::filesystem::path> prepare_page(std::string_view title, std::string_view html);
// The same in a folder the caller names (the tests' temporary folder).
core::Result<std::filesystem::path> prepare_page_in(const std::filesystem::path& temp_root, std::string_view title,
                                                            std::string_view html);

// "Updated just now", "Updated 5m ago" or "Updated Mar 3".
std::string format_updated_label(std::int64_t updated_at_ms, std::int64_t now_ms);

// Pinned first (when exactly one of the two is), then newer first, then the title byte by byte
// (a prefix first).
bool dashboard_sorts_before(const records::Dashboard& a, const records::Dashboard& b,
                            const std::unordered_set<std::string_view>& pinned);

// The sidebar's dashboard list: titles holding the trimmed search text (both fully lower-cased),
// in `dashboard_sorts_before` order; and whether the section shows at all.
struct FilteredDashboards {
  std::vector<records::Dashboard> shown;
  bool show_section = false;
};
// Every dashboard for an empty query, else those whose lower-cased title holds `lowered_query`
// (already trimmed and lower-cased), in order.
std::vector<records::Dashboard> select_dashboards_by_query(const std::vector<records::Dashboard>& dashboards,
                                                           std::string_view lowered_query);
FilteredDashboards filter_and_order(const std::vector<records::Dashboard>& dashboards,
                                               const std::vector<std::string>& pinned_ids, std::string_view search,
                                               bool show_when_empty);

}  // namespace state::dashboards
