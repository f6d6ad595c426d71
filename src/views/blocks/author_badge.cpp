#include "views/blocks/author_badge.hpp"

#include "views/blocks/entity_icon.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"

namespace views::blocks {

ui::AnyElement render_author_badge(ui::App& app, std::string_view author) {
  const Look look(app);
  const auto& c = look.c();
  auto badge = ui::div()
                   .flex_none()
                   .size(look.px(18))
                   .rounded(ui::px(9999))
                   .flex_row()
                   .items_center()
                   .justify_center()
                   .bg(hsla(c.control_active()));
  if (author == "system")
    return ui::AnyElement(std::move(badge).child(
        ui::svg().path("brand/mark.svg").full_color().size(look.px(12)).flex_none()));
  // The issue page names a person the host gives by their name (not "agent:…"), so their badge
  // is their initial too: a bot beside a person's name would call them an agent.
  const bool person = !author.empty() && !author.starts_with("agent:");
  if (author == "owner" || person)
    return ui::AnyElement(std::move(badge)
                              .text_size(look.px(10))
                              .font_weight(500)
                              .text_color(hsla(c.fg_muted()))
                              .child(ui::text(author == "owner" ? std::string("Y") : views::entity_icon::upper_first_char(author))));
  return ui::AnyElement(std::move(badge).child(make_icon("bot", look.zoomed(11), hsla(c.fg_muted()))));
}

}  // namespace views::blocks
