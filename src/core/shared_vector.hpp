#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace core {

// A list that several owners read without each keeping a copy: a long host's records are held
// once, by whoever fetched them, and handed on by pointer. Editing copies first when the list is
// shared, so no other holder sees the change. Two lists are equal when they hold the same records,
// whether or not they share them.
template <typename T>
class SharedVector {
 public:
  using value_type = T;
  using List = std::shared_ptr<const std::vector<T>>;

  SharedVector() = default;
  SharedVector(List list) : list_(std::move(list)) {}
  SharedVector(std::vector<T> items) : list_(std::make_shared<std::vector<T>>(std::move(items))), mine_(true) {}
  SharedVector(std::initializer_list<T> items) : SharedVector(std::vector<T>(items)) {}

  const std::vector<T>& items() const { return list_ ? *list_ : none(); }
  operator std::span<const T>() const { return items(); }
  auto begin() const { return items().begin(); }
  auto end() const { return items().end(); }
  std::size_t size() const { return items().size(); }
  bool empty() const { return items().empty(); }
  const T& operator[](std::size_t i) const { return items()[i]; }
  const List& shared() const { return list_; }

  // The list to change in place: a copy of its own first when the list came from another holder
  // or is still shared.
  std::vector<T>& edit() {
    if (!mine_ || list_.use_count() > 1) {
      list_ = std::make_shared<std::vector<T>>(items());
      mine_ = true;
    }
    // This holder made the list, as a changeable one, and no one else reaches it.
    return const_cast<std::vector<T>&>(*list_);
  }

  bool operator==(const SharedVector& other) const { return list_ == other.list_ || items() == other.items(); }

 private:
  static const std::vector<T>& none() {
    static const std::vector<T> none;
    return none;
  }
  List list_;
  bool mine_ = false;  // the list was made here, and may be changed once no one shares it
};

}  // namespace core
