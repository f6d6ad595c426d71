/*
 * Runs the application's entities, windows, events and globals on the UI thread. Notifications,
 * events, deferred work and releases of entities are not carried out on the spot but queued in
 * effects_. The queue is drained in order when the outermost begin_update/end_update pair closes,
 * or at once when no update is open. Listeners are called from a copy of their list and skipped
 * once their alive flag is false. An entity lives as long as its Lease: when the last handle goes,
 * its release is queued like any other effect.
 */
#include "ui/app.hpp"

#include <algorithm>

#include "core/log.hpp"
#include "core/shown_text.hpp"

namespace ui {

namespace detail {
// The destructor clears `app` in the cells it tears down, so a handle that outlives the
// application does nothing here.
Lease::~Lease() {
  if (cell && cell->app) cell->app->entity_dropped(*cell);
}
}  // namespace detail

const std::string& AnyView::type_name() const {
  // Static, because an empty view still has to return a reference that stays valid.
  static const std::string none;
  return lease_ ? lease_->cell->type_name : none;
}

App::App(std::unique_ptr<Platform> platform) : platform_(std::move(platform)) {
  text_system_ = std::make_unique<TextSystem>();
  // The closures hold a raw platform pointer. It outlives them because platform_ is declared
  // before the executors and members are destroyed in reverse order.
  foreground_ = std::make_unique<ForegroundExecutor>(
      [p = platform_.get()](std::function<void()> fn) { p->post(std::move(fn)); },
      [p = platform_.get()](std::chrono::milliseconds d, std::function<void()> fn) {
        p->post_after(d, std::move(fn));
      });
  background_ = std::make_unique<BackgroundExecutor>();
  detail::set_executors(foreground_.get(), background_.get());
  // A window's platform reads the desktop's motion setting on another thread meanwhile (it is
  // asked for when first read); the program's fonts, which every window needs before its first
  // frame, go in while it does.
  if (!platform_->is_headless()) {
    (void)text_system_->add_builtin_fonts();
    // The database of the system's fonts, which the first frame's first text would read, is
    // read on another thread while the window and its views are built.
    text_system_->read_font_database_ahead();
  }
  services_ = platform_->make_services();
}

App::~App() {
  // With quitting_ set, update_window fails from here on, and with the alive token gone AsyncApp
  // handles count as expired before anything they could reach is taken down.
  quitting_ = true;
  *alive_ = false;
  alive_.reset();
  // Tasks die first (they may hold views), then windows, then the remaining entities.
  detail::destroy_detached();
  // Each window is destroyed while windows_ still has its slots, so code run by its destructor can
  // still walk the list.
  for (auto& slot : windows_) slot.window.reset();
  windows_.clear();
  background_->shutdown();
  detail::set_executors(nullptr, nullptr);
  // Entities still held by handles outside the app are destroyed here; their handles go inert.
  auto entities = std::move(entities_);
  for (auto& [id, cell] : entities) {
    cell->app = nullptr;
    if (cell->value && !cell->released) {
      // Marked before the destroy call, so that a release still queued for this cell returns early
      // instead of destroying the value twice.
      cell->released = true;
      cell->destroy(cell->value);
      cell->value = nullptr;
    }
  }
  // Globals go last, so that destructors run above can still reach them.
  globals_.clear();
}

int App::run(std::function<void(App&)> on_start) {
  return platform_->run([this, on_start = std::move(on_start)] {
    // The bracket holds back the effects of on_start until it has returned.
    begin_update();
    on_start(*this);
    end_update();
  });
}

void App::quit() {
  if (quitting_) return;
  quitting_ = true;
  platform_->quit();
}

void App::on_reopen(std::function<void(App&)> handler) {
  reopen_ = std::move(handler);
  // The weak token is tested before `this` is touched, since the platform may still hold the
  // callback when the application is gone.
  platform_->set_reopen_callback([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) reopen();
  });
}

void App::reopen() {
  if (reopen_ && !quitting_) reopen_(*this);
}

AsyncApp App::to_async() { return AsyncApp(*this); }

App& AsyncApp::app() const {
  // A default-constructed AsyncApp has an empty token and ends here too.
  if (alive_.expired() || !app_) core::fatal(std::string(kAppReleased));
  return *app_;
}

// The map owns the cell and the lease owns it too, but the cell refers to its lease only weakly.
// The lease count is therefore the number of outside handles, and the map does not keep the entity
// in use.
std::shared_ptr<detail::Lease> App::insert_entity(std::shared_ptr<detail::EntityCell> cell) {
  auto lease = std::make_shared<detail::Lease>(cell);
  cell->lease = lease;
  entities_.emplace(cell->id, std::move(cell));
  return lease;
}

// Called from the last lease's destructor, possibly in the middle of an update, so the release is
// queued. The captured pointer keeps the cell alive until then; a cell no longer in the map has
// been released already.
void App::entity_dropped(detail::EntityCell& cell) {
  auto it = entities_.find(cell.id);
  if (it == entities_.end()) return;
  auto shared = it->second;
  effects_.push_back([this, shared] { release_entity(shared); });
  if (update_depth_ == 0) flush_effects();
}

