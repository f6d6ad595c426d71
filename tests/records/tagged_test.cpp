// Writing assistant events and requests, icons and the vault tree.

#include "records/icons.hpp"
#include "records/vault.hpp"
#include "records/writing_events.hpp"
#include "read_support.hpp"

namespace {

using namespace records;
using records_test::ErrorCase;
using records_test::read_error;
using records_test::read_ok;
using records_test::value_error;
using records_test::value_read;

// A start, text, done or error event may come as an object or as an array. In an object the tag
// can stand anywhere, as the error event with "type" last shows. In an array the tag is the first
// element and the members follow in order.
TEST(WritingEvents, Variants) {
  // "local" is absent here and reads as false, so it may be left out, though an explicit null for
  // it is refused further down.
  EXPECT_EQ(read_ok<WritingEvent>(R"({"type":"start","provider":"anthropic","model":"m","billing":"api"})"),
            WritingEvent(WritingEvent::Start{WritingProvider::Anthropic, "m", false, WritingBilling::Api}));
  EXPECT_EQ(read_ok<WritingEvent>(R"({"type":"start","provider":"agent","model":"m","billing":null})"),
            WritingEvent(WritingEvent::Start{WritingProvider::Agent, "m", false, std::nullopt}));
  // The event has no "model" member, so that one is skipped instead of failing the read. The
  // integer 1 for "spentUsd" widens to 1.0.
  EXPECT_EQ(read_ok<WritingEvent>(
                R"({"type":"done","inputTokens":120,"outputTokens":40,"costUsd":0.0031,
                    "spentUsd":1,"billing":"subscription","model":"ignored"})"),
            WritingEvent(WritingEvent::Done{120, 40, 0.0031, 1.0, WritingBilling::Subscription}));
  // Done can be read from its tag alone, in both forms. The other variants have members that must
  // be present.
  EXPECT_EQ(read_ok<WritingEvent>(R"({"type":"done"})"), WritingEvent(WritingEvent::Done{}));
  EXPECT_EQ(read_ok<WritingEvent>(R"(["done"])"), WritingEvent(WritingEvent::Done{}));
  EXPECT_EQ(read_ok<WritingEvent>(R"(["text","Hello"])"), WritingEvent(WritingEvent::Text{"Hello"}));
  EXPECT_EQ(read_ok<WritingEvent>(R"({"message":"no key","type":"error"})"),
            WritingEvent(WritingEvent::Error{"no key"}));

  // Leaving a member out and giving it as null are different things: a done event without
  // "inputTokens" reads, one with null fails. Billing is the exception and takes null. Lengths in
  // the messages leave out the tag: ["start","agent"] counts as 1 of 4, and the done array with
  // six values after its tag as 6 where 5 fit.
  const ErrorCase cases[] = {
      {R"({"type":"start","model":"m"})", "missing field `provider`"},
      {R"({"type":"start","provider":"gemini","model":"m"})",
       "unknown variant `gemini`, expected one of `agent`, `anthropic`, `openai`, `ollama`"},
      {R"({"type":"start","provider":null,"model":"m"})", "invalid type: null, expected string or map"},
      {R"({"type":"start","provider":"agent","model":"m","local":null})",
       "invalid type: null, expected a boolean"},
      {R"({"type":"done","inputTokens":null})", "invalid type: null, expected u64"},
      {R"({"type":"done","costUsd":null})", "invalid type: null, expected f64"},
      {R"({"type":"done","inputTokens":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"type":"done","costUsd":"1"})", "invalid type: string \"1\", expected f64"},
      {R"(["text"])", "invalid length 0, expected struct variant WritingEvent::Text with 1 element"},
      {R"(["start","agent"])",
       "invalid length 1, expected struct variant WritingEvent::Start with 4 elements"},
      {R"(["done",1,2,3,4,null,6])", "invalid length 6, expected 5 elements in sequence"},
      {R"({"type":"error","text":"x"})", "missing field `message`"},
      {R"({"type":"progress"})",
       "unknown variant `progress`, expected one of `start`, `text`, `done`, `error`"},
  };
  // read_error gives "" for input that reads, so a case that wrongly starts to read fails here as
  // well.
  for (const auto& c : cases) EXPECT_EQ(read_error<WritingEvent>(c.input), c.error) << c.input;
}

TEST(WritingRequests, CompactWithEveryMember) {
  // Empty strings are written out, not dropped, so the receiver finds the same four keys whatever
  // the request holds.
  EXPECT_EQ(json::write_compact(WritingRequest{}),
            R"({"action":"","prompt":"","selection":"","context":""})");
  EXPECT_EQ(json::write_compact(WritingRequest{"fix", "say \"hi\"\nnow", "", "\x01", "up to here"}),
            R"({"action":"fix","prompt":"say \"hi\"\nnow","selection":"","context":"\u0001"})");
  EXPECT_EQ(json::write_compact(WritingProvider(WritingProvider::Ollama)), R"("ollama")");
}

