#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ui/testing.hpp"
#include "ui/ui.hpp"

namespace views_test {

// How every page, or tab of one, that could not load says it: the words near the top of `body`
// (the box its content would have filled), centred across it line by line when they wrap, and
// Retry centred under them.
inline testing::AssertionResult said_like_a_load_failure(const ui::harness::TestWindow& w, const std::string& words,
                                                         const std::string& retry, ui::Bounds body) {
  const auto said = w.find_text(words);
  if (!said) return testing::AssertionFailure() << "no \"" << words << "\"";
  const auto button = w.bounds(retry);
  if (!button) return testing::AssertionFailure() << "no " << retry;
  const float middle = body.center().x;
  if (std::abs(said->bounds.center().x - middle) > 2)
    return testing::AssertionFailure() << "the words' middle is at x " << said->bounds.center().x << ", the body's at " << middle;
  const auto* text = dynamic_cast<const ui::Text*>(said->element);
  const auto& layout = text ? text->text_layout() : nullptr;
  if (!layout) return testing::AssertionFailure() << "the words were not painted";
  for (std::size_t i = 0; i < layout->lines.size(); ++i) {
    const auto& line = layout->lines[i];
    float left = 0;
    for (const auto& [byte, x] : layout->carets(i))
      if (byte == line.start) left = x;
    const float line_middle = said->bounds.left() + left + line.width / 2;
    if (std::abs(line_middle - middle) > 2)
      return testing::AssertionFailure() << "line " << i + 1 << " of " << layout->lines.size() << "'s middle is at x "
                                         << line_middle << ", the body's at " << middle;
  }
  if (std::abs(button->center().x - middle) > 2)
    return testing::AssertionFailure() << "Retry's middle is at x " << button->center().x << ", the body's at " << middle;
  if (button->top() < said->bounds.bottom()) return testing::AssertionFailure() << "Retry is not under the words";
  const float down = said->bounds.top() - body.top();
  if (down < 30 || down > 50)
    return testing::AssertionFailure() << "the words stand " << down << " px under the body's top, not near it";
  return testing::AssertionSuccess();
}

}  // namespace views_test
