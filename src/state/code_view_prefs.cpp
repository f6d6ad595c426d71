/*
 * Holds the code view's settings, with the font step kept within -3 to 8, and the helpers that
 * show white space and file paths. One process-wide copy is filled from disk by the first
 * ensure_global; the changing functions edit that copy and return its new value, and writing to
 * disk is a separate call to save.
 */
#include "state/code_view_prefs.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "records/diffs.hpp"
#include "state/paths.hpp"
#include "state/store.hpp"

namespace state {

std::filesystem::path CodeViewPrefs::resolve_path() { return app_state_file("code-view.json"); }

CodeViewPrefs CodeViewPrefs::load(const std::filesystem::path& path) {
  CodeViewPrefs prefs = store::load_or_default<CodeViewPrefs>(path);
  prefs.font_step = std::clamp(prefs.font_step, -3, 8);
  return prefs;
}

core::Result<void> CodeViewPrefs::save(const std::filesystem::path& path) const {
  return store::save_record(path, *this);
}

void CodeViewPrefs::step_font(std::int32_t delta) {
  // Added in 64 bits, since a huge delta could overflow 32. From step 6 a delta of 5 gives 11,
  // which is clamped to 8.
  const std::int64_t sum = std::int64_t(font_step) + delta;
  font_step = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, -3, 8));
}

namespace code_view {
namespace {
// Read and changed on the UI thread only, by the views that show code: no lock guards it.
struct Global {
  bool loaded = false;
  CodeViewPrefs prefs;
};

Global& global() {
  static Global g;
  return g;
}

template <typename F>
CodeViewPrefs change(F f) {
  auto& g = global();
  f(g.prefs);
  return g.prefs;
}
}  // namespace

CodeViewPrefs ensure_global(const std::filesystem::path& path) {
  auto& g = global();
  // The path counts on the first call alone; later calls return the copy in memory, including
  // changes the file does not have.
  if (!g.loaded) {
    g.prefs = CodeViewPrefs::load(path);
    g.loaded = true;
  }
  return g.prefs;
}

std::optional<CodeViewPrefs> loaded() {
  auto& g = global();
  if (!g.loaded) return std::nullopt;
  return g.prefs;
}

CodeViewPrefs step_font(std::int32_t delta) {
  return change([&](CodeViewPrefs& p) { p.step_font(delta); });
}

CodeViewPrefs reset_font() {
  return change([](CodeViewPrefs& p) { p.font_step = 0; });
}

CodeViewPrefs set_option(const std::function<void(CodeViewPrefs&)>& set) {
  return change([&](CodeViewPrefs& p) {
    set(p);
    // The callback may have written any font step; stepping by zero leaves a valid one alone and
    // clamps the others.
    p.step_font(0);
  });
}

std::string visible_whitespace(char32_t c, std::size_t tab_width) {
  if (c != U'\t') return "\u00b7";
  // The arrow takes one column and spaces fill the rest: width 4 gives an arrow and three spaces.
  // The test keeps the subtraction from wrapping at width 0.
  return "\u2192" + std::string(tab_width > 1 ? tab_width - 1 : 0, ' ');
}

std::vector<records::DiffToken> mark_whitespace(const std::vector<records::DiffToken>& runs, std::size_t tab_width,
                                                std::string_view color) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::vector<records::DiffToken> out;
  out.reserve(runs.size());
  for (const auto& run : runs) {
    std::size_t at = 0;
    while (at < run.text.size()) {
      // Each pass takes the longest stretch that is all blank or all not, so "a  b" becomes "a",
      // two dots and "b", and just the dots get the given colour. The first byte always belongs to
      // its own stretch, so the loop advances.
      const bool marks = blank(run.text[at]);
      std::size_t end = at;
      while (end < run.text.size() && blank(run.text[end]) == marks) ++end;
      if (!marks) {
        out.push_back({run.text.substr(at, end - at), run.color});
      } else {
        out.push_back({views::code_view::visible_whitespace(std::string_view(run.text).substr(at, end - at), tab_width),
                       std::string(color)});
      }
      at = end;
    }
  }
  return out;
}

std::pair<std::string_view, std::string_view> split_file_name(std::string_view path) {
  const auto cut = path.find_last_of("/\\");
  if (cut == std::string_view::npos) return {std::string_view(), path};
  // The separator stays with the folder: "src/a.cpp" gives "src/" and "a.cpp". Both views point
  // into the caller's text, which must outlive them.
  return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

std::string normalize_path_text(std::string_view path) {
  std::string out(path);
  std::ranges::replace(out, '\\', '/');
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

std::optional<std::string> relative_display_path(std::string_view path, const std::optional<std::string>& root) {
  if (!root) return std::nullopt;
  const std::string r = normalize_path_text(*root);
  // A root of only separators is no folder to be inside of.
  if (r.empty()) return std::nullopt;
  const std::string p = normalize_path_text(path);
  // The slash test keeps "/work/app2/x" out of the root "/work/app". The size test comes first, so
  // that index is in range and at least one character follows the slash.
  if (p.size() <= r.size() + 1 || p.compare(0, r.size(), r) != 0 || p[r.size()] != '/') return std::nullopt;
  std::string rest = p.substr(r.size() + 1);
  // A path written with backslashes alone gets them back, so "C:\w\a\b.txt" under "C:\w" gives
  // "a\b.txt"; a mixed one keeps forward slashes.
  if (path.find('\\') != std::string_view::npos && path.find('/') == std::string_view::npos)
    std::ranges::replace(rest, '/', '\\');
  return rest;
}
}  // namespace code_view

}  // namespace state

namespace views::code_view {

std::string visible_whitespace(std::string_view run, std::size_t tab_width) {
  std::string shown;
  // The loop head has no step of its own: decode_utf8 moves i past the character it read.
  for (std::size_t i = 0; i < run.size();) shown += state::code_view::visible_whitespace(core::decode_utf8(run, i), tab_width);
  return shown;
}

}  // namespace views::code_view
