/*
 * Splits JSON text that arrives in pieces: elements of the arrays at path_ go one by one to
 * on_element_, and the text around them collects in frame_. feed() alternates between feed_frame()
 * and feed_element() as collecting_ flips, both moving one shared cursor, and the string, escape
 * and depth state lives in members so that a piece may end at any byte. With the path {"items"},
 * {"items":[1, 2]} hands on 1 and 2 and leaves {"items":[]}. The first failure is kept in stop_
 * and blocks further feeding; finish() comes after the last piece.
 */
#include "json/element_split.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <utility>

namespace json {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The first quote or backslash from `p`, or `end`; sixteen bytes at a time, as most of a long
// answer is the inside of its strings.
const char* string_stop(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
    // The lowest mask bit is the earliest byte: a quote at 5 and a backslash at 9 give 5.
    if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
    p += 16;
  }
#endif
  while (p < end && *p != '"' && *p != '\\') ++p;
  return p;
}

}  // namespace

ElementSplitter::ElementSplitter(std::vector<std::string> path, Limits limits, OnElement on_element)
    : path_(std::move(path)), limits_(limits), on_element_(std::move(on_element)) {}

// Keeps the first reason only, and returns false so that callers can return the call itself.
bool ElementSplitter::fail(Stop why) {
  if (stop_ == Stop::None) stop_ = why;
  return false;
}

bool ElementSplitter::append_frame(const char* from, const char* to) {
  const auto n = static_cast<std::size_t>(to - from);
  // Compares with the room left, so the sum cannot overflow: with a limit of 10 and 8 held, 2
  // bytes fit and 3 fail with nothing appended.
  if (n > limits_.frame - std::min(limits_.frame, frame_.size())) return fail(Stop::FrameTooLong);
  frame_.append(from, n);
  return true;
}

bool ElementSplitter::append_element(const char* from, const char* to) {
  const auto n = static_cast<std::size_t>(to - from);
  if (n > limits_.element - std::min(limits_.element, element_.size())) return fail(Stop::ElementTooLong);
  element_.append(from, n);
  return true;
}

// Must run before the push, while levels_.back() is still the parent and its key names the value
// being opened. An empty path makes a top-level array the target.
void ElementSplitter::open(bool array) {
  Level level;
  level.array = array;
  level.expect_key = !array;
  const std::size_t k = levels_.size();
  if (k == 0) {
    level.on_path = true;
  } else {
    const Level& parent = levels_.back();
    if (parent.on_path && k - 1 < path_.size()) {
      const std::string& step = path_[k - 1];
      // After a comma the key still holds the previous member's name, so expect_key must be false
      // before it can match.
      level.on_path = step == kEach ? parent.array : (!parent.array && !parent.expect_key && parent.key == step);
    }
  }
  level.target = level.on_path && array && k == path_.size();
  levels_.push_back(std::move(level));
}

bool ElementSplitter::close(bool array) {
  if (levels_.empty() || levels_.back().array != array) return fail(Stop::Broken);
  levels_.pop_back();
  return true;
}

// The text handed on lies in the caller's piece or in element_, which is cleared right after the
// call, so the callback must copy what it keeps.
bool ElementSplitter::end_element(const char* from, const char* to) {
  // An element that began in this piece is handed on where it lies, without a copy.
  std::string_view text(from, static_cast<std::size_t>(to - from));
  if (!element_.empty()) {
    if (!append_element(from, to)) return false;
    text = element_;
  } else if (text.size() > limits_.element) {
    return fail(Stop::ElementTooLong);
  }
  collecting_ = false;
  at_.clear();
  // Only arrays crossed by a kEach step give an index; the element's place in its own array is not
  // among them.
  for (std::size_t i = 0; i < path_.size() && i < levels_.size(); ++i)
    if (path_[i] == kEach) at_.push_back(levels_[i].index);
  ++elements_;
  const bool taken = on_element_(at_, text);
  element_.clear();
  if (!taken) return fail(Stop::Refused);
  return true;
}

