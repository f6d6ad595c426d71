#pragma once

#include <cstdint>
#include <filesystem>

#include "json/describe.hpp"
#include "views/page_location.hpp"

// The column each listing was last sorted by, kept in "listing-sort.json" so that a listing opens
// sorted as it was left, after a restart too.
namespace views::pages::listing {

struct StoredSort {
  std::uint32_t column = 0;
  std::uint8_t direction = 2;  // 1 ascending, 0 descending, 2 not sorted
  bool operator==(const StoredSort&) const = default;
};

struct ListingSorts {
  StoredSort agents, conversations, pulls, documents, processes;
  bool operator==(const ListingSorts&) const = default;
  StoredSort& of(ListingKind kind);
};

std::filesystem::path resolve_sort_path();
// Never fails: a missing or unusable file gives every listing unsorted.
ListingSorts load_listing_sorts(const std::filesystem::path& path);
// Reads the file again, replaces the one listing's sort and writes the whole record back; a failed
// write is not reported (the sort still holds in the page).
void save_listing_sort(const std::filesystem::path& path, ListingKind kind, StoredSort sort);

}  // namespace views::pages::listing

template <>
inline constexpr auto json::description<views::pages::listing::StoredSort> = json::record(
    "StoredSort", json::defaulted("column", &views::pages::listing::StoredSort::column),
    json::defaulted("direction", &views::pages::listing::StoredSort::direction));

template <>
inline constexpr auto json::description<views::pages::listing::ListingSorts> = json::record(
    "ListingSorts", json::defaulted("agents", &views::pages::listing::ListingSorts::agents),
    json::defaulted("conversations", &views::pages::listing::ListingSorts::conversations),
    json::defaulted("pulls", &views::pages::listing::ListingSorts::pulls),
    json::defaulted("documents", &views::pages::listing::ListingSorts::documents),
    json::defaulted("processes", &views::pages::listing::ListingSorts::processes));
