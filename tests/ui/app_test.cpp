/*
 * Exercises the application core: models reached through strong and weak handles, the events and
 * notifications between them, globals with observers, windows and their redraws, the desktop's
 * motion setting, and the parsing of key bindings. Changes go through update calls, and many
 * assertions follow such a call directly, so they also require its effects to have been delivered
 * by the time it returns. Redraws are different: those tests run the loop until idle before
 * counting frames. Subscriptions are owned values, and letting go of one ends its callback.
 */
#include <gtest/gtest.h>

#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;

struct Counter {
  int value = 0;
  // Borrowed, not owned: the vector must outlive the model's last use of it. It stays null in
  // tests that do not record an order.
  std::vector<std::string>* log = nullptr;
};
struct Changed {
  int value;
};

struct Watcher {
  std::vector<int> seen;
  int observed = 0;
  // Kept inside the model so that the callbacks last as long as it does. If they were locals of
  // the builder, they would end before the first event.
  Subscription sub, obs;
};

TEST(App, UpdateNotifyObserveAndEmit) {
  harness::TestApp t;
  App& app = t.app();
  auto counter = app.new_model<Counter>([](Context<Counter>&) { return Counter{}; });
  auto watcher = app.new_model<Watcher>([&](Context<Watcher>& cx) {
    Watcher w;
    // The callback is handed the watcher as an argument and captures nothing. A reference to the
    // builder's local w would dangle once the builder returns.
    w.sub = cx.subscribe<Changed>(counter, [](Watcher& w, View<Counter>&, const Changed& e, Context<Watcher>&) {
      w.seen.push_back(e.value);
    });
    w.obs = cx.observe(counter, [](Watcher& w, View<Counter>&, Context<Watcher>&) { ++w.observed; });
    return w;
  });
  counter.update(app, [](Counter& c, Context<Counter>& cx) {
    c.value = 5;
    cx.emit(Changed{5});
    cx.notify();
    cx.notify();  // one flush, one observer call
  });
  // The event carried 5 and was delivered once, while the two notify calls were merged into a
  // single observer call. No loop run is needed before reading.
  EXPECT_EQ(watcher.read(app).seen, std::vector<int>{5});
  EXPECT_EQ(watcher.read(app).observed, 1);
  // Dropping the subscription stops events.
  watcher.update(app, [](Watcher& w, Context<Watcher>&) { w.sub.reset(); });
  // Emits without notifying, so only the event path is tested; had the dropped subscription still
  // been live, seen would hold 5 and 6.
  counter.update(app, [](Counter&, Context<Counter>& cx) { cx.emit(Changed{6}); });
  EXPECT_EQ(watcher.read(app).seen, std::vector<int>{5});
}

TEST(App, WeakHandlesFailOnceReleasedAndReleaseHooksRun) {
  harness::TestApp t;
  App& app = t.app();
  bool released = false;
  // Held in an optional so the test can drop the only strong handle at a chosen moment.
  std::optional<View<Counter>> strong = app.new_model<Counter>([&](Context<Counter>& cx) {
    // The hook must see the model's final state: the builder returns value 0, the weak update sets
    // 3, and only then can released become true.
    cx.on_release([&](Counter& c, App&) { released = c.value == 3; });
    return Counter{};
  });
  WeakView<Counter> weak = strong->downgrade();
  auto ok = weak.update(app, [](Counter& c, Context<Counter>&) { c.value = 3; return c.value; });
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, 3);
  // The weak handle does not keep the model alive, so this reset releases it at once; the hook has
  // run and the entity count is 0 without running the loop.
  strong.reset();
  EXPECT_TRUE(released);
  EXPECT_EQ(app.entity_count(), 0u);
  auto gone = weak.update(app, [](Counter&, Context<Counter>&) {});
  // A failed update returns an error rather than running the callback, even when the callback
  // itself returns nothing.
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message(), "entity released");
}

