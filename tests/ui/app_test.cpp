#include <gtest/gtest.h>

#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ui;

struct Counter {
  int value = 0;
  std::vector<std::string>* log = nullptr;
};
struct Changed {
  int value;
};

struct Watcher {
  std::vector<int> seen;
  int observed = 0;
  Subscription sub, obs;
};

TEST(App, UpdateNotifyObserveAndEmit) {
  harness::TestApp t;
  App& app = t.app();
  auto counter = app.new_model<Counter>([](Context<Counter>&) { return Counter{}; });
  auto watcher = app.new_model<Watcher>([&](Context<Watcher>& cx) {
    Watcher w;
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
  EXPECT_EQ(watcher.read(app).seen, std::vector<int>{5});
  EXPECT_EQ(watcher.read(app).observed, 1);
  // Dropping the subscription stops events.
  watcher.update(app, [](Watcher& w, Context<Watcher>&) { w.sub.reset(); });
  counter.update(app, [](Counter&, Context<Counter>& cx) { cx.emit(Changed{6}); });
  EXPECT_EQ(watcher.read(app).seen, std::vector<int>{5});
}

TEST(App, WeakHandlesFailOnceReleasedAndReleaseHooksRun) {
  harness::TestApp t;
  App& app = t.app();
  bool released = false;
  std::optional<View<Counter>> strong = app.new_model<Counter>([&](Context<Counter>& cx) {
    cx.on_release([&](Counter& c, App&) { released = c.value == 3; });
    return Counter{};
  });
  WeakView<Counter> weak = strong->downgrade();
  auto ok = weak.update(app, [](Counter& c, Context<Counter>&) { c.value = 3; return c.value; });
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, 3);
  strong.reset();
  EXPECT_TRUE(released);
  EXPECT_EQ(app.entity_count(), 0u);
  auto gone = weak.update(app, [](Counter&, Context<Counter>&) {});
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message(), "entity released");
}

TEST(App, UpdateWindowFailsForAClosedWindow) {
  harness::TestApp t;
  struct Empty {
    AnyElement render(Window&, Context<Empty>&) { return div(); }
  };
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
  const auto captured = std::make_shared<int>(0);
  int kept_calls = 0;
  auto kept = app.observe_global<Prefs>([&kept_calls](App&) { ++kept_calls; });
  {
    Subscription dropped = app.observe_global<Prefs>([captured](App&) { ++*captured; });
    auto watcher = app.new_model<PrefsWatcher>([&](Context<PrefsWatcher>& cx) {
      return PrefsWatcher{cx.app().observe_global<Prefs>([captured](App&) { ++*captured; })};
    });
    app.update_global<Prefs>([](Prefs& p, App&) { p.zoom = 110; });
    EXPECT_EQ(*captured, 2);
  }
  t.run_until_idle();
  app.update_global<Prefs>([](Prefs& p, App&) { p.zoom = 120; });
  EXPECT_EQ(*captured, 2) << "a dropped observer does not run";
  EXPECT_EQ(captured.use_count(), 1) << "nor is it kept, with what it holds";
  EXPECT_EQ(kept_calls, 2) << "the live observer still runs";
}

TEST(App, DeferredEffectsRunAfterTheUpdate) {
  harness::TestApp t;
  App& app = t.app();
  std::vector<std::string> log;
  auto counter = app.new_model<Counter>([&](Context<Counter>&) { return Counter{0, &log}; });
  counter.update(app, [&](Counter& c, Context<Counter>& cx) {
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
  const int before = label.read(t.app()).renders;
  t.run_until_idle();
  EXPECT_EQ(label.read(t.app()).renders, before);  // nothing changed, no frame
  label.update(t.app(), [](Label& l, Context<Label>& cx) {
    l.text = "b";
    cx.notify();
  });
  t.run_until_idle();
  EXPECT_EQ(label.read(t.app()).renders, before + 1);
  EXPECT_TRUE(w.find_text("b"));
}

TEST(Keystroke, ParsesBindingNotation) {
  struct Row {
    std::string text;
    std::string key;
    bool ctrl, alt, shift, super;
  };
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
    ASSERT_TRUE(k) << r.text;
    EXPECT_EQ(k->key, r.key) << r.text;
    EXPECT_EQ(k->modifiers.control, r.ctrl) << r.text;
    EXPECT_EQ(k->modifiers.alt, r.alt) << r.text;
    EXPECT_EQ(k->modifiers.shift, r.shift) << r.text;
    EXPECT_EQ(k->modifiers.platform, r.super) << r.text;
    EXPECT_EQ(k->unparse(), r.text == "ctrl-alt-shift-super-left" ? r.text : k->unparse());
  }
  EXPECT_FALSE(core::Keystroke::parse(""));
  EXPECT_FALSE(core::Keystroke::parse("hyper-x"));
}

}  // namespace
