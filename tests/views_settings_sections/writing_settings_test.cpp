#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "ui/kit/keys.hpp"
#include "records/unreadable.hpp"
#include "views/host_session.hpp"
#include "views/pages/writing_settings/writing_rules.hpp"
#include "views/pages/writing_settings/writing_settings.hpp"

namespace {

namespace ws = views::pages::writing_settings;
using test_support::Request;
using test_support::Response;
using ws::WritingSettings;

TEST(WritingRules, CapsAreZeroOrMoreUsDollarsInDecimal) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"5", 5.0},         {"0", 0.0},           {"1e2", 100.0},       {"2.50", 2.5},   {"+3", 3.0},
      {".5", 0.5},        {"", std::nullopt},   {"abc", std::nullopt}, {"-1", std::nullopt},
      {"inf", std::nullopt}, {"NaN", std::nullopt}, {"5 dollars", std::nullopt}, {"0x10", std::nullopt},
      {"1e999", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ws::parse_cap(text), value) << text;
}

// The seat menu checks exactly the choice that is the page's seat; a seat none of them is checks none.
TEST(WritingRules, TheChoiceMenuChecksTheCurrentChoiceOnly) {
  using Check = views::menu::Check;
  const std::vector<state::writing_texts::SeatOption> choices = {
      {"", "Host default (Claude Code)"}, {"claude:work", "Claude Code \u00b7 seat work"}, {"codex", "Codex"}};
  const struct {
    const char* current;
    std::vector<Check> checks;
  } cases[] = {
      {"claude:work", {Check::Unchecked, Check::Checked, Check::Unchecked}},
      {"", {Check::Checked, Check::Unchecked, Check::Unchecked}},
      {"gemini", {Check::Unchecked, Check::Unchecked, Check::Unchecked}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    const auto entries = WritingSettings::make_choice_entries(choices, c.current, {});
    ASSERT_EQ(entries.size(), choices.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].label, choices[i].label);
      EXPECT_EQ(entries[i].check_state, c.checks[i]) << entries[i].label;
    }
  }
  EXPECT_TRUE(WritingSettings::make_choice_entries({}, "codex", {}).empty());
}

TEST(WritingRules, UsageFiguresAndFieldTexts) {
  EXPECT_EQ(ws::money_text(0), "US$ 0.00");
  EXPECT_EQ(ws::money_text(0.003), "US$ 0.0030");
  EXPECT_EQ(ws::money_text(0.0004), "US$ 0.0004");
  EXPECT_EQ(ws::money_text(4.5), "US$ 4.50");
  EXPECT_FLOAT_EQ(ws::spent_fraction(4.5, 5), 0.9f);
  EXPECT_FLOAT_EQ(ws::spent_fraction(1, 0), 1.0f);  // no cap counts as used up
  EXPECT_FLOAT_EQ(ws::spent_fraction(7, 5), 1.0f);
  EXPECT_EQ(ws::requests_text(1), "1 request this month, on every provider");
  EXPECT_EQ(ws::requests_text(0), "0 requests this month, on every provider");
  records::WritingStatus s;
  for (const auto& [cap, text] : std::vector<std::pair<double, std::string>>{{5, "5"}, {2.5, "2.5"}, {0, "0"}}) {
    s.settings.monthly_cap_usd = cap;
    EXPECT_EQ(s.settings.field_text("monthlyCapUsd"), text);
  }
  s.settings.ollama_url = "http://127.0.0.1:11434";
  EXPECT_EQ(s.settings.field_text("ollamaUrl"), "http://127.0.0.1:11434");
  // Keys match exactly: any other key is the cap's field.
  s.settings.monthly_cap_usd = 12.5;
  EXPECT_EQ(s.settings.field_text("ollamaurl"), "12.5");
}

constexpr const char* kStatus = R"({"writing": {
  "settings": {"provider": "anthropic", "anthropicModel": "claude-haiku-5-5", "monthlyCapUsd": 5, "ollamaModel": "qwen3.5"},
  "keys": {"anthropic": {"configured": false}},
  "usage": {"month": "2026-12", "spentUsd": 4.5, "requests": 1, "recent": []}}})";

// The writing section over the fake host.
struct WritingPage : ::testing::Test {
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<WritingSettings> view;