void App::release_entity(const std::shared_ptr<detail::EntityCell>& cell) {
  if (cell->released) return;
  // A handle taken again from a weak one (during an effect) keeps it alive.
  if (!cell->lease.expired()) return;
  if (auto hooks = release_hooks_.find(cell->id); hooks != release_hooks_.end()) {
    // Hooks are taken out of the map first, so one that registers another does not disturb the
    // loop. They must run before the value is destroyed, because on_release hands them a reference
    // to it.
    auto fns = std::move(hooks->second);
    release_hooks_.erase(hooks);
    for (auto& fn : fns) fn(*this);
  }
  cell->released = true;
  subscribers_.erase(cell->id);
  observers_.erase(cell->id);
  // The cell survives this erase, since the caller's shared pointer still holds it.
  entities_.erase(cell->id);
  void* value = std::exchange(cell->value, nullptr);
  begin_update();
  cell->destroy(value);  // may drop further handles; their releases queue behind this one
  end_update();
}

void App::end_update() {
  // Nested updates flush once: closing an inner one takes the depth from 2 to 1 and does nothing,
  // closing the outer one reaches 0 and drains the queue.
  if (--update_depth_ == 0) flush_effects();
}

void App::flush_effects() {
  // A nested call can return at once, because the running loop also picks up whatever is queued
  // meanwhile.
  if (flushing_) return;
  flushing_ = true;
  // Holding the depth above 0 makes effects queued by an effect wait their turn instead of
  // starting another flush.
  ++update_depth_;
  while (!effects_.empty()) {
    // Moved out and popped before it runs, as the function may append to the queue.
    auto fn = std::move(effects_.front());
    effects_.pop_front();
    fn();
  }
  --update_depth_;
  flushing_ = false;
}

void App::notify(EntityId id) {
  // Several notifies of one entity before the flush count as one: three calls in an update give
  // one redraw request and one round of observers.
  if (!pending_notifies_.insert(id).second) return;
  effects_.push_back([this, id] {
    // Cleared before the observers run, so a notify made by one of them queues a fresh round.
    pending_notifies_.erase(id);
    for (auto& slot : windows_)
      if (slot.window) slot.window->notify_view(id);
    auto it = observers_.find(id);
    if (it == observers_.end()) return;
    // A copy, because an observer may subscribe to the same entity and reallocate the list.
    auto observers = it->second;
    for (auto& o : observers)
      if (*o.alive) o.fn(*this);
  });
  if (update_depth_ == 0) flush_effects();
}

// Unlike notifies, events are not merged: each emit is delivered. Subscribers are looked up at the
// flush, so one added after the emit but before the flush still receives it, and an emitter
// released by then has none left.
void App::emit_event(EntityId emitter, std::type_index type, std::shared_ptr<const void> event) {
  effects_.push_back([this, emitter, type, event = std::move(event)] {
    auto it = subscribers_.find(emitter);
    if (it == subscribers_.end()) return;
    auto subs = it->second;
    for (auto& s : subs)
      if (s.type == type && *s.alive) s.fn(event.get(), *this);
  });
  if (update_depth_ == 0) flush_effects();
}

Subscription App::add_subscriber(EntityId emitter, std::type_index type,
                                 std::function<void(const void*, App&)> fn) {
  auto alive = std::make_shared<bool>(true);
  auto& list = subscribers_[emitter];
  // Entries of dropped subscriptions are cleared when another is added for the same emitter; until
  // then delivery skips them by their flag.
  std::erase_if(list, [](const Subscriber& s) { return !*s.alive; });
  list.push_back({type, alive, std::move(fn)});
  return Subscription(alive);
}

Subscription App::add_observer(EntityId observed, std::function<void(App&)> fn) {
  auto alive = std::make_shared<bool>(true);
  auto& list = observers_[observed];
  std::erase_if(list, [](const Observer& o) { return !*o.alive; });
  list.push_back({alive, std::move(fn)});
  return Subscription(alive);
}

// Observers whose subscription was dropped (with the view that held it) are let go here and at
// each notification, so that they and what they captured do not pile up for the app's lifetime.
Subscription App::add_global_observer(std::type_index type, std::function<void(App&)> fn) {
  auto alive = std::make_shared<bool>(true);
  auto& list = global_observers_[type];
  std::erase_if(list, [](const Observer& o) { return !*o.alive; });
  list.push_back({alive, std::move(fn)});
  return Subscription(alive);
}

void App::run_global_observers(std::type_index type) {
  auto it = global_observers_.find(type);
  if (it == global_observers_.end()) return;
  std::erase_if(it->second, [](const Observer& o) { return !*o.alive; });
  // A copy: an observer may subscribe or drop others while it runs.
  const auto observers = it->second;
  for (const auto& o : observers)
    if (*o.alive) o.fn(*this);
}

