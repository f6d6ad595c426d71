#include "ui/kit/markdown.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/log.hpp"
#include "ui/image.hpp"
#include "ui/services.hpp"
#include "ui/kit/button.hpp"

namespace ui::kit {

const std::string* CustomBlock::attribute(std::string_view key) const {
  for (const auto& [k, v] : attributes)
    if (k == key) return &v;
  return nullptr;
}

MarkdownStyle MarkdownStyle::defaults(App& app) {
  const Theme& t = theme(app);
  const auto& c = t.colors;
  MarkdownStyle s;
  const float base = t.text_size;
  s.heading_size = [base](int level) {
    static constexpr float kScale[] = {1.75f, 1.4f, 1.2f, 1.05f, 1.0f, 0.9f};
    return base * kScale[std::clamp(level, 1, 6) - 1];
  };
  s.heading_color = c.foreground;
  s.code_block.background = Fill(c.secondary);
  s.code_block.padding = Edges<float>{t.rem(0.75f), t.rem(1), t.rem(0.75f), t.rem(1)};
  s.scroll_block.corner_radius = t.radius / 2;
  s.scroll_block.scroll_x = true;
  s.table_header.background = Fill(c.secondary);
  s.table_header.text_color = c.foreground;
  s.table_header.font_weight = FontWeight{FontWeight::kSemibold};
  s.quote.border_color = c.border;
  s.quote.border_width = 3;
  s.quote.padding = Edges<float>{0, 0, 0, t.rem(0.875f)};
  s.quote.text_color = c.muted_foreground;
  s.link_color = c.link;
  s.inline_code_background = c.secondary;
  s.rule_color = c.border;
  s.table_border = c.border;
  s.muted_color = c.muted_foreground;
  s.accent_color = c.primary;
  s.mono_family = t.mono_font_family;
  return s;
}

// ---- RichText ----

TextLayoutRequest RichText::request(std::optional<float> width) const {
  TextLayoutRequest r;
  r.text = text_;
  r.runs = runs_;
  r.font_size = font_size_;
  r.line_height = line_height_;
  if (!nowrap_) r.wrap_width = width;
  return r;
}

LayoutId RichText::request_layout(Window& w) {
  TextSystem* ts = &w.app().text_system();
  measured_.clear();
  return w.layout_engine().add_measured(style_, [this, ts](KnownSize known, AvailableSize avail) {
    std::optional<float> width = known.width;
    if (!width) {
      if (avail.width.is_definite()) width = avail.width.value;
      else if (avail.width.kind == AvailableSpace::Kind::MinContent) width = 0.0f;
    }
    if (nowrap_) width.reset();
    // Nested containers ask the same questions many times per frame; answer from here.
    for (const auto& [w, size] : measured_)
      if (w == width) return size;
    const Size size = ts->layout(request(width))->size();
    if (measured_.size() < 6) measured_.emplace_back(width, size);
    return size;
  }, MeasureUses{.available_width = true, .available_height = false, .natural_when_room = true,
                 .width_follows_height = false});
}

namespace {
float caret_x(const Carets& carets, std::size_t index) {
  for (const auto& [i, x] : carets)
    if (i >= index) return x;
  return carets.empty() ? 0 : carets.back().second;
}

struct LinkPress {
  std::optional<std::size_t> link;
};
}  // namespace

void RichText::prepaint(Bounds bounds, Window& w) {
  layout_ = w.app().text_system().layout(request(bounds.size.width + 0.5f));
  fragments_.clear();
  hitboxes_.clear();
  if (links_.empty() || !on_link_) return;
  for (std::size_t row = 0; row < layout_->lines.size(); ++row) {
    const auto& line = layout_->lines[row];
    for (std::size_t li = 0; li < links_.size(); ++li) {
      const std::size_t s = std::max(links_[li].start, line.start), e = std::min(links_[li].end, line.end);
      if (s >= e) continue;
      // Only the lines a link crosses have their carets worked out.
      const Carets& carets = layout_->carets(row);
      const float x0 = caret_x(carets, s), x1 = caret_x(carets, e);
      fragments_.emplace_back(li, Bounds{{bounds.left() + x0, bounds.top() + line.y}, {x1 - x0, layout_->line_height}});
    }
  }
  std::vector<std::pair<std::size_t, HitboxId>> boxes;
  for (const auto& [li, b] : fragments_) {
    hitboxes_.push_back(w.insert_hitbox(b, false));
    boxes.emplace_back(li, hitboxes_.back());
  }
  auto press = w.element_state_ptr<LinkPress>(w.global_id(id_));
  std::vector<std::string> urls;
  for (const auto& l : links_) urls.push_back(l.url);
  w.on_mouse_event([boxes = std::move(boxes), urls = std::move(urls), on_link = on_link_, press](
                       const PlatformInput& input, DispatchPhase phase, Window& w, App& app) {
    if (phase != DispatchPhase::Bubble || !w.propagating()) return;
    auto hovered = [&]() -> std::optional<std::size_t> {
      for (const auto& [li, hb] : boxes)
        if (w.is_hovered(hb)) return li;
      return std::nullopt;
    };
    if (const auto* down = std::get_if<MouseDownEvent>(&input)) {
      if (down->button != MouseButton::Left) return;
      press->link = hovered();
      if (press->link) w.stop_propagation();
    } else if (const auto* up = std::get_if<MouseUpEvent>(&input)) {
      if (up->button != MouseButton::Left) return;
      const auto pressed = std::exchange(press->link, std::nullopt);
      if (pressed && hovered() == pressed) {
        w.stop_propagation();
        on_link(urls[*pressed], w, app);
      }
    }
  });
}

void RichText::paint(Bounds bounds, Window& w) {
  for (HitboxId hb : hitboxes_) w.set_cursor_style(Cursor::PointingHand, hb);
  if (!layout_ || !bounds.intersects(w.content_mask())) return;
  w.paint_text(bounds.origin, layout_);
}

std::vector<std::pair<std::size_t, Bounds>> RichText::link_bounds() const { return fragments_; }

// ---- parsing ----

namespace {

using Doc = std::shared_ptr<cmark_node>;

Doc parse_markdown(const std::string& text) {
  static std::once_flag once;
  std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
  std::unique_ptr<cmark_parser, void (*)(cmark_parser*)> parser(cmark_parser_new(CMARK_OPT_VALIDATE_UTF8),
                                                                 cmark_parser_free);
  for (const char* name : {"table", "strikethrough", "autolink", "tasklist"})
    if (auto* ext = cmark_find_syntax_extension(name)) cmark_parser_attach_syntax_extension(parser.get(), ext);
  cmark_parser_feed(parser.get(), text.data(), text.size());
  return Doc(cmark_parser_finish(parser.get()), cmark_node_free);
}

struct ParsedDoc {
  std::string text;
  Doc doc;
};

std::string_view type_name(cmark_node* n) {
  const char* s = cmark_node_get_type_string(n);
  return s ? std::string_view(s) : std::string_view();
}

std::string literal(cmark_node* n) {
  const char* s = cmark_node_get_literal(n);
  return s ? std::string(s) : std::string();
}

// Raw HTML is never interpreted: its tags are dropped and its text kept.
std::string strip_tags(std::string_view html) {
  std::string out;
  bool in_tag = false;
  for (char ch : html) {
    if (ch == '<') in_tag = true;
    else if (ch == '>' && in_tag) in_tag = false;
    else if (!in_tag) out += ch;
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

bool is_line_break_tag(std::string_view html) {
  std::string t;
  for (char ch : html)
    if (ch != ' ' && ch != '/') t += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return t == "<br>";
}

// The look of a stretch of inline text.
struct TextSpec {
  std::string family;
  FontWeight weight;
  Hsla color;
  float size = 16;
  float line_height = 24;
};

// One paragraph's worth of text being gathered, plus the images and groups already cut off it.
struct Inlines {
  std::string text;
  std::vector<TextRun> runs;
  std::vector<TextLink> links;
};

struct Segment {
  enum class Kind : std::uint8_t { Text, Image } kind;
  Inlines text;
  AnyElement image;
};

class Builder {
 public:
  Builder(Window& w, const MarkdownStyle& ms, TextSpec body, std::string id, const MarkdownNodeCallback& on_node,
          const std::map<std::string, MarkdownBlockRenderer, std::less<>>& renderers,
          const MarkdownImageSource& image_source, const MarkdownLinkHandler& on_link,
          const MarkdownCellHandler& on_cell)
      : w_(w), app_(w.app()), t_(theme(w.app())), ms_(ms), body_(std::move(body)), id_(std::move(id)),
        on_node_(on_node), renderers_(renderers), image_source_(image_source), on_link_(on_link), on_cell_(on_cell) {}

  std::vector<AnyElement> blocks(cmark_node* parent, const TextSpec& spec) {
    std::vector<AnyElement> out;
    // Hostile nesting (thousands of quote or list levels) is shown flat past a depth.
    if (++block_depth_ > kMaxDepth) {
      --block_depth_;
      Inlines in;
      append(in, flat_text(parent), spec, {});
      if (!blank(in)) out.push_back(rich(std::move(in), spec));
      return out;
    }
    for (cmark_node* n = cmark_node_first_child(parent); n; n = cmark_node_next(n)) {
      AnyElement e = block(n, spec);
      if (e) out.push_back(std::move(e));
    }
    --block_depth_;
    return out;
  }

 private:
  static constexpr int kMaxDepth = 8;
  static constexpr int kMaxListDepth = 24;

  // The text of a subtree, walked without recursion.
  static std::string flat_text(cmark_node* root) {
    std::string out;
    std::unique_ptr<cmark_iter, void (*)(cmark_iter*)> it(cmark_iter_new(root), cmark_iter_free);
    cmark_event_type ev;
    while ((ev = cmark_iter_next(it.get())) != CMARK_EVENT_DONE) {
      cmark_node* n = cmark_iter_get_node(it.get());
      if (ev != CMARK_EVENT_ENTER) continue;
      const auto type = cmark_node_get_type(n);
      if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE) out += literal(n);
      else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) out += ' ';
      else if (type == CMARK_NODE_PARAGRAPH && !out.empty()) out += ' ';
    }
    return out;
  }

  std::string next_id(std::string_view what) { return id_ + "-" + std::string(what) + std::to_string(counter_++); }
  float rem(float r) const { return w_.rem_size() * r; }

  std::optional<MarkdownNode> describe(cmark_node* n) {
    MarkdownNode node;
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_PARAGRAPH: node.kind = MarkdownNode::Kind::Paragraph; break;
      case CMARK_NODE_HEADING:
        node.kind = MarkdownNode::Kind::Heading;
        node.heading_level = cmark_node_get_heading_level(n);
        break;
      case CMARK_NODE_CODE_BLOCK: {
        node.kind = MarkdownNode::Kind::CodeBlock;
        int length = 0, offset = 0;
        char fence = 0;
        node.fenced = cmark_node_get_fenced(n, &length, &offset, &fence) != 0;
        const char* info = cmark_node_get_fence_info(n);
        node.info = info ? info : "";
        node.literal = literal(n);
        break;
      }
      case CMARK_NODE_HTML_BLOCK:
        node.kind = MarkdownNode::Kind::HtmlBlock;
        node.literal = literal(n);
        break;
      case CMARK_NODE_BLOCK_QUOTE: node.kind = MarkdownNode::Kind::Quote; break;
      case CMARK_NODE_LIST: node.kind = MarkdownNode::Kind::List; break;
      case CMARK_NODE_ITEM: node.kind = MarkdownNode::Kind::Item; break;
      case CMARK_NODE_THEMATIC_BREAK: node.kind = MarkdownNode::Kind::Rule; break;
      default:
        if (type_name(n) == "table") {
          node.kind = MarkdownNode::Kind::Table;
          break;
        }
        return std::nullopt;
    }
    return node;
  }

