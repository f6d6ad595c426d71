/*
 * Supplies std::unexpected and std::expected when the library leaves __cpp_lib_expected undefined,
 * and otherwise adds no definitions. A failing function returns an unexpected, which converts into
 * the expected by copying or moving its error. Callers test has_value() or the bool conversion
 * first, then read the value or the error.
 */
#pragma once

// The fuzz build uses Debian's clang (for libFuzzer), whose language level does not yet unlock
// the standard library's std::expected. This is the small part of it the JSON code uses, for
// that build only.

#include <version>

#include <expected>

#if !defined(__cpp_lib_expected)
#include <concepts>
#include <type_traits>
#include <utility>
#include <variant>

namespace std {

template <class E>
class unexpected {
 public:
  constexpr explicit unexpected(E e) : e_(std::move(e)) {}
  constexpr const E& error() const& { return e_; }
  constexpr E& error() & { return e_; }
  constexpr E&& error() && { return std::move(e_); }

 private:
  E e_;
};
// Deduces E by value, so unexpected("x") holds a const char*, from which an expected with a
// std::string error can build its own.
template <class E>
unexpected(E) -> unexpected<E>;

// The variant is built and read by index, 0 for the value and 1 for the error, so T and E may be
// the same type.
template <class T, class E>
class expected {
 public:
  using value_type = T;
  using error_type = E;

  constexpr expected()
    requires std::is_default_constructible_v<T>
      : v_(std::in_place_index<0>) {}
  // Excluding expected itself leaves copying and moving to the implicit constructors, which this
  // forwarding template could otherwise beat for a non-const source.
  template <class U = T>
    requires(!std::is_same_v<std::remove_cvref_t<U>, expected> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t> &&
             std::is_constructible_v<T, U>)
  constexpr expected(U&& u) : v_(std::in_place_index<0>, std::forward<U>(u)) {}  // NOLINT
  template <class G>
  constexpr expected(const unexpected<G>& u) : v_(std::in_place_index<1>, u.error()) {}  // NOLINT
  template <class G>
  constexpr expected(unexpected<G>&& u)  // NOLINT
      : v_(std::in_place_index<1>, std::move(u.error())) {}

  constexpr bool has_value() const { return v_.index() == 0; }
  constexpr explicit operator bool() const { return has_value(); }
  // With an error held, std::get throws std::bad_variant_access; error() does the same when a
  // value is held.
  constexpr T& operator*() & { return std::get<0>(v_); }
  constexpr const T& operator*() const& { return std::get<0>(v_); }
  constexpr T&& operator*() && { return std::get<0>(std::move(v_)); }
  constexpr T* operator->() { return &std::get<0>(v_); }
  constexpr const T* operator->() const { return &std::get<0>(v_); }
  constexpr T& value() & { return std::get<0>(v_); }
  constexpr const T& value() const& { return std::get<0>(v_); }
  constexpr T&& value() && { return std::get<0>(std::move(v_)); }
  constexpr E& error() & { return std::get<1>(v_); }
  constexpr const E& error() const& { return std::get<1>(v_); }
  constexpr E&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, E> v_;
};

// The void form, for operations that only succeed or fail.
template <class E>
class expected<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  constexpr expected() = default;
  template <class G>
  constexpr expected(const unexpected<G>& u) : e_(u.error()), ok_(false) {}  // NOLINT
  template <class G>
  constexpr expected(unexpected<G>&& u) : e_(std::move(u.error())), ok_(false) {}  // NOLINT

  constexpr bool has_value() const { return ok_; }
  constexpr explicit operator bool() const { return ok_; }
  constexpr void operator*() const {}
  constexpr void value() const {}
  constexpr E& error() & { return e_; }
  constexpr const E& error() const& { return e_; }
  constexpr E&& error() && { return std::move(e_); }

 private:
  // Exists on success too, so E must be default-constructible, and error() then returns this value
  // without throwing.
  E e_{};
  bool ok_ = true;
};

}  // namespace std
#endif