  void open(const char* records = kStatus, ui::Size size = {820, 1500}) {
    ui::kit::init(h.app());  // the text inputs' keys (Enter, Backspace)
    if (records) {
      ASSERT_TRUE(h.host.seed(records));
    }
    auto [w, v] = h.open<WritingSettings>(
        [&](ui::Context<WritingSettings>& cx) { return WritingSettings(views::host_api(h.app()), cx); }, size);
    window.emplace(std::move(w));
    view = v;
  }
  const WritingSettings& page() { return h.app().read(view); }
  bool loaded() { return page().status() || page().load_error(); }
  bool shown_text(const std::string& text) { return window->find_text(text).has_value(); }
  void type_into(const ui::View<ui::kit::InputState>& input, const std::string& id, const std::string& text) {
    ASSERT_TRUE(window->click(id));
    h.app().update(input, [](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& cx) { s.select_all(cx); });
    window->type(text);
  }
  std::string text_of(const ui::View<ui::kit::InputState>& input) { return h.app().read(input).text(); }
  std::vector<std::string> bodies(const std::string& method, const std::string& target) {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method == method && r.target == target) out.push_back(r.body);
    return out;
  }
};

TEST_F(WritingPage, LoadingShowsOnlyTheModelBlockThenTheProvidersOwnBlocks) {
  h.host.route("GET", "/api/writing", [](const Request&) { return Response::hang(); });
  open();
  EXPECT_TRUE(window->find("writing-provider-label"));
  EXPECT_TRUE(shown_text("Model"));
  EXPECT_FALSE(shown_text("Usage"));
}

TEST_F(WritingPage, ALoadedStatusFillsTheFieldsAndOffersThePillsItCan) {
  open();
  ASSERT_TRUE(h.run_until([&] { return loaded(); }));
  window->draw();
  // Without an agent record the agent CLI and OpenAI are not offered.
  EXPECT_TRUE(window->find("writing-provider-Anthropic API"));
  EXPECT_TRUE(window->find("writing-provider-Ollama (local)"));
  EXPECT_FALSE(window->find("writing-provider-Agent (subscription)"));
  EXPECT_FALSE(window->find("writing-provider-OpenAI API"));
  EXPECT_TRUE(shown_text("Anthropic"));
  EXPECT_EQ(text_of(page().input("anthropicModel")), "claude-haiku-5-5");
  EXPECT_EQ(text_of(page().input("monthlyCapUsd")), "5");
  EXPECT_TRUE(shown_text("US$ 4.50 of US$ 5.00"));
  EXPECT_TRUE(shown_text("1 request this month, on every provider"));
  EXPECT_TRUE(shown_text("No requests yet this month."));
  // 90 % of the cap: the bar is nine tenths full.
  auto bar = window->bounds("writing-usage-bar");
  auto fill = window->bounds("writing-usage-fill");
  ASSERT_TRUE(bar && fill);
  EXPECT_NEAR(fill->size.width, bar->size.width * 0.9f, 0.5f);
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/settings-writing");
}

TEST_F(WritingPage, TheCapIsCheckedHereAndEachChangedFieldIsOneRequest) {
  open();
  ASSERT_TRUE(h.run_until([&] { return loaded(); }));
  window->draw();
  const auto& cap = page().input("monthlyCapUsd");
  // Unchanged: nothing goes out.
  ASSERT_TRUE(window->click("writing-monthlyCapUsd"));
  window->key("enter");
  for (const char* refused : {"abc", "-1", "inf"}) {
    type_into(cap, "writing-monthlyCapUsd", refused);
    window->key("enter");
    EXPECT_EQ(page().field_error("monthlyCapUsd")->first, ws::kCapRefusal) << refused;
    EXPECT_EQ(text_of(cap), refused);  // what the user typed stays
  }
  EXPECT_TRUE(shown_text(std::string(ws::kCapRefusal)));
  EXPECT_TRUE(bodies("PATCH", "/api/writing").empty());
  type_into(cap, "writing-monthlyCapUsd", " 2.50 ");
  EXPECT_FALSE(page().field_error("monthlyCapUsd"));  // the text differs from the refused one
  window->key("enter");
  ASSERT_TRUE(h.run_until([&] { return page().status()->settings.monthly_cap_usd == 2.5; }));
  EXPECT_EQ(bodies("PATCH", "/api/writing"), std::vector<std::string>{R"({"monthlyCapUsd":2.5})"});
  // The field still reads "2.50", which is not the host's "2.5": it is a changed text and goes out again.
  window->key("enter");
  ASSERT_TRUE(h.run_until([&] { return bodies("PATCH", "/api/writing").size() == 2u; }));
  EXPECT_EQ(bodies("PATCH", "/api/writing").back(), R"({"monthlyCapUsd":2.5})");
  // A text field sends its trimmed text, as a string (beside the cap's text, sent again as the
  // field is left: the saves go out side by side, in no fixed order).
  type_into(page().input("anthropicModel"), "writing-anthropicModel", "claude-sonnet-5 ");
  window->key("enter");
  ASSERT_TRUE(h.run_until([&] { return page().status()->settings.anthropic_model == "claude-sonnet-5"; }));
  const auto sent = bodies("PATCH", "/api/writing");
  EXPECT_NE(std::find(sent.begin(), sent.end(), R"({"anthropicModel":"claude-sonnet-5"})"), sent.end());
}

