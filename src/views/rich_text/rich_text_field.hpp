#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/input_handler.hpp"
#include "ui/ui.hpp"
#include "views/blocks/look.hpp"
#include "views/model/blocks/blocks.hpp"
#include "views/model/blocks/markdown_blocks.hpp"
#include "views/model/rich/rich_text.hpp"

// The rich text field of one block: it edits its own `RichText` (typing, the input method,
// selection, marks, its own undo list) and tells its block editor, as `RichFieldEvent`s, about
// every change and every key that concerns more than its text (Enter, Backspace at its start, the
// arrows past its first or last line, Tab, Escape, a followed link, focus).
namespace views::rich_text {

class SharedRichText;

// What the fields of one block editor share with the saves it writes on another thread. A save
// takes every field's text where it lies, without a count a block (`pin`); while it reads, a field
// about to change a text the save may hold writes a copy instead, and the one it leaves (or a
// field's text as the field goes) is kept alive here until every save taken before is done.
class SavePins {
 public:
  // A new save: what it holds keeps the texts a field leaves from now on alive.
  std::shared_ptr<const void> pin();
  // Whether a save taken earlier may still be reading.
  bool pinned() const;
  // Saves taken so far; a text made since the last one is in none of them.
  std::uint64_t epoch() const { return epoch_; }
  // A text a save may still read, left by its field.
  void keep(std::shared_ptr<const state::rich::RichText> text);
  // The fields whose text moved to a new place since the last call.
  std::vector<const SharedRichText*> take_moved();
  void moved(const SharedRichText* field) { moved_.push_back(field); }

 private:
  std::shared_ptr<std::vector<std::shared_ptr<const state::rich::RichText>>> kept_ =
      std::make_shared<std::vector<std::shared_ptr<const state::rich::RichText>>>();
  std::uint64_t epoch_ = 0;
  std::vector<const SharedRichText*> moved_;
};

// A field's text. Taken by a save (`SavePins`), it is never changed in place while that save may
// read it: the change goes to a copy, and the field's text lies elsewhere from then on.
class SharedRichText {
 public:
  SharedRichText() : text_(std::make_shared<state::rich::RichText>()) {}
  explicit SharedRichText(state::rich::RichText text) : text_(std::make_shared<state::rich::RichText>(std::move(text))) {}
  SharedRichText(SharedRichText&&) = default;
  SharedRichText& operator=(SharedRichText&&) = delete;
  ~SharedRichText();
  SharedRichText& operator=(state::rich::RichText text);

  const state::rich::RichText& operator*() const { return *text_; }
  const state::rich::RichText* operator->() const { return text_.get(); }
  // The text to change in place (its own copy first while a save may read it).
  state::rich::RichText& edit();
  // From now on the saves of `pins` read this text where it lies.
  void share_with(std::shared_ptr<SavePins> pins);

 private:
  // Whether a save may read the text where it lies now.
  bool held() const { return pins_ && made_at_ != pins_->epoch() && pins_->pinned(); }
  void move_aside();
  std::shared_ptr<state::rich::RichText> text_;
  std::shared_ptr<SavePins> pins_;
  std::uint64_t made_at_ = 0;  // the pins' epoch when the text was put where it lies
};

enum class SlashMenuKey : std::uint8_t { Up = 0, Down = 1, Choose = 2, Close = 3, Backspace = 4 };

struct RichFieldEvent {
  enum class Kind : std::uint8_t {
    Changed = 0,
    Enter = 1,
    BackspaceAtStart = 2,
    LeaveUp = 3,
    LeaveDown = 4,
    Indent = 5,
    Escape = 6,
    OpenLink = 7,
    Focused = 8,
    Blurred = 9,
    Submit = 10,
    WriteWithAi = 11,
    MenuKey = 12,
  };
  Kind kind = Kind::Changed;
  std::size_t at = 0;      // Enter: the caret
  float x = 0;             // LeaveUp, LeaveDown: the caret's x within its line
  bool outdent = false;    // Indent
  std::string target;      // OpenLink
  SlashMenuKey key = SlashMenuKey::Up;

