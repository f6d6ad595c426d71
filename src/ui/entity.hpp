#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include "core/error.hpp"

namespace ui {

class App;
class Window;
class AnyElement;
template <typename T>
class Context;

// Identity of a view or model: stable for its whole life, never reused within a process.
struct EntityId {
  std::uint64_t value = 0;
  auto operator<=>(const EntityId&) const = default;
};

namespace detail {

struct EntityCell {
  EntityId id;
  App* app = nullptr;
  std::string type_name;
  std::type_index type = typeid(void);
  void* value = nullptr;
  void (*destroy)(void*) = nullptr;
  // Views only: renders the value into an element tree.
  AnyElement (*render)(EntityCell&, Window&, App&) = nullptr;
  std::weak_ptr<struct Lease> lease;
  bool borrowed = false;
  bool released = false;
};

// Shared by every strong handle of one entity: when the last handle goes, the entity is released.
struct Lease {
  std::shared_ptr<EntityCell> cell;
  explicit Lease(std::shared_ptr<EntityCell> c) : cell(std::move(c)) {}
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  ~Lease();
};

}  // namespace detail

template <typename T>
class WeakView;

// A strong handle: the entity lives while any strong handle to it exists.
template <typename T>
class View {
 public:
  View() = default;
  EntityId id() const { return lease_ ? lease_->cell->id : EntityId{}; }
  explicit operator bool() const { return static_cast<bool>(lease_); }
  WeakView<T> downgrade() const;
  bool operator==(const View& o) const { return id() == o.id(); }

  // Changes the entity on the UI thread; effects are flushed when the outermost update ends.
  template <typename F>
  decltype(auto) update(App& app, F&& f) const;
  const T& read(const App& app) const;

  // Internal.
  explicit View(std::shared_ptr<detail::Lease> lease) : lease_(std::move(lease)) {}
  const std::shared_ptr<detail::Lease>& lease() const { return lease_; }
  detail::EntityCell& cell() const { return *lease_->cell; }

 private:
  std::shared_ptr<detail::Lease> lease_;
};

template <typename T>
using Model = View<T>;

// A weak handle: does not keep the entity alive; updates through it fail with "entity released"
// once the entity is gone.
template <typename T>
class WeakView {
 public:
  WeakView() = default;
  explicit WeakView(const View<T>& v) : lease_(v.lease()), id_(v.id()) {}
  EntityId id() const { return id_; }
  std::optional<View<T>> upgrade() const {
    if (auto l = lease_.lock()) return View<T>(std::move(l));
    return std::nullopt;
  }
  bool is_released() const { return lease_.expired(); }
  bool operator==(const WeakView& o) const { return id_ == o.id_; }

  template <typename F>
  auto update(App& app, F&& f) const
      -> core::Result<std::invoke_result_t<F&, T&, Context<T>&>>;
  // As `update`, with the window the handler runs in as the context's window.
  template <typename F>
  auto update_in(App& app, Window& window, F&& f) const
      -> core::Result<std::invoke_result_t<F&, T&, Context<T>&>>;

 private:
  std::weak_ptr<detail::Lease> lease_;
  EntityId id_;
};

template <typename T>
using WeakModel = WeakView<T>;

template <typename T>
WeakView<T> View<T>::downgrade() const {
  return WeakView<T>(*this);
}

// A view of any type, for places that hold views they do not know (children, tooltips, drag
// previews).
class AnyView {
 public:
  AnyView() = default;
  template <typename T>
  AnyView(const View<T>& v) : lease_(v.lease()) {}  // NOLINT
  EntityId id() const { return lease_ ? lease_->cell->id : EntityId{}; }
  const std::string& type_name() const;
  explicit operator bool() const { return static_cast<bool>(lease_); }
  bool operator==(const AnyView& o) const { return id() == o.id(); }
  template <typename T>
  std::optional<View<T>> downcast() const {
    if (lease_ && lease_->cell->type == typeid(T)) return View<T>(lease_);
    return std::nullopt;
  }
  detail::EntityCell& cell() const { return *lease_->cell; }
  const std::shared_ptr<detail::Lease>& lease() const { return lease_; }

 private:
  std::shared_ptr<detail::Lease> lease_;
};

// Drops a subscription or observation when it goes out of scope (unless detached).
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
  Subscription(Subscription&&) noexcept = default;
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      alive_ = std::move(o.alive_);
    }
    return *this;
  }
  ~Subscription() { reset(); }
  void detach() { alive_.reset(); }
  void reset() {
    if (alive_) *alive_ = false;
    alive_.reset();
  }

 private:
  std::shared_ptr<bool> alive_;
};

}  // namespace ui

template <>
struct std::hash<ui::EntityId> {
  std::size_t operator()(const ui::EntityId& id) const noexcept {
    return std::hash<std::uint64_t>()(id.value);
  }
};