// A seat of the menu goes out as its text, the host default as the empty text: the host takes
// only a text for the seat, so a null would leave the choice unsaved.
TEST_F(WritingPage, TheSeatMenuSendsTheSeatAndTheHostDefaultAsTexts) {
  static constexpr const char* kSeated = R"({"writing": {
    "settings": {"provider": "agent", "agentSeat": "claude:work", "monthlyCapUsd": 5},
    "keys": {},
    "agent": {"available": true, "defaultSeat": "claude", "tools": [{"tool": "codex", "available": true, "seats": []}]},
    "usage": {"month": "2026-12", "spentUsd": 0, "requests": 0, "recent": []}}})";
  open(kSeated);
  ASSERT_TRUE(h.run_until([&] { return loaded(); }));
  const struct {
    const char* choice;
    const char* body;
    const char* stored;
  } cases[] = {
      {"codex", R"({"agentSeat":"codex"})", "codex"},
      {"", R"({"agentSeat":""})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    h.app().update(view, [&](WritingSettings& s, ui::Context<WritingSettings>& cx) { s.choose_agent_seat(c.choice, cx); });
    const std::optional<std::string> stored = c.stored;
    ASSERT_TRUE(h.run_until([&] { return page().status() && page().status()->settings.agent_seat == stored; }))
        << page().save_error().value_or("no failure shown");
    EXPECT_EQ(bodies("PATCH", "/api/writing").back(), c.body);
  }
}

// A save does not wait for another: a change made while an earlier one is unanswered goes out at
// once, and the page ends with the status the answers carry.
TEST_F(WritingPage, ASaveGoesOutWhileAnotherIsStillUnanswered) {
  open();
  ASSERT_TRUE(h.run_until([&] { return loaded(); }));
  window->draw();
  ASSERT_EQ(h.host.set_faults("PATCH /api/writing=held"), "");
  type_into(page().input("monthlyCapUsd"), "writing-monthlyCapUsd", "3");
  window->key("enter");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("PATCH /api/writing") == 1u; }));
  type_into(page().input("anthropicModel"), "writing-anthropicModel", "claude-sonnet-5");
  window->key("enter");
  // Leaving the cap field commits it again, as the host has not yet answered its first save.
  const std::string model_body = R"({"anthropicModel":"claude-sonnet-5"})";
  ASSERT_TRUE(h.run_until([&] {
    const auto sent = bodies("PATCH", "/api/writing");
    return sent.size() == 3u && std::find(sent.begin(), sent.end(), model_body) != sent.end();
  })) << "the model's save went out before the cap's was answered";
  EXPECT_EQ(bodies("PATCH", "/api/writing").front(), R"({"monthlyCapUsd":3.0})");
  ASSERT_EQ(h.host.set_faults(""), "");
  EXPECT_EQ(h.host.release_held(), 3u) << "every save was on its way at once";
  ASSERT_TRUE(h.run_until_started_work_done());
  window->draw();
  const auto host = WritingSettings::load_in_background(views::host_api(h.app()));
  ASSERT_TRUE(host);
  EXPECT_EQ(host->settings.anthropic_model, "claude-sonnet-5");
  EXPECT_EQ(host->settings.monthly_cap_usd, 3.0);
  EXPECT_FALSE(page().field_error("monthlyCapUsd"));
  EXPECT_FALSE(page().field_error("anthropicModel"));
}