// An unfamiliar tag is not an error for icons, unlike for writing events: it reads as Unknown, so
// data with newer shapes still loads.
TEST(IconShapes, CatchAllAndForms) {
  struct Case {
    std::string_view input;
    IconShape shape;
  };
  // Tags match by exact case, so "Glyph" falls to Unknown and its member is ignored. Letter
  // carries no data: the object form skips a stray "letter" member, but the array form counts
  // elements and refuses the same value below.
  const Case cases[] = {
      {R"({"type":"glyph","glyph":"folder"})", IconShape::Glyph{"folder"}},
      {R"({"glyph":"folder","type":"glyph","size":3})", IconShape::Glyph{"folder"}},
      {R"({"type":"sparkles"})", IconShape::Unknown{}},
      {R"({"type":"sparkles","glyph":"x"})", IconShape::Unknown{}},
      {R"({"type":"Glyph","glyph":"x"})", IconShape::Unknown{}},
      {R"({"type":"unknown"})", IconShape::Unknown{}},
      {R"({"type":"letter","letter":"A"})", IconShape::Letter{}},
      {R"(["emoji","x"])", IconShape::Emoji{"x"}},
      {R"(["letter"])", IconShape::Letter{}},
  };
  // Reading straight from text and reading from an already parsed value must agree, both for
  // shapes and for error messages.
  for (const auto& c : cases) {
    EXPECT_EQ(read_ok<IconShape>(c.input), c.shape) << c.input;
    EXPECT_EQ(value_read<IconShape>(c.input), c.shape) << c.input;
  }
  // The catch-all covers unfamiliar strings only. A tag that is a number, a missing tag and a
  // known tag without its member still fail.
  const ErrorCase errors[] = {
      {R"(["letter","A"])", "invalid length 1, expected 0 elements in sequence"},
      {R"({"type":"image"})", "missing field `url`"},
      {R"({"type":"image","url":null})", "invalid type: null, expected a string"},
      {R"({"type":2,"emoji":"x"})", "invalid type: integer `2`, expected variant identifier"},
      {R"({"url":"x"})", "missing field `type`"},
      {R"("glyph")", "invalid type: string \"glyph\", expected internally tagged enum IconShape"},
      {R"(["glyph"])", "invalid length 0, expected struct variant IconShape::Glyph with 1 element"},
  };
  for (const auto& c : errors) {
    EXPECT_EQ(read_error<IconShape>(c.input), c.error) << c.input;
    EXPECT_EQ(value_error<IconShape>(c.input), c.error) << c.input;
  }
  // The tag that was read is not kept: "sparkles" becomes Unknown and goes back out as "unknown",
  // so reading and writing such an icon loses its name.
  EXPECT_EQ(json::write_compact(IconShape(IconShape::Unknown{})), R"({"type":"unknown"})");
}