  static RichFieldEvent of(Kind kind) {
    RichFieldEvent e;
    e.kind = kind;
    return e;
  }
  static RichFieldEvent enter(std::size_t offset) {
    RichFieldEvent e = of(Kind::Enter);
    e.at = offset;
    return e;
  }
  static RichFieldEvent vertical(bool up, float x) {
    RichFieldEvent e = of(up ? Kind::LeaveUp : Kind::LeaveDown);
    e.x = x;
    return e;
  }
  static RichFieldEvent indent(bool outdent) {
    RichFieldEvent e = of(Kind::Indent);
    e.outdent = outdent;
    return e;
  }
  static RichFieldEvent link(std::string target) {
    RichFieldEvent e = of(Kind::OpenLink);
    e.target = std::move(target);
    return e;
  }
  static RichFieldEvent menu(SlashMenuKey key) {
    RichFieldEvent e = of(Kind::MenuKey);
    e.key = key;
    return e;
  }
};

// How a field's text looks (pixel sizes with the zoom in them). A code field draws in the
// monospace font, shows and takes no marks, runs no markup shortcuts, and Enter types a line feed.
struct RichTextStyle {
  float font_size = 15;
  float line_height = 28;
  float weight = 400;
  state::blocks::TextTone color = state::blocks::TextTone::FgMuted;
  bool code = false;
  bool operator==(const RichTextStyle&) const = default;
};

// UTF-16 offsets of two byte offsets, each clamped to the text.
std::pair<std::size_t, std::size_t> convert_to_utf16_range(std::string_view text, std::size_t a, std::size_t b);
// Byte offsets of two UTF-16 offsets: past the end is the end, inside a character its end.
std::pair<std::size_t, std::size_t> convert_from_utf16_range(std::string_view text, std::size_t a, std::size_t b);

// What a field's runs are drawn with beside the marks: its font family and the code font, its
// weight and text colour, the range being composed through the input method, and whether the
// marks are drawn at all (a code field keeps its marks but draws none of them).
struct TextRunSettings {
  std::string family;
  std::string mono_family;
  ui::FontWeight weight;
  ui::Hsla color;
  std::optional<std::pair<std::size_t, std::size_t>> marked_range;
  bool draws_marks = true;
};
// Where the walk over a field's run boundaries stands: the sorted offsets, walked as pairs.
using TextRunWalk = state::rich::StyledRunWalk;
// The run of the next pair of boundaries (a, b) with b > a (`state::rich::next_styled_run`): the
// font, colours, underline and strike line that the marks covering a give it; none at the end.
std::optional<ui::TextRun> next_text_run(TextRunWalk& walk, const std::vector<state::rich::MarkSpan>& spans,
                                         const TextRunSettings& settings, const ui::Look& look);

// One logical line of the text (or of the placeholder an empty field shows) laid out at a width:
// its byte range, the offsets where it wraps onto a new row, and its top edge below the text's
// top (the heights of the lines above it, each its rows times the line height).
struct RichFieldLine {
  std::size_t start = 0, end = 0;
  float top = 0;
  std::vector<std::size_t> wraps;
  bool operator==(const RichFieldLine&) const = default;
};

// The text style of a field of a block of this kind at the UI zoom `zoom`.
RichTextStyle style_for_block_kind(const state::blocks::BlockKind& kind, float zoom);

class RichField;
// The byte offset of a field's text under a window point, from the field's last paint; none
// before it.
std::optional<std::size_t> find_index_at_point(const RichField& field, ui::Point point);
// The pointer's part of the field's selection on its root: a press places the caret (and starts
// a drag), a move with the left button held carries the selection's moving end to the offset
// under the pointer, and the button coming up, inside the field or out of it, ends the drag.
ui::Div selection_mouse_handlers(ui::Div root, ui::Context<RichField>& cx);

class RichField {
 public:
  static constexpr std::string_view kTypeName = "RichField";
  static constexpr std::size_t kUndoLimit = 200;

  RichField(state::rich::RichText text, RichTextStyle style, ui::Window& window, ui::Context<RichField>& cx);
  // The field of a block of `kind` holding `text`, styled for that kind at the current zoom, with a
  // caret at 0; it tells its owner when it gains and loses the focus.
  static ui::View<RichField> create(const state::blocks::BlockKind& kind, state::rich::RichText text, ui::Window& window,
                                    ui::App& app);

  ui::AnyElement render(ui::Window& window, ui::Context<RichField>& cx);

