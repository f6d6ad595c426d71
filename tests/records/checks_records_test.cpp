/*
 * Reads the check records from JSON text: the view with its runs, jobs and steps, and the job log
 * with its lines, spans and colors. Most cases pair an input with the exact error it must give;
 * the others read a record and inspect it. Errors surface in reading order, so many inputs are cut
 * down to the faulty nested piece and leave out required members around it.
 */
#include "records/checks.hpp"
#include "read_support.hpp"

namespace records {
namespace {

using records_test::expect_errors;
using records_test::read_ok;

TEST(ChecksView, Quirks) {
  // A faulty nested value is reported before the absent outer members: `{"runs":[{"id":-1}]}` also
  // lacks `headSha`, but reading stops at the id. 4294967296 is 2^32, one more than a u32 holds. A
  // step given as three elements fails even though its state is the last one supplied, because the
  // two places after it have no default in the array form.
  expect_errors<ChecksView>({
      {R"({"headSha":"a","runs":[],"others":[]})", "missing field `supported`"},
      {R"({"headSha":"a","supported":false,"runs":[],"others":[],"canRerun":null})",
       "invalid type: null, expected a boolean"},
      {R"({"runs":[{"id":-1}]})", "invalid value: integer `-1`, expected u64"},
      {R"({"runs":[{"attempt":4294967296}]})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"runs":[{"jobs":null}]})", "invalid type: null, expected a sequence"},
      {R"({"runs":[[1,"w","t","push","failed","u",1,null,null]]})",
       "invalid length 9, expected struct CheckWorkflowRun with 10 elements"},
      {R"({"runs":[{"jobs":[{"id":1,"name":"j","state":"failed","steps":[]}]}]})", "missing field `url`"},
      {R"({"runs":[{"jobs":[{"steps":[[1,"s","passed"]]}]}]})",
       "invalid length 3, expected struct CheckStep with 5 elements"},
      {R"({"runs":[{"jobs":[{"steps":[{"number":1,"name":"s","state":"done"}]}]}]})",
       "unknown variant `done`, expected one of `passed`, `failed`, `cancelled`, `running`, `queued`, `skipped`"},
  });
  // The id is the largest u64, which must survive without passing through a signed or floating
  // type. `startedAt` is null and `updatedAt` is absent, and both end up empty.
  const auto view = read_ok<ChecksView>(
      R"({"headSha":"a","supported":true,"canRerun":true,"others":[{"name":"ci","state":"queued"}],
          "runs":[{"id":18446744073709551615,"workflow":"CI","title":"t","event":"pull_request","state":"failed",
                   "url":"u","attempt":2,"startedAt":null,"jobs":[]}]})");
  ASSERT_EQ(view.runs.size(), 1u);
  EXPECT_EQ(view.runs[0].id, UINT64_MAX);
  EXPECT_FALSE(view.runs[0].started_at || view.runs[0].updated_at);
  EXPECT_EQ(view.runs[0].event_label(), "pull request \u00b7 attempt 2");
  EXPECT_TRUE(view.offers_rerun(view.runs[0]));
}

TEST(CheckLogSpan, Quirks) {
  // Only the text is required. The two colors and the four flags may be left off the array as well
  // as the object, and both forms give the same span.
  const auto plain = read_ok<CheckLogSpan>(R"(["abc"])");
  EXPECT_EQ(plain, (CheckLogSpan{"abc", {}, {}, false, false, false, false}));
  EXPECT_EQ(read_ok<CheckLogSpan>(R"({"text":"abc"})"), plain);
  expect_errors<CheckLogSpan>({
      {"[]", "invalid length 0, expected struct CheckLogSpan with 7 elements"},
      {R"({"fg":1})", "missing field `text`"},
      {R"({"text":"a","bold":null})", "invalid type: null, expected a boolean"},
      {R"({"text":"a","bold":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"text":"a","text":"b"})", "duplicate field `text`"},
  });
}

// A span keeps how many bytes of its line it covers: the length of its text as read, escapes
// decoded, and kept as it came even where it runs past the line's end.
TEST(CheckLogSpan, CoversTheBytesOfItsTextAsRead) {
  struct Case {
    const char* line_json;
    std::vector<std::size_t> lengths;
  };
  // Lengths count UTF-8 bytes after decoding, not characters or source text. The accented word is
  // 2 + 1 + 2 = 5 bytes, and the surrogate pair becomes one character of 4 bytes. An empty span
  // stays in the list with length 0. In the last case the spans cover 2 + 4 = 6 bytes of a line
  // with 3, and neither is cut.
  const Case cases[] = {
      {R"({"n":1,"kind":"plain","text":"ab ok","depth":0,"spans":[{"text":"ab "},{"text":"ok","bold":true}]})", {3, 2}},
      {R"({"n":1,"kind":"plain","text":"\"q\" ok","depth":0,"spans":[{"text":"\"q\" "},{"text":"ok","bold":true}]})", {4, 2}},
      {R"({"n":1,"kind":"plain","text":"\u00e9t\u00e9 x","depth":0,"spans":[{"text":"\u00e9t\u00e9","bold":true},{"text":" x"}]})", {5, 2}},
      {R"({"n":1,"kind":"plain","text":"\ud83d\ude00!","depth":0,"spans":[{"text":""},{"text":"\ud83d\ude00","bold":true},{"text":"!","bold":true}]})",
       {0, 4, 1}},
      {R"({"n":1,"kind":"plain","text":"abc","depth":0,"spans":[{"text":"ab","bold":true},{"text":"cdef","bold":true}]})", {2, 4}},
  };
  for (const Case& c : cases) {
    const auto line = read_ok<CheckLogLine>(c.line_json);
    // The spans are optional, so their presence must be asserted before the loop dereferences
    // them.
    ASSERT_TRUE(line.spans) << c.line_json;
    std::vector<std::size_t> got;
    for (const auto& span : *line.spans) got.push_back(span.text.size());
    EXPECT_EQ(got, c.lengths) << c.line_json;
  }
  expect_errors<CheckLogSpan>({
      {R"({"text":5})", "invalid type: integer `5`, expected a string"},
      {R"({"text":null})", "invalid type: null, expected a string"},
      {R"({"text":["a"]})", "invalid type: sequence, expected a string"},
  });
}

