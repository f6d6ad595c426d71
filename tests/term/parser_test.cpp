/*
 * Feeds byte streams to the parser and compares the handler calls it makes, written as short
 * strings, with expected lists or with a second reading of the same bytes. A Recorder takes the
 * calls, and parse() reads each input twice, alone and with text after it. The later tests drive
 * the parser directly, to compare whole with bytewise reading and to see output held back during a
 * synchronized update.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text.hpp"
#include "term/parser.hpp"

namespace term {
namespace {

// Records the handler calls as short texts.
struct Recorder {
  std::vector<std::string> calls;
  std::string text;

  // Text gathers in `text` until another kind of call comes, so it doesn't matter whether the
  // parser hands over a run as one print_ascii or as many prints. Each other callback flushes
  // first to keep the order, and whoever reads `calls` at the end must flush once more or lose the
  // trailing text.
  void flush_text() {
    if (!text.empty()) calls.push_back("print:" + text), text.clear();
  }
  void print(char32_t c) { core::append_utf8(text, c); }
  void print_ascii(const char* p, std::size_t n) { text.append(p, n); }
  void execute(std::uint8_t b) {
    flush_text();
    calls.push_back("exec:" + std::to_string(b));
  }
  void esc_dispatch(const Intermediates& i, std::uint8_t f) {
    flush_text();
    calls.push_back(std::string("esc:") + std::string(i.bytes, i.count) + static_cast<char>(f));
  }
  void csi_dispatch(const Params& p, const Intermediates& i, std::uint8_t f) {
    flush_text();
    std::string s = "csi:";
    if (i.prefix) s += i.prefix;
    for (std::size_t k = 0; k < p.count; ++k) {
      // The separator belongs to the value after it, so 38:2::10 comes out as 38:2:0:10, with the
      // empty place read as 0.
      if (k) s += p.is_sub(k) ? ':' : ';';
      s += std::to_string(p.values[k]);
    }
    s += std::string(i.bytes, i.count);
    s += static_cast<char>(f);
    calls.push_back(s);
  }
  void osc_dispatch(std::string_view data, bool bell) {
    flush_text();
    // The suffix tells which terminator ended the string: BEL, or the escape that begins ST.
    calls.push_back("osc:" + std::string(data) + (bell ? "|bel" : "|st"));
  }
};

// `after` is joined to the last chunk rather than passed as a chunk of its own, since only bytes
// in the same chunk count as following a sequence.
std::vector<std::string> parse_chunks(std::initializer_list<std::string_view> chunks, std::string_view after) {
  Parser parser;
  Recorder r;
  std::size_t left = chunks.size();
  for (auto c : chunks) {
    // The joined string is a temporary that lives until advance returns, so the parser may not
    // keep a view into it.
    parser.advance(r, --left == 0 ? std::string(c) + std::string(after) : std::string(c));
  }
  r.flush_text();
  return r.calls;
}

// The calls for the chunks. Sequences that have plenty of bytes after them in their chunk are
// read another way, so each input is also read with text after it, which must change nothing
// but the text.
std::vector<std::string> parse(std::initializer_list<std::string_view> chunks) {
  const auto calls = parse_chunks(chunks, "");
  const std::string text(48, '.');
  auto followed = parse_chunks(chunks, text);
  // An input ending in text gives "print:ab" plus the dots, which is cut back to "print:ab". One
  // ending in a sequence gives a print of dots alone, which is cut to a bare "print:" and removed.
  if (!followed.empty() && followed.back().ends_with(text)) {
    followed.back().resize(followed.back().size() - text.size());
    if (followed.back() == "print:") followed.pop_back();
  }
  EXPECT_EQ(followed, calls) << "with text after it";
  return calls;
}

using Calls = std::vector<std::string>;

TEST(Parser, SequencesTable) {
  // Builds the parameter list that bare semicolons stand for: 31 of them separate 32 empty values,
  // so zeros(32) is expected. With 40 and a final 1, only the first 32 values are kept and the 1
  // is lost.
  auto zeros = [](int n) {
    std::string s = "0";
    for (int k = 1; k < n; ++k) s += ";0";
    return s;
  };
  struct Case {
    const char* name;
    std::string input;
    Calls expected;
  };
  // Parameters stop at 65535. ST shows as two calls, because its ESC ends the string and the
  // backslash is then dispatched as an escape of its own. Literals are split after some hex
  // escapes because the escape would otherwise swallow a following hex digit, as in \x7f before b.
  const Case cases[] = {
      {"text and controls", "ab\r\ncd", {"print:ab", "exec:13", "exec:10", "print:cd"}},
      {"csi params", "\x1b[1;22H", {"csi:1;22H"}},
      {"csi empty params", "\x1b[;5H", {"csi:0;5H"}},
      {"csi no params", "\x1b[m", {"csi:m"}},
      {"csi private", "\x1b[?1049h", {"csi:?1049h"}},
      {"csi subparams", "\x1b[38:2::10:20:30m", {"csi:38:2:0:10:20:30m"}},
      {"csi intermediate", "\x1b[2 q", {"csi:2 q"}},
      {"decrqm", "\x1b[?2004$p", {"csi:?2004$p"}},
      {"huge param saturates", "\x1b[99999999A", {"csi:65535A"}},
      {"control inside csi executes", "\x1b[1\n2A", {"exec:10", "csi:12A"}},
      {"private marker late is ignored", "\x1b[1?2Ax", {"print:x"}},
      {"can aborts", "\x1b[12\x18x", {"print:x"}},
      {"sub prints replacement", "\x1b[1\x1ax", {"print:\xEF\xBF\xBDx"}},
      {"esc dispatch", "\x1b" "7\x1b(0", {"esc:7", "esc:(0"}},
      {"osc bel", "\x1b]0;title\a", {"osc:0;title|bel"}},
      {"osc st", "\x1b]2;t\xC3\xA9\x1b\\", {"osc:2;t\xC3\xA9|st", "esc:\\"}},
      {"dcs ignored", "\x1bPq#0;2;0;0;0\x1b\\z", {"esc:\\", "print:z"}},
      {"apc ignored", "\x1b_hello;x\x1b\\ok", {"esc:\\", "print:ok"}},
      {"del ignored", "a\x7f" "b", {"print:ab"}},
      {"esc restarts sequence", "\x1b[12\x1b[3m", {"csi:3m"}},
      {"five digits", "\x1b[12345;99999X", {"csi:12345;65535X"}},
      {"six digits saturate", "\x1b[123456d", {"csi:65535d"}},
      {"leading zeros", "\x1b[0007;0m", {"csi:7;0m"}},
      {"colons and semicolons", "\x1b[4:3;38:5:9;1m", {"csi:4:3;38:5:9;1m"}},
      {"trailing separator", "\x1b[5;H", {"csi:5;0H"}},
      {"longer than 32 bytes", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16m", {"csi:1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16m"}},
      {"32 parameters", "\x1b[" + std::string(31, ';') + "m", {"csi:" + zeros(32) + "m"}},
      {"parameters past the limit are dropped", "\x1b[" + std::string(40, ';') + "1m", {"csi:" + zeros(32) + "m"}},
      {"invalid final", "\x1b[1;2\x80x", {"print:\xEF\xBF\xBDx"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse({c.input}), c.expected) << c.name;
  }
}

// The number of replacement characters matters as much as their presence. E2 82 is a valid
// beginning, so cut short it gives one; in E0 80 80 the second byte can't follow the first, so
// each byte gives its own, three in all.
TEST(Parser, Utf8DecodingAndReplacement) {
  struct Case {
    const char* name;
    std::string input;
    std::string printed;
  };
  const Case cases[] = {
      {"two byte", "\xC3\xA9", "\xC3\xA9"},
      {"four byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"lone continuation", "\x80" "a", "\xEF\xBF\xBD" "a"},
      {"truncated then ascii", "\xE2\x82" "a", "\xEF\xBF\xBD" "a"},
      {"overlong", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong three byte", "\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above max", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"invalid lead", "\xFF", "\xEF\xBF\xBD"},
      {"new lead interrupts", "\xE2\xC3\xA9", "\xEF\xBF\xBD\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse({c.input}), Calls{"print:" + c.printed}) << c.name;
  }
  // A broken sequence before an escape still lets the escape through.
  EXPECT_EQ(parse({"\xE2\x82\x1b[m"}), (Calls{"print:\xEF\xBF\xBD", "csi:m"}));
}

// The parser's state has to outlive each advance call, whether the cut falls inside an escape, a
// number, a character or the two bytes of ST.
TEST(Parser, SequencesSplitAcrossChunks) {
  EXPECT_EQ(parse({"\x1b", "[", "3", "8;5;1", "m"}), Calls{"csi:38;5;1m"});
  EXPECT_EQ(parse({"\xF0\x9F", "\x98", "\x80"}), Calls{"print:\xF0\x9F\x98\x80"});
  EXPECT_EQ(parse({"\x1b]8;;http://x", "\x1b", "\\"}), (Calls{"osc:8;;http://x|st", "esc:\\"}));
}

// Whole sequences in a long chunk take the fast paths; one byte at a time takes the state
// machine. Both must make the same calls, for well-formed and broken sequences alike.
TEST(Parser, FastPathsAgreeWithTheStateMachine) {
  // Fragments rather than whole sequences, so that random joins also make broken ones. The CSI
  // opening and the semicolon are listed twice to come up more often.
  const char* pieces[] = {"\x1b[", "\x1b[", "\x1b[?", "\x1b[>", "0", "1", "7", "12", "255", "65535", "123456", ";", ";", ":",
                          "m", "H", "J", "q", " ", "$", "!", "p", "\x1b", "\x07", "\r\n", "ab", "\xC3\xA9", "\x80",
                          "\x1b]0;t\x07", "\x1b[?2026h", "\x1b[?2026l"};
  // The fixed seed gives the same rounds in each run, so the round number in a failure is enough
  // to find its bytes again.
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int n = 10 + static_cast<int>(rng() % 120);
    for (int i = 0; i < n; ++i) bytes += pieces[rng() % std::size(pieces)];
    Parser whole;
    Recorder a;
    whole.advance(a, bytes);
    // A stream may end inside a synchronized update. Without this the held bytes would reach
    // neither recorder and go uncompared.
    whole.stop_sync(a);
    a.flush_text();
    Parser bytewise;
    Recorder b;
    for (char c : bytes) bytewise.advance(b, std::string_view(&c, 1));
    bytewise.stop_sync(b);
    b.flush_text();
    ASSERT_EQ(a.calls, b.calls) << "round " << round;
  }
}

TEST(Parser, SynchronizedUpdateHoldsOutputBack) {
  Parser parser;
  Recorder r;
  // The opening marker is dispatched at once; only what follows it is held.
  parser.advance(r, "a\x1b[?2026hbc");
  r.flush_text();
  EXPECT_EQ(r.calls, (Calls{"print:a", "csi:?2026h"}));
  EXPECT_TRUE(parser.sync_active());
  // The end marker may itself arrive in pieces.
  parser.advance(r, "d\x1b[?20");
  EXPECT_EQ(r.calls.size(), 2u);
  parser.advance(r, "26lef");
  r.flush_text();
  EXPECT_FALSE(parser.sync_active());
  // The held text from two chunks comes out as one print, ahead of the end marker, and the rest of
  // that chunk is parsed as usual.
  EXPECT_EQ(r.calls, (Calls{"print:a", "csi:?2026h", "print:bcd", "csi:?2026l", "print:ef"}));
}

TEST(Parser, SynchronizedUpdateFlushesWhenFullOrStopped) {
  Parser parser;
  Recorder r;
  parser.advance(r, "\x1b[?2026h");
  // Ten bytes more than the buffer size end the update without an end marker, and the length
  // checked below shows that no byte is lost on the way.
  parser.advance(r, std::string(Parser::kSyncBufferSize + 10, 'x'));
  r.flush_text();
  EXPECT_FALSE(parser.sync_active());
  ASSERT_EQ(r.calls.size(), 2u);
  EXPECT_EQ(r.calls[1].size(), std::string("print:").size() + Parser::kSyncBufferSize + 10);

  Parser p2;
  Recorder r2;
  // Stopping by hand releases the held text but makes no call for an end marker that never came.
  p2.advance(r2, "\x1b[?2026hheld");
  p2.stop_sync(r2);
  r2.flush_text();
  EXPECT_EQ(r2.calls, (Calls{"csi:?2026h", "print:held"}));
}

}  // namespace
}  // namespace term
