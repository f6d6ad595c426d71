#pragma once

#include <concepts>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/clock.hpp"
#include "core/error.hpp"
#include <cmath>
#include "ui/element.hpp"
#include "ui/entity.hpp"
#include "ui/executor.hpp"
#include "ui/platform.hpp"
#include "ui/task.hpp"
#include "ui/text.hpp"
#include "ui/window.hpp"

namespace ui {

class App;
class AsyncApp;

// Where the program's assets (icons, images) come from.
class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // The bytes at `path`; nothing when there is no such asset.
  virtual core::Result<std::optional<std::string>> load(const std::string& path) = 0;
  virtual core::Result<std::vector<std::string>> list(const std::string& prefix) = 0;
};

// Error texts of updates through handles that no longer lead anywhere.
inline constexpr std::string_view kEntityReleased = "entity released";
inline constexpr std::string_view kNoCurrentWindow = "entity has no current window";
inline constexpr std::string_view kWindowNotFound = "window not found";
inline constexpr std::string_view kAppReleased = "app was released before async operation completed";

// What a view's code gets while it is updated or rendered.
template <typename T>
class Context {
 public:
  Context(App& app, detail::EntityCell& cell, Window* window)
      : app_(app), cell_(cell), window_(window) {}
  App& app() { return app_; }
  operator App&() { return app_; }  // NOLINT
  // The window the view is being rendered in or updated for, if any.
  Window* window() { return window_; }
  EntityId entity_id() const { return cell_.id; }
  View<T> view() const { return View<T>(cell_.lease.lock()); }
  WeakView<T> weak_view() const { return view().downgrade(); }

  // Schedules a re-render of every window that shows this view; observers run at the flush.
  void notify();
  // Redraws every window that shows this view, rendering it again, without telling observers
  // (a caret blink, a clock): for looks that change with time rather than with the view's data.
  void refresh();
  template <typename E>
  void emit(E event);

  // Runs `f(T&, emitter, event, Context<T>&)` on every `E` the emitter emits, while the
  // subscription lives and both entities exist.
  template <typename E, typename U, typename F>
  Subscription subscribe(const View<U>& emitter, F f);
  // The same for an emitter known only as an `AnyView` (a page whose type the subscriber does
  // not know): runs `f(T&, event, Context<T>&)`.
  template <typename E, typename F>
  Subscription subscribe_any(const AnyView& emitter, F f);
  // Runs `f(T&, observed, Context<T>&)` on every notify of `observed`.
  template <typename U, typename F>
  Subscription observe(const View<U>& observed, F f);
  // Runs `f(T&, App&)` when this entity is released.
  template <typename F>
  void on_release(F f);
  // Runs `f(T&, Context<T>&)` at the end of the current effect cycle.
  template <typename F>
  void defer(F f);
  // Starts a task with a weak handle of this view: `f(WeakView<T>, AsyncApp) -> Task<R>`.
  template <typename F>
  auto spawn(F f);
  // Turns `f(T&, const Event&, Window&, Context<T>&)` into an event handler that holds only a
  // weak handle: once the view is gone the handler does nothing.
  template <typename F>
  auto listener(F f);
  template <typename U, typename F>
  View<U> new_view(F&& build);

 private:
  App& app_;
  detail::EntityCell& cell_;
  Window* window_;
};

// Everything of the application on the UI thread: views and models, globals, windows, effects,
// executors, text and assets.
class App {
 public:
  explicit App(std::unique_ptr<Platform> platform);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the event loop; `on_start` runs once it is up. Returns the exit code.
  int run(std::function<void(App&)> on_start);
  void quit();
  bool quitting() const { return quitting_; }
  // Keep running when the last window closes (tray mode) instead of quitting.
  void set_quit_on_last_window_closed(bool quit) { quit_on_last_window_ = quit; }

  Platform& platform() { return *platform_; }
  // What the platform's re-open request does; skipped once the application is gone.
  void on_reopen(std::function<void(App&)> handler);
  // Runs the re-open handler, as the platform's request does.
  void reopen();
  // After replacing a long list: its room goes back to the system once the app is quiet.
  void trim_heap_when_quiet();
  TextSystem& text_system() { return *text_system_; }
  ForegroundExecutor& foreground_executor() { return *foreground_; }
  BackgroundExecutor& background_executor() { return *background_; }
  AsyncApp to_async();

  // The system's clipboard, path prompts, openers, notifications and look (tests replace them).
  PlatformServices& services() { return services_; }
  Clipboard& clipboard() { return *services_.clipboard; }