// Two saves side by side whose answers come back in the other order: the older answer's status
// is from before the newer save, and must not undo it; its own setting still counts, as the host
// may have taken that save last.
TEST_F(WritingPage, AnOlderSavesAnswerArrivingLastKeepsTheNewerSave) {
  auto status = [](double cap, const char* model) {
    return std::string(R"({"settings": {"provider": "anthropic", "anthropicModel": ")") + model +
           R"(", "monthlyCapUsd": )" + std::to_string(cap) +
           R"(}, "usage": {"month": "2026-12", "spentUsd": 0, "requests": 0, "recent": []}})";
  };
  const struct {
    const char* what;
    std::string cap_answer, model_answer;
  } cases[] = {
      {"the host took the cap first", status(3, "claude-haiku-5-5"), status(3, "claude-sonnet-5")},
      {"the host took the model first", status(3, "claude-sonnet-5"), status(5, "claude-sonnet-5")},
  };
  open();
  ASSERT_TRUE(h.run_until([&] { return loaded(); }));
  window->draw();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view.update(h.app(), [&](WritingSettings& w, ui::Context<WritingSettings>& cx) {
      w.finish_settings_save(WritingSettings::load_in_background(views::host_api(h.app())), std::nullopt, cx);
    });
    window->draw();
    auto answered = std::make_shared<std::atomic<int>>(0);
    h.host.route("PATCH", "/api/writing", [&c, answered](const Request&) {
      if (answered->fetch_add(1) > 0) return Response::json(c.model_answer);
      Response held = Response::json(c.cap_answer);
      held.held = true;  // until the model's answer is in
      return held;
    });
    auto member = [](const char* key, json::Value value) {
      json::Object o;
      o.insert(key, std::move(value));
      return json::Value(std::move(o));
    };
    view.update(h.app(), [&](WritingSettings& w, ui::Context<WritingSettings>& cx) {
      w.save_settings(member("monthlyCapUsd", json::Value(3.0)), std::pair<std::string, std::string>{"monthlyCapUsd", "3"}, cx);
    });
    ASSERT_TRUE(h.run_until([&] { return answered->load() == 1; }));
    view.update(h.app(), [&](WritingSettings& w, ui::Context<WritingSettings>& cx) {
      w.save_settings(member("anthropicModel", json::Value(std::string("claude-sonnet-5"))),
                      std::pair<std::string, std::string>{"anthropicModel", "claude-sonnet-5"}, cx);
    });
    ASSERT_TRUE(h.run_until([&] { return page().status()->settings.anthropic_model == "claude-sonnet-5"; }));
    ASSERT_EQ(h.host.release_held(), 1u);
    ASSERT_TRUE(h.run_until_started_work_done());
    window->draw();
    EXPECT_EQ(page().status()->settings.anthropic_model, "claude-sonnet-5");
    EXPECT_EQ(page().status()->settings.monthly_cap_usd, 3.0);
    EXPECT_EQ(text_of(page().input("anthropicModel")), "claude-sonnet-5");
    EXPECT_EQ(text_of(page().input("monthlyCapUsd")), "3");
  }
}

TEST_F(WritingPage, AFailedSaveShowsUnderItsFieldAndKeepsTheText) {
  open();
  ASSERT_TRUE(h.run_until([&] { return loaded(); }));
  h.host.route("PATCH", "/api/writing", [](const Request&) { return Response::error(500, "disk full"); });
  window->draw();
  // A provider pick shows its block before the host answers, and falls back when it fails.
  ASSERT_TRUE(window->click("writing-provider-Ollama (local)"));
  EXPECT_EQ(page().pending_provider(), records::WritingProvider::Ollama);
  EXPECT_TRUE(shown_text("Ollama"));  // the block follows the pick at once
  ASSERT_TRUE(h.run_until([&] { return !page().pending_provider(); }));
  window->draw();
  ASSERT_TRUE(page().save_error());
  EXPECT_EQ(*page().save_error(), "disk full") << "the error's own words";
  EXPECT_TRUE(shown_text(*page().save_error()));
  EXPECT_EQ(page().shown_provider(), records::WritingProvider::Anthropic);  // back to the host's
  EXPECT_EQ(bodies("PATCH", "/api/writing"), std::vector<std::string>{R"({"provider":"ollama"})"});

  type_into(page().input("anthropicModel"), "writing-anthropicModel", "claude-opus-5");
  window->key("enter");
  ASSERT_TRUE(h.run_until([&] { return page().field_error("anthropicModel").has_value(); }));
  window->draw();
  EXPECT_EQ(page().field_error("anthropicModel")->second, "claude-opus-5");
  EXPECT_TRUE(shown_text(page().field_error("anthropicModel")->first));
  EXPECT_EQ(text_of(page().input("anthropicModel")), "claude-opus-5");
  EXPECT_EQ(page().status()->settings.anthropic_model, "claude-haiku-5-5");
}

