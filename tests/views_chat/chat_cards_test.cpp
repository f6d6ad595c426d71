// What the chat draws its attachments and requests with: the attachment pill's size, cut and
// colours at two zooms.
#include <gtest/gtest.h>

#include <functional>

#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/chat/detail/parts.hpp"

namespace chat_cards_test {

namespace {

// A minimal view around the element under test. It calls build on each render, so the element is
// made anew from the app's theme and zoom at that time, and items_start leaves it at its own width
// where it would otherwise stretch across the window.
struct Probe {
  std::function<ui::AnyElement(ui::App&)> build;
  ui::AnyElement render(ui::Window&, ui::Context<Probe>& cx) {
    return ui::div().size_full().flex_col().items_start().gap(ui::px(8)).p(ui::px(10)).child(build(cx.app()));
  }
};

TEST(ChatPieces, TheAttachmentPillIsAFilledRowCutAtItsWidthLimit) {
  const std::string long_name(120, 'x');
  for (int zoom : {100, 150}) {
    SCOPED_TRACE(zoom);
    // Expected pixel sizes are multiplied by this: at 150 the height of 24 becomes 36 and the
    // width limit of 256 becomes 384.
    const float z = static_cast<float>(zoom) / 100.0f;
    ui::harness::TestApp t;
    views::ui::install_assets(t.app());
    // Set before the window opens, since no redraw is asked for later and the measurements must
    // come from a frame at this zoom.
    theme::set_ui_zoom_percent(t.app(), zoom);
    auto [w, v] = t.open<Probe>({900, 200}, [&](ui::Context<Probe>&) {
      // Captures long_name by reference, which holds because the string is declared outside the
      // loop and outlives the window.
      return Probe{[&](ui::App& app) {
        return ui::AnyElement(ui::div()
                                  .flex_col()
                                  .items_start()
                                  .gap(ui::px(8))
                                  .child(ui::div().id("short").child(views::chat::render_attachment_chip(app, "a.txt")))
                                  .child(ui::div().id("long").child(views::chat::render_attachment_chip(app, long_name))));
      }};
    });
    const auto c = theme::get_or_build_current(t.app());
    const auto short_chip = w.bounds("short");
    const auto long_chip = w.bounds("long");
    ASSERT_TRUE(short_chip && long_chip);
    EXPECT_FLOAT_EQ(short_chip->size.height, 24 * z);
    EXPECT_LT(short_chip->size.width, 256 * z);
    EXPECT_FLOAT_EQ(long_chip->size.width, 256 * z);

    // Filled with the hover colour, corners of 6, no border; the clip and the name in fg-subtle.
    bool filled = false;
    // The pill's background is recognised as the quad with exactly the bounds of its wrapper. The
    // flag is needed because the checks inside the loop would simply not run if no quad matched.
    for (const ui::DrawOp& op : w.window().scene().ops())
      if (const auto* q = std::get_if<ui::draw::Quad>(&op); q && q->bounds == *short_chip) {
        EXPECT_EQ(q->background.color, theme::to_ui(c->hover()));
        EXPECT_FLOAT_EQ(q->radii.top_left, 6 * z);
        EXPECT_FLOAT_EQ(q->border_widths.left, 0);
        filled = true;
      }
    EXPECT_TRUE(filled);
    bool icon = false;
    // The icon has no id to look up, so it is found by its center lying inside the short pill.
    for (const ui::DrawOp& op : w.window().scene().ops())
      if (const auto* svg = std::get_if<ui::draw::Svg>(&op); svg && short_chip->contains(svg->bounds.center())) {
        ASSERT_TRUE(svg->tint);
        EXPECT_EQ(*svg->tint, theme::to_ui(c->fg_subtle()));
        EXPECT_FLOAT_EQ(svg->bounds.size.width, 12 * z);
        icon = true;
      }
    EXPECT_TRUE(icon);
  }
}

// The request card keeps its parts 0.5 rem apart and the code block its 0.25 / 0.5 rem insets at
// any zoom (rems follow the window's rem size, not the zoom), while the card's corners follow it.
TEST(ChatPieces, RequestCardAndCodeBlockSpacingStaysInRems) {
  for (int zoom : {100, 150}) {
    SCOPED_TRACE(zoom);
    ui::harness::TestApp t;
    views::ui::install_assets(t.app());
    theme::set_ui_zoom_percent(t.app(), zoom);
    auto [w, v] = t.open<Probe>({900, 400}, [&](ui::Context<Probe>&) {
      return Probe{[&](ui::App& app) {
        // Made inside build because the card takes it by move, so each render needs a new one.
        std::optional<ui::AnyElement> footer = ui::AnyElement(ui::div().id("footer").h(ui::px(20)).w(ui::px(40)));
        return ui::AnyElement(
            ui::div()
                .flex_col()
                .gap(ui::px(8))
                .child(views::chat::render_request_card(app, ui::div().id("title").child(ui::text("Wants to run")), {},
                                                        std::move(footer))
                           .id("card"))
                .child(ui::div().id("code").child(views::chat::render_code_block(app, "make test"))));
      }};
    });
    const auto title = w.bounds("title");
    const auto footer = w.bounds("footer");
    const auto card = w.bounds("card");
    ASSERT_TRUE(title && footer && card);
    // Not multiplied by the zoom, unlike the pill's sizes: with a rem of 16 pixels, 0.5 rem is 8
    // at both zooms. Nothing is passed to stand between title and footer, so the distance is a
    // single gap.
    EXPECT_FLOAT_EQ(footer->origin.y - (title->origin.y + title->size.height), 8);
    EXPECT_FLOAT_EQ(title->origin.x - card->origin.x, 1 + 12);  // border, then 0.75 rem
    const auto code = w.bounds("code");
    const auto text = w.find_text("make test");
    ASSERT_TRUE(code && text);
    // The inset is measured from the wrapper's corner to the text: 0.5 rem, or 8, at the side and
    // 0.25 rem, or 4, at the top.
    EXPECT_FLOAT_EQ(text->bounds.origin.x - code->origin.x, 8);
    EXPECT_FLOAT_EQ(text->bounds.origin.y - code->origin.y, 4);
  }
}

}  // namespace

}  // namespace chat_cards_test