void App::add_release_hook(EntityId id, std::function<void(App&)> fn) {
  release_hooks_[id].push_back(std::move(fn));
}

// Outside an update the function has already run when this returns.
void App::defer(std::function<void(App&)> fn) {
  effects_.push_back([this, fn = std::move(fn)] { fn(*this); });
  if (update_depth_ == 0) flush_effects();
}

core::Result<WindowHandle> App::open_window(const WindowOptions& options,
                                            std::function<AnyView(Window&, App&)> build_root) {
  std::uint32_t index = 0;
  while (index < windows_.size() && windows_[index].window) ++index;
  if (index == windows_.size()) windows_.push_back({});
  WindowSlot& slot = windows_[index];
  // Slots of closed windows are reused, so the generation tells their users apart: after the
  // window with handle {0, 1} closes, the next one in that slot is {0, 2} and the old handle finds
  // nothing.
  ++slot.generation;
  WindowHandle handle{index, slot.generation};
  WindowOptions opts = options;
  core::make_one_line(opts.title);  // a title may carry a name from outside
  if (opts.size) {
    if (auto display = platform_->primary_display_size()) {
      // Shrinks each side to the display separately: 1400x700 asked for on a 1280x800 display
      // opens at 1280x700. With no known display the size stays as asked.
      opts.size->width = std::min(opts.size->width, display->width);
      opts.size->height = std::min(opts.size->height, display->height);
    }
  }
  // The platform window needs its owner; the owner needs the platform window: build in two steps.
  auto window = std::make_unique<Window>(*this, handle, nullptr);
  auto platform_window = platform_->open_window(*window, opts);
  // On failure the slot stays empty and a later call can take it.
  if (!platform_window) return core::fail("could not open a window");
  window->platform_ = std::move(platform_window);
  // Stored before the root is built, so that build_root can already reach the window by its
  // handle.
  slot.window = std::move(window);
  Window& w = *slot.window;
  begin_update();
  AnyView root = build_root(w, *this);
  end_update();
  w.set_root(std::move(root));
  return handle;
}

Window* App::window(WindowHandle handle) {
  if (handle.index >= windows_.size()) return nullptr;
  auto& slot = windows_[handle.index];
  if (!slot.window || slot.generation != handle.generation) return nullptr;
  return slot.window.get();
}

std::vector<WindowHandle> App::windows() const {
  std::vector<WindowHandle> out;
  for (std::uint32_t i = 0; i < windows_.size(); ++i)
    if (windows_[i].window) out.push_back({i, windows_[i].generation});
  return out;
}

void App::close_window(WindowHandle handle) {
  Window* w = window(handle);
  if (!w) return;
  // Emptying the slot at once makes the handle stale and leaves the window out of the count below.
  // The object itself is destroyed by a deferred effect, because the close may come from the
  // window's own event handler.
  auto owned = std::move(windows_[handle.index].window);
  // Turned into a shared pointer because std::function needs a closure that can be copied.
  defer([owned = std::shared_ptr<Window>(std::move(owned))](App&) mutable { owned.reset(); });
  if (windows().empty() && quit_on_last_window_) quit();
}

void App::trim_heap_when_quiet() { platform_->trim_heap_when_quiet(); }

void App::refresh_windows() {
  for (auto& slot : windows_)
    if (slot.window) slot.window->refresh();
}

void App::refresh_view(EntityId id) {
  for (auto& slot : windows_)
    if (slot.window) slot.window->notify_view(id);
}

void App::activate_window(WindowHandle handle) {
  if (Window* w = window(handle)) w->activate();
}

// False tells the caller that no handler is registered for the action's type.
bool App::dispatch_app_action(const AnyAction& action) {
  auto it = app_actions_.find(action.type);
  if (it == app_actions_.end()) return false;
  begin_update();
  it->second(action.data.get(), *this);
  end_update();
  return true;
}

bool App::reduced_motion() const {
  if (!reduced_motion_) reduced_motion_ = platform_->reduced_motion();
  return *reduced_motion_;
}

void App::set_reduced_motion(bool on) {
  // Reading through reduced_motion() compares with the platform's answer if none was stored yet,
  // and an unchanged value causes no redraw.
  if (reduced_motion() == on) return;
  reduced_motion_ = on;
  refresh_windows();
}

WindowAppearance App::appearance() const { return platform_->appearance(); }

core::Result<std::shared_ptr<const std::string>> App::load_asset(const std::string& path) {
  // Only successful loads are cached; a missing asset or a failed load is tried again on the next
  // call.
  if (auto it = asset_cache_.find(path); it != asset_cache_.end()) return it->second;
  if (assets_) {
    auto loaded = assets_->load(path);
    if (!loaded) return core::fail(loaded.error());
    if (*loaded) {
      auto bytes = std::make_shared<const std::string>(std::move(**loaded));
      asset_cache_.emplace(path, bytes);
      return bytes;
    }
  }
  return core::fail("could not find asset at path \"" + path + "\"");
}

}  // namespace ui