  // Entities.
  template <typename T, typename F>
  View<T> new_view(F&& build);  // build(Context<T>&) -> T
  template <typename T, typename F>
  View<T> new_model(F&& build) { return new_view<T>(std::forward<F>(build)); }
  template <typename T, typename F>
  decltype(auto) update(const View<T>& view, F&& f);
  template <typename T, typename F>
  decltype(auto) update_in(const View<T>& view, Window* window, F&& f);
  template <typename T>
  const T& read(const View<T>& view) const;
  std::size_t entity_count() const { return entities_.size(); }

  // Globals: one value per type, made on first use.
  template <typename G>
  G& global();
  template <typename G>
  bool has_global() const { return globals_.contains(typeid(G)); }
  template <typename G>
  void set_global(G value);
  template <typename G, typename F>
  decltype(auto) update_global(F&& f);  // f(G&, App&); observers run at the flush
  template <typename G>
  Subscription observe_global(std::function<void(App&)> f);

  // Windows.
  core::Result<WindowHandle> open_window(const WindowOptions& options,
                                         std::function<AnyView(Window&, App&)> build_root);
  template <typename F>
  auto update_window(WindowHandle handle, F&& f)
      -> core::Result<std::invoke_result_t<F&, Window&, App&>>;
  Window* window(WindowHandle handle);
  std::vector<WindowHandle> windows() const;
  void close_window(WindowHandle handle);
  void refresh_windows();
  // Redraws the windows that show a view, rendering it again (cached or not).
  void refresh_view(EntityId id);
  void activate_window(WindowHandle handle);

  // Effects.
  void defer(std::function<void(App&)> fn);
  // Handlers for actions no element took (work with no window).
  template <typename A>
  void on_action(std::function<void(const A&, App&)> fn) {
    app_actions_[typeid(A)] = [fn = std::move(fn)](const void* a, App& app) {
      fn(*static_cast<const A*>(a), app);
    };
  }
  bool dispatch_app_action(const AnyAction& action);
  // Runs a task to completion on the UI thread.
  template <typename R>
  void spawn_detached(Task<R> task) { task.detach(); }
  // Starts `f(AsyncApp) -> Task<R>` on a later loop turn, keeping the closure alive.
  template <typename F>
  auto spawn(F f);

  // The desktop's setting, asked of the platform the first time it is read: the platform reads
  // it on another thread from its start, and the window's first frame is the first to ask.
  bool reduced_motion() const;
  void set_reduced_motion(bool on);
  WindowAppearance appearance() const;

  void set_asset_source(std::shared_ptr<AssetSource> source) { assets_ = std::move(source); }
  // Loads an asset, failing with "could not find asset at path \"…\"" when there is none.
  core::Result<std::shared_ptr<const std::string>> load_asset(const std::string& path);

  // Internal: used by handles, contexts and windows.
  void notify(EntityId id);
  void emit_event(EntityId emitter, std::type_index type, std::shared_ptr<const void> event);
  Subscription add_subscriber(EntityId emitter, std::type_index type,
                              std::function<void(const void*, App&)> fn);
  Subscription add_observer(EntityId observed, std::function<void(App&)> fn);
  Subscription add_global_observer(std::type_index type, std::function<void(App&)> fn);
  void run_global_observers(std::type_index type);
  void add_release_hook(EntityId id, std::function<void(App&)> fn);
  void entity_dropped(detail::EntityCell& cell);
  void flush_effects();
  void begin_update() { ++update_depth_; }
  void end_update();
  std::weak_ptr<bool> alive_token() const { return alive_; }
  std::uint64_t next_focus_id() { return ++focus_ids_; }

 private:
  struct Subscriber {
    std::type_index type;
    std::shared_ptr<bool> alive;
    std::function<void(const void*, App&)> fn;
  };
  struct Observer {
    std::shared_ptr<bool> alive;
    std::function<void(App&)> fn;
  };
  struct WindowSlot {
    std::unique_ptr<Window> window;
    std::uint32_t generation = 0;
  };
  void release_entity(const std::shared_ptr<detail::EntityCell>& cell);
  std::shared_ptr<detail::Lease> insert_entity(std::shared_ptr<detail::EntityCell> cell);