  AnyElement block(cmark_node* n, const TextSpec& spec) {
    auto node = describe(n);
    if (!node) return {};
    if (on_node_) {
      if (auto custom = on_node_(*node)) {
        auto it = renderers_.find(custom->name);
        if (it != renderers_.end() && it->second) return it->second(*custom, w_, app_);
      }
    }
    switch (node->kind) {
      case MarkdownNode::Kind::Paragraph: return paragraph(n, spec);
      case MarkdownNode::Kind::Heading: return heading(n, node->heading_level, spec);
      case MarkdownNode::Kind::CodeBlock: return code_block(node->literal);
      case MarkdownNode::Kind::HtmlBlock: {
        std::string s = strip_tags(node->literal);
        if (s.empty()) return {};
        Inlines in;
        append(in, s, spec, {});
        return rich(std::move(in), spec);
      }
      case MarkdownNode::Kind::Quote: return quote(n, spec);
      case MarkdownNode::Kind::List: return list(n, spec);
      case MarkdownNode::Kind::Item: return div().flex_col().children(blocks(n, spec));
      case MarkdownNode::Kind::Table: return table(n, spec);
      case MarkdownNode::Kind::Rule: return div().id(next_id("rule")).w_full().h(px(1)).my(px(rem(0.25f))).bg(ms_.rule_color);
    }
    return {};
  }

