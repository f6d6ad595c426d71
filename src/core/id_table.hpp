#pragma once

// A table from string ids to small values kept in two flat arrays: the entries in the order they
// were added, and an open-addressed index into them. Built once per pass over a host list and
// looked up once per record of the next pass, it costs one allocation per array rather than one
// per entry, and a lookup touches the index slot and the entry (whose id is usually stored
// inline), so a pass over ten times the records takes about ten times as long.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

template <class V>
class IdTable {
 public:
  struct Entry {
    std::string id;
    V value;
  };

  void reserve(std::size_t n) {
    entries_.reserve(n);
    if (n * 2 > slots_.size()) rehash(capacity_for(n));
  }

  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }

  [[nodiscard]] const V* find(std::string_view id) const {
    if (slots_.empty()) return nullptr;
    const std::size_t h = hash(id);
    for (std::size_t i = h & mask(); slots_[i].index != 0; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (s.hash == static_cast<std::uint32_t>(h) && entries_[s.index - 1].id == id) return &entries_[s.index - 1].value;
    }
    return nullptr;
  }
  [[nodiscard]] bool contains(std::string_view id) const { return find(id) != nullptr; }

  // Adds the id with its value, or replaces the value of an id already there.
  void insert_or_assign(std::string_view id, V value) {
    if (V* v = find_mutable(id)) {
      *v = std::move(value);
      return;
    }
    add(id, std::move(value));
  }
  // Adds the id with its value unless the id is there already (whose value stays).
  void emplace(std::string_view id, V value) {
    if (!find_mutable(id)) add(id, std::move(value));
  }

  [[nodiscard]] auto begin() const { return entries_.begin(); }
  [[nodiscard]] auto end() const { return entries_.end(); }

 private:
  struct Slot {
    std::uint32_t index = 0;  // entry index + 1; 0 is an empty slot
    std::uint32_t hash = 0;
  };

  static std::size_t hash(std::string_view id) { return std::hash<std::string_view>{}(id); }
  [[nodiscard]] std::size_t mask() const { return slots_.size() - 1; }
  static std::size_t capacity_for(std::size_t n) {
    std::size_t c = 16;
    while (c < n * 2) c *= 2;
    return c;
  }

  V* find_mutable(std::string_view id) { return const_cast<V*>(std::as_const(*this).find(id)); }

  void add(std::string_view id, V value) {
    if ((entries_.size() + 1) * 2 > slots_.size()) rehash(capacity_for(entries_.size() + 1));
    entries_.push_back(Entry{std::string(id), std::move(value)});
    place(hash(id), static_cast<std::uint32_t>(entries_.size()));
  }

  void place(std::size_t h, std::uint32_t index) {
    std::size_t i = h & mask();
    while (slots_[i].index != 0) i = (i + 1) & mask();
    slots_[i] = Slot{index, static_cast<std::uint32_t>(h)};
  }

  void rehash(std::size_t capacity) {
    slots_.assign(capacity, Slot{});
    for (std::size_t k = 0; k < entries_.size(); ++k) place(hash(entries_[k].id), static_cast<std::uint32_t>(k + 1));
  }

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;
};

}  // namespace core
