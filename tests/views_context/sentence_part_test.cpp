// The context panel's sentence: one text of plain words, emphasised names and "…" for a name
// still being looked up, wrapping as a sentence does.
#include <gtest/gtest.h>

#include <functional>

#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/scene.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/context/sentence_part.hpp"

namespace sentence_part_test {

namespace {

namespace vc = state::vasdel_command;

// Its fields are plain data that the test rewrites through v.update; render reads them afresh, so
// a change shows after notify and a new draw.
struct Probe {
  std::vector<vc::PhrasePart> parts;
  float width = 400;
  ui::AnyElement render(ui::Window&, ui::Context<Probe>& cx) {
    // The "sentence" id lets w.bounds find this box later, and normal white space allows its text
    // to wrap at the set width.
    return ui::div().size_full().flex_col().items_start().p(ui::px(10)).child(
        ui::div().id("sentence").w(ui::px(width)).child(views::context::render_sentence_text(cx.app(), parts).whitespace_normal()));
  }
};

struct Shown {
  std::string text;
  std::vector<ui::TextRun> runs;
  std::size_t layouts = 0;
};

// Joins the laid-out texts and their runs in drawing order, so runs[0] belongs to the first text
// drawn.
Shown shown(ui::harness::TestWindow& w) {
  Shown out;
  for (const ui::DrawOp& op : w.window().scene().ops())
    if (const auto* text = std::get_if<ui::draw::Text>(&op); text && text->layout) {
      ++out.layouts;
      out.text += text->layout->text;
      out.runs.insert(out.runs.end(), text->layout->runs.begin(), text->layout->runs.end());
    }
  return out;
}

TEST(SentenceParts, OneTextWithItsNamesSetApartAndADotsForANameNotKnownYet) {
  ui::harness::TestApp t;
  views::ui::install_assets(t.app());
  auto [w, v] = t.open<Probe>({440, 200}, [](ui::Context<Probe>&) {
    return Probe{{vc::Emphasised{"Claude"}, vc::Plain{" is opening a terminal"}, vc::Plain{" in "}, vc::Pending{}}};
  });
  const auto c = theme::get_or_build_current(t.app());
  auto s = shown(w);
  EXPECT_EQ(s.text, "Claude is opening a terminal in \u2026") << "the parts' own spaces, nothing added between them";
  ASSERT_GE(s.runs.size(), 2u);
  // "Claude" is six bytes, so the first run must end exactly where the emphasised name does.
  EXPECT_EQ(s.runs[0].len, 6u);
  EXPECT_EQ(s.runs[0].font.weight, ui::FontWeight{500});
  EXPECT_EQ(s.runs[0].color, theme::to_ui(c->fg_muted()));
  EXPECT_EQ(s.runs[1].font.weight, ui::FontWeight{400});
  EXPECT_EQ(s.runs[1].color, theme::to_ui(c->fg_subtle()));
  EXPECT_EQ(s.runs.back().color, theme::to_ui(c->fg_subtle())) << "the dots read as plain words";

  // A narrow column wraps the sentence between words, not between its parts.
  v.update(t.app(), [](Probe& p, auto& cx) {
    p.parts = {vc::Plain{"Moving "}, vc::Emphasised{"a-rather-long-document-name.md"}, vc::Plain{" into "},
               vc::Emphasised{"archive"}};
    p.width = 120;
    cx.notify();
  });
  // The update only marks the view as changed; without this draw the scene would still hold the
  // first sentence.
  w.draw();
  s = shown(w);
  // Wrapping adds no line break to the text itself, so the joined string stays whole.
  EXPECT_EQ(s.text, "Moving a-rather-long-document-name.md into archive");
  const auto box = w.bounds("sentence");
  ASSERT_TRUE(box);
  // Half a pixel of slack above the 120 set as the width.
  EXPECT_LE(box->size.width, 120.5f);
  EXPECT_GT(box->size.height, 30.0f) << "more than one line";
}

}  // namespace

}  // namespace sentence_part_test
