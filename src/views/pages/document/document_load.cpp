/*
 * Answers, with free functions that hold no state, what a document location names, which preview
 * its ending allows and which content stays shown after a load.
 */
#include "views/pages/document/document_load.hpp"

#include "api/failure.hpp"

#include <array>
#include <functional>

#include "api/client_spaces.hpp"
#include "core/text.hpp"
#include "views/pages/document/document_page.hpp"

namespace views::tasks::document {

namespace {

bool ends_with_any(std::string_view text, std::initializer_list<std::string_view> endings) {
  for (std::string_view e : endings)
    if (text.ends_with(e)) return true;
  return false;
}

}  // namespace

// With opened_in "w2", "@w1/notes/a.md" gives path "notes/a.md" in "w1", while "notes/a.md" keeps
// "w2".
DocumentTarget split_doc_location(std::string_view location, std::optional<std::string> opened_in) {
  if (!location.starts_with('@')) return {std::string(location), std::move(opened_in)};
  const std::string_view rest = location.substr(1);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return {"", std::string(rest)};
  return {std::string(rest.substr(slash + 1)), std::string(rest.substr(0, slash))};
}

FileKind file_kind(std::string_view path) {
  // The same extension check runs twice: false asks for the text list, true for the picture list.
  if (pages::document::has_listed_extension(path, false)) return FileKind::Text;
  if (pages::document::has_listed_extension(path, true)) return FileKind::Image;
  return FileKind::None;
}

// The ending in any case: "photo.JPG" is as much a JPEG as "photo.jpg".
std::string image_format(std::string_view path) {
  const std::string lower = core::to_lower_ascii(path);
  if (ends_with_any(lower, {".jpg", ".jpeg"})) return "jpeg";
  if (lower.ends_with(".gif")) return "gif";
  if (lower.ends_with(".webp")) return "webp";
  return "png";
}

// Only a failure is held back, and only while a text or picture is up. Missing still replaces a
// shown text, so a file deleted on the host does not linger.
void apply_load_result(DocumentContent& shown, DocumentContent result) {
  const bool showing = std::holds_alternative<DocumentContent::Text>(shown) || std::holds_alternative<DocumentContent::Image>(shown);
  if (showing && std::holds_alternative<DocumentContent::Failed>(result)) return;
  shown = std::move(result);
}

}  // namespace views::tasks::document
