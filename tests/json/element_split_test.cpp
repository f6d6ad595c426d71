// Splitting a JSON text that arrives in pieces into the elements of the arrays a path names and
// the frame around them: the same result whatever the cuts, the frame still a JSON text that
// reads as the record with those arrays empty, and every broken or unbounded text stopped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "json/element_split.hpp"
#include "json/json.hpp"

namespace element_split_test {

using json::ElementSplitter;
using Stop = ElementSplitter::Stop;
// A path step that enters the elements of a list instead of naming a member. It is made a
// std::string here so that it can stand among plain names in the brace lists of the paths below.
const std::string kEach(ElementSplitter::kEach);

// What one run over a text produced. The defaulted comparison covers the elements in order, the
// frame and the stop, so a run in pieces can be checked against the whole run in one go.
struct Outcome {
  std::vector<std::string> elements;  // "at:text", at joined by "."
  std::string frame;
  Stop stop = Stop::None;
  bool operator==(const Outcome&) const = default;
};

// Feeds `text` in pieces of `cut` bytes, which must not be zero or the loop would not advance. The
// limits are, in order, the bytes of one element, the bytes of the frame and the depth of
// brackets.
Outcome split(std::string_view text, const std::vector<std::string>& path, std::size_t cut,
              ElementSplitter::Limits limits = {1 << 20, 1 << 20, 64}) {
  Outcome out;
  // `at` holds one position for each list entered through kEach on the way. With the path steps,
  // kEach, lines, the string "c" in the third step is recorded as `2:"c"`; elements of a top list
  // have no position and start with the bare colon.
  ElementSplitter s(path, limits, [&](std::span<const std::uint32_t> at, std::string_view element) {
    std::string where;
    for (auto i : at) where += (where.empty() ? "" : ".") + std::to_string(i);
    out.elements.push_back(where + ":" + std::string(element));
    // Returning false makes the splitter stop as Refused. The element was recorded first, so a
    // refused one still shows in the outcome.
    return element != "\"no\"";
  });
  bool ok = true;
  // substr shortens the last piece to what is left. Feeding ends at the first false, so the stop
  // read below is the one that ended it.
  for (std::size_t i = 0; ok && i < text.size(); i += cut) ok = s.feed(text.substr(i, cut));
  // Only the end of the input shows that a text is incomplete, so finish runs after the last
  // piece. Its result can be dropped because stop() carries the reason.
  if (ok) s.finish();
  out.stop = s.stop();
  out.frame = s.frame();
  return out;
}

TEST(ElementSplit, ElementsAndFrameWhateverTheCuts) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> path;
    std::vector<std::string> elements;
    std::string frame;
  };
  const std::vector<Case> cases = {
      {"a top list of records", R"([{"a":1}, {"a":[2,3]} ,{"b":"]}\"["}])", {},
       {R"(:{"a":1})", R"(:{"a":[2,3]})", R"(:{"b":"]}\"["})"}, "[]"},
      {"scalars end at a blank, a comma or the bracket", "[ 1 ,-2.5e3,true,null,\"s\" ]", {},
       {":1", ":-2.5e3", ":true", ":null", ":\"s\""}, "[]"},
      {"an empty list", " [ ] ", {}, {}, " [] "},
      {"a member's list; the rest stays", R"({"sha":"x","files":[{"p":"a"},{"p":"b"}],"n":2})", {"files"},
       {R"(:{"p":"a"})", R"(:{"p":"b"})"}, R"({"sha":"x","files":[],"n":2})"},
      {"lists inside each element of a list, with their positions",
       R"({"steps":[{"n":1,"lines":["a","b"]},{"n":2},{"lines":["c"],"n":3}]})", {"steps", kEach, "lines"},
       {R"(0:"a")", R"(0:"b")", R"(2:"c")"}, R"({"steps":[{"n":1,"lines":[]},{"n":2},{"lines":[],"n":3}]})"},
      {"a same-named member off the path is left alone",
       R"({"x":{"lines":[1]},"steps":[{"meta":{"lines":[9]},"lines":[5]}]})", {"steps", kEach, "lines"},
       {"0:5"}, R"({"x":{"lines":[1]},"steps":[{"meta":{"lines":[9]},"lines":[]}]})"},
      {"a string value equal to the name is not the member", R"({"k":"files","files":[1]})", {"files"}, {":1"},
       R"({"k":"files","files":[]})"},
      {"a name written with escapes is not the member", R"({"fil\u0065s":[1]})", {"files"}, {},
       R"({"fil\u0065s":[1]})"},
      {"the named member is not a list: nothing is split", R"({"files":null})", {"files"}, {},
       R"({"files":null})"},
      {"a top value that is not a list stays whole", R"({"padding":"xx"})", {}, {}, R"({"padding":"xx"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome whole = split(c.text, c.path, c.text.size());
    EXPECT_EQ(whole.stop, Stop::None);
    EXPECT_EQ(whole.elements, c.elements);
    EXPECT_EQ(whole.frame, c.frame);
    // A cut of 1 puts a border between every two bytes, so also inside escapes, names and numbers;
    // the longer cuts move the borders about.
    for (std::size_t cut : {1, 2, 3, 5, 8}) EXPECT_EQ(split(c.text, c.path, cut), whole) << "cut every " << cut;
  }
}

