#include "views/rich_text/rich_text_field.hpp"

#include <algorithm>
#include <cmath>

#include "core/text.hpp"
#include "theme/theme.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/kit/theme.hpp"
#include "views/blocks/look.hpp"
#include "views/rich_text/rich_text_keys.hpp"
#include "views/model/text_utils/text_utils.hpp"

namespace views::rich_text {

using state::rich::Mark;
using state::rich::RichText;

namespace {

bool is_cont(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t utf16_units(char32_t c) { return c >= 0x10000 ? 2 : 1; }

ui::Hsla tone_color(const theme::ThemeColors& c, state::blocks::TextTone tone) {
  switch (tone) {
    case state::blocks::TextTone::Fg: return ui::hsla(c.fg());
    case state::blocks::TextTone::FgSubtle: return ui::hsla(c.fg_subtle());
    case state::blocks::TextTone::FgFaint: return ui::hsla(c.fg_faint());
    case state::blocks::TextTone::FgMuted: break;
  }
  return ui::hsla(c.fg_muted());
}

// The field's text area: a layout leaf whose height the field works out from its width in the
// same layout pass (a width change shows the right number of rows at once), painted like a canvas
// and skipped while out of sight.
// What one frame of a field draws: its text laid out for the width it was given, and the
// selection's rectangles or the caret's bar, relative to the field's top left.
struct RichFieldFrame {
  std::shared_ptr<const ui::TextLayout> layout;
  std::vector<ui::Bounds> selection;
  std::optional<ui::Bounds> caret;
};

class RichFieldElement : public ui::Element, public ui::Styled<RichFieldElement> {
 public:
  using Prepaint = std::function<RichFieldFrame(ui::Bounds, ui::Window&, ui::App&)>;
  using Paint = std::function<void(ui::Bounds, const RichFieldFrame&, ui::Window&)>;
  RichFieldElement(ui::WeakView<RichField> field, float line_height, Prepaint prepaint, Paint paint)
      : field_(std::move(field)), line_height_(line_height), prepaint_(std::move(prepaint)), paint_(std::move(paint)) {}
  ui::LayoutId request_layout(ui::Window& window) override {
    auto field = field_;
    const float lh = line_height_;
    return window.layout_engine().add_measured(
        style_,
        [field, lh, &window](ui::KnownSize known, ui::AvailableSize available) {
          // A field removed since this frame was built keeps one line at the width on offer.
          const auto view = field.upgrade();
          if (!view) {
            const float w = known.width.value_or(
                available.width.kind == ui::AvailableSpace::Kind::Definite ? available.width.value : 0);
            return ui::Size{w, lh};
          }
          return view->read(window.app()).measure(known.width, available.width, window);
        },
        ui::MeasureUses{.available_width = true, .available_height = false, .natural_when_room = false});
  }
  // Lays the text out for the bounds' width, hands the lines and the bounds to the field (which
  // its caret moves and hit tests read until the next frame) and places the caret or selection.
  void prepaint(ui::Bounds bounds, ui::Window& window) override { frame_ = prepaint_(bounds, window, window.app()); }
  void paint(ui::Bounds bounds, ui::Window& window) override {
    if (frame_.layout) paint_(bounds, frame_, window);
  }
  const ui::Style* own_style() const override { return &style_; }

 private:
  ui::WeakView<RichField> field_;
  float line_height_;
  Prepaint prepaint_;
  Paint paint_;
  RichFieldFrame frame_;
};

}  // namespace

std::pair<std::size_t, std::size_t> convert_to_utf16_range(std::string_view text, std::size_t a, std::size_t b) {
  auto one = [&](std::size_t at) {
    at = std::min(at, text.size());
    std::size_t units = 0;
    for (std::size_t i = 0; i < at;) units += utf16_units(core::decode_utf8(text, i));
    return units;
  };
  return {one(a), one(b)};
}

std::pair<std::size_t, std::size_t> convert_from_utf16_range(std::string_view text, std::size_t a, std::size_t b) {
  if (text.empty()) return {0, 0};
  auto one = [&](std::size_t target) {
    std::size_t units = 0, i = 0;
    while (i < text.size() && units < target) units += utf16_units(core::decode_utf8(text, i));
    return i;
  };
  return {one(a), one(b)};
}

std::shared_ptr<const void> SavePins::pin() {
  ++epoch_;
  if (!pinned()) kept_->clear();  // no save reads what was kept
  return kept_;
}

bool SavePins::pinned() const {
  if (kept_.use_count() != 1) return true;
  // A save let go after reading: its reads come before what is written next.
  std::atomic_thread_fence(std::memory_order_acquire);
  return false;
}

void SavePins::keep(std::shared_ptr<const RichText> text) { kept_->push_back(std::move(text)); }

std::vector<const SharedRichText*> SavePins::take_moved() { return std::exchange(moved_, {}); }

SharedRichText::~SharedRichText() {
  if (text_ && held()) pins_->keep(std::move(text_));
}

void SharedRichText::move_aside() {
  auto copy = std::make_shared<RichText>(*text_);
  pins_->keep(std::exchange(text_, std::move(copy)));
  made_at_ = pins_->epoch();
  pins_->moved(this);
}

SharedRichText& SharedRichText::operator=(RichText text) {
  if (held()) {
    pins_->keep(std::exchange(text_, std::make_shared<RichText>(std::move(text))));
    made_at_ = pins_->epoch();
    pins_->moved(this);
  } else {
    *text_ = std::move(text);
  }
  return *this;
}

RichText& SharedRichText::edit() {
  if (held()) move_aside();
  return *text_;
}

void SharedRichText::share_with(std::shared_ptr<SavePins> pins) {
  pins_ = std::move(pins);
  // Taken by none of its saves yet.
  made_at_ = pins_ ? pins_->epoch() : 0;
}

RichField::RichField(RichText text, RichTextStyle style, ui::Window& window, ui::Context<RichField>& cx)
    : content_(std::move(text)), style_(style) {
  // Focus moves while a field is being updated (it focuses itself); the report waits for the
  // end of the effect cycle.
  focus_observer_ = window.observe_focus(focus_handle_, [weak = cx.weak_view()](bool in, ui::Window& w, ui::App& app) {
    const ui::WindowHandle handle = w.handle();
    app.defer([weak, in, handle](ui::App& a) {
      ui::Window* win = a.window(handle);
      if (!win) return;
      (void)weak.update_in(a, *win, [&](RichField& f, ui::Context<RichField>& fcx) {
        f.typing_run_open_ = false;
        f.emit(RichFieldEvent::of(in ? RichFieldEvent::Kind::Focused : RichFieldEvent::Kind::Blurred), fcx);
        fcx.notify();
      });
    });
  });
}

RichTextStyle style_for_block_kind(const state::blocks::BlockKind& kind, float zoom) {
  using Tag = state::blocks::BlockKind::Tag;
  const std::uint8_t tag = kind.tag == Tag::Table ? state::blocks::kCodeLike : static_cast<std::uint8_t>(kind.tag);
  const std::uint8_t payload = kind.tag == Tag::Heading ? kind.level : (kind.checked ? 1 : 0);
  const auto text = state::blocks::block_text_style(tag, payload, zoom);
  return {text.font_size, text.line_height, text.font_weight, text.tone, kind.tag == Tag::Code || kind.tag == Tag::Table};
}

ui::View<RichField> RichField::create(const state::blocks::BlockKind& kind, RichText text, ui::Window& window,
                                      ui::App& app) {
  const RichTextStyle style = style_for_block_kind(kind, theme::ui_zoom_factor(app));
  return app.new_view<RichField>([&](ui::Context<RichField>& fcx) { return RichField(std::move(text), style, window, fcx); });
}

std::size_t RichField::clamp_offset(std::size_t offset) const {
  offset = std::min(offset, content_->text.size());
  while (offset > 0 && offset < content_->text.size() && is_cont(content_->text[offset])) --offset;
  return offset;
}

void RichField::emit(RichFieldEvent event, ui::Context<RichField>& cx) { cx.emit(std::move(event)); }

void RichField::changed(ui::Context<RichField>& cx) {
  emit(RichFieldEvent::of(RichFieldEvent::Kind::Changed), cx);
  cx.notify();
}

void RichField::push_undo_snapshot(bool typing) {
  // Typing that follows typing joins the open undo step; anything else starts a new one.
  if (!(typing && typing_run_open_)) {
    undo_stack_.push_back(UndoSnapshot{*content_, selected_range_});
    if (undo_stack_.size() > kUndoLimit) undo_stack_.erase(undo_stack_.begin());
    redo_stack_.clear();
  }
  typing_run_open_ = typing;
}

void RichField::select(std::size_t s, std::size_t e, bool reversed, ui::Context<RichField>& cx) {
  s = clamp_offset(s);
  e = clamp_offset(e);
  selected_range_.start = std::min(s, e);
  selected_range_.end = std::max(s, e);
  selection_reversed_ = reversed && selected_range_.start != selected_range_.end;
  cx.notify();
}

void RichField::move_caret(std::size_t to, bool extend, ui::Context<RichField>& cx) {
  typing_run_open_ = false;
  to = clamp_offset(to);
  if (!extend) return select(to, to, false, cx);
  const std::size_t anchor = selection_reversed_ ? selected_range_.end : selected_range_.start;
  select(anchor, to, to < anchor, cx);
}

void RichField::set_content(RichText text, ui::Context<RichField>& cx) {
  content_ = std::move(text);
  marked_range_.reset();
  selected_range_.start = std::min(selected_range_.start, content_->text.size());
  selected_range_.end = std::min(selected_range_.end, content_->text.size());
  selected_range_.start = clamp_offset(selected_range_.start);
  selected_range_.end = clamp_offset(selected_range_.end);
  typing_run_open_ = false;
  cx.notify();
}

void RichField::replace_range(std::size_t s, std::size_t e, std::string_view text, bool typing,
                              ui::Context<RichField>& cx) {
  s = clamp_offset(s);
  e = clamp_offset(std::max(s, e));
  push_undo_snapshot(typing);
  std::vector<Mark> marks;
  if (!style_.code && !skip_inherited_marks_) marks = state::rich::marks_for_insertion_at(*content_, s);
  skip_inherited_marks_ = false;
  state::rich::replace_range(content_.edit(), s, e, text, marks);
  std::size_t caret = s + text.size();
  if (!text.empty() && typing && !style_.code) {
    const auto [applied, at] = state::rich::apply_markup_shortcut(content_.edit(), caret);
    if (applied) {
      caret = at;
      skip_inherited_marks_ = true;
    }
  }
  selected_range_.start = selected_range_.end = caret;
  selection_reversed_ = false;
  changed(cx);
}

void RichField::replace_text_in_range(std::size_t s, std::size_t e, std::string_view text,
                                      const std::vector<Mark>& marks, ui::Context<RichField>& cx) {
  s = clamp_offset(s);
  e = clamp_offset(std::max(s, e));
  push_undo_snapshot(false);
  skip_inherited_marks_ = false;
  state::rich::replace_range(content_.edit(), s, e, text, marks);
  selected_range_.start = selected_range_.end = s + text.size();
  selection_reversed_ = false;
  changed(cx);
}

void RichField::replace_range_with_rich_text(std::size_t s, std::size_t e, const RichText& fragment,
                                        ui::Context<RichField>& cx) {
  s = clamp_offset(s);
  e = clamp_offset(std::max(s, e));
  push_undo_snapshot(false);
  auto [head, rest] = state::rich::split_at(*content_, s);
  auto tail = state::rich::split_at(rest, e - s).second;
  state::rich::append_rich_text(head, fragment);
  const std::size_t caret = head.text.size();
  state::rich::append_rich_text(head, tail);
  content_ = std::move(head);
  marked_range_.reset();
  selected_range_.start = selected_range_.end = caret;
  selection_reversed_ = false;
  changed(cx);
}

void RichField::insert_mention(std::size_t s, std::size_t e, std::string_view label, const Mark& mark,
                               ui::Context<RichField>& cx) {
  // The typed trigger and query become "@" and the marked name; the blank after it ends the
  // mention, so what is typed next is plain text.
  RichText fragment{"@" + std::string(label) + " ", {}};
  state::rich::add_mark(fragment, 1, 1 + label.size(), mark);
  replace_range_with_rich_text(s, e, fragment, cx);
}

void RichField::insert_wiki_link(std::size_t s, std::size_t e, std::string_view name, ui::Context<RichField>& cx) {
  RichText fragment{std::string(name) + " ", {}};
  state::rich::add_mark(fragment, 0, name.size(), Mark::link("wiki:" + std::string(name)));
  replace_range_with_rich_text(s, e, fragment, cx);
}

namespace {

// A clipboard item's text as a field holds it, or none when the item has no text. Text copied on
// Windows ends its lines with CR LF; a field's lines end with LF alone.
std::optional<std::string> field_text_of(const ui::ClipboardItem& item) {
  const auto clip = item.text();
  if (!clip || clip->empty()) return std::nullopt;
  std::string text = core::lossy_utf8(*clip);
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return text;
}

}  // namespace

void RichField::paste_clipboard_text(ui::ClipboardItem item, ui::Window&, ui::Context<RichField>& cx) {
  auto text = field_text_of(item);
  if (!text) return;
  // The paste takes the place of a composition under way (the text the user was composing is
  // what they meant to put there), else of the selection; the composition ends, its bytes gone.
  // It goes in as typing does, so a markup shortcut it ends with is applied as a typed one is.
  const auto [s, e] = marked_range_.value_or(std::pair{selected_range_.start, selected_range_.end});
  marked_range_.reset();
  replace_range(s, e, *text, true, cx);
}

void RichField::focus_at(std::size_t offset, ui::Window& window, ui::Context<RichField>& cx) {
  // A caret placed from outside ends a composition (its range would no longer be where the input
  // method thinks it is) and a drag under way (the next move of the held button would carry the
  // selection off from where it was put).
  marked_range_.reset();
  is_selecting_ = false;
  move_caret(offset, false, cx);
  // Focus here is the window's own (it neither raises nor activates it), so an inactive window
  // takes it too: keys sent to it without activation (an automation driver, a display without a
  // window manager) then reach the caret placed for them.
  if (!focus_handle_.is_focused(window)) {
    focus_handle_.focus(window);
    window.refresh();
  }
}

void RichField::select_range_and_focus(std::size_t s, std::size_t e, ui::Window& window, ui::Context<RichField>& cx) {
  focus_at(s, window, cx);
  // The ends keep their order: the caret goes to `e`, before `s` when it is the smaller.
  select(s, e, clamp_offset(e) < clamp_offset(s), cx);
}

void RichField::enter_from_below(float x, ui::Window& window, ui::Context<RichField>& cx) { caret_at_x(x, true, window, cx); }
void RichField::enter_from_above(float x, ui::Window& window, ui::Context<RichField>& cx) { caret_at_x(x, false, window, cx); }

void RichField::set_plain(std::string_view text, ui::Context<RichField>& cx) { set_content(RichText{std::string(text), {}}, cx); }

void RichField::set_rich_and_place_caret(RichText text, std::size_t caret, ui::Window& window, ui::Context<RichField>& cx) {
  set_content(std::move(text), cx);
  focus_at(caret, window, cx);
}

void RichField::merge_into(const RichText& rest, std::size_t junction, ui::Window& window, ui::Context<RichField>& cx) {
  RichText joined = *content_;
  state::rich::append_rich_text(joined, rest);
  set_rich_and_place_caret(std::move(joined), junction, window, cx);
  // The joined block is gone: every step of this field keeps its text after the junction, or an
  // undo here would lose it. The steps' selections lie before the junction and stay as they are.
  for (auto* stack : {&undo_stack_, &redo_stack_})
    for (UndoSnapshot& s : *stack) state::rich::append_rich_text(s.content, rest);
}

void RichField::split_off_history(std::string_view tail) {
  if (tail.empty()) return;
  for (auto* stack : {&undo_stack_, &redo_stack_}) {
    // Newest last: keep the newest steps that end with the tail, back to the first that does not.
    std::size_t keep_from = stack->size();
    while (keep_from > 0 && std::string_view((*stack)[keep_from - 1].content.text).ends_with(tail)) --keep_from;
    stack->erase(stack->begin(), stack->begin() + static_cast<std::ptrdiff_t>(keep_from));
    for (UndoSnapshot& s : *stack) {
      const std::size_t head = s.content.text.size() - tail.size();
      s.content = state::rich::split_at(s.content, head).first;
      s.selected_range.start = std::min(s.selected_range.start, head);
      s.selected_range.end = std::min(s.selected_range.end, head);
    }
  }
}

void RichField::delete_range(std::size_t s, std::size_t e, ui::Context<RichField>& cx) { replace_text_in_range(s, e, "", {}, cx); }

void RichField::delete_command_text(std::size_t s, std::size_t e, ui::Context<RichField>& cx) {
  if (e > s + 1) delete_range(s + 1, e, cx);
}

void RichField::replace_range_with_text(std::size_t s, std::size_t e, std::string_view text, ui::Context<RichField>& cx) {
  replace_text_in_range(s, e, text, {}, cx);
}

void RichField::insert_text_at(std::size_t at, std::string_view text, ui::Context<RichField>& cx) {
  replace_text_in_range(at, at, text, {}, cx);
}

void RichField::apply_block_shortcut(std::size_t n, const state::blocks::BlockKind& kind, ui::Context<RichField>& cx) {
  using Tag = state::blocks::BlockKind::Tag;
  state::rich::RichText rt = *content_;
  state::rich::replace_range(rt, 0, std::min(n, rt.text.size()), "", {});
  // A code block shows its text as typed; a divider has none.
  if (kind.tag == Tag::Code) rt.spans.clear();
  if (kind.tag == Tag::Divider) rt = {};
  set_content(std::move(rt), cx);
}

void RichField::store_layout(std::shared_ptr<const ui::TextLayout> layout, ui::Bounds bounds, std::uint64_t frame) {
  painted_frame_ = frame;
  last_layout_ = std::move(layout);
  last_bounds_ = bounds;
}

void RichField::caret_at_x(float x, bool last_line, ui::Window& window, ui::Context<RichField>& cx) {
  std::size_t at = last_line ? content_->text.size() : 0;
  const auto layout = whole_layout(window);
  if (layout && !layout->lines.empty()) {
    const auto& line = last_line ? layout->lines.back() : layout->lines.front();
    at = layout->index_for_point({x, line.y + layout->line_height / 2});
  }
  focus_at(at, window, cx);
}

namespace {
// Texts shorter than this are laid out whole, whoever works in them: it costs little.
constexpr std::size_t kFirstLinesOnlyBytes = 16384;
// The lines laid out go up in steps of this many, so that a scroll seldom lays the text out again.
constexpr std::size_t kShapedLinesStep = 128;
// Nor past this height from the field's top: deeper in, the whole text is laid out, in the pieces
// typing into it keeps.
constexpr float kMostFirstLinesHeight = 16000;
}  // namespace

std::size_t RichField::lines_to_shape(ui::Window& window) const {
  if (content_->text.size() < kFirstLinesOnlyBytes || focus_handle_.is_focused(window) || ai_anchor_ ||
      selected_range_.start != selected_range_.end || marked_range_)
    return 0;
  const float lh = std::max(1.0f, style_.line_height);
  const float screen = std::max(window.viewport_size().height, 200.0f);
  const float top = painted_frame_ ? last_bounds_.origin.y : 0.0f;
  const float reach = 2 * screen - top;
  if (reach > kMostFirstLinesHeight) return 0;
  const auto lines = static_cast<std::size_t>(std::max(0.0f, reach) / lh) + 1;
  return (lines / kShapedLinesStep + 1) * kShapedLinesStep;
}

std::shared_ptr<const ui::TextLayout> RichField::whole_layout(ui::Window& window) const {
  if (!last_layout_ || !last_layout_->clamped || shaped_lines_ == 0 || content_->text.empty()) return last_layout_;
  ui::TextLayoutRequest whole = layout_request(window.app(), last_bounds_.size.width);
  whole.max_lines = 0;
  return window.app().text_system().layout(whole);
}

void RichField::set_text_style(RichTextStyle style, ui::Context<RichField>& cx) {
  if (style == style_) return;
  style_ = style;
  cx.notify();
}

void RichField::set_placeholder(std::string placeholder, ui::Context<RichField>& cx) {
  if (placeholder == placeholder_) return;
  placeholder_ = std::move(placeholder);
  cx.notify();
}

void RichField::set_option_byte(std::uint8_t option, ui::Context<RichField>&) {
  // Read by the key actions as they run: nothing drawn depends on it.
  slash_menu_open_ = option != 0;
}

void RichField::enter_ai_prompt(ui::Context<RichField>& cx) {
  if (ai_anchor_) return;
  ai_anchor_ = true;
  cx.notify();
}

void RichField::leave_ai_prompt(ui::Context<RichField>& cx) {
  if (!ai_anchor_) return;
  ai_anchor_ = false;
  cx.notify();
}

void RichField::undo(ui::Context<RichField>& cx) { step_history(undo_stack_, redo_stack_, cx); }

void RichField::redo(ui::Context<RichField>& cx) { step_history(redo_stack_, undo_stack_, cx); }

// Undo and redo are one move between the two stacks: the state now goes onto `to`, the last of
// `from` becomes the field's.
void RichField::step_history(std::vector<UndoSnapshot>& from, std::vector<UndoSnapshot>& to,
                             ui::Context<RichField>& cx) {
  if (from.empty()) return;
  to.push_back(UndoSnapshot{*content_, selected_range_});
  UndoSnapshot s = std::move(from.back());
  from.pop_back();
  content_ = std::move(s.content);
  selected_range_ = s.selected_range;
  // The caret keeps its side; a composition would name bytes of a text that is gone, so it ends.
  marked_range_.reset();
  typing_run_open_ = false;
  changed(cx);
}

void RichField::toggle_mark(Mark mark, ui::Context<RichField>& cx) {
  if (selected_range_.start == selected_range_.end || style_.code) return;
  push_undo_snapshot(false);
  state::rich::toggle_mark(content_.edit(), selected_range_.start, selected_range_.end, mark);
  changed(cx);
}

// ---- the text-input interface ----

std::optional<ui::Utf16Selection> RichField::selected_text_range(ui::Window&, ui::Context<RichField>&) {
  const auto [a, b] = convert_to_utf16_range(content_->text, selected_range_.start, selected_range_.end);
  return ui::Utf16Selection{{a, b}, selection_reversed_};
}

std::optional<ui::Utf16Range> RichField::marked_text_range(ui::Window&, ui::Context<RichField>&) {
  if (!marked_range_) return std::nullopt;
  const auto [a, b] = convert_to_utf16_range(content_->text, marked_range_->first, marked_range_->second);
  return ui::Utf16Range{a, b};
}

std::optional<std::string> RichField::text_for_range(ui::Utf16Range range, std::optional<ui::Utf16Range>& adjusted,
                                                     ui::Window&, ui::Context<RichField>&) {
  return text_for_utf16_range(range, adjusted);
}

std::optional<std::string> RichField::text_for_utf16_range(ui::Utf16Range range,
                                                           std::optional<ui::Utf16Range>& adjusted) const {
  auto [s, e] = convert_from_utf16_range(content_->text, std::min(range.start, range.end), std::max(range.start, range.end));
  const auto [a, b] = convert_to_utf16_range(content_->text, s, e);
  adjusted = ui::Utf16Range{a, b};
  return content_->text.substr(s, e - s);
}

void RichField::replace_text_in_range(std::optional<ui::Utf16Range> range, std::string_view text, ui::Window&,
                                      ui::Context<RichField>& cx) {
  std::size_t s = selected_range_.start, e = selected_range_.end;
  if (range) std::tie(s, e) = convert_from_utf16_range(content_->text, std::min(range->start, range->end), std::max(range->start, range->end));
  else if (marked_range_) std::tie(s, e) = *marked_range_;
  marked_range_.reset();
  replace_range(s, e, text, true, cx);
}

void RichField::replace_and_mark_text_in_range(std::optional<ui::Utf16Range> range, std::string_view text,
                                               std::optional<ui::Utf16Range> selected, ui::Window& window,
                                               ui::Context<RichField>& cx) {
  replace_and_mark_text(range, text, selected, window, cx);
}

void RichField::replace_and_mark_text(std::optional<ui::Utf16Range> range, std::string_view text,
                                      std::optional<ui::Utf16Range> selected, ui::Window&, ui::Context<RichField>& cx) {
  std::size_t s = selected_range_.start, e = selected_range_.end;
  if (range) std::tie(s, e) = convert_from_utf16_range(content_->text, std::min(range->start, range->end), std::max(range->start, range->end));
  else if (marked_range_) std::tie(s, e) = *marked_range_;
  s = clamp_offset(s);
  e = clamp_offset(std::max(s, e));
  state::rich::replace_range(content_.edit(), s, e, text, state::rich::marks_for_insertion_at(*content_, s));
  if (!text.empty()) marked_range_ = std::pair{s, s + text.size()};
  else marked_range_.reset();
  if (selected) {
    const std::size_t units = convert_to_utf16_range(text, text.size(), text.size()).first;
    const std::size_t base = convert_to_utf16_range(content_->text, s, s).first;
    const auto [a, b] = convert_from_utf16_range(content_->text, base + std::min(selected->start, units),
                                                 base + std::min(selected->end, units));
    selected_range_.start = std::min(a, b);
    selected_range_.end = std::max(a, b);
  } else {
    selected_range_.start = selected_range_.end = s + text.size();
  }
  selection_reversed_ = false;
  changed(cx);
}

void RichField::unmark_text(ui::Window&, ui::Context<RichField>& cx) {
  marked_range_.reset();
  cx.notify();
}

std::optional<ui::Bounds> RichField::bounds_for_range(ui::Utf16Range range, ui::Window& window,
                                                      ui::Context<RichField>&) {
  return bounds_for_utf16_range(range, window);
}

std::optional<ui::Bounds> RichField::bounds_for_utf16_range(ui::Utf16Range range, ui::Window& window) const {
  if (!last_layout_ || last_layout_->lines.empty()) return std::nullopt;
  const auto [s, e] = convert_from_utf16_range(content_->text, std::min(range.start, range.end), std::max(range.start, range.end));
  const ui::Point a = last_layout_->position_for_index(s);
  const ui::Point b = last_layout_->position_for_index(e);
  const float unit = theme::ui_zoom_factor(window.app());
  const float left = last_bounds_.origin.x + a.x;
  // Never narrower than a hairline, an empty range or one whose end lies left of its start included.
  const float right = last_bounds_.origin.x + b.x;
  return ui::Bounds{{left, last_bounds_.origin.y + a.y}, {std::max(right, left + unit) - left, last_layout_->line_height}};
}

std::optional<std::size_t> RichField::character_index_for_point(ui::Point point, ui::Window&, ui::Context<RichField>&) {
  return utf16_index_at_point(point);
}

std::optional<std::size_t> RichField::utf16_index_at_point(ui::Point point) const {
  if (!last_layout_ || last_layout_->lines.empty()) return std::nullopt;
  const auto at = last_layout_->exact_index_for_point(point - last_bounds_.origin);
  if (!at) return std::nullopt;
  const std::size_t byte = clamp_offset(*at);
  return convert_to_utf16_range(content_->text, byte, byte).first;
}

std::optional<ui::Bounds> RichField::caret_bounds() const {
  if (!last_layout_) {
    if (!content_->text.empty() || last_bounds_.size.width <= 0) return std::nullopt;
    return ui::Bounds{last_bounds_.origin, {1, style_.line_height}};
  }
  const ui::Point p = last_layout_->position_for_index(caret());
  return ui::Bounds{{last_bounds_.origin.x + p.x, last_bounds_.origin.y + p.y}, {1, last_layout_->line_height}};
}

std::optional<std::size_t> find_index_at_point(const RichField& field, ui::Point point) {
  if (!field.last_layout_ || field.last_layout_->lines.empty()) return std::nullopt;
  return field.clamp_offset(field.last_layout_->index_for_point(point - field.last_bounds_.origin));
}

// ---- lines ----

std::size_t RichField::line_of(std::size_t offset) const {
  if (!last_layout_ || last_layout_->lines.empty()) return 0;
  std::size_t line = 0;
  for (std::size_t i = 0; i < last_layout_->lines.size(); ++i)
    if (last_layout_->lines[i].start <= offset) line = i;
  // A caret at the end of a wrapped line belongs to it, not to the next one's start.
  return line;
}

std::pair<std::size_t, std::size_t> RichField::visual_line_bounds() const {
  if (!last_layout_ || last_layout_->lines.empty()) return {0, content_->text.size()};
  const auto& line = last_layout_->lines[line_of(caret())];
  // A line that a line break ends stops before it: End must not put the caret on the next line.
  std::size_t end = clamp_offset(line.end);
  const std::size_t start = clamp_offset(line.start);
  if (end > start && content_->text[end - 1] == '\n') --end;
  return {start, end};
}

std::optional<std::pair<std::size_t, float>> RichField::vertical_neighbour_index(bool down) const {
  const bool up = !down;
  if (!last_layout_ || last_layout_->lines.empty()) return std::nullopt;
  const std::size_t c = caret();
  const std::size_t line = line_of(c);
  if ((up && line == 0) || (!up && line + 1 >= last_layout_->lines.size())) return std::nullopt;
  const float x = last_layout_->position_for_index(c).x;
  const auto& target = last_layout_->lines[up ? line - 1 : line + 1];
  return std::pair{clamp_offset(last_layout_->index_for_point({x, target.y + last_layout_->line_height / 2})), x};
}

void RichField::vertical(bool up, bool extend, ui::Context<RichField>& cx) {
  if (const auto next = vertical_neighbour_index(!up)) {
    // A caret moved to another row types with the marks found there.
    if (!extend) skip_inherited_marks_ = false;
    return move_caret(next->first, extend, cx);
  }
  if (extend) return move_caret(up ? 0 : content_->text.size(), true, cx);
  const float x = last_layout_ ? last_layout_->position_for_index(caret()).x : 0.0f;
  emit(RichFieldEvent::vertical(up, x), cx);
}

void RichField::copy(ui::Window& window) {
  if (selected_range_.start == selected_range_.end) return;
  window.app().clipboard().write_text(content_->text.substr(selected_range_.start, selected_range_.end - selected_range_.start));
}

void RichField::cut(ui::Window& window, ui::Context<RichField>& cx) {
  if (selected_range_.start == selected_range_.end) return;
  copy(window);
  replace_range(selected_range_.start, selected_range_.end, "", false, cx);
}

void RichField::paste(ui::Window& window, ui::Context<RichField>& cx) {
  const auto item = window.app().clipboard().read();
  if (!item) return;
  const auto text = field_text_of(*item);
  if (!text) return;
  // Pasted text goes in as it was copied: "**x**" stays as written, where typing it would bold x.
  replace_range(selected_range_.start, selected_range_.end, *text, false, cx);
}

void RichField::on_mouse_down(const ui::MouseDownEvent& ev, ui::Window& w, ui::Context<RichField>& cx) {
  const auto at = find_index_at_point(*this, ev.position);
  const bool follow = ev.modifiers.control || ev.modifiers.platform || !focus_handle_.is_focused(w);
  // Only a press on a link's own glyphs follows it: beside the text (past a line that ends
  // in a link) the press places the caret as anywhere else.
  const auto hit = follow && last_layout_ ? last_layout_->exact_index_for_point(ev.position - last_bounds_.origin) : std::nullopt;
  if (hit) {
    for (const auto& span : content_->spans) {
      if (span.mark.kind == Mark::Kind::Link && span.start <= *hit && *hit < span.end) {
        w.stop_propagation();
        emit(RichFieldEvent::link(span.mark.target), cx);
        return;
      }
    }
  }
  focus_handle_.focus(w);
  if (ev.click_count >= 2) {
    // The word under the pointer, from the start of the word that ends at or after the
    // character there; on the space between two words, both words.
    const std::string_view t = content_->text;
    const std::size_t position = at.value_or(t.size());
    const std::size_t after = position < t.size() ? ui::kit::next_boundary(t, position) : t.size();
    const std::size_t start =
        views::rich_text::strip_trailing_word(views::rich_text::trim_end_non_alphanumeric(t.substr(0, after))).size();
    const std::size_t end = std::max(start, views::rich_text::next_word_end(t, position));
    return select(start, end, false, cx);
  }
  is_selecting_ = true;
  // A caret placed by a click types with the marks found there.
  if (!ev.modifiers.shift) skip_inherited_marks_ = false;
  move_caret(at.value_or(content_->text.size()), ev.modifiers.shift, cx);
}

// ---- drawing ----

std::optional<ui::TextRun> next_text_run(TextRunWalk& walk, const std::vector<state::rich::MarkSpan>& spans,
                                         const TextRunSettings& settings, const ui::Look& look) {
  const auto& c = look.c();
  while (auto styled = state::rich::next_styled_run(walk, spans)) {
    const std::size_t a = styled->start, b = styled->end;
    const float hairline = look.zoomed(1.0f);
    const ui::Hsla link = ui::hsla(c.accent_bright());
    ui::TextRun run;
    run.len = b - a;
    run.font = ui::Font{settings.family, settings.weight, ui::FontStyle::Normal};
    run.color = settings.color;
    bool code = false, linked = false, struck = false;
    for (const Mark& m : settings.draws_marks ? styled->marks : std::vector<Mark>{}) {
      switch (m.kind) {
        case Mark::Kind::Bold: run.font.weight = ui::FontWeight{ui::FontWeight::kBold}; break;
        case Mark::Kind::Italic: run.font.style = ui::FontStyle::Italic; break;
        case Mark::Kind::Strike: struck = true; break;
        case Mark::Kind::Code: code = true; break;
        case Mark::Kind::Link: linked = true; break;
      }
    }
    if (struck) {
      run.strikethrough = ui::Decoration{hairline, ui::hsla(c.fg_subtle())};
      run.color = ui::hsla(c.fg_subtle());
    }
    if (linked) {
      run.color = link;
      run.underline = ui::Decoration{hairline, link.scale_alpha(0.4f)};
    }
    if (code) {
      run.font.family = settings.mono_family;
      if (!linked) run.color = ui::hsla(c.fg());
      run.background = ui::hsla(c.control_active());
    }
    const auto& marked = settings.marked_range;
    if (marked && marked->first <= a && b <= marked->second && marked->first < marked->second)
      run.underline = ui::Decoration{hairline, settings.color};
    return run;
  }
  return std::nullopt;
}

std::vector<ui::TextRun> RichField::build_text_runs(ui::App& app) const {
  const ui::Look look(app);
  const auto& c = look.c();
  const ui::kit::Theme& kit = ui::kit::theme(app);
  const std::string family = style_.code ? kit.mono_font_family : kit.font_family;
  const ui::Hsla color = tone_color(c, style_.color);
  std::vector<ui::TextRun> out;
  // A composition is underlined on its own, so its ends cut the runs like any mark's.
  auto bounds = state::rich::collect_span_boundaries(*content_);
  if (marked_range_) {
    for (const std::size_t at : {marked_range_->first, marked_range_->second})
      if (at <= content_->text.size()) bounds.push_back(at);
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  }
  const TextRunSettings settings{family, kit.mono_font_family, ui::FontWeight{static_cast<int>(style_.weight)}, color,
                                 marked_range_, !style_.code};
  TextRunWalk walk{bounds};
  while (auto run = next_text_run(walk, content_->spans, settings, look)) out.push_back(std::move(*run));
  if (out.empty()) {
    ui::TextRun run;
    run.font = ui::Font{family, ui::FontWeight{static_cast<int>(style_.weight)}, ui::FontStyle::Normal};
    run.color = color;
    out.push_back(run);
  }
  return out;
}

ui::TextLayoutRequest RichField::layout_request(ui::App& app, std::optional<float> width) const {
  ui::TextLayoutRequest req;
  req.font_size = style_.font_size;
  req.line_height = style_.line_height;
  req.wrap_width = width;
  if (content_->text.empty()) {
    req.text = placeholder_;
    const ui::Look look(app);
    auto runs_ = build_text_runs(app);
    runs_.front().len = placeholder_.size();
    runs_.front().color = ui::hsla(look.c().fg_faint());
    req.runs = {runs_.front()};
  } else {
    req.text = content_->text;
    req.runs = build_text_runs(app);
    req.max_lines = shaped_lines_;
  }
  return req;
}

std::vector<RichFieldLine> RichField::layout_lines(float width, ui::Window& window) const {
  std::vector<RichFieldLine> out;
  ui::TextLayoutRequest request = layout_request(window.app(), width);
  if (request.text.empty()) {
    // Neither text nor placeholder: one space in the placeholder's run, so the field has a row.
    request.text = " ";
    request.runs.front().len = 1;
    request.runs.resize(1);
  }
  const auto layout = window.app().text_system().layout(request);
  const std::string_view text = layout->text;
  for (const auto& row : layout->lines) {
    // A row that does not start the text or follow a line feed goes on the line before it.
    const bool continues = !out.empty() && row.start > 0 && row.start <= text.size() && text[row.start - 1] != '\n';
    if (continues) {
      out.back().wraps.push_back(row.start);
      out.back().end = row.end;
    } else {
      const float top = out.empty() ? 0 : out.back().top + static_cast<float>(out.back().wraps.size() + 1) * style_.line_height;
      out.push_back({row.start, row.end, top, {}});
    }
  }
  return out;
}

ui::Size RichField::measure(std::optional<float> known_width, ui::AvailableSpace available_width,
                            ui::Window& window) const {
  const float width = known_width ? *known_width
                      : available_width.kind == ui::AvailableSpace::Kind::Definite
                          ? available_width.value
                          : ui::Look(window.app()).zoomed(10000);
  const float lh = style_.line_height;
  const auto lines = layout_lines(width, window);
  float height = lines.empty() ? 0 : lines.back().top + static_cast<float>(lines.back().wraps.size() + 1) * lh;
  if (shaped_lines_ > 0 && !content_->text.empty()) {
    // Only the first lines were laid out: the rest of the text takes as many rows a byte as they.
    const auto layout = window.app().text_system().layout(layout_request(window.app(), width));
    if (layout->clamped && !layout->lines.empty() && layout->lines.back().end > 0) {
      const auto done = static_cast<float>(layout->lines.back().end);
      const auto rest = static_cast<float>(content_->text.size()) - done;
      height += std::ceil(rest * static_cast<float>(layout->lines.size()) / done) * lh;
    }
  }
  return {width, std::max(lh, height)};
}

ui::AnyElement RichField::render(ui::Window& window, ui::Context<RichField>& cx) {
  ui::App& app = cx.app();
  const ui::Look look(app);
  const auto& c = look.c();
  const float lh = style_.line_height;

  const bool focused = focus_handle_.is_focused(window);
  const bool show_selection = (focused || ai_anchor_) && selected_range_.start != selected_range_.end;
  shaped_lines_ = lines_to_shape(window);
  const ui::TextLayoutRequest request = layout_request(app, std::nullopt);
  const bool empty = content_->text.empty();
  const std::size_t sel_a = selected_range_.start, sel_b = selected_range_.end, caret_at = caret();
  const ui::Hsla selection = ui::hsla(c.accent()).scale_alpha(0.3f);
  const ui::Hsla caret_color = ui::hsla(c.fg());
  const float caret_width = look.zoomed(1.5f);
  const ui::FocusHandle focus = focus_handle_;
  auto weak = cx.weak_view();
  auto prepaint = [=](ui::Bounds b, ui::Window& w, ui::App& a) mutable {
    ui::TextLayoutRequest req = request;
    req.wrap_width = b.size.width;
    RichFieldFrame frame;
    frame.layout = a.text_system().layout(req);
    const auto& layout = frame.layout;
    const float row = layout->line_height;
    auto rect = [](float x, float y, float width, float height) { return ui::Bounds{{x, y}, {width, height}}; };
    if (show_selection && !empty) {
      // At most three rectangles: the rest of the start row, the whole rows between, and the end
      // row up to the end.
      const ui::Point p0 = layout->position_for_index(std::min(sel_a, sel_b));
      const ui::Point p1 = layout->position_for_index(std::max(sel_a, sel_b));
      if (p0.y == p1.y) {
        frame.selection.push_back(rect(p0.x, p0.y, p1.x - p0.x, row));
      } else {
        frame.selection.push_back(rect(p0.x, p0.y, std::max(0.0f, b.size.width - p0.x), row));
        if (p1.y - (p0.y + row) >= row) frame.selection.push_back(rect(0, p0.y + row, b.size.width, p1.y - (p0.y + row)));
        frame.selection.push_back(rect(0, p1.y, p1.x, row));
      }
    }
    if (focused && !show_selection) {
      // A steady bar, a whole row tall, so that the caret is where the next character goes.
      const ui::Point p = empty ? ui::Point{} : layout->position_for_index(caret_at);
      frame.caret = rect(p.x, p.y, caret_width, row);
    }
    (void)weak.update_in(a, w, [&](RichField& f, ui::Context<RichField>&) {
      // The placeholder is laid out in place of an empty text, and there is no text to map.
      f.store_layout(empty ? nullptr : layout, b, w.frame_count());
      // Scrolled on towards the end of the lines laid out: more of them with the next frame.
      if (req.max_lines > 0 && layout->clamped) {
        const std::size_t wanted = f.lines_to_shape(w);
        if (wanted == 0 || wanted > req.max_lines)
          a.defer([weak](ui::App& aa) { (void)weak.update(aa, [](RichField&, ui::Context<RichField>& fcx) { fcx.notify(); }); });
      }
    });
    return frame;
  };
  auto paint = [selection, caret_color](ui::Bounds b, const RichFieldFrame& frame, ui::Window& w) {
    auto fill = [&](const ui::Bounds& r, ui::Hsla color) {
      w.paint_quad(ui::draw::Quad{r.translated(b.origin), {}, ui::Fill(color), {}, {}, ui::BorderStyle::Solid});
    };
    for (const auto& r : frame.selection) fill(r, selection);
    w.paint_text(b.origin, frame.layout);
    if (frame.caret) fill(*frame.caret, caret_color);
  };

  auto root = ui::div()
                  .w_full()
                  .min_w(ui::px(0))
                  .cursor(ui::Cursor::IBeam)
                  .track_focus(focus_handle_)
                  .key_context("RichField")
                  .child(RichFieldElement(weak, lh, std::move(prepaint), std::move(paint)).w_full());
  if (focused) {
    // Typed text reaches the field also while its text is out of sight (a block just made below
    // the page's edge), which is not painted: the handler goes in with every frame.
    root = std::move(root).relative().child(
        ui::canvas([weak, focus](ui::Bounds, ui::Window& w, ui::App&) {
          w.handle_input(focus, std::make_shared<ui::ViewInputHandler<RichField>>(weak));
        })
            .absolute()
            .top(ui::px(0))
            .left(ui::px(0))
            .w(ui::px(0))
            .h(ui::px(0)));
  }
  install_actions(root, cx);
  return ui::AnyElement(selection_mouse_handlers(std::move(root), cx));
}

ui::Div selection_mouse_handlers(ui::Div root, ui::Context<RichField>& cx) {
  root = std::move(root).on_mouse_down(
      ui::MouseButton::Left, cx.listener([](RichField& f, const ui::MouseDownEvent& ev, ui::Window& w,
                                            ui::Context<RichField>& fcx) { f.on_mouse_down(ev, w, fcx); }));
  root = std::move(root).on_mouse_move(
      cx.listener([](RichField& f, const ui::MouseMoveEvent& ev, ui::Window&, ui::Context<RichField>& fcx) {
        if (ev.pressed_button != ui::MouseButton::Left || !f.is_selecting_) return;
        if (const auto at = find_index_at_point(f, ev.position)) f.move_caret(*at, true, fcx);
      }));
  // The drag ends wherever the button comes up, inside the field or out of it.
  auto release = [](RichField& f, const ui::MouseUpEvent&, ui::Window&, ui::Context<RichField>&) { f.is_selecting_ = false; };
  root = std::move(root).on_mouse_up(ui::MouseButton::Left, cx.listener(release));
  return std::move(root).on_mouse_up_out(ui::MouseButton::Left, cx.listener(release));
}

void RichField::install_actions(ui::Div& root, ui::Context<RichField>& cx) {
  using Cx = ui::Context<RichField>;
  using K = RichFieldEvent::Kind;
  auto on = [&]<typename A>(auto f) {
    root = std::move(root).on_action<A>(
        cx.listener([f](RichField& field, const A& a, ui::Window& w, Cx& fcx) { f(field, a, w, fcx); }));
  };
  auto menu_key = [](RichField& f, SlashMenuKey key, Cx& fcx) {
    f.emit(RichFieldEvent::menu(key), fcx);
  };
  auto erase_back = [](RichField& f, bool word, Cx& fcx) {
    if (f.selected_range_.start != f.selected_range_.end) return f.replace_range(f.selected_range_.start, f.selected_range_.end, "", false, fcx);
    if (f.selected_range_.start == 0) return f.emit(RichFieldEvent::of(K::BackspaceAtStart), fcx);
    const std::size_t from = word ? views::rich_text::word_start_before(f.content_->text, f.selected_range_.start)
                                  : ui::kit::prev_boundary(f.content_->text, f.selected_range_.start);
    f.replace_range(from, f.selected_range_.start, "", false, fcx);
  };
  on.operator()<rich_field::Backspace>([menu_key, erase_back](RichField& f, const auto&, ui::Window&, Cx& fcx) {
    if (f.slash_menu_open_ && f.selected_range_.start == f.selected_range_.end && f.selected_range_.start > 0 && f.content_->text[f.selected_range_.start - 1] == '/')
      return menu_key(f, SlashMenuKey::Backspace, fcx);
    erase_back(f, false, fcx);
  });
  on.operator()<rich_field::WordBackspace>(
      [erase_back](RichField& f, const auto&, ui::Window&, Cx& fcx) { erase_back(f, true, fcx); });
  on.operator()<rich_field::Delete>([](RichField& f, const auto&, ui::Window&, Cx& fcx) {
    if (f.selected_range_.start != f.selected_range_.end) return f.replace_range(f.selected_range_.start, f.selected_range_.end, "", false, fcx);
    if (f.selected_range_.end >= f.content_->text.size()) return;
    f.replace_range(f.selected_range_.end, ui::kit::next_boundary(f.content_->text, f.selected_range_.end), "", false, fcx);
  });
  auto horizontal = [](RichField& f, bool left, bool word, bool extend, Cx& fcx) {
    // A character step collapses a selection to its edge; a word step goes from the caret.
    if (!extend && !word && f.selected_range_.start != f.selected_range_.end)
      return f.move_caret(left ? f.selected_range_.start : f.selected_range_.end, false, fcx);
    const std::string& t = f.content_->text;
    const std::size_t c = f.caret();
    // A word step passes the punctuation and spaces next to the caret and then the letters and
    // digits of the word, as deleting by word does.
    const std::size_t to = left ? (word ? views::rich_text::word_start_before(t, c) : ui::kit::prev_boundary(t, c))
                                : (word ? views::rich_text::next_word_end(t, c) : ui::kit::next_boundary(t, c));
    f.move_caret(to, extend, fcx);
  };
  on.operator()<rich_field::Left>([horizontal](RichField& f, const auto&, ui::Window&, Cx& fcx) { horizontal(f, true, false, false, fcx); });
  on.operator()<rich_field::Right>([horizontal](RichField& f, const auto&, ui::Window&, Cx& fcx) { horizontal(f, false, false, false, fcx); });
  on.operator()<rich_field::SelectLeft>([horizontal](RichField& f, const auto&, ui::Window&, Cx& fcx) { horizontal(f, true, false, true, fcx); });
  on.operator()<rich_field::SelectRight>([horizontal](RichField& f, const auto&, ui::Window&, Cx& fcx) { horizontal(f, false, false, true, fcx); });
  on.operator()<rich_field::WordLeft>([horizontal](RichField& f, const auto&, ui::Window&, Cx& fcx) { horizontal(f, true, true, false, fcx); });
  on.operator()<rich_field::WordRight>([horizontal](RichField& f, const auto&, ui::Window&, Cx& fcx) { horizontal(f, false, true, false, fcx); });
  on.operator()<rich_field::SelectWordLeft>([horizontal](RichField& f, const auto&, ui::Window&, Cx& fcx) { horizontal(f, true, true, true, fcx); });
  on.operator()<rich_field::SelectWordRight>([horizontal](RichField& f, const auto&, ui::Window&, Cx& fcx) { horizontal(f, false, true, true, fcx); });
  auto line_end = [](RichField& f, bool start, bool extend, Cx& fcx) {
    const auto [first, end] = f.visual_line_bounds();
    // Home and End type with the marks found where they land.
    if (!extend) f.skip_inherited_marks_ = false;
    f.move_caret(start ? first : end, extend, fcx);
  };
  on.operator()<rich_field::Home>([line_end](RichField& f, const auto&, ui::Window&, Cx& fcx) { line_end(f, true, false, fcx); });
  on.operator()<rich_field::End>([line_end](RichField& f, const auto&, ui::Window&, Cx& fcx) { line_end(f, false, false, fcx); });
  on.operator()<rich_field::SelectHome>([line_end](RichField& f, const auto&, ui::Window&, Cx& fcx) { line_end(f, true, true, fcx); });
  on.operator()<rich_field::SelectEnd>([line_end](RichField& f, const auto&, ui::Window&, Cx& fcx) { line_end(f, false, true, fcx); });
  on.operator()<rich_field::Up>([menu_key](RichField& f, const auto&, ui::Window&, Cx& fcx) {
    if (f.slash_menu_open_) return menu_key(f, SlashMenuKey::Up, fcx);
    f.vertical(true, false, fcx);
  });
  on.operator()<rich_field::Down>([menu_key](RichField& f, const auto&, ui::Window&, Cx& fcx) {
    if (f.slash_menu_open_) return menu_key(f, SlashMenuKey::Down, fcx);
    f.vertical(false, false, fcx);
  });
  on.operator()<rich_field::SelectUp>([](RichField& f, const auto&, ui::Window&, Cx& fcx) { f.vertical(true, true, fcx); });
  on.operator()<rich_field::SelectDown>([](RichField& f, const auto&, ui::Window&, Cx& fcx) { f.vertical(false, true, fcx); });
  auto select_all = [](RichField& f, Cx& fcx) { f.select(0, f.content_->text.size(), false, fcx); };
  on.operator()<rich_field::SelectAll>([select_all](RichField& f, const auto&, ui::Window&, Cx& fcx) { select_all(f, fcx); });
  on.operator()<rich_field::Copy>([](RichField& f, const auto&, ui::Window& w, Cx&) { f.copy(w); });
  on.operator()<rich_field::Cut>([](RichField& f, const auto&, ui::Window& w, Cx& fcx) { f.cut(w, fcx); });
  on.operator()<rich_field::Paste>([](RichField& f, const auto&, ui::Window& w, Cx& fcx) { f.paste(w, fcx); });
  on.operator()<rich_field::Undo>([](RichField& f, const auto&, ui::Window&, Cx& fcx) { f.undo(fcx); });
  on.operator()<rich_field::Redo>([](RichField& f, const auto&, ui::Window&, Cx& fcx) { f.redo(fcx); });
  on.operator()<ui::kit::input::SelectAll>([select_all](RichField& f, const auto&, ui::Window&, Cx& fcx) { select_all(f, fcx); });
  on.operator()<ui::kit::input::Copy>([](RichField& f, const auto&, ui::Window& w, Cx&) { f.copy(w); });
  on.operator()<ui::kit::input::Cut>([](RichField& f, const auto&, ui::Window& w, Cx& fcx) { f.cut(w, fcx); });
  on.operator()<ui::kit::input::Paste>([](RichField& f, const auto&, ui::Window& w, Cx& fcx) { f.paste(w, fcx); });
  on.operator()<ui::kit::input::Undo>([](RichField& f, const auto&, ui::Window&, Cx& fcx) { f.undo(fcx); });
  on.operator()<ui::kit::input::Redo>([](RichField& f, const auto&, ui::Window&, Cx& fcx) { f.redo(fcx); });
  on.operator()<rich_field::Enter>([menu_key](RichField& f, const auto&, ui::Window&, Cx& fcx) {
    if (f.slash_menu_open_) return menu_key(f, SlashMenuKey::Choose, fcx);
    // A line break typed in code is typing: it joins the run of the letters around it.
    if (f.style_.code) return f.replace_range(f.selected_range_.start, f.selected_range_.end, "\n", true, fcx);
    if (f.selected_range_.start != f.selected_range_.end) f.replace_range(f.selected_range_.start, f.selected_range_.end, "", false, fcx);
    f.typing_run_open_ = false;
    f.emit(RichFieldEvent::enter(f.caret()), fcx);
  });
  on.operator()<rich_field::Newline>([](RichField& f, const auto&, ui::Window&, Cx& fcx) {
    f.replace_range(f.selected_range_.start, f.selected_range_.end, "\n", true, fcx);
  });
  on.operator()<rich_field::Bold>([](RichField& f, const auto&, ui::Window&, Cx& fcx) { f.toggle_mark(Mark::bold(), fcx); });
  on.operator()<rich_field::Italic>([](RichField& f, const auto&, ui::Window&, Cx& fcx) { f.toggle_mark(Mark::italic(), fcx); });
  on.operator()<rich_field::Strike>([](RichField& f, const auto&, ui::Window&, Cx& fcx) { f.toggle_mark(Mark::strike(), fcx); });
  on.operator()<rich_field::Code>([](RichField& f, const auto&, ui::Window&, Cx& fcx) { f.toggle_mark(Mark::code(), fcx); });
  on.operator()<rich_field::Indent>([menu_key](RichField& f, const auto&, ui::Window&, Cx& fcx) {
    if (f.slash_menu_open_) return menu_key(f, SlashMenuKey::Choose, fcx);
    f.emit(RichFieldEvent::indent(false), fcx);
  });
  on.operator()<rich_field::Outdent>([](RichField& f, const auto&, ui::Window&, Cx& fcx) {
    f.emit(RichFieldEvent::indent(true), fcx);
  });
  on.operator()<rich_field::Escape>([menu_key](RichField& f, const auto&, ui::Window&, Cx& fcx) {
    if (f.slash_menu_open_) return menu_key(f, SlashMenuKey::Close, fcx);
    f.emit(RichFieldEvent::of(K::Escape), fcx);
  });
  on.operator()<rich_field::Submit>([](RichField& f, const auto&, ui::Window&, Cx& fcx) { f.emit(RichFieldEvent::of(K::Submit), fcx); });
  on.operator()<rich_field::WriteWithAi>([](RichField& f, const auto&, ui::Window&, Cx& fcx) {
    f.emit(RichFieldEvent::of(K::WriteWithAi), fcx);
  });
}

}  // namespace views::rich_text