// A field's failure stands only while it is the last word on that setting: a later save the host
// took settles it, and an older save's failure answered after a newer save was taken is dropped,
// so the field neither shows a failure for a value the host has nor goes back to an old value.
TEST_F(WritingPage, AFieldsFailureGoesOnceALaterSaveOfItIsTaken) {
  const struct {
    const char* what;
    const char* failed;
    const char* taken;
    bool failure_answered_last;
  } cases[] = {
      {"the same value saved again after it failed", "7", "7", false},
      {"an older save failing after a newer one was taken", "5", "6", true},
  };
  open();
  ASSERT_TRUE(h.run_until([&] { return loaded(); }));
  window->draw();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string taken = std::string(R"({"settings": {"provider": "anthropic", "monthlyCapUsd": )") + c.taken +
                              R"(}, "usage": {"month": "2026-12", "spentUsd": 0, "requests": 0, "recent": []}})";
    auto answered = std::make_shared<std::atomic<int>>(0);
    h.host.route("PATCH", "/api/writing", [taken, answered, held = c.failure_answered_last](const Request&) {
      if (answered->fetch_add(1) > 0) return Response::json(taken);
      Response failed = Response::error(500, "disk full");
      failed.held = held;
      return failed;
    });
    type_into(page().input("monthlyCapUsd"), "writing-monthlyCapUsd", c.failed);
    window->key("enter");
    ASSERT_TRUE(h.run_until([&] { return answered->load() == 1; }));
    if (!c.failure_answered_last) {
      ASSERT_TRUE(h.run_until([&] { return page().field_error("monthlyCapUsd").has_value(); }));
      window->draw();
      ASSERT_TRUE(shown_text("disk full"));
    }
    type_into(page().input("monthlyCapUsd"), "writing-monthlyCapUsd", c.taken);
    window->key("enter");
    ASSERT_TRUE(h.run_until([&] { return answered->load() == 2 && page().status()->settings.monthly_cap_usd == std::stod(c.taken); }));
    if (c.failure_answered_last) {
      ASSERT_EQ(h.host.release_held(), 1u);
    }
    ASSERT_TRUE(h.run_until_started_work_done());
    window->draw();
    EXPECT_FALSE(page().field_error("monthlyCapUsd"));
    EXPECT_FALSE(shown_text("disk full"));
    EXPECT_EQ(text_of(page().input("monthlyCapUsd")), c.taken);
  }
}

TEST_F(WritingPage, AKeyGoesToTheHostOnlyAndItsFieldEmptiesOnceSaved) {
  open();
  ASSERT_TRUE(h.run_until([&] { return loaded(); }));
  window->draw();
  EXPECT_TRUE(shown_text("Your own key from console.anthropic.com/settings/keys. Requests are billed to it, not to a subscription."));
  const auto& key = page().key_input("anthropic");
  type_into(key, "key-anthropic", "   ");
  EXPECT_FALSE(window->click("save-key-anthropic") && page().saving_key());  // blank: nothing to save
  type_into(key, "key-anthropic", "sk-ant-test-9f3a");
  // The key is drawn masked, never in clear.
  EXPECT_FALSE(shown_text("sk-ant-test-9f3a"));
  ASSERT_TRUE(window->click("save-key-anthropic"));
  EXPECT_EQ(page().saving_key(), std::optional<std::string>("anthropic"));
  ASSERT_TRUE(h.run_until([&] { return !page().saving_key(); }));
  window->draw();
  EXPECT_EQ(bodies("PUT", "/api/writing/key"), std::vector<std::string>{R"({"provider":"anthropic","key":"sk-ant-test-9f3a"})"});
  EXPECT_EQ(text_of(key), "");
  EXPECT_TRUE(shown_text("Saved on this host (\u20269f3a), readable only by its user. It is never shown again or sent to the panel."));
  EXPECT_TRUE(window->find("remove-key-anthropic"));

  // A refused key stays in its field with the host's reason under it.
  h.host.route("PUT", "/api/writing/key", [](const Request&) { return Response::error(422, "this key was revoked"); });
  type_into(key, "key-anthropic", "sk-ant-old");
  window->key("enter");
  ASSERT_TRUE(h.run_until([&] { return page().key_error("anthropic").has_value(); }));
  window->draw();
  EXPECT_EQ(text_of(key), "sk-ant-old");
  EXPECT_TRUE(shown_text(*page().key_error("anthropic")));
  // Remove sends no key.
  h.host.clear_requests();
  h.host.route("PUT", "/api/writing/key", [](const Request&) {
    return Response::json(R"({"settings": {"provider": "anthropic"}, "usage": {"month": "2026-12", "spentUsd": 0, "requests": 0}})");
  });
  ASSERT_TRUE(window->click("remove-key-anthropic"));
  ASSERT_TRUE(h.run_until([&] { return !page().saving_key(); }));
  EXPECT_EQ(bodies("PUT", "/api/writing/key"), std::vector<std::string>{R"({"provider":"anthropic","key":null})"});
}

