/*
 * Prepares one round frame and moves it into the branch that matches the author text, so size and
 * fill are the same for every author and only the content differs.
 */
#include "views/blocks/author_badge.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"

namespace views::ui {

ui::AnyElement render_author_badge(ui::App& app, std::string_view author) {
  const Look look(app);
  const auto& c = look.c();
  // The radius is far larger than half the side, which turns the square into a circle.
  auto badge = ui::div()
                   .flex_none()
                   .size(look.px(18))
                   .rounded(ui::px(9999))
                   .flex_row()
                   .items_center()
                   .justify_center()
                   .bg(hsla(c.control_active()));
  // An empty author, or one in another case such as "Owner", matches neither test and ends at the
  // bot.
  if (author == "system")
    return ui::AnyElement(std::move(badge).child(
        ui::svg().path("brand/mark.svg").full_color().size(look.px(12)).flex_none()));
  if (author == "owner")
    return ui::AnyElement(
        std::move(badge).text_size(look.px(10)).font_weight(500).text_color(hsla(c.fg_muted())).child(ui::text("Y")));
  // Whatever else the host writes is one of the agents, as the name beside the badge says.
  return ui::AnyElement(std::move(badge).child(make_icon("bot", look.zoomed(11), hsla(c.fg_muted()))));
}

}  // namespace views::ui
