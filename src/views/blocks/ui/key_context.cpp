/*
 * Parses the context text only to check it: the element receives the original string, and a failed
 * parse returns the element unchanged.
 */
#include "views/blocks/ui/key_context.hpp"

#include <string>

#include "core/log.hpp"
#include "ui/key_context.hpp"

namespace views::ui {

::ui::Div set_key_context(::ui::Div element, std::string_view context) {
  if (auto parsed = ::ui::KeyContext::parse(context); !parsed) {
    core::log::warn("the key context \"{}\" does not read: {}", context, parsed.error().message());
    return element;
  }
  return std::move(element).key_context(std::string(context));
}

}  // namespace views::ui
