#include "views/blocks/load_failed.hpp"

#include <string>

#include "ui/kit/button.hpp"
#include "views/blocks/look.hpp"

namespace views::blocks {

ui::AnyElement render_load_failed(ui::App& app, std::string_view subject, std::string_view reason,
                                  ui::Handler<ui::ClickEvent> on_retry, std::string_view id) {
  const Look look(app);
  std::string line = "Could not load ";
  line += subject;
  line += ": ";
  line += reason;
  line += '.';
  return ui::AnyElement(ui::div()
                            .id(std::string(id))
                            .p(ui::rems(2))
                            .flex_col()
                            .items_start()
                            .gap(ui::rems(0.75f))
                            .child(ui::div().text_color(hsla(look.c().fg_subtle())).child(ui::text(std::move(line)).whitespace_normal()))
                            .child(ui::kit::button(std::string(id) + "-retry", "Retry")
                                       .cursor(ui::Cursor::PointingHand)
                                       .on_click(std::move(on_retry))));
}

}  // namespace views::blocks
