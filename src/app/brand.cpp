/*
 * Cuts one SVG into two black layers by plain text search and serves them through an asset source
 * that wraps another. The first load of either layer path triggers the split, and its stored
 * result answers later loads. Other paths, and both layers when the split gave nothing, go on to
 * the wrapped source.
 */
#include "app/brand.hpp"

#include <cerrno>
#include <mutex>

#include <fmt/format.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include "views/blocks/assets.hpp"

namespace assets {
namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The span from `open` to the first "/>" after it, searching from `from`.
std::optional<std::pair<std::size_t, std::size_t>> element(std::string_view s, std::string_view open,
                                                           std::size_t from) {
  // Nothing means the tag is absent, an end of npos that it is not closed. In "<rect/>" the start
  // is 0, the close 5 and the end 7.
  const std::size_t start = s.find(open, from);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t close = s.find("/>", start);
  if (close == std::string_view::npos) return std::pair{start, std::string_view::npos};
  return std::pair{start, close + 2};
}

}  // namespace

std::string blacken_hex_colours(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '#') {
      out += text[i++];
      continue;
    }
    // The digits are skipped, not copied, so "#fff" and "#12345678" both come out as "#000000".
    out += "#000000";
    ++i;
    while (i < text.size() && is_hex(text[i])) ++i;
  }
  return out;
}

std::optional<std::pair<std::string, std::string>> split_brand_mark(std::string_view svg) {
  const std::size_t svg_at = svg.find("<svg");
  if (svg_at == std::string_view::npos) return std::nullopt;
  const std::size_t header_end = svg.find('>', svg_at);
  if (header_end == std::string_view::npos) return std::nullopt;
  // Both layers reuse this header, so they share its coordinates and line up when drawn over each
  // other.
  const std::string_view header = svg.substr(svg_at, header_end + 1 - svg_at);

  auto path = element(svg, "<path", header_end + 1);
  if (!path || path->second == std::string_view::npos) return std::nullopt;
  const std::string_view path_el = svg.substr(path->first, path->second - path->first);

  std::string rects;
  // The scan starts after the path, and `from` moves past each rect found, so the loop ends.
  for (std::size_t from = path->second;;) {
    auto rect = element(svg, "<rect", from);
    if (!rect) break;
    if (rect->second == std::string_view::npos) return std::nullopt;
    rects += svg.substr(rect->first, rect->second - rect->first);
    from = rect->second;
  }
  if (rects.empty()) return std::nullopt;

  const std::string head = blacken_hex_colours(header);
  return std::pair{head + blacken_hex_colours(path_el) + "</svg>", head + blacken_hex_colours(rects) + "</svg>"};
}

namespace {

class BrandLayers final : public ui::AssetSource {
 public:
  explicit BrandLayers(std::shared_ptr<ui::AssetSource> inner) : inner_(std::move(inner)) {}

  core::Result<std::optional<std::string>> load(const std::string& path) override {
    const bool shape = path == "brand/mark-shape.svg";
    if (shape || path == "brand/mark-face.svg") {
      // `layers_` is written only in here, so threads loading at the same time wait and then read
      // a settled value. A failed split is not tried again.
      std::call_once(split_once_, [this] {
        auto mark = inner_->load("brand/mark.svg");
        if (mark && *mark) layers_ = split_brand_mark(**mark);
      });
      if (layers_) return std::optional<std::string>(shape ? layers_->first : layers_->second);
    }
    return inner_->load(path);
  }
  core::Result<std::vector<std::string>> list(const std::string& prefix) override { return inner_->list(prefix); }

 private:
  std::shared_ptr<ui::AssetSource> inner_;
  std::once_flag split_once_;
  std::optional<std::pair<std::string, std::string>> layers_;
};

}  // namespace

std::shared_ptr<ui::AssetSource> with_brand_layers(std::shared_ptr<ui::AssetSource> inner) {
  return std::make_shared<BrandLayers>(std::move(inner));
}

std::shared_ptr<ui::AssetSource> asset_source() {
  // The static keeps one instance for the process, so its callers share a single split.
  static const std::shared_ptr<ui::AssetSource> source = with_brand_layers(views::ui::embedded_assets());
  return source;
}

}  // namespace assets
