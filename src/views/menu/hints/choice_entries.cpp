/*
 * Builds dropdown rows by giving each choice a label, a check state and an optional icon, then a
 * click through attach_listing_menu_handler. The rows share one ChoicePick, while each handler
 * owns its value string, so the choices vector need not outlive the call.
 */
#include "views/menu/hints/choice_entries.hpp"

#include <memory>

namespace views::hints {

std::vector<menu::MenuEntry> build_choice_entries(std::optional<menu::MenuEntry> first, const std::vector<Choice>& choices,
                                                  const ChoiceIcon& icon, std::optional<std::string_view> current,
                                                  ChoicePick pick) {
  std::vector<menu::MenuEntry> entries;
  entries.reserve(choices.size() + (first ? 1 : 0));
  if (first) entries.push_back(std::move(*first));
  auto shared_pick = std::make_shared<const ChoicePick>(std::move(pick));
  for (const auto& choice : choices) {
    auto entry = menu::MenuEntry::item(choice.label).as_choice(current && choice.value == *current);
    // An empty icon function is skipped here, since calling it would throw.
    if (icon)
      if (auto name = icon(choice.value)) entry = std::move(entry).with_icon(menu::MenuIcon::named(std::move(*name)));
    entries.push_back(ui::attach_listing_menu_handler(std::move(entry), choice.value, shared_pick));
  }
  return entries;
}

}  // namespace views::hints

namespace views::ui {

menu::MenuEntry attach_listing_menu_handler(menu::MenuEntry entry, std::string value,
                                            std::shared_ptr<const hints::ChoicePick> pick) {
  return std::move(entry).on_select([pick = std::move(pick), value = std::move(value)](::ui::Window& w, ::ui::App& a) {
    // The shared pointer must not be null, as it is dereferenced here; an empty ChoicePick inside
    // it makes the click do nothing.
    run_text_choice(*pick, value, w, a);
  });
}

}  // namespace views::ui