  std::unique_ptr<Platform> platform_;
  std::unique_ptr<TextSystem> text_system_;
  std::unique_ptr<ForegroundExecutor> foreground_;
  std::unique_ptr<BackgroundExecutor> background_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<AssetSource> assets_;
  std::function<void(App&)> reopen_;
  PlatformServices services_;
  std::unordered_map<std::string, std::shared_ptr<const std::string>> asset_cache_;

  std::uint64_t next_entity_ = 0;
  std::unordered_map<EntityId, std::shared_ptr<detail::EntityCell>> entities_;
  std::unordered_map<EntityId, std::vector<Subscriber>> subscribers_;
  std::unordered_map<EntityId, std::vector<Observer>> observers_;
  std::unordered_map<EntityId, std::vector<std::function<void(App&)>>> release_hooks_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> globals_;
  std::unordered_map<std::type_index, std::vector<Observer>> global_observers_;
  std::unordered_map<std::type_index, std::function<void(const void*, App&)>> app_actions_;

  std::deque<std::function<void()>> effects_;
  std::unordered_set<EntityId> pending_notifies_;
  int update_depth_ = 0;
  bool flushing_ = false;

  std::vector<WindowSlot> windows_;
  bool quit_on_last_window_ = true;
  bool quitting_ = false;
  mutable std::optional<bool> reduced_motion_;
  std::uint64_t focus_ids_ = 0;
};

// A weak handle on the application for tasks: using it after the application is gone is fatal.
class AsyncApp {
 public:
  AsyncApp() = default;
  AsyncApp(App& app) : app_(&app), alive_(app.alive_token()) {}  // NOLINT
  bool is_alive() const { return !alive_.expired(); }
  App& app() const;
  template <typename F>
  decltype(auto) update(F&& f) const { return std::forward<F>(f)(app()); }
  // Work on the background pool; await it from the task.
  template <typename F>
  auto background(F f) const { return ui::background(std::move(f)); }
  Timer timer(std::chrono::milliseconds d) const { return ui::timer(d); }
  Timer background_timer(std::chrono::milliseconds d) const { return ui::background_timer(d); }
  template <typename F>
  auto update_window(WindowHandle h, F&& f) const { return app().update_window(h, std::forward<F>(f)); }

 private:
  App* app_ = nullptr;
  std::weak_ptr<bool> alive_;
};

// ---- templates ----

namespace detail {
template <typename T>
concept Renderable = requires(T& t, Window& w, Context<T>& cx) {
  { t.render(w, cx) } -> std::convertible_to<AnyElement>;
};

template <typename T>
AnyElement render_entity(EntityCell& cell, Window& window, App& app);
}  // namespace detail

template <typename T, typename F>
View<T> App::new_view(F&& build) {
  auto cell = std::make_shared<detail::EntityCell>();
  cell->id = EntityId{++next_entity_};
  cell->app = this;
  cell->type = typeid(T);
  cell->type_name = typeid(T).name();
  if constexpr (requires { T::kTypeName; }) cell->type_name = std::string(T::kTypeName);
  cell->destroy = [](void* p) { delete static_cast<T*>(p); };
  if constexpr (detail::Renderable<T>) cell->render = &detail::render_entity<T>;
  auto lease = insert_entity(cell);
  begin_update();
  cell->borrowed = true;
  {
    Context<T> cx(*this, *cell, nullptr);
    cell->value = new T(std::forward<F>(build)(cx));
  }
  cell->borrowed = false;
  end_update();
  return View<T>(std::move(lease));
}

template <typename T, typename F>
decltype(auto) App::update_in(const View<T>& view, Window* window, F&& f) {
  detail::EntityCell& cell = view.cell();
  if (cell.borrowed) core::fatal("cannot update " + cell.type_name + " while it is already being updated");
  struct Guard {
    App& app;
    detail::EntityCell& cell;
    ~Guard() {
      cell.borrowed = false;
      app.end_update();
    }
  };
  begin_update();
  cell.borrowed = true;
  Guard guard{*this, cell};
  Context<T> cx(*this, cell, window);
  return std::forward<F>(f)(*static_cast<T*>(cell.value), cx);
}

template <typename T, typename F>
decltype(auto) App::update(const View<T>& view, F&& f) {
  return update_in(view, nullptr, std::forward<F>(f));
}

template <typename T>
const T& App::read(const View<T>& view) const {
  return *static_cast<const T*>(view.cell().value);
}

template <typename T>
template <typename F>
decltype(auto) View<T>::update(App& app, F&& f) const {
  return app.update(*this, std::forward<F>(f));
}
template <typename T>
const T& View<T>::read(const App& app) const {
  return app.read(*this);
}