// As narrow as the page's column gets beside the settings list: the provider pills stay inside their card,
// and a row whose controls are wide puts its text above them rather than a word a line.
TEST_F(WritingPage, ANarrowPageKeepsThePillsInTheCardAndTheRowTextsReadable) {
  // Every provider on offer and a stored key: the widest pills and the key row's three controls.
  static constexpr const char* kWide = R"({"writing": {
    "settings": {"provider": "anthropic", "anthropicModel": "claude-haiku-5-5", "monthlyCapUsd": 5},
    "keys": {"anthropic": {"configured": true, "hint": "\u2026x4Qa"}},
    "agent": {"available": true, "defaultSeat": "claude", "tools": [{"tool": "claude", "available": true, "seats": []}]},
    "usage": {"month": "2026-12", "spentUsd": 0, "requests": 0, "recent": []}}})";
  open(kWide, {440, 1500});
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return loaded() && window->find("key-anthropic");
  }));
  const auto box = window->bounds("writing-provider-box");
  ASSERT_TRUE(box);
  for (const char* label : {"Agent (subscription)", "Anthropic API", "OpenAI API", "Ollama (local)"}) {
    const auto pill = window->bounds(std::string("writing-provider-") + label);
    ASSERT_TRUE(pill) << label;
    EXPECT_LE(pill->right(), box->right() + 0.5f) << label;
  }
  const auto title = window->find_text("API key");
  ASSERT_TRUE(title);
  EXPECT_LT(title->bounds.size.height, 20.0f) << "the row's title on one line";
  ASSERT_TRUE(window->find("remove-key-anthropic"));
  const auto input = window->bounds("key-anthropic");
  ASSERT_TRUE(input);
  EXPECT_GE(input->top(), title->bounds.bottom()) << "the key's field below the row's text";
  h.save_both_themes(*window, std::string(VASDEL_BINARY_DIR) + "/views-writing-narrow");
}

// A save whose answer could not be read may or may not have been taken: the page asks the host
// again and shows what it holds, with the failure said in plain words, never a parser's.
TEST_F(WritingPage, ASaveWhoseAnswerWasLostShowsWhatTheHostHolds) {
  const struct {
    const char* fault;
    records::WritingProvider holds;
  } cases[] = {
      {"truncated", records::WritingProvider::Ollama},    // taken, its answer cut short
      {"not-json", records::WritingProvider::Anthropic},  // a gateway's page: never taken
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    open();
    ASSERT_TRUE(h.run_until([&] { return loaded(); }));
    window->draw();
    const std::size_t loads = h.requests_to("GET /api/writing");
    ASSERT_EQ(h.host.set_faults(std::string("PATCH /api/writing=") + c.fault), "");
    ASSERT_TRUE(window->click("writing-provider-Ollama (local)"));
    ASSERT_TRUE(h.run_until([&] { return !page().pending_provider() && h.requests_to("GET /api/writing") > loads; }))
        << "the host is asked what it holds";
    ASSERT_TRUE(h.run_until_started_work_done());
    window->draw();
    EXPECT_EQ(page().shown_provider(), c.holds);
    EXPECT_EQ(page().save_error(), std::optional<std::string>("The host's answer could not be read."));
    EXPECT_TRUE(shown_text("The host's answer could not be read."));
    EXPECT_FALSE(page().load_error());
    ASSERT_EQ(h.host.set_faults(""), "");
    // Back to the host's first provider for the next case.
    ASSERT_TRUE(WritingSettings::save_in_background(views::host_api(h.app()), json::parse(R"({"provider":"anthropic"})").value()));
  }
}

// While a key is on its way its buttons wait ("Save" greyed); a host that kept it past its time is
// said in plain words, and as it may have stored the key, the page asks what it holds.
TEST_F(WritingPage, AKeyOnItsWayGreysItsButtonsAndAKeptOneIsSaidPlainly) {
  open();
  ASSERT_TRUE(h.run_until([&] { return loaded(); }));
  window->draw();
  h.host.route("PUT", "/api/writing/key", [](const Request&) { return Response::hang(); });
  type_into(page().key_input("anthropic"), "key-anthropic", "sk-ant-test-9f3a");
  ASSERT_TRUE(window->click("save-key-anthropic"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("PUT /api/writing/key") == 1u; }));
  window->draw();
  EXPECT_TRUE(page().saving_key().has_value());
  EXPECT_EQ(views_test::text_within(*window, "save-key-anthropic"), "Save");
  const std::size_t loads = h.requests_to("GET /api/writing");
  view.update(h.app(), [&](WritingSettings& w, ui::Context<WritingSettings>& cx) {
    w.finish_key_save(core::fail(records::unanswered_in_time("no answer within 45000 ms")), "anthropic", cx);
  });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/writing") > loads; }));
  window->draw();
  EXPECT_EQ(page().key_error("anthropic"), std::optional<std::string>("The host did not answer in time."));
  EXPECT_TRUE(shown_text("The host did not answer in time."));
  EXPECT_FALSE(page().saving_key().has_value());
  EXPECT_EQ(text_of(page().key_input("anthropic")), "sk-ant-test-9f3a");  // the typed key stays
}

