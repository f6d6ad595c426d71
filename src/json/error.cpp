/*
 * Builds the message texts of read errors: a message joined to its position, the accepted words as
 * a phrase, and a double spelled without an exponent. The functions share no state; each returns a
 * new string.
 */
#include "json/error.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace json {

std::string Error::text() const {
  if (!has_position()) return message;
  return fmt::format("{} at line {} column {}", message, line, column);
}

std::string expected_words(const std::string_view* words, std::size_t count) {
  if (count == 0) return "no variants";
  if (count == 1) return fmt::format("`{}`", words[0]);
  if (count == 2) return fmt::format("`{}` or `{}`", words[0], words[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += '`';
    out += words[i];
    out += '`';
  }
  return out;
}

std::string float_found_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  // Scientific form gives the shortest digits and the exponent apart, to be laid out anew below:
  // 12.5 comes as 1.25e+01, so the digits are 125 and the exponent is 1.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  std::string out;
  if (!sci.empty() && sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const auto e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') digits += c;
  }
  int exp = 0;
  std::string_view exp_text = sci.substr(e_pos + 1);
  // from_chars accepts no leading plus sign.
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp);
  if (digits == "0") return out + "0.0";
  if (exp >= 0) {
    // 1500 has digits 15 and exponent 3: four whole places, so two zeros are added, then ".0".
    const auto int_len = static_cast<std::size_t>(exp) + 1;
    if (digits.size() <= int_len) {
      out += digits;
      out.append(int_len - digits.size(), '0');
      out += ".0";
    } else {
      out += digits.substr(0, int_len);
      out += '.';
      out += digits.substr(int_len);
    }
  } else {
    // 0.00025 is 2.5e-04: three zeros, then 25.
    out += "0.";
    out.append(static_cast<std::size_t>(-exp - 1), '0');
    out += digits;
  }
  return out;
}

}  // namespace json
