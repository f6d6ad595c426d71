/*
 * Cuts short display texts out of paths and Markdown source. The helpers hold no state and return
 * owned strings, so results may outlive their input.
 */
#include "views/model/text/path_text.hpp"

#include <vector>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace text {

namespace {

using core::trim;

}  // namespace

std::string last_path_component(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // Reached for an empty path as well as for one made only of slashes.
  if (path.empty()) return "/";
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string path_label_with_detail(std::string_view path, const std::optional<std::string>& detail) {
  auto label = last_path_component(path);
  if (detail) label += " \u00b7 " + *detail;
  return label;
}

// Splits at each hard break and writes a break only between two non-empty pieces. Breaks at the
// start or end therefore vanish, and three in a row between "a" and "b" leave one.
std::string collapse_hard_breaks(std::string_view text) {
  constexpr std::string_view kBreak = "\\\n";
  std::string out;
  bool first = true;
  std::size_t at = 0;
  while (at <= text.size()) {
    const auto next = text.find(kBreak, at);
    const auto piece = text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at);
    if (!piece.empty()) {
      if (!first) out += kBreak;
      out += piece;
      first = false;
    }
    if (next == std::string_view::npos) break;
    at = next + kBreak.size();
  }
  return out;
}

// Without a line feed the whole text is the first line and the rest is empty; the rest is returned
// untrimmed.
std::pair<std::string, std::string> split_first_line(std::string_view text) {
  // Any white space, a no-break space as much as a tab: a details block's summary line is trimmed so.
  const auto feed = text.find('\n');
  if (feed == std::string_view::npos) return {std::string(core::trim_unicode(text)), {}};
  return {std::string(core::trim_unicode(text.substr(0, feed))), std::string(text.substr(feed + 1))};
}

}  // namespace text