TEST(IconAppearances, ReadAndWritten) {
  const IconCustom custom{IconShape::Letter{}, std::nullopt, std::nullopt};
  // The two absent members are written differently: color goes out as null, fill is left out
  // altogether.
  EXPECT_EQ(json::write_indented(custom),
            "{\n  \"shape\": {\n    \"type\": \"letter\"\n  },\n  \"color\": null\n}");
  EXPECT_EQ(value_read<IconCustom>(R"({"shape":{"type":"letter"}})"), custom);
  // In the array form the color slot must be there, even if null, while the last element, fill,
  // may be missing. In the object form both may be missing, as the check above shows.
  EXPECT_EQ(value_read<IconCustom>(R"([["letter"],null])"), custom);
  EXPECT_EQ(value_error<IconCustom>(R"([["letter"]])"),
            "invalid length 1, expected struct IconCustom with 3 elements");
  // Fill is a closed set: an unfamiliar name fails here, where an unfamiliar icon source falls
  // back to Default in a check further down.
  EXPECT_EQ(value_error<IconCustom>(R"({"shape":{"type":"letter"},"fill":"stroke"})"),
            "unknown variant `stroke`, expected `icon` or `background`");

  const IconAppearance appearance{std::nullopt, IconSource::Detected, IconShape::Image{"https://x/i.png"},
                                  "#db2777", IconFill::Background};
  const std::string written = json::write_compact(appearance);
  EXPECT_EQ(
      written,
      R"({"custom":null,"source":"detected","draw":{"type":"image","url":"https://x/i.png"},"color":"#db2777","fill":"background"})");
  // The text just written is read back by both readers and must give an equal record, so a change
  // to the writer alone or to a reader alone shows up here.
  EXPECT_EQ(read_ok<IconAppearance>(written), appearance);
  EXPECT_EQ(value_read<IconAppearance>(written), appearance);
  // Four elements are enough because only fill is left out. With three, as in the next check,
  // color has no slot and the read fails.
  EXPECT_EQ(
      value_read<IconAppearance>(R"([null,"weird",["default"],null])"),
      (IconAppearance{std::nullopt, IconSource::Default, IconShape::Default{}, std::nullopt, std::nullopt}));
  EXPECT_EQ(value_error<IconAppearance>(R"([null,"custom",["default"]])"),
            "invalid length 3, expected struct IconAppearance with 5 elements");
}

TEST(VaultTree, ReadsWhole) {
  using Tree = std::vector<VaultEntry>;
  // Whitespace after the closing bracket is accepted. Anything else there is an error, as the "[]
  // x" case shows.
  EXPECT_EQ(read_ok<Tree>("[] \n"), Tree{});
  const Tree tree{
      VaultEntry::Folder{"a", "a", {VaultEntry::File{"a/n", "n"}, VaultEntry::Folder{"a/b", "b", {}}}}};
  // The tag comes last here, so path, name and children have to be held until the kind is known.
  // The file's own "children" is skipped unread as entries, which is why [1] does no harm, and
  // object and array forms mix within one list.
  EXPECT_EQ(read_ok<Tree>(
                R"([{"path":"a","name":"a","children":[
                      {"kind":"file","path":"a/n","name":"n","children":[1]},
                      ["folder","a/b","b",[]]],"kind":"folder"}])"),
            tree);
  // Children are read from buffered members, where a tag may be a variant index.
  EXPECT_EQ(read_ok<Tree>(R"([["folder","a","a",[{"kind":1,"path":"a/n","name":"n"}]]])"),
            (Tree{VaultEntry::Folder{"a", "a", {VaultEntry::File{"a/n", "n"}}}}));
  EXPECT_EQ(read_ok<Tree>(R"([["file","notes","notes"]])"), (Tree{VaultEntry::File{"notes", "notes"}}));

  // An integer tag depends on depth. At the top level 1 is refused as a type, while inside
  // children 0 and 1 are valid indexes, 2 is out of range, and -1 is again a wrong type. An error
  // four folders down comes up with its message unchanged. Repeating a known member is an error,
  // so neither value silently wins.
  const ErrorCase cases[] = {
      {R"([{"kind":"folder","path":"a","name":"a"}])", "missing field `children`"},
      {R"([{"kind":"Folder","path":"a","name":"a"}])",
       "unknown variant `Folder`, expected `folder` or `file`"},
      {R"([{"kind":"dir"}])", "unknown variant `dir`, expected `folder` or `file`"},
      {R"([{"kind":1,"path":"a","name":"a"}])", "invalid type: integer `1`, expected variant identifier"},
      {R"([["folder","a","a",[{"kind":2}]]])",
       "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {R"([["folder","a","a"]])",
       "invalid length 2, expected struct variant VaultEntry::Folder with 3 elements"},
      {R"([["file","a","a","x"]])", "invalid length 3, expected 2 elements in sequence"},
      {R"([["folder","1","1",[["folder","2","2",[["folder","3","3",[["folder","4","4",
             [["file","5",5]]]]]]]]]])",
       "invalid type: integer `5`, expected a string"},
      {R"({})", "invalid type: map, expected a sequence"},
      {R"([] x)", "trailing characters"},
      {R"(["notes"])", "invalid type: string \"notes\", expected internally tagged enum VaultEntry"},
      {R"([null])", "invalid type: null, expected internally tagged enum VaultEntry"},
      {R"([{"path":"a","name":"a"}])", "missing field `kind`"},
      {R"([{"kind":"file","path":"a","kind":"file","name":"a"}])", "duplicate field `kind`"},
      {R"([{"kind":"file","path":"a","path":"b","name":"a"}])", "duplicate field `path`"},
      {R"([{"kind":"file","path":"a"}])", "missing field `name`"},
      {R"([[]])", "missing field `kind`"},
      {R"([["file","a"]])", "invalid length 1, expected struct variant VaultEntry::File with 2 elements"},
      {R"([{"kind":"folder","path":"a","name":"a","children":{}}])", "invalid type: map, expected a sequence"},
      {R"([["folder","a","a",[{"kind":-1,"path":"a","name":"a"}]]])",
       "invalid type: integer `-1`, expected variant identifier"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<Tree>(c.input), c.error) << c.input;
}

// Builds a list holding one chain of folders, the innermost one empty. Depth 1 gives one folder
// with no children, and depth 0 gives "[]".
std::string nested_folders(int depth) {
  std::string json = "[";
  for (int i = 0; i < depth; ++i) json += R"({"kind":"folder","path":"p","name":"n","children":[)";
  // Closes the children array and the folder object of one level, so this loop must run as often
  // as the one above for the JSON to balance.
  for (int i = 0; i < depth; ++i) json += "]}";
  return json + "]";
}

TEST(VaultTree, NestingLimit) {
  // A folder adds two levels, its object and its children array, and the outer list adds one. 63
  // folders make 2 * 63 + 1 = 127 levels and read, which the empty message stands for; 64 make 129
  // and are refused. Changing the text of a level in nested_folders moves these numbers.
  EXPECT_EQ(read_error<std::vector<VaultEntry>>(nested_folders(63)), "");
  EXPECT_EQ(read_error<std::vector<VaultEntry>>(nested_folders(64)), "recursion limit exceeded");
}

}  // namespace
