// The parts of the context panel's sentence: words, an emphasised name, a bar for a name still
// being looked up.
#include <gtest/gtest.h>

#include <functional>

#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/context/sentence_part.hpp"

namespace {

namespace vc = state::vasdel_command;

struct Probe {
  std::function<ui::AnyElement(ui::App&)> build;
  ui::AnyElement render(ui::Window&, ui::Context<Probe>& cx) {
    return ui::div().size_full().flex_col().items_start().p(ui::px(10)).child(build(cx.app()));
  }
};

TEST(SentenceParts, WordsNamesAndAPlaceholderForANameNotKnownYet) {
  for (int zoom : {100, 150}) {
    SCOPED_TRACE(zoom);
    ui::harness::TestApp t;
    views::blocks::install_assets(t.app());
    theme::set_ui_zoom_percent(t.app(), zoom);
    auto [w, v] = t.open<Probe>({400, 200}, [](ui::Context<Probe>&) {
      return Probe{[](ui::App& app) {
        return ui::AnyElement(ui::div()
                                  .flex_row()
                                  .items_center()
                                  .child(views::context::build_sentence_part(app, vc::Plain{"Sending to"}))
                                  .child(views::context::build_sentence_part(app, vc::Emphasised{"Fix login"}))
                                  .child(ui::div().id("pending").child(views::context::build_sentence_part(app, vc::Pending{}))));
      }};
    });
    const auto c = theme::get_or_build_current(t.app());
    const auto plain = w.find_text("Sending to");
    const auto strong = w.find_text("Fix login");
    ASSERT_TRUE(plain && strong);
    bool emphasised = false;
    for (const ui::DrawOp& op : w.window().scene().ops())
      if (const auto* text = std::get_if<ui::draw::Text>(&op); text && text->layout && text->layout->text == "Fix login") {
        ASSERT_FALSE(text->layout->runs.empty());
        EXPECT_EQ(text->layout->runs[0].font.weight, ui::FontWeight{500});
        EXPECT_EQ(text->layout->runs[0].color, theme::to_ui(c->fg_muted()));
        emphasised = true;
      }
    EXPECT_TRUE(emphasised);
    const auto bar = w.bounds("pending");
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->size.width, 80.0f * static_cast<float>(zoom) / 100.0f);
    EXPECT_FALSE(w.find_text("\u2026"));
  }
}

}  // namespace