  struct Marks {
    int depth = 0;
    bool bold = false, italic = false, strike = false, code = false;
    std::optional<std::string> link;
  };

  void append(Inlines& in, std::string_view s, const TextSpec& spec, const Marks& m,
              std::optional<std::string> family = std::nullopt) {
    if (s.empty()) return;
    TextRun run;
    run.len = s.size();
    run.font.family = family ? *family : (m.code ? ms_.mono_family : spec.family);
    run.font.weight = m.bold ? FontWeight{std::max(spec.weight.value, static_cast<int>(FontWeight::kSemibold))} : spec.weight;
    run.font.style = m.italic ? FontStyle::Italic : FontStyle::Normal;
    run.color = m.link ? ms_.link_color : spec.color;
    if (m.code) run.background = ms_.inline_code_background;
    if (m.strike) run.strikethrough = Decoration{};
    if (m.link) {
      if (!in.links.empty() && in.links.back().end == in.text.size() && in.links.back().url == *m.link)
        in.links.back().end += s.size();
      else
        in.links.push_back({in.text.size(), in.text.size() + s.size(), *m.link});
    }
    if (!in.runs.empty() && in.runs.back().font == run.font && in.runs.back().color == run.color &&
        in.runs.back().background == run.background && in.runs.back().strikethrough == run.strikethrough)
      in.runs.back().len += run.len;
    else
      in.runs.push_back(std::move(run));
    in.text += s;
  }

