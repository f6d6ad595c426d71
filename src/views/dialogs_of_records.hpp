#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/conversations.hpp"
#include "ui/kit/root.hpp"
#include "ui/ui.hpp"
#include "views/blocks/look.hpp"

// The dialogs that show one record read-only, in the window's dialog layer: labelled detail rows
// with "Copy details" ("details-copy", "details-ok"), an archived conversation's status note with
// its space and resume actions ("archived-open-space", "archived-close", "archived-resume"), and
// an image at a readable size ("image-viewer-open"). They call nothing on the host themselves:
// what their buttons do beyond closing is the opener's.
namespace views::dialogs {

using Action = std::shared_ptr<const std::function<void(ui::Window&, ui::App&)>>;

struct DetailRow {
  std::string label;
  std::string value;
};

// What an open details dialog is made from, fixed when it opens.
struct DetailsContent {
  std::string copy_text;
  std::vector<DetailRow> rows;
  std::shared_ptr<const std::string> title;
};

// A titled list of rows; "Copy details" writes `copy_text` (not the rows as shown) and stays open.
void open_details(std::string title, std::vector<DetailRow> rows, std::string copy_text, ui::Window& window);
// The details dialog of every frame: 520 wide with the kit's close button, the rows, "Copy details"
// and "Close".
void render_details_dialog(const DetailsContent& content, ui::kit::Dialog& dialog, ui::Window& window, ui::App& app);
// The same for a row's "Show details": its (label, value) pairs under its title.
void open_details_dialog(std::string title, const std::vector<std::pair<std::string, std::string>>& details,
                  std::string copy_text, ui::Window& window);

struct ArchivedConversation {
  std::string title;
  std::vector<std::string> summary_paragraphs;
  std::vector<records::ConversationStep> steps;
  std::vector<std::string> written_paths;
  std::optional<std::string> space_name;  // none when the space is gone
  std::optional<std::string> branch;
  std::optional<std::string> last_action;
  Action open_space;
  Action resume;
};

// The status note of a conversation that ended and was put away; a snapshot of `content`.
void open_archived_conversation_dialog(ArchivedConversation content, ui::Window& window);
// The archived conversation dialog's content, built each time the kit draws the dialog.
void render_archived_conversation(const ArchivedConversation& content, ui::kit::Dialog& dialog, ui::Window& window,
                                  ui::App& app);
// One line of the archived conversation's "Files written": the path as wrapping text, 12 × zoom
// in `fg-muted`.
ui::AnyElement render_written_file_line(ui::App& app, std::string_view path);

struct ImageViewer {
  ui::ImageSource image;
  std::string title;
  std::optional<std::string> caption;
  std::optional<std::string> open_label;  // no link without it
  Action open;
  float width = 0;  // the box the image fills, in pixels; the opener fits it into the window
  float height = 0;
};

// Lays the viewer out in the dialog each time the dialog layer draws it: 32 pixels (zoomed)
// wider than the image box, the name, caption and open link above the image.
void render_image_viewer(const ImageViewer& content, ui::kit::Dialog& dialog, ui::Window& window, ui::App& app);
void open_image_viewer(ImageViewer content, ui::Window& window);

}  // namespace views::dialogs

namespace views::ui {

// The "Show details" entries' action: the details dialog with copies of the row's title, its
// (label, value) pairs and the text its "Copy details" copies.
void show_details(std::string title, std::vector<std::pair<std::string, std::string>> details, std::string copy_text,
                  ::ui::Window& window);

}  // namespace views::ui