  const state::rich::RichText& content() const { return *content_; }
  // The content as the saves of a block editor read it (`SavePins`).
  const SharedRichText& shared_content() const { return content_; }
  void share_content_with(std::shared_ptr<SavePins> pins) { content_.share_with(std::move(pins)); }
  const std::string& text() const { return content_->text; }
  std::size_t selection_start() const { return selected_range_.start; }
  std::size_t selection_end() const { return selected_range_.end; }
  bool reversed() const { return selection_reversed_; }
  std::size_t caret() const { return selection_reversed_ ? selected_range_.start : selected_range_.end; }
  std::optional<std::pair<std::size_t, std::size_t>> marked_range() const { return marked_range_; }
  bool code() const { return style_.code; }
  bool slash_keys() const { return slash_menu_open_; }
  const std::string& placeholder() const { return placeholder_; }
  const RichTextStyle& style() const { return style_; }
  const ui::FocusHandle& focus_handle() const { return focus_handle_; }
  std::size_t undo_depth() const { return undo_stack_.size(); }
  // Whether an undo or a redo has a step to take.
  bool has_history() const { return !undo_stack_.empty() || !redo_stack_.empty(); }

  // The whole content replaced, the selection cut to the new length; no change event.
  void set_content(state::rich::RichText text, ui::Context<RichField>& cx);
  // The edit steps the block editor, its slash commands and the forms ask of a field. Positions
  // from outside are cut to the text and moved back to a character's first byte.
  void set_plain(std::string_view text, ui::Context<RichField>& cx);
  void set_rich_and_place_caret(state::rich::RichText text, std::size_t caret, ui::Window& window,
                                ui::Context<RichField>& cx);
  // `rest` appended, the caret at `junction` (where the two texts meet), the focus here.
  void merge_into(const state::rich::RichText& rest, std::size_t junction, ui::Window& window,
                  ui::Context<RichField>& cx);
  // This field kept the head of a split block and `tail` went on to a new block: its undo and redo
  // steps lose that tail too, so going back never brings the moved text here a second time. A step
  // that does not end with the tail cannot be told apart from it, so it goes with every older one.
  void split_off_history(std::string_view tail);
  void delete_range(std::size_t s, std::size_t e, ui::Context<RichField>& cx);
  // From one byte after `s` (the command's trigger stays) up to `e`.
  void delete_command_text(std::size_t s, std::size_t e, ui::Context<RichField>& cx);
  void replace_range_with_text(std::size_t s, std::size_t e, std::string_view text, ui::Context<RichField>& cx);
  void insert_text_at(std::size_t at, std::string_view text, ui::Context<RichField>& cx);
  // A markdown shortcut typed at the block's start made it a block of `kind`: the shortcut's `n`
  // bytes go; a code block keeps its text without marks, a divider keeps no text.
  void apply_block_shortcut(std::size_t n, const state::blocks::BlockKind& kind, ui::Context<RichField>& cx);
  // The field's one edit step: an undo snapshot (one per run of typing), the new text's marks,
  // the markup shortcut after typed text, the caret after it, the change event.
  void replace_range(std::size_t s, std::size_t e, std::string_view text, bool typing, ui::Context<RichField>& cx);
  // A byte range replaced on the editor's behalf by text carrying exactly `marks`.
  void replace_text_in_range(std::size_t s, std::size_t e, std::string_view text,
                             const std::vector<state::rich::Mark>& marks, ui::Context<RichField>& cx);
  // A byte range replaced by a rich fragment with its own marks (one undo step, the caret after
  // the fragment, the change event).
  void replace_range_with_rich_text(std::size_t s, std::size_t e, const state::rich::RichText& fragment,
                                    ui::Context<RichField>& cx);
  // A mention chosen for the typed range [s, e): the range becomes "@", then `label` carrying
  // `mark`, then a blank, the caret after it; one undo step.
  void insert_mention(std::size_t s, std::size_t e, std::string_view label, const state::rich::Mark& mark,
                      ui::Context<RichField>& cx);
  // A document chosen for the typed range: the range becomes its name linked as "wiki:<name>",
  // then a blank.
  void insert_wiki_link(std::size_t s, std::size_t e, std::string_view name, ui::Context<RichField>& cx);
  void focus_at(std::size_t offset, ui::Window& window, ui::Context<RichField>& cx);
  void focus_at_start(ui::Window& window, ui::Context<RichField>& cx) { focus_at(0, window, cx); }
  void select_range_and_focus(std::size_t s, std::size_t e, ui::Window& window, ui::Context<RichField>& cx);
  // Moving up into this field: the caret at `x` on its last laid-out line, the end before any
  // layout. Moving down: at `x` on its first line, 0 before any layout.
  void enter_from_below(float x, ui::Window& window, ui::Context<RichField>& cx);
  void enter_from_above(float x, ui::Window& window, ui::Context<RichField>& cx);
  void set_text_style(RichTextStyle style, ui::Context<RichField>& cx);
  void set_placeholder(std::string placeholder, ui::Context<RichField>& cx);
  // Non-zero while the block editor's slash menu is open for this field: the menu keys go to it.
  void set_option_byte(std::uint8_t option, ui::Context<RichField>& cx);
  // While the writing assistant's prompt is open on this field, which keeps showing the selection
  // the prompt works on though the prompt has the focus.
  void enter_ai_prompt(ui::Context<RichField>& cx);
  void leave_ai_prompt(ui::Context<RichField>& cx);
  bool in_ai_prompt() const { return ai_anchor_; }
  void undo(ui::Context<RichField>& cx);
  void redo(ui::Context<RichField>& cx);
  // The selected bytes to the clipboard as plain text (no marks); nothing for a caret.
  void copy(ui::Window& window);
  // Copy, then the selection deleted as one edit; nothing for a caret.
  void cut(ui::Window& window, ui::Context<RichField>& cx);
  // The clipboard's text (line ends as LF) in place of the selection, as one edit that runs no
  // markup shortcut; a clipboard without text changes nothing.
  void paste(ui::Window& window, ui::Context<RichField>& cx);
  // The platform's insertion of a clipboard item: the item's text (its text entries joined, line
  // ends as LF) replaces the composition under way, else the selection, as typing does; an item
  // without text changes nothing.
  void paste_clipboard_text(ui::ClipboardItem item, ui::Window& window, ui::Context<RichField>& cx);