TEST(CheckLogColor, UntaggedIndexThenText) {
  // A color is tried as a number from 0 to 255 first and as text second, so the quoted "31" stays
  // text. Null never reaches that choice, since the color itself is optional.
  expect_errors<CheckLogSpan>({
      {R"({"text":"a","fg":0,"bg":255})", ""},
      {R"({"text":"a","fg":"31","bg":""})", ""},
      {R"({"text":"a","fg":null})", ""},
  });
  // None of these fits a u8 or a string. `1e2` fails although it equals 100, because it is written
  // as a floating point number. The error names only the enum, so the reason each alternative was
  // refused, such as 256 being out of range, is not reported.
  for (const char* bad : {"256", "-1", "1.5", "1e2", "true", "[1]", "{}"}) {
    EXPECT_EQ(records_test::read_error<CheckLogSpan>(std::string(R"({"text":"a","fg":)") + bad + "}"),
              "data did not match any variant of untagged enum CheckLogColor")
        << bad;
  }
  const auto span = read_ok<CheckLogSpan>(R"({"text":"a","fg":9,"bg":"#1A2b3C"})");
  EXPECT_EQ(span.fg, (CheckLogColor{std::uint8_t{9}}));
  // The text of a color is kept as written, with its mixed case, and is not turned into a number.
  EXPECT_EQ(span.bg, (CheckLogColor{std::string("#1A2b3C")}));
}

TEST(CheckJobLog, Quirks) {
  // The depth is a u8, so 256 and -1 are both refused by value. Kinds are matched by case. In the
  // final case each line stops after its depth, at five of six elements, because the group at the
  // end may be left out, while the step around it still has to give all four of its own.
  expect_errors<CheckJobLog>({
      {R"({"jobId":1,"complete":true,"available":true,"steps":[]})", ""},
      {R"([1,true,true])", "invalid length 3, expected struct CheckJobLog with 4 elements"},
      {R"({"steps":[[1,"s",[]]]})", "invalid length 3, expected struct CheckLogStep with 4 elements"},
      {R"({"steps":[{"lines":[{"kind":"plain","text":"x","depth":0}]}]})", "missing field `n`"},
      {R"({"steps":[{"lines":[{"n":1,"kind":"plain","text":"x","depth":256}]}]})",
       "invalid value: integer `256`, expected u8"},
      {R"({"steps":[{"lines":[{"n":1,"kind":"plain","text":"x","depth":-1}]}]})",
       "invalid value: integer `-1`, expected u8"},
      {R"({"steps":[{"lines":[{"n":1,"kind":"Error","text":"x","depth":0}]}]})",
       "unknown variant `Error`, expected one of `plain`, `group`, `command`, `error`, `warning`, `notice`, `debug`"},
      // `spans` takes its default, `depth` (position 4) has none.
      {R"({"steps":[{"lines":[[1,"plain","x"]]}]})", "invalid length 4, expected struct CheckLogLine with 6 elements"},
      {R"([1,true,true,[[2,"build",[[1,"plain","x",null,0]],0]]])", ""},
  });
  // Null leaves the spans and the group empty, just as leaving them out would.
  const auto line = read_ok<CheckLogLine>(R"({"n":3,"kind":"error","text":"x","depth":2,"spans":null,"group":null})");
  EXPECT_FALSE(line.spans || line.group);
  EXPECT_EQ(line.kind, CheckLogLineKind::Error);
}

}  // namespace
}  // namespace records
