#pragma once

#include <string>
#include <string_view>
#include <utility>

// The texts of a confirmation dialog: its title, the detail under it and the label of the
// confirming button. Callers usually format one of the texts (a name in the title, a count in
// the detail) and take the others from fixed wording; the constructors say which one is moved in.
struct ConfirmRequest {
  std::string title;
  std::string detail;
  std::string confirm_label;

  // The formatted title is moved in; detail and label are copied.
  static ConfirmRequest create(std::string title, std::string_view detail, std::string_view confirm_label) {
    return {std::move(title), std::string(detail), std::string(confirm_label)};
  }
  static ConfirmRequest from_texts(std::string_view title, std::string_view detail, std::string_view confirm_label) {
    return {std::string(title), std::string(detail), std::string(confirm_label)};
  }
  // The formatted detail is moved in; title and label are copied.
  static ConfirmRequest with_detail(std::string_view title, std::string detail, std::string_view confirm_label) {
    return {std::string(title), std::move(detail), std::string(confirm_label)};
  }
  bool operator==(const ConfirmRequest&) const = default;
};