  // The platform's text-input interface, in UTF-16 code units.
  std::optional<ui::Utf16Selection> selected_text_range(ui::Window& window, ui::Context<RichField>& cx);
  std::optional<ui::Utf16Range> marked_text_range(ui::Window& window, ui::Context<RichField>& cx);
  std::optional<std::string> text_for_range(ui::Utf16Range range, std::optional<ui::Utf16Range>& adjusted,
                                            ui::Window& window, ui::Context<RichField>& cx);
  // The text between a UTF-16 range's ends moved onto character boundaries; `adjusted` gets that
  // range back in UTF-16 units (a range past the end reports where the text really ends).
  std::optional<std::string> text_for_utf16_range(ui::Utf16Range range, std::optional<ui::Utf16Range>& adjusted) const;
  void replace_text_in_range(std::optional<ui::Utf16Range> range, std::string_view text, ui::Window& window,
                             ui::Context<RichField>& cx);
  void replace_and_mark_text_in_range(std::optional<ui::Utf16Range> range, std::string_view text,
                                      std::optional<ui::Utf16Range> selected, ui::Window& window,
                                      ui::Context<RichField>& cx);
  // An input method's composition: the range given (else the composition, else the selection)
  // becomes `text`, marked as still composed; the selection is `selected` within it (UTF-16
  // units), else the caret after it.
  void replace_and_mark_text(std::optional<ui::Utf16Range> range, std::string_view text,
                             std::optional<ui::Utf16Range> selected, ui::Window& window, ui::Context<RichField>& cx);
  void unmark_text(ui::Window& window, ui::Context<RichField>& cx);
  std::optional<ui::Bounds> bounds_for_range(ui::Utf16Range range, ui::Window& window, ui::Context<RichField>& cx);
  // The screen rectangle of a UTF-16 range from the last paint's layout: from its start's place to
  // its end's x, one row high, at least a hairline wide; none before any paint.
  std::optional<ui::Bounds> bounds_for_utf16_range(ui::Utf16Range range, ui::Window& window) const;
  std::optional<std::size_t> character_index_for_point(ui::Point point, ui::Window& window,
                                                       ui::Context<RichField>& cx);

  // The field's logical lines laid out at a width, in order: the text's, else the placeholder's,
  // else a single space's (an empty field still measures one row).
  std::vector<RichFieldLine> layout_lines(float width, ui::Window& window) const;
  // The field's size when layout asks: as wide as it is let be (unwrapped lines when asked for
  // its content's width), as tall as its rows at that width, never less than one line.
  ui::Size measure(std::optional<float> known_width, ui::AvailableSpace available_width, ui::Window& window) const;