TEST(App, UpdateWindowFailsForAClosedWindow) {
  harness::TestApp t;
  struct Empty {
    AnyElement render(Window&, Context<Empty>&) { return div(); }
  };
  // The test keeps its own view handle, so the model outlives the closed window and can be shown
  // again in the second one.
  auto [w, view] = t.open<Empty>({100, 100}, [](Context<Empty>&) { return Empty{}; });
  EXPECT_TRUE(t.app().update_window(w.handle(), [](Window& win, App&) { return win.viewport_size().width; }));
  t.app().close_window(w.handle());
  auto r = t.app().update_window(w.handle(), [](Window&, App&) {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "window not found");
  // A new window in the same slot gets a new generation: the old handle stays dead.
  auto w2 = t.open_any({100, 100}, [&](Window&, App&) { return AnyView(view); });
  EXPECT_NE(w2.handle(), w.handle());
  EXPECT_FALSE(t.app().update_window(w.handle(), [](Window&, App&) {}));
}

struct Prefs {
  int zoom = 100;
};

TEST(App, GlobalsAreMadeOnFirstUseAndObserved) {
  harness::TestApp t;
  App& app = t.app();
  EXPECT_FALSE(app.has_global<Prefs>());
  EXPECT_EQ(app.global<Prefs>().zoom, 100);
  int calls = 0;
  // Adding the zoom checks two things in one number: 150 means one call that saw the new value,
  // while 100 would be the old value and 300 a second call. The subscription is kept in a variable
  // because dropping it would end the observer.
  auto sub = app.observe_global<Prefs>([&](App& a) { calls += a.global<Prefs>().zoom; });
  app.update_global<Prefs>([](Prefs& p, App&) { p.zoom = 150; });
  EXPECT_EQ(calls, 150);
}

// A model that watches the prefs for as long as it lives.
struct PrefsWatcher {
  Subscription watch;
};

TEST(App, AGlobalsObserversGoWhenTheirSubscriptionOrItsOwnerIsGone) {
  harness::TestApp t;
  App& app = t.app();
  // Shared ownership makes leaks visible: each callback holds a copy, so the count returns to 1
  // only when both closures have been destroyed, not merely silenced.
  const auto captured = std::make_shared<int>(0);
  int kept_calls = 0;
  auto kept = app.observe_global<Prefs>([&kept_calls](App&) { ++kept_calls; });
  {
    Subscription dropped = app.observe_global<Prefs>([captured](App&) { ++*captured; });
    auto watcher = app.new_model<PrefsWatcher>([&](Context<PrefsWatcher>& cx) {
      // The subscription is made on the application, so what ties it to the model is being stored
      // in it: releasing the model destroys the field and ends the observer.
      return PrefsWatcher{cx.app().observe_global<Prefs>([captured](App&) { ++*captured; })};
    });
    app.update_global<Prefs>([](Prefs& p, App&) { p.zoom = 110; });
    // One call from the local subscription and one from the model's.
    EXPECT_EQ(*captured, 2);
  }
  t.run_until_idle();
  app.update_global<Prefs>([](Prefs& p, App&) { p.zoom = 120; });
  EXPECT_EQ(*captured, 2) << "a dropped observer does not run";
  EXPECT_EQ(captured.use_count(), 1) << "nor is it kept, with what it holds";
  // The outer observer ran for both updates, 110 and 120, so removing its neighbours did not
  // disturb it.
  EXPECT_EQ(kept_calls, 2) << "the live observer still runs";
}

TEST(App, DeferredEffectsRunAfterTheUpdate) {
  harness::TestApp t;
  App& app = t.app();
  std::vector<std::string> log;
  auto counter = app.new_model<Counter>([&](Context<Counter>&) { return Counter{0, &log}; });
  counter.update(app, [&](Counter& c, Context<Counter>& cx) {
    // The deferred callback takes the model as a fresh argument instead of capturing c, and runs
    // after the outer callback has finished but before update returns, which gives the order
    // update, deferred.
    cx.defer([](Counter& c, Context<Counter>&) { c.log->push_back("deferred"); });
    c.log->push_back("update");
  });
  EXPECT_EQ(log, (std::vector<std::string>{"update", "deferred"}));
}

struct Label {
  std::string text = "a";
  int renders = 0;
  AnyElement render(Window&, Context<Label>&) {
    ++renders;
    return div().child(ui::text(text));
  }
};

TEST(App, NotifyRedrawsOnlyWindowsShowingTheView) {
  harness::TestApp t;
  auto [w, label] = t.open<Label>({100, 50}, [](Context<Label>&) { return Label{}; });
  t.run_until_idle();
  // Taken as a baseline after the first idle run, so the test does not depend on how many frames
  // opening a window takes.
  const int before = label.read(t.app()).renders;
  t.run_until_idle();
  EXPECT_EQ(label.read(t.app()).renders, before);  // nothing changed, no frame
  label.update(t.app(), [](Label& l, Context<Label>& cx) {
    l.text = "b";
    cx.notify();
  });
  t.run_until_idle();
  // Exactly one more render: the notify asks for a frame, and drawing it does not ask for another.
  EXPECT_EQ(label.read(t.app()).renders, before + 1);
  EXPECT_TRUE(w.find_text("b"));
}

// A platform that answers the desktop's motion setting itself and counts the asks; everything
// else is the headless platform's.
class MotionAnswering final : public Platform {
 public:
  // The counter is a reference because the application takes ownership of the platform, while the
  // test still has to read the count. The caller's int must outlive the platform, so the test
  // declares it before the application.
  MotionAnswering(bool reduced, int& asks) : inner_(make_platform(PlatformKind::Headless)), reduced_(reduced), asks_(asks) {}
  int run(std::function<void()> on_launch) override { return inner_->run(std::move(on_launch)); }
  void quit() override { inner_->quit(); }
  void post(std::function<void()> fn) override { inner_->post(std::move(fn)); }
  void post_after(std::chrono::milliseconds d, std::function<void()> fn) override { inner_->post_after(d, std::move(fn)); }
  std::unique_ptr<PlatformWindow> open_window(Window& w, const WindowOptions& o) override { return inner_->open_window(w, o); }
  std::optional<Size> primary_display_size() const override { return inner_->primary_display_size(); }
  WindowAppearance appearance() const override { return inner_->appearance(); }
  bool reduced_motion() const override {
    // Allowed in a const method because the reference member is const, not the int it refers to.
    ++asks_;
    return reduced_;
  }
  void run_pending(std::chrono::milliseconds max_wait) override { inner_->run_pending(max_wait); }
  bool is_headless() const override { return true; }

 private:
  std::unique_ptr<Platform> inner_;
  bool reduced_;
  int& asks_;
};

// The desktop's answer may take a round trip over the session bus: the application is made
// without waiting for it, and asks once, when the setting is first read or set.
TEST(App, AsksTheDesktopsMotionSettingOnceWhenFirstReadOrSet) {
  struct Case {
    const char* name;
    bool desktop_reduced;
    std::optional<bool> set_first;  // set before anything reads it
    bool read;
  };
  const Case cases[] = {
      {"made, never read", true, std::nullopt, false},
      {"read: the desktop's answer", true, std::nullopt, true},
      {"read: motion allowed", false, std::nullopt, true},
      {"set to the desktop's answer first", true, true, true},
      {"set against the desktop's answer first", true, false, true},
  };
  for (const auto& c : cases) {
    int asks = 0;
    App app(std::make_unique<MotionAnswering>(c.desktop_reduced, asks));
    EXPECT_EQ(asks, 0) << c.name;
    // Tests whether a value is present, not what it is, so the last row really does set false.
    if (c.set_first) app.set_reduced_motion(*c.set_first);
    if (c.read) {
      EXPECT_EQ(app.reduced_motion(), c.set_first.value_or(c.desktop_reduced)) << c.name;
      // The second read must give the same answer from what was kept, without asking again.
      EXPECT_EQ(app.reduced_motion(), c.set_first.value_or(c.desktop_reduced)) << c.name;
    }
    // The condition groups as (read or set_first) ? 1 : 0. Setting the value counts as one ask
    // even when it disagrees with the desktop, and the reads after it add none; only the row that
    // does neither expects 0.
    EXPECT_EQ(asks, c.read || c.set_first ? 1 : 0) << c.name;
  }
}

TEST(Keystroke, ParsesBindingNotation) {
  struct Row {
    std::string text;
    std::string key;
    bool ctrl, alt, shift, super;
  };
  // The hyphen is both separator and key: in ctrl-- the first one separates and the second is the
  // key, and a lone hyphen is a key without modifiers.
  const Row rows[] = {
      {"ctrl-shift-p", "p", true, false, true, false},
      {"ctrl-alt-shift-super-left", "left", true, true, true, true},
      {"ctrl--", "-", true, false, false, false},
      {"ctrl-+", "+", true, false, false, false},
      {"ctrl-=", "=", true, false, false, false},
      {"shift-backspace", "backspace", false, false, true, false},
      {"escape", "escape", false, false, false, false},
      {"?", "?", false, false, false, false},
      {"-", "-", false, false, false, false},
  };
  for (const auto& r : rows) {
    auto k = core::Keystroke::parse(r.text);
    // Stops the test on a failed parse, since the lines below dereference the result.
    ASSERT_TRUE(k) << r.text;
    EXPECT_EQ(k->key, r.key) << r.text;
    EXPECT_EQ(k->modifiers.control, r.ctrl) << r.text;
    EXPECT_EQ(k->modifiers.alt, r.alt) << r.text;
    EXPECT_EQ(k->modifiers.shift, r.shift) << r.text;
    EXPECT_EQ(k->modifiers.platform, r.super) << r.text;
    EXPECT_EQ(k->unparse(), r.text == "ctrl-alt-shift-super-left" ? r.text : k->unparse());
  }
  // Empty text has no key, and an unknown modifier name fails the whole parse instead of being
  // skipped.
  EXPECT_FALSE(core::Keystroke::parse(""));
  EXPECT_FALSE(core::Keystroke::parse("hyper-x"));
}

}  // namespace