// The ends of the page's calls keep each failure where it belongs: a key failure under its own
// provider only, a save of no field as the page's save error only.
TEST_F(WritingPage, EachFailureIsFiledWhereItBelongs) {
  open();
  ASSERT_TRUE(h.run_until([&] { return loaded(); }));
  const records::WritingStatus status = *page().status();
  // Refusals the host explained, each in its own words.
  auto failure = [](const char* text) {
    return core::Result<records::WritingStatus>(core::fail(core::HostApiError::status(422, text)));
  };
  using Field = std::optional<std::pair<std::string, std::string>>;
  struct Step {
    const char* what;
    std::function<void(WritingSettings&, ui::Context<WritingSettings>&)> run;
    std::optional<std::string> anthropic, openai, save, cap;
  };
  const Step steps[] = {
      {"anthropic refused", [&](auto& w, auto& cx) { w.finish_key_save(failure("anthropic refused"), "anthropic", cx); },
       "anthropic refused", std::nullopt, std::nullopt, std::nullopt},
      {"openai refused", [&](auto& w, auto& cx) { w.finish_key_save(failure("openai refused"), "openai", cx); },
       "anthropic refused", "openai refused", std::nullopt, std::nullopt},
      {"openai saved", [&](auto& w, auto& cx) { w.finish_key_save(status, "openai", cx); }, "anthropic refused",
       std::nullopt, std::nullopt, std::nullopt},
      {"cap refused", [&](auto& w, auto& cx) { w.finish_settings_save(failure("cap refused"), Field{{"monthlyCapUsd", "7"}}, cx); },
       "anthropic refused", std::nullopt, std::nullopt, "cap refused"},
      {"provider refused", [&](auto& w, auto& cx) { w.finish_settings_save(failure("provider refused"), std::nullopt, cx); },
       "anthropic refused", std::nullopt, "provider refused", "cap refused"},
      {"provider saved", [&](auto& w, auto& cx) { w.finish_settings_save(status, std::nullopt, cx); }, "anthropic refused",
       std::nullopt, std::nullopt, "cap refused"},
      // A refusal without words would be a failure shown as nothing: it says what was not done.
      {"provider refused without words", [&](auto& w, auto& cx) { w.finish_settings_save(failure(""), std::nullopt, cx); },
       "anthropic refused", std::nullopt, "Not saved: the host refused the request.", "cap refused"},
  };
  for (const auto& step : steps) {
    view.update(h.app(), [&](WritingSettings& w, ui::Context<WritingSettings>& cx) { step.run(w, cx); });
    EXPECT_EQ(page().key_error("anthropic"), step.anthropic) << step.what;
    EXPECT_EQ(page().key_error("openai"), step.openai) << step.what;
    EXPECT_EQ(page().save_error(), step.save) << step.what;
    const auto cap = page().field_error("monthlyCapUsd");
    EXPECT_EQ(cap ? std::optional(cap->first) : std::nullopt, step.cap) << step.what;
    if (cap) {
      EXPECT_EQ(cap->second, "7") << "the value tried stays with its error";
    }
  }
  // A failed load after a good one keeps the status shown; one without words still says why.
  const std::pair<core::Result<records::WritingStatus>, const char*> loads[] = {
      {failure("gone"), "gone"},
      {core::Result<records::WritingStatus>(core::fail(core::AppError(""))), "The server did not answer."},
  };
  for (const auto& [answer, said] : loads) {
    view.update(h.app(), [&](WritingSettings& w, ui::Context<WritingSettings>& cx) { w.finish_status_load(answer, cx); });
    EXPECT_EQ(page().load_error(), std::optional<std::string>(said));
    EXPECT_TRUE(page().status());
  }
}

