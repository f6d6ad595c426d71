#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Small texts the terminal view, the sidebar and the rich text share: a path's last part, a path
// label with its detail, Markdown hard breaks and a text's first line.
namespace text {

// The text after the last "/" once trailing "/" are removed; "/" when nothing is left.
std::string last_path_component(std::string_view path);
// The last path component, or "{component} · {detail}" with a detail.
std::string path_label_with_detail(std::string_view path, const std::optional<std::string>& detail);
// Runs of hard line breaks (a backslash and a line feed) become one; empty pieces go.
std::string collapse_hard_breaks(std::string_view text);
// The first line without the white space at its ends, and everything after its line feed.
std::pair<std::string, std::string> split_first_line(std::string_view text);

}  // namespace text