template <typename T>
template <typename F>
auto WeakView<T>::update(App& app, F&& f) const
    -> core::Result<std::invoke_result_t<F&, T&, Context<T>&>> {
  using R = std::invoke_result_t<F&, T&, Context<T>&>;
  auto strong = upgrade();
  if (!strong) return core::fail(std::string(kEntityReleased));
  if constexpr (std::is_void_v<R>) {
    app.update(*strong, std::forward<F>(f));
    return {};
  } else {
    return app.update(*strong, std::forward<F>(f));
  }
}

template <typename T>
template <typename F>
auto WeakView<T>::update_in(App& app, Window& window, F&& f) const
    -> core::Result<std::invoke_result_t<F&, T&, Context<T>&>> {
  using R = std::invoke_result_t<F&, T&, Context<T>&>;
  auto strong = upgrade();
  if (!strong) return core::fail(std::string(kEntityReleased));
  if constexpr (std::is_void_v<R>) {
    app.update_in(*strong, &window, std::forward<F>(f));
    return {};
  } else {
    return app.update_in(*strong, &window, std::forward<F>(f));
  }
}

template <typename G>
G& App::global() {
  auto it = globals_.find(typeid(G));
  if (it == globals_.end()) it = globals_.emplace(typeid(G), std::make_shared<G>()).first;
  return *static_cast<G*>(it->second.get());
}

template <typename G>
void App::set_global(G value) {
  globals_[typeid(G)] = std::make_shared<G>(std::move(value));
  update_global<G>([](G&, App&) {});
}

template <typename G, typename F>
decltype(auto) App::update_global(F&& f) {
  G& g = global<G>();
  struct Guard {
    App& app;
    std::type_index type;
    ~Guard() {
      app.effects_.push_back([a = &app, t = type] { a->run_global_observers(t); });
      app.end_update();
    }
  };
  begin_update();
  Guard guard{*this, typeid(G)};
  return std::forward<F>(f)(g, *this);
}

template <typename G>
Subscription App::observe_global(std::function<void(App&)> f) {
  return add_global_observer(typeid(G), std::move(f));
}

template <typename F>
auto App::update_window(WindowHandle handle, F&& f)
    -> core::Result<std::invoke_result_t<F&, Window&, App&>> {
  using R = std::invoke_result_t<F&, Window&, App&>;
  Window* w = quitting_ ? nullptr : window(handle);
  if (!w) return core::fail(std::string(kWindowNotFound));
  begin_update();
  struct Guard {
    App& app;
    ~Guard() { app.end_update(); }
  } guard{*this};
  if constexpr (std::is_void_v<R>) {
    std::forward<F>(f)(*w, *this);
    return {};
  } else {
    return std::forward<F>(f)(*w, *this);
  }
}

namespace detail {
template <typename T>
AnyElement render_entity(EntityCell& cell, Window& window, App& app) {
  if (cell.borrowed) core::fatal("cannot render " + cell.type_name + " while it is being updated");
  struct Guard {
    App& app;
    EntityCell& cell;
    ~Guard() {
      cell.borrowed = false;
      app.end_update();
    }
  };
  app.begin_update();
  cell.borrowed = true;
  Guard guard{app, cell};
  Context<T> cx(app, cell, &window);
  return AnyElement(static_cast<T*>(cell.value)->render(window, cx));
}
}  // namespace detail

template <typename T>
void Context<T>::refresh() {
  app_.refresh_view(cell_.id);
}

template <typename T>
void Context<T>::notify() {
  app_.notify(cell_.id);
}

template <typename T>
template <typename E>
void Context<T>::emit(E event) {
  app_.emit_event(cell_.id, typeid(E), std::make_shared<const E>(std::move(event)));
}

template <typename T>
template <typename E, typename U, typename F>
Subscription Context<T>::subscribe(const View<U>& emitter, F f) {
  return app_.add_subscriber(
      emitter.id(), typeid(E),
      [weak = weak_view(), emitter_weak = emitter.downgrade(), f = std::move(f)](const void* ev, App& app) mutable {
        auto em = emitter_weak.upgrade();
        if (!em) return;
        (void)weak.update(app, [&](T& t, Context<T>& cx) { f(t, *em, *static_cast<const E*>(ev), cx); });
      });
}

