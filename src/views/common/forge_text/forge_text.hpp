#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "core/channel.hpp"
#include "core/clock.hpp"
#include "json/json.hpp"
#include "records/answers.hpp"
#include "records/diffs.hpp"
#include "theme/colors.hpp"
#include "ui/kit/markdown.hpp"
#include "ui/ui.hpp"
#include "views/blocks/code_view.hpp"

// Markdown as forges write it (request and issue bodies, comments, release notes, documents),
// drawn the way forges show it: the text is converted once per process into the dialect the
// kit's markdown view draws, and three kinds of block are drawn here: code (highlighted by the
// host), collapsible details sections and diagrams (drawn by the host). Pictures, highlights and
// diagrams are fetched once per app in the background, whatever number of views show them, and
// a failure is asked again by the first render 15 seconds or more after it.
namespace views::forge_text {

// SipHash-1-3 with both keys zero over each text's bytes followed by one 0xFF byte.
std::uint64_t hash_texts(const std::vector<std::string_view>& texts);

// ---- the asset cache ----

struct DiagramAsset {
  float width = 0, height = 0;
  std::shared_ptr<const std::string> svg;
};
// What a slot holds once ready: a picture, a drawn diagram or highlighted code.
struct ForgeAsset : std::variant<std::shared_ptr<const ui::RenderImage>, DiagramAsset,
                                 std::shared_ptr<const records::HighlightedCode>> {
  using variant::variant;
  using Image = std::shared_ptr<const ui::RenderImage>;
  using Diagram = DiagramAsset;
  using Highlight = std::shared_ptr<const records::HighlightedCode>;
};
struct AssetSlot {
  enum class State : std::uint8_t { Loading, Ready, Failed } state = State::Loading;
  std::optional<ForgeAsset> asset;
  std::string message;  // Failed
  core::Instant failed_at{};
};
inline constexpr std::chrono::seconds kRetryAfter{15};

// What the app's cache holds under `key`, if anything.
std::optional<AssetSlot> cached_asset(ui::App& app, const std::string& key);
// A request's foreground task: once its worker has stored the slot and woken `woken` (or gone
// without a word), the window that rendered the asking element draws again, unless it is gone.
ui::Task<> redraw_when_ready(core::Receiver<std::monostate> woken, ui::WindowHandle window, ui::AsyncApp app);
// How many requests the cache has started (each key's first, and each retry).
std::size_t asset_requests(ui::App& app);

// The image format of a body by its first bytes ("png", "jpeg", "gif", "webp", "bmp", "svg").
std::optional<std::string> sniff_image_format(std::string_view bytes);
// "%" and two hexadecimal digits become their byte; anything else stays; invalid UTF-8 replaced.
std::string decode_asset_path(std::string_view path);
// The loader of one forge text picture: "http(s)://" addresses from the web, "vasdel-asset:"
// pane/version/path ones from the host, anything else unsupported.
ui::ImageLoadResult load_image(const std::string& url, ui::Window& window, ui::App& app);
// The source of one picture of forge text: `url` exactly as the display text writes it, fetched
// by `load_image` whenever the picture is laid out.
ui::ImageSource make_image_source(const std::string& url);

// The host the highlights, diagrams and pane pictures come from (the one on screen).
void install_connection(ui::App& app, api::client::Client connection);

// ---- the renderer ----

using LinkHandler = std::function<void(const std::string& url, ui::Window&, ui::App&)>;

// `source` under the element id `id`: forge markdown (converted, once per text per process), or
// with `prepared` display text already converted. `on_cell` hears a click on a table cell (row
// and column of the text's tables) while the text is drawn whole, below the long-text size.
ui::AnyElement render_forge_text(ui::App& app, std::string id, std::string source, bool prepared = false,
                                 LinkHandler on_link = {}, ui::kit::MarkdownCellHandler on_cell = {});

// A markdown file of a pane at one version: its front matter as a table above the converted body,
// its relative pictures read from the pane ("vasdel-asset:" addresses).
ui::AnyElement render_markdown_file(ui::App& app, std::string id, std::string_view file_text, std::string_view pane_id,
                                    std::uint64_t version);
// What render_markdown_file draws: the table, a blank line and the converted body.
std::string prepare_markdown_file(std::string_view file_text, std::string_view pane_id, std::uint64_t version, bool dark);

// What one line of a code block shows: with `spans` (the line's highlighting) their texts joined,
// tabs as four spaces, with one colour run per span (`default_rgb` for a colour that is not
// "#rrggbb"); without, the line with tabs as four spaces and no runs. An empty line is one space
// so that it keeps the height of a line.
std::pair<std::string, std::vector<code_view::ColorRun>> code_line_content(std::string_view line,
                                                                       const std::vector<records::DiffToken>* spans,
                                                                       std::uint32_t default_rgb);

// The highlighter's coloured spans as the text element's highlights: one per span, in order, the
// span's 24-bit RGB colour (bits 24 to 31 ignored) as hue, saturation and lightness with alpha 1
// and nothing else of the style set.
std::vector<ui::StyledRange> highlight_ranges(const std::vector<code_view::ColorRun>& spans);

// The kit's node callback: fenced code becomes the "mermaid", "details" or "code" block; any
// other node is left to the kit.
std::optional<ui::kit::CustomBlock> render_code_block(const ui::kit::MarkdownNode& node);
// A summary as plain words: marks, images and web addresses of links dropped, spaces folded.
std::string summary_label(std::string_view summary);
// The theme the host draws diagrams in: ten members in a fixed order (the panel, text, subtle
// text, control and line colours, the accent, two font stacks), the same compact text for the
// same colours, so the diagram cache can key on it.
json::Value diagram_theme(ui::App& app);
// The picture of a diagram, asked of the host (POST "/api/diagrams/svg") in `palette`, the
// `diagram_theme` of the theme current when the picture was wanted. It waits for the host, so it
// runs in the background; the palette is read on the UI thread before, as the theme lives there.
core::Result<records::RenderedDiagram> render_diagram_task(const api::client::Client& client, const std::string& source,
                                                           const json::Value& palette);
// A theme colour (hue, saturation, lightness) as "#rrggbb"; its alpha is dropped.
std::string diagram_color_text(const theme::Color& color);
// How a diagram of that size shows: never enlarged, never wider than 680 (before the zoom).
std::pair<float, float> diagram_display_size(float width, float height);

// The "code" block drawn: its lines in the code font, highlighted once the colours are known.
ui::AnyElement render_code_block(const ui::kit::CustomBlock& block, ui::Window& window, ui::App& app);
ui::AnyElement render_details(const ui::kit::CustomBlock& block, ui::Window& window, ui::App& app);
ui::AnyElement render_mermaid_block(const ui::kit::CustomBlock& block, ui::Window& window, ui::App& app);

// Whether the details section of that id is open; the summary's click turns it over.
bool details_open(ui::App& app, std::uint64_t id);
void toggle_details(ui::App& app, std::uint64_t id, ui::Window& window);

}  // namespace views::forge_text
