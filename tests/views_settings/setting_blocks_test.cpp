// Where the settings card, its rows and the jump highlight put their edges: the card holds the
// side padding, so a row and its separator stop 1 rem short of the card's sides, while a row the
// settings search jumped to is tinted out to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/model/settings/jump.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/pages/settings/sections.hpp"

namespace setting_blocks_test {

namespace {

namespace st = views::pages::settings;

// Inside the card's 1-pixel frame, 1 rem (16 pixels at the default rem, never zoomed).
constexpr float kFrame = 1.0f;
constexpr float kInset = kFrame + 16.0f;

struct Probe {
  std::function<ui::AnyElement(ui::App&)> build;
  ui::AnyElement render(ui::Window&, ui::Context<Probe>& cx) {
    return ui::div().size_full().flex_col().p(ui::px(20)).child(build(cx.app()));
  }
};

// Two rows in a card, the first titled as the "Agents at once" entry of the settings catalogue.
ui::AnyElement sample_card(ui::App& app) {
  std::vector<ui::AnyElement> rows;
  rows.push_back(ui::AnyElement(
      st::render_setting_row(app, "Agents at once", "Top-level agents and sub-agents together", std::nullopt, false)
          .id("row-first")));
  rows.push_back(ui::AnyElement(
      st::render_setting_row(app, "Cores", std::string(), ui::AnyElement(ui::div().id("control").w(ui::px(40)).h(ui::px(20))),
                             true)
          .id("row-last")));
  return ui::AnyElement(ui::div().id("card").child(views::ui::render_settings_card(app, std::move(rows))));
}

TEST(SettingBlocks, TheCardHoldsTheSidePaddingAndRowsKeepTheirHeightAtEveryZoom) {
  for (int zoom : {100, 150}) {
    SCOPED_TRACE(zoom);
    ui::harness::TestApp t;
    views::ui::install_assets(t.app());
    theme::set_ui_zoom_percent(t.app(), zoom);
    auto [w, v] = t.open<Probe>({600, 400}, [](ui::Context<Probe>&) { return Probe{sample_card}; });
    const float z = static_cast<float>(zoom) / 100.0f;
    const auto card = w.bounds("card");
    const auto first = w.bounds("row-first");
    const auto last = w.bounds("row-last");
    ASSERT_TRUE(card && first && last);
        EXPECT_FLOAT_EQ(first->left() - card->left(), kInset);
    EXPECT_FLOAT_EQ(card->right() - first->right(), kInset);
    EXPECT_GE(first->size.height, 66 * z - 0.01f);
    EXPECT_GE(last->size.height, 66 * z - 0.01f);
    // The first row's separator runs under the row only; the last row has none.
    const auto c = theme::get_or_build_current(t.app());
    bool separator = false, under_last = false;
    for (const auto& op : w.window().scene().ops()) {
      const auto* q = std::get_if<ui::draw::Quad>(&op);
      if (!q || q->border_widths.bottom != 1.0f || q->border_widths.top != 0.0f) continue;
      if (q->bounds == *first) {
        separator = true;
        EXPECT_EQ(q->border_color, theme::to_ui(c->line()).scale_alpha(0.6f));
      }
      if (q->bounds == *last) under_last = true;
    }
    EXPECT_TRUE(separator);
    EXPECT_FALSE(under_last);
    // The control sits at the row's right end.
    const auto control = w.bounds("control");
    ASSERT_TRUE(control);
    EXPECT_NEAR(control->right(), last->right(), 0.5f);
  }
}

TEST(SettingBlocks, AJumpedToRowIsTintedOutToTheCardsSidesAndItsContentStaysPut) {
  ui::harness::TestApp t;
  views::ui::install_assets(t.app());
  // Where the plain row's title sits, to compare with the lit one.
  float plain_title_left = 0;
  {
    auto [w, v] = t.open<Probe>({600, 400}, [](ui::Context<Probe>&) { return Probe{sample_card}; });
    const auto title = w.find_text("Agents at once");
    ASSERT_TRUE(title);
    plain_title_left = title->bounds.left();
  }
  st::set_jump_target(t.app(), std::string("agent-limit"));
  auto [w, v] = t.open<Probe>({600, 400}, [](ui::Context<Probe>&) { return Probe{sample_card}; });
  const auto card = w.bounds("card");
  const auto lit = w.bounds("row-first");
  const auto other = w.bounds("row-last");
  ASSERT_TRUE(card && lit && other);
  // 16 × zoom out on both sides, over the card's 1 rem: from edge to edge at the default rem.
  EXPECT_FLOAT_EQ(lit->left(), card->left() + kFrame);
  EXPECT_FLOAT_EQ(lit->right(), card->right() - kFrame);
  EXPECT_FLOAT_EQ(other->left() - card->left(), kInset);
  const auto title = w.find_text("Agents at once");
  ASSERT_TRUE(title);
  EXPECT_FLOAT_EQ(title->bounds.left(), plain_title_left);
  // Tinted in the accent at the jump's strength, with corners of 8.
  const auto c = theme::get_or_build_current(t.app());
  bool tinted = false;
  for (const auto& op : w.window().scene().ops())
    if (const auto* q = std::get_if<ui::draw::Quad>(&op); q && q->bounds == *lit) {
      tinted = tinted || q->background == ui::Fill(theme::to_ui(c->accent()).scale_alpha(st::kJumpStrength));
      EXPECT_FLOAT_EQ(q->radii.top_left, 8.0f);
    }
  EXPECT_TRUE(tinted);
  // The probe wrote the row's box for the page's scroll.
  const auto cell = st::take_jump_scroll_cell(t.app());
  ASSERT_TRUE(cell && *cell);
  EXPECT_FLOAT_EQ((**cell)[2], lit->size.width);
}

TEST(SettingBlocks, APlaceholderRowNamesItsBarsByItsKey) {
  ui::harness::TestApp t;
  views::ui::install_assets(t.app());
  auto [w, v] = t.open<Probe>({600, 400}, [](ui::Context<Probe>&) {
    return Probe{[](ui::App& app) {
      std::vector<ui::AnyElement> rows;
      rows.push_back(ui::AnyElement(st::render_placeholder_row(app, "roots", 240, 66, true)));
      return ui::AnyElement(ui::div().id("card").child(views::ui::render_settings_card(app, std::move(rows))));
    }};
  });
  const auto card = w.bounds("card");
  const auto label = w.bounds("roots-label-block");
  const auto text = w.bounds("roots-text-block");
  const auto control = w.bounds("roots-control-block");
  ASSERT_TRUE(card && label && text && control);
  EXPECT_FLOAT_EQ(label->size.width, 96);
  EXPECT_FLOAT_EQ(text->size.width, 192);
  EXPECT_FLOAT_EQ(control->size.width, 240);
  EXPECT_FLOAT_EQ(label->left() - card->left(), kInset);
  EXPECT_NEAR(card->right() - control->right(), kInset, 0.5f);
}

// A list of text rows draws a line under every row but the last, so a list of one has none; each
// row is at least 40 high.
TEST(SettingBlocks, TextRowsAreSeparatedButNotAfterTheLast) {
  struct Case {
    std::vector<std::string> texts;
    std::vector<float> bottom_borders;
  };
  const Case cases[] = {{{"Scanned 3 folders"}, {0}}, {{"Scanned 3 folders", "Found 2 repositories", "1 hidden"}, {1, 1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts.size());
    ui::harness::TestApp t;
    views::ui::install_assets(t.app());
    auto [w, v] = t.open<Probe>({600, 400}, [&](ui::Context<Probe>&) {
      return Probe{[texts = c.texts](ui::App& app) {
        return ui::AnyElement(ui::div().id("card").child(views::ui::render_settings_card(app, st::render_text_rows(app, "line-", texts))));
      }};
    });
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      const auto row = w.find("line-" + std::to_string(i));
      ASSERT_TRUE(row && row->style);
      EXPECT_FLOAT_EQ(row->style->border_widths.bottom, c.bottom_borders[i]) << i;
      EXPECT_GE(row->bounds.size.height, 40);
    }
  }
}

}  // namespace

}  // namespace setting_blocks_test