  // Where the caret was drawn at the last paint (window coordinates, one line high).
  std::optional<ui::Bounds> caret_bounds() const;
  // The number of the last frame that painted the field (`Window::frame_count` as it drew it).
  std::optional<std::uint64_t> painted_frame() const { return painted_frame_; }
  friend std::optional<std::size_t> find_index_at_point(const RichField& field, ui::Point point);
  friend ui::Div selection_mouse_handlers(ui::Div root, ui::Context<RichField>& cx);
  // The input method's index at a point: the UTF-16 units of the text before the character under
  // it; none for a point on no character (beside a line, below the last) or before any paint.
  std::optional<std::size_t> utf16_index_at_point(ui::Point point) const;
  // The first and the end offset of the row the caret is on, from the last paint; the whole
  // text before any.
  std::pair<std::size_t, std::size_t> visual_line_bounds() const;
  // The offset at the caret's x on the row above or below it, with that x; none on the first
  // (last) row or before any paint.
  std::optional<std::pair<std::size_t, float>> vertical_neighbour_index(bool down) const;
  // A left press: a link followed (Control, the platform key, or a field without the focus),
  // else the caret placed, extended with Shift, or the word under the pointer on a repeated click.
  void on_mouse_down(const ui::MouseDownEvent& event, ui::Window& window, ui::Context<RichField>& cx);

  // What the last paint laid out (none for an empty field, which shows its placeholder), where,
  // and at what width: the lookups by point read it. Draws nothing again.
  void store_layout(std::shared_ptr<const ui::TextLayout> layout, ui::Bounds bounds, std::uint64_t frame);

 private:
  // The selection, start ≤ end on character boundaries; a caret when they are equal.
  struct SelectedRange {
    std::size_t start = 0, end = 0;
  };
  struct UndoSnapshot {
    state::rich::RichText content;
    SelectedRange selected_range;
  };
  void push_undo_snapshot(bool typing);
  void step_history(std::vector<UndoSnapshot>& from, std::vector<UndoSnapshot>& to, ui::Context<RichField>& cx);
  void select(std::size_t s, std::size_t e, bool reversed, ui::Context<RichField>& cx);
  void move_caret(std::size_t to, bool extend, ui::Context<RichField>& cx);
  void changed(ui::Context<RichField>& cx);
  void emit(RichFieldEvent event, ui::Context<RichField>& cx);
  void toggle_mark(state::rich::Mark mark, ui::Context<RichField>& cx);
  void caret_at_x(float x, bool last_line, ui::Window& window, ui::Context<RichField>& cx);
  void vertical(bool up, bool extend, ui::Context<RichField>& cx);
  std::size_t line_of(std::size_t offset) const;
  std::size_t clamp_offset(std::size_t offset) const;
  std::vector<ui::TextRun> build_text_runs(ui::App& app) const;
  ui::TextLayoutRequest layout_request(ui::App& app, std::optional<float> width) const;
  // How many lines of the text to lay out: a long text nobody is working in (no focus, selection
  // or prompt) as far as a screenful past the window's bottom from where it stood at the last
  // paint, its height past them estimated; 0 for all of them.
  std::size_t lines_to_shape(ui::Window& window) const;
  // The last paint's layout, or the whole text's at its width when that layout held only the
  // first lines.
  std::shared_ptr<const ui::TextLayout> whole_layout(ui::Window& window) const;
  void install_actions(ui::Div& root, ui::Context<RichField>& cx);

  SharedRichText content_;
  RichTextStyle style_;
  SelectedRange selected_range_;
  bool selection_reversed_ = false;
  std::optional<std::pair<std::size_t, std::size_t>> marked_range_;
  bool skip_inherited_marks_ = false;
  bool typing_run_open_ = false;
  bool is_selecting_ = false;  // a left-button drag that began in the field extends the selection
  bool slash_menu_open_ = false;
  bool ai_anchor_ = false;
  std::string placeholder_;
  std::vector<UndoSnapshot> undo_stack_, redo_stack_;
  ui::FocusHandle focus_handle_;
  ui::Subscription focus_observer_;
  // Filled while painting: the lines as laid out, where they were drawn, the line height.
  std::shared_ptr<const ui::TextLayout> last_layout_;
  // The lines the last render laid out (`lines_to_shape`), which measuring and painting share.
  std::size_t shaped_lines_ = 0;
  // Where the text was last painted.
  ui::Bounds last_bounds_;
  std::optional<std::uint64_t> painted_frame_;
};

}  // namespace views::rich_text