  void inlines(cmark_node* parent, const TextSpec& spec, Marks m, std::vector<Segment>& out) {
    if (m.depth > kMaxDepth) {
      append(out.back().text, flat_text(parent), spec, m);
      return;
    }
    ++m.depth;
    for (cmark_node* n = cmark_node_first_child(parent); n; n = cmark_node_next(n)) {
      Inlines& cur = out.back().text;
      switch (cmark_node_get_type(n)) {
        case CMARK_NODE_TEXT: append(cur, literal(n), spec, m); break;
        case CMARK_NODE_SOFTBREAK: append(cur, " ", spec, m); break;
        case CMARK_NODE_LINEBREAK: append(cur, "\n", spec, m); break;
        case CMARK_NODE_CODE: {
          Marks code = m;
          code.code = true;
          // Thin spaces inside the shaded stretch keep the code off its edges. The first is one
          // that does not break: a line may end before the code, never inside its shading, which
          // would leave a sliver of it at the end of the line above.
          append(cur, "\u202f", spec, code, spec.family);
          append(cur, literal(n), spec, code);
          append(cur, "\u2009", spec, code, spec.family);
          break;
        }
        case CMARK_NODE_HTML_INLINE:
          if (is_line_break_tag(literal(n))) append(cur, "\n", spec, m);
          break;
        case CMARK_NODE_EMPH: {
          Marks e = m;
          e.italic = true;
          inlines(n, spec, e, out);
          break;
        }
        case CMARK_NODE_STRONG: {
          Marks s = m;
          s.bold = true;
          inlines(n, spec, s, out);
          break;
        }
        case CMARK_NODE_LINK: {
          Marks l = m;
          const char* url = cmark_node_get_url(n);
          l.link = url ? url : "";
          inlines(n, spec, l, out);
          break;
        }
        case CMARK_NODE_IMAGE: {
          const char* url = cmark_node_get_url(n);
          out.push_back({Segment::Kind::Image, {}, image(url ? url : "", flat_text(n), m.link, spec)});
          out.push_back({Segment::Kind::Text, {}, {}});
          break;
        }
        default:
          if (type_name(n) == "strikethrough") {
            Marks s = m;
            s.strike = true;
            inlines(n, spec, s, out);
          } else if (cmark_node_first_child(n)) {
            inlines(n, spec, m, out);
          }
          break;
      }
    }
  }

  AnyElement image(const std::string& url, const std::string& alt, const std::optional<std::string>& link,
                   const TextSpec& spec) {
    ImageSource src = image_source_ ? image_source_(url) : ImageSource::url(url);
    auto d = div().id(next_id("img")).flex_none().max_w(relative(1));
    // An image that cannot be had shows its description instead.
    if (load_image(src, w_).state == ImageLoadResult::State::Failed) {
      Inlines in;
      append(in, alt.empty() ? url : alt, TextSpec{spec.family, spec.weight, ms_.muted_color, spec.size, spec.line_height}, {});
      d = std::move(d).px(px(rem(0.375f))).rounded(px(4)).border(1).border_color(ms_.rule_color).child(rich(std::move(in), spec));
    } else {
      d = std::move(d).child(img(std::move(src)).max_w(relative(1)));
    }
    if (link && on_link_) {
      auto handler = on_link_;
      std::string target = *link;
      d = std::move(d).cursor_pointer().on_click([handler, target](const ClickEvent&, Window& w, App& a) {
        handler(target, w, a);
        w.stop_propagation();
      });
    }
    return d;
  }

