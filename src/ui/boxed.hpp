#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace ui {

// The small parts of elements and styles (boxed members, lists, children) come and go by the
// thousand in a frame of a long list. They take their memory where elements take theirs (see
// elements.cpp): cut in order from slabs a dropped frame gives back whole, rather than from the
// general heap, whose frees of so many small blocks cost more than building them.
void* small_part_new(std::size_t size);
void small_part_delete(void* p, std::size_t size) noexcept;

template <typename T>
struct SmallPartDelete {
  void operator()(T* p) const noexcept {
    p->~T();
    small_part_delete(p, sizeof(T));
  }
};
template <typename T>
using SmallPartPtr = std::unique_ptr<T, SmallPartDelete<T>>;

template <typename T, typename... Args>
SmallPartPtr<T> make_small_part(Args&&... args) {
  static_assert(alignof(T) <= alignof(std::max_align_t));
  void* m = small_part_new(sizeof(T));
  try {
    return SmallPartPtr<T>(::new (m) T(std::forward<Args>(args)...));
  } catch (...) {
    small_part_delete(m, sizeof(T));
    throw;
  }
}

// A standard allocator over the same blocks, for the buffers of short lists.
template <typename T>
struct SmallPartAllocator {
  using value_type = T;
  SmallPartAllocator() = default;
  template <typename U>
  SmallPartAllocator(const SmallPartAllocator<U>&) noexcept {}  // NOLINT
  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(small_part_new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { small_part_delete(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const SmallPartAllocator<U>&) const noexcept {
    return true;
  }
};

// An optional value kept on the heap: one pointer wide when absent. For style and listener
// members that most elements never set, where an inline std::optional would make every element
// pay for the rare one. Copies are deep, like std::optional's.
template <typename T>
class Boxed {
 public:
  Boxed() = default;
  Boxed(std::nullopt_t) {}  // NOLINT
  Boxed(T value) : p_(make_small_part<T>(std::move(value))) {}  // NOLINT
  Boxed(const Boxed& o) : p_(o.p_ ? make_small_part<T>(*o.p_) : nullptr) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& o) {
    if (this != &o) p_ = o.p_ ? make_small_part<T>(*o.p_) : nullptr;
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  Boxed& operator=(T value) {
    if (p_) *p_ = std::move(value);
    else p_ = make_small_part<T>(std::move(value));
    return *this;
  }
  Boxed& operator=(std::nullopt_t) {
    p_.reset();
    return *this;
  }

  bool has_value() const { return p_ != nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  void reset() { p_.reset(); }

  // The value, made default first when absent: for filling in a member at a time.
  T& edit() {
    if (!p_) p_ = make_small_part<T>();
    return *p_;
  }
  // The value, or a default one when absent.
  const T& or_default() const {
    static const T empty{};
    return p_ ? *p_ : empty;
  }

  friend bool operator==(const Boxed& a, const Boxed& b) {
    if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
    return *a.p_ == *b.p_;
  }

 private:
  SmallPartPtr<T> p_;
};

// A list that is one pointer wide while empty, for the many listener and style lists that most
// elements leave empty. Enough of std::vector's interface for building and walking them.
template <typename T>
class SmallList {
 public:
  SmallList() = default;
  SmallList(std::vector<T> items)  // NOLINT
      : v_(items.empty() ? nullptr : make_small_part<std::vector<T>>(std::move(items))) {}
  SmallList(std::initializer_list<T> items) : SmallList(std::vector<T>(items)) {}
  SmallList(const SmallList& o) : v_(o.v_ ? make_small_part<std::vector<T>>(*o.v_) : nullptr) {}
  SmallList(SmallList&&) noexcept = default;
  SmallList& operator=(const SmallList& o) {
    if (this != &o) v_ = o.v_ ? make_small_part<std::vector<T>>(*o.v_) : nullptr;
    return *this;
  }
  SmallList& operator=(SmallList&&) noexcept = default;

  bool empty() const { return !v_ || v_->empty(); }
  std::size_t size() const { return v_ ? v_->size() : 0; }
  T* begin() { return v_ ? v_->data() : nullptr; }
  T* end() { return v_ ? v_->data() + v_->size() : nullptr; }
  const T* begin() const { return v_ ? v_->data() : nullptr; }
  const T* end() const { return v_ ? v_->data() + v_->size() : nullptr; }
  T& operator[](std::size_t i) { return (*v_)[i]; }
  const T& operator[](std::size_t i) const { return (*v_)[i]; }
  T& front() { return v_->front(); }
  T& back() { return v_->back(); }
  const T& back() const { return v_->back(); }

  std::span<const T> span() const { return {begin(), size()}; }

  void push_back(T item) { list().push_back(std::move(item)); }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    return list().emplace_back(std::forward<Args>(args)...);
  }
  // Keeps the room already taken, for lists refilled every frame.
  void clear() {
    if (v_) v_->clear();
  }
  std::vector<T> to_vector() const { return v_ ? *v_ : std::vector<T>{}; }

  friend bool operator==(const SmallList& a, const SmallList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }

 private:
  std::vector<T>& list() {
    if (!v_) v_ = make_small_part<std::vector<T>>();
    return *v_;
  }
  SmallPartPtr<std::vector<T>> v_;
};

}  // namespace ui
