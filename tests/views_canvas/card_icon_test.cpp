// The icon at the head of an agent canvas card, drawn next to what it should be made of: each card
// must paint exactly what its expected builder paints.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../views_blocks/probe.hpp"  // NOLINT: the builders' probe window
#include "views/blocks/code_view.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"
#include "views/canvas/agent_canvas.hpp"
#include "views/canvas/detail/canvas_layout.hpp"

namespace card_icon_test {

namespace {

namespace sc = state::canvas;
namespace vb = views::ui;
using records::AgentActivity;
using records::WaitingKind;

// One row of the table: `shape` changes a prepared pane card into the state under test, and
// `expected` builds, at a given size, the icon that card should have. The two meet only in what
// they paint, so a row does not depend on how make_card_icon is put together.
struct CardIconCase {
  std::string what;
  std::function<void(sc::CanvasCard&)> shape;
  std::function<ui::AnyElement(ui::App&, float)> expected;
};

// Takes a function and not a finished colour, because a Look needs the app and the app exists only
// once a row's fixture has been made.
ui::Hsla colour(ui::App& app, ui::Hsla (*pick)(const vb::Look&)) { return pick(vb::Look(app)); }
ui::Hsla subtle(const vb::Look& l) { return vb::hsla(l.c().fg_subtle()); }
ui::Hsla faint(const vb::Look& l) { return vb::hsla(l.c().fg_faint()); }
ui::Hsla panel(const vb::Look& l) { return vb::hsla(l.c().panel()); }

// Opens a window on the built element and returns the draw operations of its scene. They are
// returned by value, so the list stays usable after the local window handle is gone.
std::vector<ui::DrawOp> card_icon_paint(blocks_test::Fixture& f, const std::function<ui::AnyElement(ui::App&)>& build) {
  auto [w, v] = f.open(build);
  return w.window().scene().ops();
}

TEST(CanvasCardIcon, EachCardPaintsTheIconOfItsKindToolAndState) {
  // Makes the expected builder for a tool's card with an activity. The activity is captured by
  // value because the returned builder runs long after this call has ended.
  auto badged = [](AgentActivity a) {
    return [a](ui::App& app, float s) {
      // The logo takes the full size, and the badge scales with it from a base of 14: at 14 the
      // status icon is 9 and the factor 1, at 28 they are 18 and 2.
      return vb::make_icon_with_badge(app, views::ui::make_agent_tool_logo(app, "codex", s), vb::make_agent_status_icon(app, a, 9 * s / 14),
                                      colour(app, panel), std::nullopt, s / 14);
    };
  };
  // The rows also fix which property wins: a file pane shows its file's type even with a tool set,
  // and a tool whose terminal is closed keeps its logo but loses the badge. For an idle agent the
  // finished flag is true only with every step done and the card not yet seen: 3 of 3 unseen gives
  // true, while 3 of 3 seen or 1 of 3 gives false.
  const std::vector<CardIconCase> cases = {
      {"group of a space the sidebar has not listed, even on a branch",
       [](sc::CanvasCard& c) { c.kind = sc::kGroupCard; c.space_id = "unknown"; c.branch = "main"; },
       [](ui::App& app, float s) { return ui::AnyElement(vb::make_icon("space", s, colour(app, subtle))); }},
      {"group of a listed space: its entity icon",
       [](sc::CanvasCard& c) { c.kind = sc::kGroupCard; c.space_id = "listed"; c.branch = "main"; },
       [](ui::App& app, float s) { return views::entity_icon::render_icon(app, *views::entity_icon::lookup_icon_entry(app, "listed"), s); }},
      {"blocked agent", [](sc::CanvasCard& c) { c.status = sc::CardStatus::Blocked; },
       [](ui::App& app, float s) { return vb::make_agent_status_icon(app, AgentActivity::Blocked, s); }},
      {"working agent", [](sc::CanvasCard& c) { c.status = sc::CardStatus::Working; },
       [](ui::App& app, float s) { return vb::make_agent_status_icon(app, AgentActivity::Working, s); }},
      {"queued agent", [](sc::CanvasCard& c) { c.status = sc::CardStatus::Idle; c.waiting = WaitingKind::Queued; },
       [](ui::App& app, float s) { return vb::render_agent_status_icon(app, WaitingKind::Queued, s); }},
      {"idle agent with all steps done, not yet seen",
       [](sc::CanvasCard& c) { c.status = sc::CardStatus::Idle; c.progress = std::pair<std::uint64_t, std::uint64_t>{3, 3}; },
       [](ui::App& app, float s) { return vb::make_finished_or_status_icon(app, AgentActivity::Idle, true, s); }},
      {"idle agent waiting on something else, all steps done: done",
       [](sc::CanvasCard& c) {
         c.status = sc::CardStatus::Idle;
         // Unlike Queued, a wait of kind Other does not choose the icon, so the progress of 2 out
         // of 2 decides.
         c.waiting = WaitingKind::Other;
         c.progress = std::pair<std::uint64_t, std::uint64_t>{2, 2};
       },
       [](ui::App& app, float s) { return vb::make_finished_or_status_icon(app, AgentActivity::Idle, true, s); }},
      {"idle agent with all steps done and seen",
       [](sc::CanvasCard& c) { c.status = sc::CardStatus::Idle; c.progress = std::pair<std::uint64_t, std::uint64_t>{3, 3}; c.seen = true; },
       [](ui::App& app, float s) { return vb::make_finished_or_status_icon(app, AgentActivity::Idle, false, s); }},
      {"idle agent with steps left", [](sc::CanvasCard& c) { c.status = sc::CardStatus::Idle; c.progress = std::pair<std::uint64_t, std::uint64_t>{1, 3}; },
       [](ui::App& app, float s) { return vb::make_finished_or_status_icon(app, AgentActivity::Idle, false, s); }},
      {"file pane: its file's type", [](sc::CanvasCard& c) { c.status = sc::CardStatus::FilePane; c.note = "src/main.rs"; },
       [](ui::App& app, float s) { return ui::AnyElement(views::code_view::make_file_type_icon(app, "src/main.rs", s)); }},
      {"closed terminal", [](sc::CanvasCard& c) { c.status = sc::CardStatus::TerminalClosed; },
       [](ui::App& app, float s) { return ui::AnyElement(vb::make_icon("terminal", s, colour(app, faint))); }},
      {"plain terminal", [](sc::CanvasCard& c) { c.status = sc::CardStatus::NoActivity; },
       [](ui::App& app, float s) { return ui::AnyElement(vb::make_icon("terminal", s, colour(app, faint))); }},
      {"tool agent needing the user", [](sc::CanvasCard& c) { c.tool = "codex"; c.status = sc::CardStatus::Blocked; }, badged(AgentActivity::Blocked)},
      {"tool agent working", [](sc::CanvasCard& c) { c.tool = "codex"; c.status = sc::CardStatus::Working; }, badged(AgentActivity::Working)},
      {"tool agent not running: the logo alone", [](sc::CanvasCard& c) { c.tool = "codex"; c.status = sc::CardStatus::TerminalClosed; },
       [](ui::App& app, float s) { return views::ui::make_agent_tool_logo(app, "codex", s); }},
      {"tool on a file pane: its file's type", [](sc::CanvasCard& c) { c.tool = "codex"; c.status = sc::CardStatus::FilePane; c.note = "a.py"; },
       [](ui::App& app, float s) { return ui::AnyElement(views::code_view::make_file_type_icon(app, "a.py", s)); }},
  };
  // At 14 the badge's factor is 1, so a part that forgot to scale would still match there; 28
  // brings it out.
  for (const float size : {14.f, 28.f}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(k.what + " at " + std::to_string(size));
      // A fresh fixture for each row and size keeps stored icon entries and windows from one row
      // out of the next.
      blocks_test::Fixture f;
      views::entity_icon::EntityIconEntry entry;
      entry.name = "Listed";
      entry.kind = views::entity_icon::IconKind::Folder;
      // Has to come before anything is drawn: the expected builder of the listed space
      // dereferences its lookup without a check. "unknown" is left out of the entries, which is
      // what sends that row to the plain space icon.
      views::entity_icon::store_icon_entries(f.app(), {{"listed", entry}});
      sc::CanvasCard card;
      card.id = "pane:p1";
      card.kind = sc::kPaneCard;
      // The name is a Markdown file on purpose. The file pane rows expect the type of the path in
      // `note`, such as src/main.rs, so an icon taken from the name would not match.
      card.name = "notes.md";
      k.shape(card);
      // Both sides are drawn through the same fixture, so they see the same theme and icon
      // entries, and a difference can come only from the element built.
      const auto got = card_icon_paint(f, [&](ui::App& app) { return views::canvas::make_card_icon(app, card, size); });
      const auto want = card_icon_paint(f, [&](ui::App& app) { return k.expected(app, size); });
      // Two empty lists would compare equal, so without this check a row whose icons paint nothing
      // would pass.
      EXPECT_FALSE(want.empty());
      EXPECT_EQ(got, want);
    }
  }
}

}  // namespace

}  // namespace card_icon_test
