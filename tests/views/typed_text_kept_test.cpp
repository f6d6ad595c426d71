#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/text.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "view_harness.hpp"
#include "views/drafts.hpp"
#include "views/dialogs.hpp"

// What the user types in a prompt or a settings field stays on this computer until the host (or
// the stored file) has it: a closed window, a crash or a refused save loses none of it.
namespace typed_text_kept_test {

using views::drafts::Drafts;
using views::drafts::FieldDraft;

ui::harness::TestWindow open_window(views_test::ViewHarness& h) {
  ui::kit::init(h.app());
  return std::move(h.open_blank_root({800, 600}).window);
}

const std::string* kept_text(ui::App& app, std::string_view key) {
  const state::Draft* d = Drafts::find(app, key);
  return d ? d->field("text") : nullptr;
}

constexpr std::string_view kRenameKey = "prompt:Rename tab\nBuild";

// A rename prompt that gets the text it was submitted with, and answers as told.
views::dialogs::PromptRequest rename_prompt(std::shared_ptr<std::optional<std::string>> got, bool accept) {
  return views::dialogs::PromptRequest::create("Rename tab",
                                               [got, accept](std::string text) -> core::Result<void> {
                                                 *got = text;
                                                 if (!accept) return core::fail("the name is taken");
                                                 return {};
                                               })
      .with_text("Build");
}

// Typed in a prompt: kept from the keystroke on; the same prompt opened by the next start holds
// it; a refused submission keeps it, a taken one or Cancel drops it.
TEST(TypedTextKept, APromptKeepsWhatWasTypedUntilTheHostTookIt) {
  views_test::ViewHarness h;
  auto window = open_window(h);
  auto got = std::make_shared<std::optional<std::string>>();
  views::dialogs::open_prompt(rename_prompt(got, false), window.window());
  window.draw();
  ASSERT_TRUE(window.click("prompt-input"));
  window.key("ctrl-a");
  window.type("Build and test");
  ASSERT_TRUE(kept_text(h.app(), kRenameKey));
  EXPECT_EQ(*kept_text(h.app(), kRenameKey), "Build and test");
  EXPECT_TRUE(Drafts::any_unconfirmed(h.app()));
  ASSERT_TRUE(window.click("prompt-submit"));
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find("prompt-error").has_value();
  }));
  EXPECT_EQ(*got, std::optional<std::string>("Build and test"));
  ASSERT_TRUE(kept_text(h.app(), kRenameKey)) << "a refusal keeps it";
  Drafts::flush(h.app());

  // The next start: the same prompt opens with the text, and a host that takes it drops it.
  views_test::ViewHarness next;
  Drafts::use_file(next.app(), h.drafts_file);
  auto window2 = open_window(next);
  auto got2 = std::make_shared<std::optional<std::string>>();
  views::dialogs::open_prompt(rename_prompt(got2, true), window2.window());
  window2.draw();
  ASSERT_TRUE(window2.click("prompt-submit"));
  ASSERT_TRUE(next.run_until([&] { return got2->has_value(); }));
  EXPECT_EQ(**got2, "Build and test");
  ASSERT_TRUE(next.run_until([&] { return !kept_text(next.app(), kRenameKey); }));

  // Cancel drops what was typed; typing it back to what the prompt opened with keeps nothing.
  views::dialogs::open_prompt(rename_prompt(got2, true), window2.window());
  window2.draw();
  ASSERT_TRUE(window2.click("prompt-input"));
  window2.type("!");
  ASSERT_TRUE(kept_text(next.app(), kRenameKey));
  window2.key("backspace");
  EXPECT_FALSE(kept_text(next.app(), kRenameKey));
  window2.type("?");
  ASSERT_TRUE(window2.click("prompt-cancel"));
  EXPECT_FALSE(kept_text(next.app(), kRenameKey));
}

// A prompt that only asks to type a name to confirm keeps nothing.
TEST(TypedTextKept, AConfirmingPromptKeepsNothing) {
  views_test::ViewHarness h;
  auto window = open_window(h);
  auto request = views::dialogs::PromptRequest::create("Delete Acme?", [](std::string) -> core::Result<void> { return {}; });
  request.keep_draft = false;
  views::dialogs::open_prompt(std::move(request), window.window());
  window.draw();
  ASSERT_TRUE(window.click("prompt-input"));
  window.type("Acme");
  EXPECT_FALSE(Drafts::any_unconfirmed(h.app()));
}

// A settings field: kept while what is typed says other than the saved value, shown again in its
// place when the page fills the field next time, and gone once they agree.
TEST(TypedTextKept, ASettingsFieldKeepsWhatDiffersFromTheSavedValue) {
  const auto trimmed = [](std::string_view typed, std::string_view saved) { return core::trim(typed) == saved; };
  struct Case {
    const char* what;
    std::string typed;
    bool kept;
  };
  const Case cases[] = {
      {"typed over the saved value", "Acme Labs", true},
      {"typed back to it", "Acme", false},
      {"the same but for spaces", "  Acme ", false},
      {"emptied", "", false},
  };
  views_test::ViewHarness h;
  for (const auto& c : cases) {
    FieldDraft field("setting:workspace-name:w1", "the workspace's name", trimmed);
    EXPECT_EQ(field.shown(h.app(), "Acme"), "Acme") << c.what;
    field.typed(h.app(), "Acme L");
    field.typed(h.app(), c.typed);
    EXPECT_EQ(kept_text(h.app(), "setting:workspace-name:w1") != nullptr, c.kept) << c.what;
    // The page made again fills the field from the saved value: the kept text takes its place.
    FieldDraft again("setting:workspace-name:w1", "the workspace's name", trimmed);
    EXPECT_EQ(again.shown(h.app(), "Acme"), c.kept ? c.typed : std::string("Acme")) << c.what;
    // The host took it.
    again.settle(h.app(), core::trim(c.typed), c.typed);
    EXPECT_FALSE(kept_text(h.app(), "setting:workspace-name:w1")) << c.what;
  }
}

}  // namespace typed_text_kept_test