bool ElementSplitter::feed_element(const char*& p, const char* end) {
  const char* run = p;  // the bytes from here are the element's
  while (p < end) {
    if (element_in_string_) {
      // The escaped byte may be the first of a new piece, so the flag has to outlast the call.
      if (element_escaped_) {
        element_escaped_ = false;
        ++p;
        continue;
      }
      p = string_stop(p, end);
      if (p == end) break;
      if (*p == '\\') {
        element_escaped_ = true;
        ++p;
        continue;
      }
      element_in_string_ = false;
      ++p;
      // At depth 0 the string is itself the element, not a part of one.
      if (element_depth_ == 0) return end_element(run, p);
      continue;
    }
    const char c = *p;
    if (element_bare_) {
      // A number or literal has no closing mark of its own; the delimiter stays unread because
      // feed_frame() must still see it.
      if (is_blank(c) || c == ',' || c == ']' || c == '}') return end_element(run, p);  // that byte is the frame's
      ++p;
      continue;
    }
    ++p;
    if (c == '"') {
      element_in_string_ = true;
    } else if (c == '{' || c == '[') {
      ++element_depth_;
    } else if (c == '}' || c == ']') {
      // For {"a":[1]} the depth runs 1, 2, 1, 0, and the last bracket belongs to the element.
      if (--element_depth_ == 0) return end_element(run, p);
    }
  }
  // The piece ended inside the element; a non-empty element_ later tells end_element() to join the
  // parts.
  return append_element(run, p);
}

bool ElementSplitter::feed_frame(const char*& p, const char* end) {
  const char* run = p;  // the bytes from here go to the frame as they are
  const auto flush = [&](const char* to) { return append_frame(run, to); };
  while (p < end) {
    if (in_string_) {
      const char* from = p;
      if (escaped_) {
        escaped_ = false;
        ++p;
      } else {
        p = string_stop(p, end);
        if (p < end) {
          if (*p == '\\') escaped_ = true;
          else in_string_ = false;
          ++p;
        }
      }
      if (string_is_key_) {
        // The name as written (escapes left as they are): a member named with escapes is not
        // on the path and stays in the frame, where it is read all the same.
        const char* to = in_string_ ? p : p - 1;
        if (to > from) levels_.back().key.append(from, to);
        if (!in_string_) levels_.back().expect_key = false;
      }
      continue;
    }
    const char c = *p;
    if (!levels_.empty() && levels_.back().target) {
      // Inside an array whose elements are handed on: only its closing bracket stays.
      if (is_blank(c) || c == ',') {
        // Writes out what precedes the separator, then restarts the run after it, so the separator
        // is dropped.
        if (!flush(p)) return false;
        ++p;
        run = p;
        continue;
      }
      if (c == ']') {
        ++p;
        if (!close(true)) return false;
        continue;
      }
      if (c == '}') return fail(Stop::Broken);
      if (!flush(p)) return false;
      collecting_ = true;
      element_depth_ = 0;
      element_in_string_ = false;
      element_escaped_ = false;
      element_bare_ = c != '{' && c != '[' && c != '"';
      // The element's first byte is left unread for feed_element().
      return true;
    }
    ++p;
    if (is_blank(c)) continue;
    started_ = true;
    switch (c) {
      case '"':
        in_string_ = true;
        string_is_key_ = !levels_.empty() && !levels_.back().array && levels_.back().expect_key;
        if (string_is_key_) {
          // Only a container on the path needs its members' names.
          if (levels_.back().on_path) {
            // Cleared at the opening quote because the name is appended in parts, across escapes
            // and pieces.
            levels_.back().key.clear();
          } else {
            string_is_key_ = false;
            levels_.back().expect_key = false;
          }
        }
        break;
      case '{':
      case '[':
        // With a depth limit of 2 the third open container fails; nesting inside a handed-on
        // element is counted apart, in element_depth_.
        if (levels_.size() >= limits_.depth) return fail(Stop::TooDeep);
        open(c == '[');
        break;
      case '}':
      case ']':
        if (!close(c == ']')) return false;
        break;
      case ',':
        if (!levels_.empty()) {
          if (levels_.back().array) ++levels_.back().index;
          else levels_.back().expect_key = true;
        }
        break;
      default:
        break;
    }
  }
  // The run points into this piece, so it is copied before the caller's buffer can go away.
  return flush(p);
}

bool ElementSplitter::feed(std::string_view piece) {
  if (stop_ != Stop::None) return false;
  const char* p = piece.data();
  const char* end = p + piece.size();
  while (p < end) {
    // Either call may return without moving p, but then collecting_ has flipped and the other one
    // consumes the byte, so the loop cannot stall.
    const bool ok = collecting_ ? feed_element(p, end) : feed_frame(p, end);
    if (!ok) return false;
  }
  return true;
}

bool ElementSplitter::finish() {
  if (stop_ != Stop::None) return false;
  // Input that is empty or all blanks never sets started_, and so counts as unfinished too.
  if (in_string_ || collecting_ || !levels_.empty() || !started_) return fail(Stop::Unfinished);
  return true;
}

}  // namespace json