template <typename T>
template <typename E, typename F>
Subscription Context<T>::subscribe_any(const AnyView& emitter, F f) {
  return app_.add_subscriber(emitter.id(), typeid(E), [weak = weak_view(), f = std::move(f)](const void* ev, App& app) mutable {
    (void)weak.update(app, [&](T& t, Context<T>& cx) { f(t, *static_cast<const E*>(ev), cx); });
  });
}

template <typename T>
template <typename U, typename F>
Subscription Context<T>::observe(const View<U>& observed, F f) {
  return app_.add_observer(
      observed.id(), [weak = weak_view(), ow = observed.downgrade(), f = std::move(f)](App& app) mutable {
        auto o = ow.upgrade();
        if (!o) return;
        (void)weak.update(app, [&](T& t, Context<T>& cx) { f(t, *o, cx); });
      });
}

template <typename T>
template <typename F>
void Context<T>::on_release(F f) {
  detail::EntityCell* cell = &cell_;
  app_.add_release_hook(cell_.id, [cell, f = std::move(f)](App& app) mutable {
    f(*static_cast<T*>(cell->value), app);
  });
}

template <typename T>
template <typename F>
void Context<T>::defer(F f) {
  app_.defer([weak = weak_view(), f = std::move(f)](App& app) mutable {
    (void)weak.update(app, [&](T& t, Context<T>& cx) { f(t, cx); });
  });
}

namespace detail {
// Runs a coroutine closure while owning it: a coroutine lambda's captures live in the closure
// object, so the closure must outlive every suspension of the task.
template <typename R, typename F, typename... Args>
Task<R> run_owned(F f, Args... args) {
  if constexpr (std::is_void_v<R>) {
    co_await f(std::move(args)...);
  } else {
    co_return co_await f(std::move(args)...);
  }
}
template <typename F, typename... Args>
using TaskResult = decltype(std::declval<std::invoke_result_t<F&, Args...>&>().take_result());
}  // namespace detail

template <typename T>
template <typename F>
auto Context<T>::spawn(F f) {
  using R = detail::TaskResult<F, WeakView<T>, AsyncApp>;
  auto task = detail::run_owned<R>(std::move(f), weak_view(), AsyncApp(app_));
  task.schedule_start();
  return task;
}

template <typename F>
auto App::spawn(F f) {
  using R = detail::TaskResult<F, AsyncApp>;
  auto task = detail::run_owned<R>(std::move(f), AsyncApp(*this));
  task.schedule_start();
  return task;
}

template <typename T>
template <typename F>
auto Context<T>::listener(F f) {
  return [weak = weak_view(), f = std::move(f)](const auto& event, Window& window, App& app) mutable {
    (void)weak.update_in(app, window, [&](T& t, Context<T>& cx) { std::invoke(f, t, event, window, cx); });
  };
}

template <typename T>
template <typename U, typename F>
View<U> Context<T>::new_view(F&& build) {
  return app_.new_view<U>(std::forward<F>(build));
}

// ---- element templates that need the app ----

template <typename S>
LayoutId Canvas<S>::request_layout(Window& window) {
  const LayoutId id = window.layout_engine().add(this->style_, {});
  // Custom paint may reach anywhere, and probes record bounds every frame.
  if (!in_sight_only_) window.layout_engine().set_must_visit(id);
  return id;
}
template <typename S>
void Canvas<S>::prepaint(Bounds bounds, Window& window) {
  state_.emplace(pre_(bounds, window, window.app()));
}
template <typename S>
void Canvas<S>::paint(Bounds bounds, Window& window) {
  if (state_) paint_(bounds, *state_, window, window.app());
}

namespace detail {
struct AnimationClock {
  core::Instant start{};
  bool started = false;
};
}  // namespace detail

template <typename E>
LayoutId AnimationElement<E>::request_layout(Window& window) {
  auto& clock = window.element_state<detail::AnimationClock>("anim:" + id_);
  const auto now = core::now();
  if (!clock.started) {
    clock.started = true;
    clock.start = now;
  }
  const double total = std::max<double>(1.0, static_cast<double>(anim_.duration.count()));
  double t = core::elapsed_ms(clock.start, now) / total;
  if (anim_.repeat) t = t - std::floor(t);
  else t = std::min(1.0, t);
  if (anim_.repeat || t < 1.0) window.request_animation_frame();
  const float eased = anim_.easing ? anim_.easing(static_cast<float>(t)) : static_cast<float>(t);
  child_ = AnyElement(animate_(std::move(*element_), eased));
  return child_.request_layout(window);
}

}  // namespace ui