  AnyElement rich(Inlines in, const TextSpec& spec) {
    RichText r(next_id("t"), std::move(in.text), std::move(in.runs), spec.size, spec.line_height);
    if (!in.links.empty() && on_link_) return std::move(r).links(std::move(in.links), on_link_);
    return r;
  }

  bool blank(const Inlines& in) const {
    return std::all_of(in.text.begin(), in.text.end(), [](char ch) { return ch == ' ' || ch == '\n'; });
  }

  // A paragraph's text as one element; images break it into text blocks and rows of images.
  AnyElement inline_block(cmark_node* n, const TextSpec& spec) {
    std::vector<Segment> segs;
    segs.push_back({Segment::Kind::Text, {}, {}});
    inlines(n, spec, {}, segs);
    std::vector<AnyElement> parts;
    std::optional<Div> images;
    auto flush_images = [&] {
      if (images) parts.push_back(std::move(*images));
      images.reset();
    };
    for (auto& s : segs) {
      if (s.kind == Segment::Kind::Image) {
        if (!images) images = div().flex_row().flex_wrap().items_center().gap(px(rem(0.25f)));
        images = std::move(*images).child(std::move(s.image));
        continue;
      }
      if (blank(s.text)) continue;
      flush_images();
      parts.push_back(rich(std::move(s.text), spec));
    }
    flush_images();
    if (parts.empty()) return {};
    if (parts.size() == 1) return std::move(parts[0]);
    return div().flex_col().gap(px(rem(0.5f))).children(std::move(parts));
  }

  AnyElement paragraph(cmark_node* n, const TextSpec& spec) { return inline_block(n, spec); }

  AnyElement heading(cmark_node* n, int level, const TextSpec& spec) {
    TextSpec h = spec;
    h.size = ms_.heading_size ? ms_.heading_size(level) : spec.size;
    h.line_height = std::round(h.size * 1.3f);
    h.weight = ms_.heading_weight;
    if (ms_.heading_color) h.color = *ms_.heading_color;
    AnyElement content = inline_block(n, h);
    if (!content) return {};
    auto d = div().id(next_id("h")).flex_col().pt(px(level <= 2 ? rem(0.5f) : rem(0.25f))).child(std::move(content));
    if (level <= 2) d = std::move(d).pb(px(rem(0.3f))).border_b(1).border_color(ms_.rule_color);
    return d;
  }

  Div apply(Div d, const BlockStyle& s) {
    if (s.background) d = std::move(d).bg(*s.background);
    if (s.padding) {
      d.style().padding = {px(s.padding->top), px(s.padding->right), px(s.padding->bottom), px(s.padding->left)};
    }
    if (s.corner_radius) d = std::move(d).rounded(px(*s.corner_radius));
    if (s.border_width && *s.border_width > 0) {
      d = std::move(d).border(*s.border_width);
      if (s.border_color) d = std::move(d).border_color(*s.border_color);
    }
    if (s.text_color) d = std::move(d).text_color(*s.text_color);
    if (s.font_weight) d = std::move(d).font_weight(s.font_weight->value);
    return d;
  }

  // The frame of wide blocks: rounded, and scrolling sideways when its content is wider.
  // Code blocks fill the width; tables are as wide as their columns, up to the width.
  AnyElement scroll_frame(Div inner, std::string id, std::optional<Fill> bg, std::optional<Hsla> border, bool fill) {
    const BlockStyle& s = ms_.scroll_block;
    auto frame = div().id(id).flex_row().max_w(relative(1)).overflow_hidden();
    frame = fill ? std::move(frame).w_full() : std::move(frame).self_start();
    if (bg) frame = std::move(frame).bg(*bg);
    if (border) frame = std::move(frame).border(1).border_color(*border);
    frame = apply(std::move(frame), s);
    if (s.scroll_x) {
      const ScrollHandle& handle = w_.element_state<ScrollHandle>(w_.global_id(id + "#scroll"));
      frame = std::move(frame).overflow_x_scroll().track_scroll(handle);
    }
    inner = std::move(inner).flex_none();
    if (fill) inner = std::move(inner).min_w(relative(1));
    return std::move(frame).child(std::move(inner));
  }

