#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// A long list in a scroll area builds only the entries near what the area shows: a run of entries
// far out of sight stands in as one empty box of the height they had when last laid out. Folding
// a group, a change of one entry, a hover or a drag then costs the entries in sight, not the
// thousands beside them. The sidebar's spaces list and the board's columns are such lists.
//
// An entry never laid out that lies out of sight is not built either: it stands in at the mean
// height of the entries laid out so far, and is built and measured when it nears sight. The
// entry at the top of what is in sight is the scroll area's anchor: when entries above it are
// measured at other heights than the estimate (or the estimate changes), the area moves its
// offset by as much, so nothing in sight moves. So a list of a hundred thousand entries builds a
// screenful or two at start-up, and a jump to its end (a drag of the bar) builds what the end
// shows, not everything above it.
namespace views::ui {

struct LazyList {
  // Each entry's height when last laid out, by its key, and their sum (for the mean).
  std::unordered_map<std::string, float> heights;
  double height_sum = 0;
  void set_height(const std::string& key, float height) {
    auto [it, added] = heights.try_emplace(key, height);
    height_sum += added ? height : static_cast<double>(height) - it->second;
    it->second = height;
  }
  // Each entry the last pass built, with how many entries above it stood in at the estimate
  // then, `guess_then`: when the estimate changes, the one the area keeps in place (its anchor)
  // moves by their number times the change, and the next pass looks for what is in sight that
  // much further on.
  std::vector<std::pair<std::string, std::size_t>> guessed_before;
  float guess_then = 0;
  // The first entry's top in the scrolled content (last frame); NaN until laid out.
  float first_top = std::numeric_limits<float>::quiet_NaN();
  // A render was asked for because a stand-in came near sight; cleared by the next pass.
  bool asked = false;
  // The height an entry never laid out is taken to have before any entry was laid out.
  static constexpr float kFirstGuess = 20;
};

// One render's pass over a list's entries, in their order, `gap` apart.
class LazyPass {
 public:
  // `scroll` is the list's scroll area, whose offset and viewport say what is in sight; `view`
  // renders again when a stand-in nears sight (after a scroll, a resize or an entry above
  // changing height). A `step` above 0 moves the part in sight in steps of that many pixels, so
  // that a wheel step back and forth builds the same entries. A `reach` above 0 builds entries
  // only that far beyond sight instead of a screenful (at least 400 px): for a list that renders
  // again every second anyway, where what lies a screen away is not worth building each time.
  // Without a reach, a list none of whose entries was ever laid out builds a quarter screenful
  // beyond sight, and the rest in the frame after. `unlaid_height` above 0 is how tall the area
  // is taken to be before it was laid out (a page just opened: the window's height), in place of
  // 2000 pixels.
  LazyPass(std::shared_ptr<LazyList> list, ui::ScrollHandle scroll, float gap, ui::EntityId view, float step = 0,
           float reach = 0, float unlaid_height = 0);

  // Whether the entry must be built: it lies within a screenful (or the reach) of what is in
  // sight (at the mean height when its own is unknown), or it is the anchor. Before the list was
  // laid out, it is taken to start at the top of an area 2000 pixels tall (or `unlaid_height`).
  // Advances past the entry either way; an entry not built joins the run of stand-ins before the
  // next one built.
  bool build(const std::string& key);
  // The built entry with a probe that keeps its height (and, for the first, where it starts):
  // inside a box of its own, or in the entry's own slot when it is a box already.
  ui::AnyElement measured(const std::string& key, ui::AnyElement entry);
  ui::AnyElement measured_slot(const std::string& key, ui::Div slot);
  // The run of entries not built since the last call, as one empty box of their height, which
  // asks for a render when it nears sight; none when there is no such run. Call it before adding
  // a built entry and at the end of the entries.
  std::optional<ui::AnyElement> take_stand_in();

  // Lists one below another in the same area, each under a header of its own (the groups of a
  // tab): one never laid out is taken to start an entry's height below `header_top`, where its
  // header is estimated to start, rather than at the content's top, where each would build the
  // first screenfuls of its entries however far below sight it lies. A list laid out before
  // starts where it did. Call before the first `build`.
  void start_below_header(float header_top);
  // A list none of whose entries was laid out yet takes the mean height of `like`'s entries (a
  // list of the same kind of rows above it) for its own, rather than the first guess: the area's
  // length, and its bar, come out as they would with its rows measured. Call before the first
  // `build`.
  void guess_like(const LazyList& like);
  // Where the entry after the last one passed would start (estimated past entries never laid
  // out): the next list's header.
  float next_top() const { return y_; }

 private:
  ui::AnyElement probe(const std::string& key, bool stand_in, bool first, bool guessed);
  // The built entry, marked as the scroll area's anchor when it is.
  ui::AnyElement marked(const std::string& key, ui::AnyElement entry) const;
  // Puts what is in sight at `top` of the content (in steps of `step_`).
  void place_view(float top);

  std::shared_ptr<LazyList> list_;
  ui::ScrollHandle scroll_;
  float gap_;
  ui::EntityId view_;
  bool at_first_ = true;   // the entry being placed is the first
  bool is_first_ = false;  // the entry last asked about is the first
  // The run of stand-ins: how many, their height with the gaps between them, and whether the
  // first entry is one of them.
  std::size_t run_ = 0;
  float run_height_ = 0;
  bool run_first_ = false;
  float y_ = 0;  // the next entry's top in the content (estimated past an entry never laid out)
  float view_top_ = 0, view_bottom_ = 0, margin_ = 0;
  float guess_ = LazyList::kFirstGuess;  // the height taken for an entry never laid out
  bool guessed_ = false;     // no entry was laid out yet: the first guess stands in
  bool run_guessed_ = false;  // the run holds an entry of the first guess
  // The scroll area's anchor when it is an entry of this list, and how many entries never laid
  // out stood in so far.
  const ui::ScrollState::Anchor* anchor_ = nullptr;
  bool take_anchor_ = false;  // the anchor lies far from sight: the entry at the top of sight takes it
  std::size_t guessed_passed_ = 0;
  bool at_end_ = false;  // the area was scrolled to its end
  float step_ = 0, height_ = 0, scroll_top_ = 0;
};

}  // namespace views::ui