// The inputs' placeholders follow the status at each render: a stored key reads "Replace the
// key…", else the provider's key start; the agent model "haiku" for a claude seat, else "default".
TEST_F(WritingPage, PlaceholdersFollowTheStoredKeysAndTheSeatsTool) {
  open();
  ASSERT_TRUE(h.run_until([&] { return loaded(); }));
  window->draw();
  auto placeholder = [&](const ui::View<ui::kit::InputState>& input) { return h.app().read(input).placeholder_text(); };
  auto seat = [](std::optional<std::string> agent_seat, std::optional<std::string> default_seat) {
    records::WritingStatus s;
    s.settings.agent_seat = std::move(agent_seat);
    if (default_seat) {
      s.agent.emplace();
      s.agent->default_seat = *default_seat;
    }
    return s;
  };
  struct Case {
    const char* what;
    records::WritingStatus status;
    const char* agent_model;
  };
  records::WritingStatus keyed = seat(std::nullopt, std::nullopt);
  keyed.keys = std::map<std::string, records::WritingKey>{{"openai", {true, "9f3a"}}};
  records::WritingStatus older = seat(std::nullopt, std::nullopt);
  older.key_configured = true;  // a status from before the per-provider keys
  const Case cases[] = {
      {"no seat at all", seat(std::nullopt, std::nullopt), "haiku"},
      {"a claude seat by default", seat(std::nullopt, "claude:work"), "haiku"},
      {"another tool by default", seat(std::nullopt, "codex"), "default"},
      {"the settings' seat first", seat("codex:2", "claude"), "default"},
      {"claude's own seat", seat("claude:home", "codex"), "haiku"},
  };
  for (const auto& c : cases) {
    view.update(h.app(), [&](WritingSettings& w, ui::Context<WritingSettings>& cx) { w.finish_settings_save(c.status, std::nullopt, cx); });
    window->draw();
    EXPECT_EQ(placeholder(page().input("agentModel")), c.agent_model) << c.what;
  }
  const std::pair<const records::WritingStatus*, std::pair<std::string, std::string>> keys[] = {
      {&keyed, {"sk-ant-\u2026", "Replace the key\u2026"}},
      {&older, {"Replace the key\u2026", "sk-proj-\u2026"}},
  };
  for (const auto& [status, want] : keys) {
    view.update(h.app(), [&](WritingSettings& w, ui::Context<WritingSettings>& cx) { w.finish_key_save(*status, "openai", cx); });
    window->draw();
    EXPECT_EQ(placeholder(page().key_input("anthropic")), want.first);
    EXPECT_EQ(placeholder(page().key_input("openai")), want.second);
  }
}

TEST_F(WritingPage, AHostThatFailsTheLoadIsSaidInTheModelCard) {
  struct Case {
    const char* name;
    std::function<Response(const Request&)> answer;
    std::function<bool(const std::string&)> says;
  };
  const Case cases[] = {
      {"older host", [](const Request&) { return Response::error(404, "not found"); },
       [](const std::string& t) { return t == ws::kOlderServer; }},
      {"server error", [](const Request&) { return Response::error(500, "the writing store is locked"); },
       [](const std::string& t) { return t.find("the writing store is locked") != std::string::npos; }},
      {"malformed", [](const Request&) { return Response::json("{\"settings\": 12"); },
       [](const std::string& t) { return !t.empty(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h.host.route("GET", "/api/writing", c.answer);
    open(nullptr);
    ASSERT_TRUE(h.run_until([&] { return loaded(); }));
    window->draw();
    ASSERT_TRUE(page().load_error());
    EXPECT_TRUE(c.says(*page().load_error())) << *page().load_error();
    EXPECT_TRUE(shown_text("Not loaded"));
    EXPECT_FALSE(shown_text("Usage"));
    // Asking an older host again would not teach it the page.
    EXPECT_EQ(window->find("writing-load-retry").has_value(), std::string_view(c.name) != "older host");
  }
}

// A status the host fails to give is said in the failure's own words beside a Retry that fills
// the page once the host mends.
TEST_F(WritingPage, AFailedLoadSaysWhyAndRetryLoadsThePage) {
  struct Case {
    const char* fault;
    const char* said;
  };
  const Case cases[] = {
      {"not-json", "expected value at line 1 column 1"},
      {"status:503:Service unavailable", "Service unavailable"},
  };
  ASSERT_TRUE(h.host.seed(kStatus));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    ASSERT_EQ(h.host.set_faults(std::string("GET /api/writing=") + c.fault), "");
    open(nullptr);
    ASSERT_TRUE(h.run_until([&] { return loaded(); }));
    window->draw();
    EXPECT_EQ(page().load_error(), std::optional<std::string>(c.said));
    EXPECT_TRUE(shown_text(c.said));
    ASSERT_EQ(h.host.set_faults(""), "");
    ASSERT_TRUE(window->click("writing-load-retry"));
    ASSERT_TRUE(h.run_until([&] { return page().status().has_value(); }));
    window->draw();
    EXPECT_FALSE(page().load_error());
    EXPECT_FALSE(shown_text("Not loaded"));
  }
}

}  // namespace