TEST(ElementSplit, BrokenLongOrDeepTextsStop) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> path;
    Stop stop;
  };
  // One bracket more than the depth limit of 16 used below. The path of that case names a member,
  // so the top list is not split and its brackets count as the frame's.
  const std::string deep(17, '[');
  const std::vector<Case> cases = {
      {"cut inside an element", R"([{"a":1},{"a":)", {}, Stop::Unfinished},
      {"cut inside a string of the frame", R"({"sha":"ab)", {"files"}, Stop::Unfinished},
      {"nothing at all", "  ", {}, Stop::Unfinished},
      {"a bracket closing the other kind", R"({"a":[1}})", {"x"}, Stop::Broken},
      {"a brace inside a split list", "[1}", {}, Stop::Broken},
      {"a bracket after the end", "[1]]", {}, Stop::Broken},
      {"an element over its limit", "[\"" + std::string(40, 'x') + "\"]", {}, Stop::ElementTooLong},
      {"an element a byte over its limit", "[\"" + std::string(31, 'x') + "\"]", {}, Stop::ElementTooLong},
      {"an element of exactly its limit", "[\"" + std::string(30, 'x') + "\"]", {}, Stop::None},
      {"a frame over its limit", R"({"padding":")" + std::string(40, 'x') + "\"}", {}, Stop::FrameTooLong},
      {"brackets deeper than the limit", deep, {"x"}, Stop::TooDeep},
      {"the hook says no", R"(["yes","no","never seen"])", {}, Stop::Refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Once as a single piece and once byte by byte: the reason for stopping must not depend on the
    // cuts. The limits of 32 bytes count an element's quotes, so 30 letters make exactly 32 and
    // pass, while 31 make 33 and stop.
    for (std::size_t cut : {std::max<std::size_t>(1, c.text.size()), std::size_t{1}})
      EXPECT_EQ(split(c.text, c.path, cut, {32, 32, 16}).stop, c.stop) << "cut every " << cut;
  }
  // Deep brackets inside an element cost nothing here: the element's reader judges them.
  const std::string nested = "[" + std::string(200, '[') + std::string(200, ']') + "]";
  // The one element is 400 bytes long and 200 brackets deep, against a depth limit of 8. The frame
  // keeps only the outer pair, well within its 32 bytes.
  EXPECT_EQ(split(nested, {}, 7, {1 << 20, 32, 8}).stop, Stop::None);
}

struct Line {
  std::uint32_t n = 0;
  std::string text;
  bool operator==(const Line&) const = default;
};
struct Step {
  std::string name;
  std::vector<Line> lines;
  bool operator==(const Step&) const = default;
};
struct Log {
  std::uint64_t job = 0;
  std::vector<Step> steps;
  bool operator==(const Log&) const = default;
};

}  // namespace element_split_test

// A specialization has to stand in a namespace that encloses json, so the test's own namespace is
// closed above and opened again below. It must also come before the first read or write that uses
// it.
template <>
inline constexpr auto json::description<element_split_test::Line> =
    json::record("Line", json::required("n", &element_split_test::Line::n),
                 json::required("text", &element_split_test::Line::text));
// `lines` is required, so a frame reads as a Step only because the splitter leaves an empty list
// in place and does not drop the member.
template <>
inline constexpr auto json::description<element_split_test::Step> =
    json::record("Step", json::required("name", &element_split_test::Step::name),
                 json::required("lines", &element_split_test::Step::lines));
template <>
inline constexpr auto json::description<element_split_test::Log> =
    json::record("Log", json::required("job", &element_split_test::Log::job),
                 json::required("steps", &element_split_test::Log::steps));

namespace element_split_test {

// The record put together from the frame and the elements is the record read whole.
TEST(ElementSplit, FrameAndElementsMakeTheRecordReadWhole) {
  Log log{7, {}};
  for (int s = 0; s < 3; ++s) {
    Step step{fmt::format("step \"{}\"", s), {}};
    // The steps get 0, 50 and 100 lines. Each text holds brackets, braces and a comma that must
    // not be taken for structure, and ends in a backslash, which is written escaped right before
    // the closing quote.
    for (int i = 0; i < 50 * s; ++i) step.lines.push_back({static_cast<std::uint32_t>(i), fmt::format("l{} ]}},[{{\\", i)});
    log.steps.push_back(std::move(step));
  }
  const std::string text = json::write_indented(log);
  std::vector<std::vector<Line>> lines(3);
  // The path has one kEach, so at[0] is the step's position and picks the list that the line goes
  // to. An element that does not read as a Line returns false, which fails the feed below.
  ElementSplitter s({"steps", kEach, "lines"}, {1 << 20, 1 << 20, 64}, [&](auto at, std::string_view element) {
    auto line = json::read<Line>(element);
    if (!line) return false;
    lines.at(at[0]).push_back(*line);
    return true;
  });
  for (std::size_t i = 0; i < text.size(); i += 13) ASSERT_TRUE(s.feed(std::string_view(text).substr(i, 13)));
  ASSERT_TRUE(s.finish());
  auto framed = json::read<Log>(s.frame());
  ASSERT_TRUE(framed) << framed.error().text();
  for (std::size_t i = 0; i < framed->steps.size(); ++i) {
    EXPECT_TRUE(framed->steps[i].lines.empty());
    // Puts the collected lines back where the frame has its empty list, so that the comparison
    // below covers the whole record.
    framed->steps[i].lines = lines[i];
  }
  EXPECT_EQ(*framed, log);
  // 0 + 50 + 100 lines, counted by the splitter itself.
  EXPECT_EQ(s.elements(), 150u);
}

}  // namespace element_split_test
