#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Reading a long JSON text while it arrives, without ever holding it whole: the elements of the
// arrays that a path names are handed on one by one, each as its own text, as soon as their last
// byte is in; everything around them (the frame) is kept, those arrays left empty, to be read
// once the text has ended. Only the structure is followed here (strings, escapes, brackets and
// members' names); the element texts and the frame are still read by the strict reader, so a
// broken text fails there, and a broken bracket or an unfinished text fails here.
//
//   ElementSplitter s({"steps", ElementSplitter::kEach, "lines"}, limits, [&](auto at, auto text) {
//     lines[at[0]].push_back(json::read<Line>(text).value());  // at: the step's position
//     return true;
//   });
//   s.feed(piece) ... s.finish();  s.frame() is {"steps":[{"name":"x","lines":[]}],...}
namespace json {

class ElementSplitter {
 public:
  // A path step that stands for every element of an array; any other step is a member's name.
  static constexpr std::string_view kEach = "\x01";

  struct Limits {
    std::size_t element = 0;  // the longest one element may be
    std::size_t frame = 0;    // the longest the frame may grow
    std::size_t depth = 512;  // brackets open at once in the frame
  };

  enum class Stop {
    None,
    ElementTooLong,
    FrameTooLong,
    TooDeep,
    Broken,      // a closing bracket that closes nothing or the other kind, a text after the end
    Unfinished,  // finish() inside a string or an open bracket, or with nothing at all
    Refused,     // the element hook said no
  };

  // `at`: for each kEach step of the path, the position of the element it went through.
  using OnElement = std::function<bool(std::span<const std::uint32_t> at, std::string_view text)>;

  // The path leads from the top value to the arrays whose elements are handed on; an empty path
  // names the top value itself.
  ElementSplitter(std::vector<std::string> path, Limits limits, OnElement on_element);

  // False once the text has failed (stop() says how); the rest is then ignored.
  bool feed(std::string_view piece);
  // The text has ended: false when it stopped short.
  bool finish();

  Stop stop() const { return stop_; }
  const std::string& frame() const { return frame_; }
  std::string take_frame() { return std::move(frame_); }
  // Elements handed on so far.
  std::uint64_t elements() const { return elements_; }

 private:
  struct Level {
    bool array = false;
    bool on_path = false;  // the path leads to this container
    bool target = false;   // its elements are handed on
    bool expect_key = false;
    std::uint32_t index = 0;  // arrays: the element being read
    std::string key;          // objects: the member being read, when on the path
  };

  bool fail(Stop why);
  void open(bool array);
  bool close(bool array);
  // Frame bytes (structure outside the handed-on elements).
  bool feed_frame(const char*& p, const char* end);
  // Bytes of an element being collected.
  bool feed_element(const char*& p, const char* end);
  // The element ends with the bytes from `from` to `to` of the piece being read.
  bool end_element(const char* from, const char* to);
  bool append_frame(const char* from, const char* to);
  bool append_element(const char* from, const char* to);

  std::vector<std::string> path_;
  Limits limits_;
  OnElement on_element_;
  std::vector<Level> levels_;
  std::string frame_;
  std::string element_;
  std::vector<std::uint32_t> at_;
  std::uint64_t elements_ = 0;
  Stop stop_ = Stop::None;
  bool started_ = false;  // a byte of the top value has come
  // Frame strings: inside one, just after a backslash, and whether it is a member's name
  // (collected into the level's key).
  bool in_string_ = false;
  bool escaped_ = false;
  bool string_is_key_ = false;
  // Element state: collecting one, its bracket depth, inside a string, after a backslash, a
  // number or word (ended by the next blank, comma or bracket).
  bool collecting_ = false;
  std::size_t element_depth_ = 0;
  bool element_in_string_ = false;
  bool element_escaped_ = false;
  bool element_bare_ = false;
};

}  // namespace json