  AnyElement code_block(std::string code) {
    while (!code.empty() && code.back() == '\n') code.pop_back();
    // Tabs show as four spaces.
    std::string shown;
    for (char ch : code) {
      if (ch == '\t') shown += "    ";
      else shown += ch;
    }
    const float size = body_.size * ms_.code_scale;
    TextSpec spec{ms_.mono_family, FontWeight{}, ms_.code_block.text_color.value_or(body_.color), size, std::round(size * 1.6f)};
    if (ms_.code_block.font_weight) spec.weight = *ms_.code_block.font_weight;
    // One text per line: code keeps its line breaks and never wraps.
    auto inner = apply(div().flex_col(), ms_.code_block);
    std::size_t start = 0;
    while (true) {
      const std::size_t nl = shown.find('\n', start);
      std::string line = shown.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Inlines in;
      append(in, line.empty() ? std::string(" ") : line, spec, {});
      inner = std::move(inner).child(RichText(next_id("code"), std::move(in.text), std::move(in.runs), spec.size, spec.line_height).nowrap());
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    return scroll_frame(std::move(inner), next_id("pre"), ms_.code_block.background, std::nullopt, true);
  }

  AnyElement quote(cmark_node* n, const TextSpec& spec) {
    TextSpec q = spec;
    if (ms_.quote.text_color) q.color = *ms_.quote.text_color;
    const BlockStyle& s = ms_.quote;
    auto body = div().flex_1().min_w(px(0)).flex_col().gap(rems(ms_.paragraph_gap)).children(blocks(n, q));
    if (s.padding) body.style().padding = {px(s.padding->top), px(s.padding->right), px(s.padding->bottom), px(s.padding->left)};
    auto d = div().id(next_id("quote")).flex_row().items_stretch();
    if (s.background) d = std::move(d).bg(*s.background);
    if (s.corner_radius) d = std::move(d).rounded(px(*s.corner_radius)).overflow_hidden();
    // The quote's border is the bar at its left.
    const float bar = s.border_width.value_or(0);
    if (bar > 0)
      d = std::move(d).child(div().flex_none().w(px(bar)).rounded(px(bar / 2)).bg(s.border_color.value_or(ms_.rule_color)));
    return std::move(d).child(std::move(body));
  }

  AnyElement task_box(bool checked, float size) {
    const Hsla accent = ms_.accent_color, muted = ms_.muted_color;
    const Hsla mark = t_.colors.primary_foreground;
    auto box = div().flex_none().size(px(size)).rounded(px(3));
    if (checked)
      return std::move(box).bg(accent).child(canvas([mark](Bounds b, Window& w, App&) { paint_check_mark(b.inset(1.5f), mark, w); }).size_full());
    return std::move(box).border(1.5f).border_color(muted);
  }

  // A list and the lists nested in it become one column of rows, each indented by its depth:
  // nesting adds no containers, so deep lists lay out as cheaply as flat ones.
  AnyElement list(cmark_node* n, const TextSpec& spec) {
    const bool tight = cmark_node_get_list_tight(n) != 0;
    std::vector<AnyElement> rows;
    list_rows(n, spec, 0, rows);
    return div().id(next_id("list")).flex_col().gap(px(tight ? rem(0.25f) : rem(ms_.paragraph_gap))).children(std::move(rows));
  }

  void list_rows(cmark_node* n, const TextSpec& spec, float indent, std::vector<AnyElement>& rows) {
    const bool ordered = cmark_node_get_list_type(n) == CMARK_ORDERED_LIST;
    const bool tight = cmark_node_get_list_tight(n) != 0;
    const int start = cmark_node_get_list_start(n);
    const bool paren = cmark_node_get_list_delim(n) == CMARK_PAREN_DELIM;
    const float gap = tight ? rem(0.25f) : rem(ms_.paragraph_gap);
    int count = 0;
    for (cmark_node* it = cmark_node_first_child(n); it; it = cmark_node_next(it)) ++count;
    const std::string widest = std::to_string(start + std::max(0, count - 1)) + ".";
    const float marker_w = ordered ? std::max(rem(1.25f), app_.text_system().text_width(widest, Font{spec.family, spec.weight, FontStyle::Normal}, spec.size) + rem(0.5f)) : rem(1.25f);
    ++depth_;
    const TextSpec muted{spec.family, spec.weight, ms_.muted_color, spec.size, spec.line_height};
    int index = 0;
    for (cmark_node* it = cmark_node_first_child(n); it; it = cmark_node_next(it), ++index) {
      auto node = describe(it);
      if (on_node_ && node) {
        if (auto custom = on_node_(*node)) {
          auto r = renderers_.find(custom->name);
          if (r != renderers_.end() && r->second) {
            rows.push_back(div().pl(px(indent)).child(r->second(*custom, w_, app_)));
            continue;
          }
        }
      }
      auto marker = div().flex_none().w(px(marker_w)).h(px(spec.line_height)).flex_row().items_center();
      if (type_name(it) == "tasklist") {
        const bool checked = cmark_gfm_extensions_get_tasklist_item_checked(it);
        marker = std::move(marker).child(task_box(checked, std::round(spec.size * 0.9f)));
      } else if (ordered) {
        Inlines in;
        append(in, std::to_string(start + index) + (paren ? ")" : "."), muted, {});
        marker = std::move(marker).justify_end().pr(px(rem(0.5f))).child(rich(std::move(in), spec));
      } else {
        static constexpr const char* kBullets[] = {"\u2022", "\u25E6", "\u25AA"};
        Inlines in;
        append(in, kBullets[(depth_ - 1) % 3], muted, {});
        marker = std::move(marker).justify_center().child(rich(std::move(in), spec));
      }
      // The item's blocks; a nested list ends the current row and adds its own rows below.
      std::optional<Div> mark = std::move(marker);
      std::vector<AnyElement> pending;
      auto flush = [&] {
        if (pending.empty() && !mark) return;
        auto lead = mark ? std::move(*mark) : div().flex_none().w(px(marker_w));
        mark.reset();
        auto body = div().flex_1().min_w(px(0)).flex_col().gap(px(gap)).children(std::move(pending));
        pending.clear();
        rows.push_back(div().flex_row().items_start().pl(px(indent)).child(std::move(lead)).child(std::move(body)));
      };
      for (cmark_node* c = cmark_node_first_child(it); c; c = cmark_node_next(c)) {
        if (cmark_node_get_type(c) == CMARK_NODE_LIST) {
          if (depth_ < kMaxListDepth) {
            flush();
            list_rows(c, spec, indent + marker_w, rows);
          } else {
            // Hostile nesting: the lists further in are one run of their text in this item.
            Inlines in;
            append(in, flat_text(c), spec, {});
            if (!blank(in)) pending.push_back(rich(std::move(in), spec));
          }
          continue;
        }
        AnyElement e = block(c, spec);
        if (e) pending.push_back(std::move(e));
      }
      flush();
    }
    --depth_;
  }

  AnyElement table(cmark_node* n, const TextSpec& spec) {
    const std::size_t cols = cmark_gfm_extensions_get_table_columns(n);
    const std::uint8_t* aligns = cmark_gfm_extensions_get_table_alignments(n);
    if (cols == 0) return {};
    const float padx = rem(0.75f), pady = rem(0.375f);
    struct Cell {
      Inlines in;
      TextSpec spec;
    };
    struct Row {
      bool header = false;
      std::vector<Cell> cells;
    };
    std::vector<Row> rows;
    TextSpec head = spec;
    if (ms_.table_header.text_color) head.color = *ms_.table_header.text_color;
    if (ms_.table_header.font_weight) head.weight = *ms_.table_header.font_weight;
    for (cmark_node* r = cmark_node_first_child(n); r; r = cmark_node_next(r)) {
      Row row;
      row.header = cmark_gfm_extensions_get_table_row_is_header(r) != 0;
      const TextSpec& cs = row.header ? head : spec;
      for (cmark_node* c = cmark_node_first_child(r); c && row.cells.size() < cols; c = cmark_node_next(c)) {
        std::vector<Segment> segs;
        segs.push_back({Segment::Kind::Text, {}, {}});
        inlines(c, cs, {}, segs);
        Cell cell{std::move(segs.front().text), cs};
        row.cells.push_back(std::move(cell));
      }
      while (row.cells.size() < cols) row.cells.push_back({{}, cs});
      rows.push_back(std::move(row));
    }
    // Columns as wide as their widest cell on one line, within limits; longer cells wrap.
    std::vector<float> widths(cols, rem(2));
    for (const auto& row : rows)
      for (std::size_t c = 0; c < cols; ++c) {
        const Cell& cell = row.cells[c];
        if (cell.in.text.empty()) continue;
        TextLayoutRequest req;
        req.text = cell.in.text;
        req.runs = cell.in.runs;
        req.font_size = cell.spec.size;
        req.line_height = cell.spec.line_height;
        widths[c] = std::max(widths[c], std::ceil(app_.text_system().layout(req)->width) + 1);
      }
    float total = 0;
    for (auto& wd : widths) {
      wd = std::min(wd, rem(22)) + 2 * padx;
      total += wd;
    }
    auto grid = div().flex_col().w(px(total));
    for (std::size_t ri = 0; ri < rows.size(); ++ri) {
      auto& row = rows[ri];
      auto line = div().flex_row().items_stretch();
      if (row.header && ms_.table_header.background) line = std::move(line).bg(*ms_.table_header.background);
      if (ri + 1 < rows.size()) line = std::move(line).border_b(1).border_color(ms_.table_border);
      for (std::size_t c = 0; c < cols; ++c) {
        auto cell = div().flex_none().w(px(widths[c])).px(px(padx)).py(px(pady)).flex_row();
        const char a = aligns ? static_cast<char>(aligns[c]) : 0;
        if (a == 'c') cell = std::move(cell).justify_center();
        else if (a == 'r') cell = std::move(cell).justify_end();
        if (c + 1 < cols) cell = std::move(cell).border_r(1).border_color(ms_.table_border);
        // An empty cell (a new table's) keeps a line's height, so that its row shows and can be clicked.
        if (!row.cells[c].in.text.empty()) cell = std::move(cell).child(rich(std::move(row.cells[c].in), row.cells[c].spec));
        else cell = std::move(cell).child(div().h(px(row.cells[c].spec.line_height)));
        if (on_cell_)
          cell = std::move(cell).on_click([handler = on_cell_, ri, c](const ClickEvent&, Window& w, App& a) {
            w.stop_propagation();
            handler(ri, c, w, a);
          });
        line = std::move(line).child(std::move(cell));
      }
      grid = std::move(grid).child(std::move(line));
    }
    return scroll_frame(std::move(grid), next_id("table"), std::nullopt, ms_.table_border, false);
  }

  Window& w_;
  App& app_;
  const Theme& t_;
  const MarkdownStyle& ms_;
  TextSpec body_;
  std::string id_;
  const MarkdownNodeCallback& on_node_;
  const std::map<std::string, MarkdownBlockRenderer, std::less<>>& renderers_;
  const MarkdownImageSource& image_source_;
  const MarkdownLinkHandler& on_link_;
  const MarkdownCellHandler& on_cell_;
  int counter_ = 0;
  int depth_ = 0;        // list nesting, for bullets
  int block_depth_ = 0;  // any block nesting
};

}  // namespace

bool is_web_link(std::string_view url) {
  auto starts = [&](std::string_view p) {
    if (url.size() < p.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://") || starts("mailto:");
}

AnyElement MarkdownView::build(Window& window) {
  App& app = window.app();
  if (!style_) style_ = MarkdownStyle::defaults(app);
  auto& parsed = window.element_state<ParsedDoc>(window.global_id(id_ + "#doc"));
  if (!parsed.doc || parsed.text != text_) {
    parsed.doc = parse_markdown(text_);
    parsed.text = text_;
  }
  TextStyle base = window.text_style();
  const bool own_line_height = text_style_.line_height.has_value() || base.line_height.has_value();
  base.refine(text_style_, window.rem_size());
  const float lh = own_line_height ? base.resolved_line_height() : std::round(base.font_size * 1.6f);
  TextSpec body{base.font.family, base.font.weight, base.color, base.font_size, lh};
  // Without a handler a link opens in the browser, for web and mail addresses only.
  MarkdownLinkHandler on_link = on_link_ ? on_link_ : [](const std::string& url, Window&, App& a) {
    if (!is_web_link(url)) return;
    if (auto r = a.services().opener->open_url(url); !r) core::log::warn("could not open {}: {}", url, r.error().message());
  };
  Builder b(window, *style_, body, id_, on_node_, renderers_, image_source_, on_link, on_cell_);
  auto d = div().id(id_).flex_col().w_full().gap(rems(style_->paragraph_gap));
  d.style().text = text_style_;
  return std::move(d).children(b.blocks(parsed.doc.get(), body));
}

}  // namespace ui::kit
