#include "views/pages/writing_settings/writing_rules.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace views::pages::writing_settings {

std::optional<double> parse_cap(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view digits = text;
  if (digits.front() == '+') digits.remove_prefix(1);
  // Only digits, one point and an exponent: no "inf", "nan" or hexadecimal forms.
  if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.' ||
                          digits.front() == '-'))
    return std::nullopt;
  for (char c : digits)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
      return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  return value == 0 ? 0.0 : value;  // "-0" is zero
}

std::string money_text(double usd) {
  if (usd > 0 && usd < 0.01) return fmt::format("US$ {:.4f}", usd);
  return fmt::format("US$ {:.2f}", usd);
}

float spent_fraction(double spent, double cap) {
  if (cap > 0) {
    const double q = spent / cap;
    if (q < 1) return static_cast<float>(std::max(q, 0.0));
  }
  return 1.0f;
}

std::string requests_text(std::uint32_t count) {
  return fmt::format("{} request{} this month, on every provider", count, count == 1 ? "" : "s");
}

std::string_view seat_tool(std::string_view seat) { return seat.substr(0, seat.find(':')); }

}  // namespace views::pages::writing_settings
