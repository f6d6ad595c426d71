/*
 * Turns stored numbers into values fit for display, with a defined result for times that an
 * integer cannot hold.
 */
#include "views/blocks/settings_rows.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <cmath>
#include <limits>

#include "views/model/relative_time/relative_time.hpp"

namespace views::ui {

// The tests must precede the cast, which is undefined for NaN and for values out of range. The
// upper bound is 2^63, one more than the largest result, hence >=. A time of -1.9 gives -1.
std::int64_t whole_ms(double at) {
  if (std::isnan(at)) return 0;
  if (at >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (at <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(at);
}

std::string writing_cost_text(const records::WritingUsageEntry& entry) {
  using state::relative_time::CostKind;
  switch (entry.provider) {
    case records::WritingProvider::Agent: return state::relative_time::format_cost(CostKind::Subscription, entry.cost_usd);
    case records::WritingProvider::Ollama: return state::relative_time::format_cost(CostKind::Local, entry.cost_usd);
    // These two leave the switch for the paid wording below, which also serves a value outside the
    // enum.
    case records::WritingProvider::Anthropic:
    case records::WritingProvider::Openai: break;
  }
  return state::relative_time::format_cost(CostKind::Paid, entry.cost_usd);
}

}  // namespace views::ui
