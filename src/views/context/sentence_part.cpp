/*
 * Joins the parts of a phrase into one string with a styled run for each non-empty piece,
 * emphasised pieces in medium weight and a different colour, and any other kind of part as an
 * ellipsis.
 */
#include "views/context/sentence_part.hpp"

#include "views/blocks/look.hpp"

namespace views::context {

ui::Text render_sentence_text(ui::App& app, const std::vector<state::vasdel_command::PhrasePart>& parts) {
  namespace vc = state::vasdel_command;
  const ui::Look look(app);
  std::string text;
  std::vector<ui::TextRun> runs;
  const auto add = [&](std::string_view piece, bool emphasised) {
    if (piece.empty()) return;
    ui::TextRun run;
    // The length counts bytes, not characters. Text and runs grow together here, so the run
    // lengths sum to the text's size.
    run.len = piece.size();
    if (emphasised) run.font.weight = ui::FontWeight{ui::FontWeight::kMedium};
    run.color = ui::hsla(emphasised ? look.c().fg_muted() : look.c().fg_subtle());
    runs.push_back(std::move(run));
    text += piece;
  };
  for (const auto& part : parts) {
    if (const auto* plain = std::get_if<vc::Plain>(&part)) add(plain->text, false);
    else if (const auto* strong = std::get_if<vc::Emphasised>(&part)) add(strong->text, true);
    else add("\u2026", false);
  }
  return ui::styled_text(std::move(text), std::move(runs));
}

}  // namespace views::context
