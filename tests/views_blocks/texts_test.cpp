// The pure functions of the building blocks: tables of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/writer.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/hints.hpp"
#include "views/blocks/document_rows.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/measure.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/runs.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/settings_rows.hpp"
#include "views/blocks/runner_texts.hpp"
#include "views/blocks/timeline.hpp"
#include "views/blocks/code_view.hpp"
#include "views/blocks/entity_icon.hpp"

namespace {

using namespace views::ui;
using namespace views::runners;

// Units step by 1000 and the number keeps three significant digits without trailing zeros. The
// unit is settled before rounding, so 999999 reads "1000 KB" and not "1 MB". TB is the last unit:
// 10^18 bytes stay 1000000 TB.
TEST(SmallTexts, ByteSizes) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 B"},          {999, "999 B"},      {1000, "1 KB"},          {1500, "1.5 KB"},
      {1234567, "1.23 MB"}, {999999, "1000 KB"}, {10'500'000, "10.5 MB"}, {1'000'000'000'000'000'000ull, "1000000 TB"},
  };
  for (const auto& [bytes, want] : cases) EXPECT_EQ(format_byte_size(bytes), want) << bytes;
}

// Blank input means no limit, which must stay distinct from input that is refused. The maximum is
// inclusive of nothing above it: with 100, "101" is invalid, and so is a number too long for 32
// bits.
TEST(SmallTexts, RunnerFormChecks) {
  EXPECT_EQ(parse_positive_limit(" 42 ", 100), LimitInput(std::uint32_t{42}));
  EXPECT_EQ(parse_positive_limit("+7", 100), LimitInput(std::uint32_t{7}));
  EXPECT_EQ(parse_positive_limit("  ", 100), LimitInput(NoLimit{}));
  for (const char* bad : {"0", "101", "-1", "4.5", "+", "99999999999"})
    EXPECT_EQ(parse_positive_limit(bad, 100), LimitInput(InvalidLimit{})) << bad;
  // Spaces around the whole text are forgiven, spaces inside a part are not, and exactly one slash
  // must separate two non-empty parts.
  EXPECT_TRUE(is_owner_repo(" octo/repo "));
  EXPECT_TRUE(is_owner_repo("a.b-c/d_e"));
  for (const char* bad : {"octo/", "/repo", "a/b/c", "octo/my repo", "octo"}) EXPECT_FALSE(is_owner_repo(bad)) << bad;
}

TEST(SmallTexts, RunnerWords) {
  records::RunnerJob job;
  // Refusal outranks the finish time: both are set here, and the label must still tell of the
  // refusal.
  job.refused = true;
  job.finished_at = 5;
  EXPECT_EQ(job_state_label(job), "Refused (fork)");
  job.refused = false;
  // Without a finish time the job counts as running. Once it has one, the conclusion picks the
  // word, and "Done" stands in while there is no conclusion.
  job.finished_at.reset();
  EXPECT_EQ(job_state_label(job), "Running");
  job.finished_at = 5;
  EXPECT_EQ(job_state_label(job), "Done");
  for (auto [conclusion, want] : {std::pair{"cancelled", "Cancelled"}, {"success", "Succeeded"}, {"failure", "Failed"},
                                  {"timed_out", "Timed out"}, {"action_required", "Action required"}}) {
    job.conclusion = conclusion;
    EXPECT_EQ(job_state_label(job), want);
  }
  // The flag marks a state that is only the last one seen, and adds the suffix to the label.
  EXPECT_EQ(runner_state_label(records::RunnerState::AwaitingToken, true), "Awaiting token (last seen)");
  EXPECT_EQ(runner_state_label(records::RunnerState::Unknown, false), "Unknown");

  records::RunnerHostSummary host;
  host.host.transport = "ssh";
  host.host.ssh = "ci@build-1";
  host.host.run_as = "runner";
  EXPECT_EQ(describe_runner_host(host), "ssh ci@build-1 as runner");
  host.host.transport = "local";
  // Cleared so that the local description is tested without an "as runner" part. The empty
  // optional in the status below is what reads as "not downloaded".
  host.host.run_as.reset();
  host.status = records::RunnerHostStatus{"0.9.1", "arm64", "me", std::nullopt, {true, true}};
  EXPECT_EQ(describe_runner_host(host),
            "This computer \u00b7 linux-arm64 \u00b7 vasdel-runner 0.9.1 \u00b7 actions/runner not downloaded \u00b7 Docker rootless");

  // Null is a valid argument. Its fallback text is checked by size alone, so a rewording of
  // another length fails here.
  EXPECT_EQ(manager_summary(nullptr).size(), 131u);
  records::RunnersOverview overview;
  overview.manager = true;
  overview.manager_id = "m1";
  overview.gh = {true, "octo", std::nullopt};
  EXPECT_EQ(manager_summary(&overview), "Manager id m1 \u00b7 gh: logged in as octo");
  // When gh is not logged in, the message takes the place of the account name.
  overview.gh = {false, std::nullopt, "not logged in"};
  EXPECT_EQ(manager_summary(&overview), "Manager id m1 \u00b7 gh: not logged in");
}

TEST(SmallTexts, LocalTimes) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // 1,700,000,000 seconds after the epoch is 22:13:20 UTC on 14 November. The result depends on
  // the TZ set above, which stays in force for the rest of the process.
  EXPECT_EQ(format_local_time_ms(1'700'000'000'000), "Nov 14, 10:13 PM");
  // A time too far off to show gives an empty text.
  EXPECT_EQ(format_local_time_ms(std::numeric_limits<std::int64_t>::max()), "");
}

TEST(SmallTexts, WritingUsage) {
  records::WritingUsageEntry e;
  // A cost is set on purpose: the agent and local providers must ignore it and show their own
  // words. Only the last case prints an amount, rounded to four decimals.
  e.cost_usd = 3;
  e.provider = records::WritingProvider::Agent;
  EXPECT_EQ(writing_cost_text(e), "subscription");
  e.provider = records::WritingProvider::Ollama;
  EXPECT_EQ(writing_cost_text(e), "free, local");
  e.provider = records::WritingProvider::Openai;
  e.cost_usd = 0.01234;
  EXPECT_EQ(writing_cost_text(e), "US$ 0.0123");
}

TEST(FileTypes, KindsByName) {
  // The last extension does not always decide: "page.mdx.tsx" is markdown and "archive.tar.gz" is
  // a zip. Whole names such as "Gemfile" and ".bashrc" have kinds of their own, case is ignored
  // for "photo.JPG", and an unknown name gets "default".
  const std::pair<const char*, const char*> cases[] = {
      {"src/main.rs", "rust"},         {"a/b/.bashrc", "bash"},   {"Gemfile", "ruby"},
      {"docs/README.md", "markdown"},  {"x.d.ts", "typescript"},  {"page.mdx.tsx", "markdown"},
      {".env.local", "text"},          {"Makefile", "default"},   {"archive.tar.gz", "zip"},
      {"photo.JPG", "image"},          {".gitignore", "git"},     {"notes", "default"},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(state::code_view::file_icon_for_name(path).name, kind) << path;
  EXPECT_EQ(state::code_view::file_icon_for_name("a.go").icon, "icons/file-types/go.svg");
  EXPECT_EQ(views::code_view::parse_file_type_color("#FFA359"), ui::rgb(0xffa359));
  // A colour needs the hash and exactly six digits. "#ffa35" has one digit too few, "ffa3590" has
  // seven characters but no hash, and the three-digit short form is not accepted.
  EXPECT_FALSE(views::code_view::parse_file_type_color("#ffa35"));
  EXPECT_FALSE(views::code_view::parse_file_type_color("ffa3590"));
  EXPECT_FALSE(views::code_view::parse_file_type_color("#fff"));
  // The channels are 26, 133 and 212, a spread of 186: hue (4 - 107/186) / 6 = 0.571, saturation
  // 186/238 = 0.782, lightness 238/510 = 0.467.
  const auto blue = views::code_view::parse_file_type_color("#1a85d4");
  ASSERT_TRUE(blue);
  EXPECT_NEAR(blue->h, 0.571, 0.001);
  EXPECT_NEAR(blue->s, 0.782, 0.001);
  EXPECT_NEAR(blue->l, 0.467, 0.001);
  EXPECT_EQ(blue->a, 1.0f);
}

TEST(EntityIcons, InitialsGlyphsAndShapes) {
  EXPECT_EQ(views::entity_icon::initial_of_name("  docs "), "D");
  // A name with nothing but blanks falls back to "W".
  EXPECT_EQ(views::entity_icon::initial_of_name(" \t"), "W");
  // Upper-casing can lengthen the text, so an initial may be more than one character.
  EXPECT_EQ(views::entity_icon::initial_of_name("\u00dfe"), "SS");
  EXPECT_EQ(views::entity_icon::initial_of_name("\u00e9cole"), "\u00c9");
  EXPECT_EQ(views::entity_icon::initial_of_name("1st"), "1");
  EXPECT_EQ(views::entity_icon::default_glyph(0), "folder");
  EXPECT_EQ(views::entity_icon::default_glyph(1), "box");
  EXPECT_EQ(views::entity_icon::default_glyph(2), "git-branch");
  // Of the numbers tried here only 3 has no default glyph, so callers must handle an empty result.
  // 9 gets the same box as 1.
  EXPECT_EQ(views::entity_icon::default_glyph(3), std::nullopt);
  EXPECT_EQ(views::entity_icon::default_glyph(4), "monitor");
  EXPECT_EQ(views::entity_icon::default_glyph(9), "box");
  using Shape = views::entity_icon::IconPickerShape;
  // The JSON is compared as text, so the order of the keys counts as well as their values.
  EXPECT_EQ(json::write_compact(Shape{Shape::Letter{}}.to_json()), R"({"type":"letter"})");
  EXPECT_EQ(json::write_compact(Shape{Shape::Glyph{"rocket"}}.to_json()), R"({"type":"glyph","glyph":"rocket"})");
  EXPECT_EQ(json::write_compact(Shape{Shape::Emoji{"\U0001F680"}}.to_json()), "{\"type\":\"emoji\",\"emoji\":\"\U0001F680\"}");
}

TEST(Runs, SkeletonGeometry) {
  const float want[] = {0.82f, 0.9175f, 0.8331f, 0.9325f, 0.42f, 0.9456f, 0.8631f};
  for (std::uint64_t i = 0; i < 7; ++i) EXPECT_NEAR(skeleton_line_width(i), want[i], 1e-4) << i;
  // Heights level off at both ends: -7 and -3 give 15, 8 and 12 give 33. The values between fit 20
  // plus 5/3 a step, rounded to whole numbers: -1 gives 18.33, so 18.
  const std::pair<int, float> heights[] = {{-7, 15}, {-3, 15}, {-1, 18}, {0, 20}, {3, 25}, {8, 33}, {12, 33}};
  for (auto [step, h] : heights) EXPECT_EQ(skeleton_diff_row_height(step), h) << step;
  const std::pair<float, float> placeholders[] = {{0.6f, 0.4625f}, {0.7896f, 0.3219f}, {0.6255f, 0.4875f}};
  for (std::uint64_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(timeline_placeholder_widths(i).first, placeholders[i].first, 1e-4) << i;
    EXPECT_NEAR(timeline_placeholder_widths(i).second, placeholders[i].second, 1e-4) << i;
  }
}

// One message is changed step by step, and each reason to keep it is undone before the next is
// tried, so every check rests on a single field.
TEST(Runs, TranscriptKeepsWhatHasSomethingToShow) {
  records::ChatMessage m;
  m.role = records::ChatRole::Assistant;
  EXPECT_FALSE(views::chat::keep_transcript_message(m));  // started, nothing yet
  m.done = true;
  EXPECT_FALSE(views::chat::keep_transcript_message(m));  // finished, blank
  m.cost_usd = 0.004;
  EXPECT_TRUE(views::chat::keep_transcript_message(m));
  m.cost_usd = 0;
  m.usage = records::ChatUsage{};
  // Usage that reports zero output tokens still counts as nothing to show.
  m.usage->output_tokens = 0;
  EXPECT_FALSE(views::chat::keep_transcript_message(m));
  m.usage->output_tokens = 12;
  EXPECT_TRUE(views::chat::keep_transcript_message(m));
  m.usage.reset();
  m.error = "overloaded";
  EXPECT_TRUE(views::chat::keep_transcript_message(m));
  records::ChatMessage user;
  // A message left at its defaults is kept though it is blank, unlike the assistant's.
  EXPECT_TRUE(views::chat::keep_transcript_message(user));
}

TEST(Meters, LevelsAndPercentages) {
  struct Case {
    double percent;
    UsageLevel level;
    const char* text;
  };
  // The level comes from the raw percentage and the text from the rounded one, so 74.6 reads "75%"
  // yet stays Normal. The bounds 75 and 90 belong to the higher level. The text is held within 0
  // and 100, and NaN counts as zero.
  const Case cases[] = {{74.6, UsageLevel::Normal, "75%"}, {75, UsageLevel::Raised, "75%"},
                        {89.99, UsageLevel::Raised, "90%"}, {90, UsageLevel::High, "90%"},
                        {130, UsageLevel::High, "100%"},    {-5, UsageLevel::Normal, "0%"},
                        {std::nan(""), UsageLevel::Normal, "0%"}};
  for (const auto& c : cases) {
    EXPECT_EQ(usage_level(c.percent), c.level) << c.percent;
    EXPECT_EQ(usage_percent_text(c.percent), c.text) << c.percent;
  }
}

TEST(Names, IdsAndForges) {
  EXPECT_EQ(segment_element_id("agents-sort", "By state"), "agents-sort-by-state");
  EXPECT_EQ(segment_element_id("pr-tab", "Pull requests"), "pr-tab-pull-requests");
  // Lower-casing reaches beyond ASCII, and the underscore is kept where a space would become a
  // hyphen.
  EXPECT_EQ(segment_element_id("x", "\u00c9T\u00c9_1"), "x-\u00e9t\u00e9_1");
  using views::ui::Forge;
  // The host decides, with or without a scheme and in any case. A forge's name must be a whole
  // label of it: "git.GitLab.example" matches, "notgithub.com" does not. In the last case the host
  // ends before the second "://", so the github.com after it must not count.
  const std::pair<const char*, Forge> forges[] = {
      {"https://github.com/o/r/pull/1", Forge::GitHub}, {"github.com/o/r", Forge::GitHub},
      {"https://api.GitHub.com/x", Forge::GitHub},      {"https://notgithub.com/x", Forge::None},
      {"https://git.GitLab.example/x", Forge::GitLab},  {"https://example.org/x", Forge::None},
      {"ssh://a://github.com/b", Forge::None},
  };
  for (const auto& [url, forge] : forges) EXPECT_EQ(views::ui::forge_of_url(url), forge) << url;
  EXPECT_TRUE(views::ui::tool_logo("codex")->tinted);
  EXPECT_FALSE(views::ui::tool_logo("claude")->tinted);
  // Tool names are matched with their case.
  EXPECT_FALSE(views::ui::tool_logo("Claude"));
  // A lower-case ".md" ending is dropped, even when that leaves an empty name. "README.MD" keeps
  // its ending, and "md" has no dot to cut at.
  EXPECT_EQ(listing_shown_name({"a/notes.md", "notes.md", std::nullopt}), "notes");
  EXPECT_EQ(listing_shown_name({"a/README.MD", "README.MD", std::nullopt}), "README.MD");
  EXPECT_EQ(listing_shown_name({"md", "md", std::nullopt}), "md");
  EXPECT_EQ(listing_shown_name({".md", ".md", std::nullopt}), "");
}

TEST(ViewOperations, Candidates) {
  // Without a prefix there must be no leading space.
  EXPECT_EQ(candidate_text(std::nullopt, "Heading"), "Heading");
  EXPECT_EQ(candidate_text("/", "Heading"), "/ Heading");
}

// A row's name is cut before it reaches the text system: no row shows 512 characters, and a
// host may send a name of any length.
TEST(TruncatedText, ALongNameIsCutToWhatARowCanShow) {
  // Each accent takes two bytes, so 600 make 1200. The cut counts characters: 512 of them are the
  // 1024 bytes expected below, and no character is split.
  std::string accents;
  for (int i = 0; i < 600; ++i) accents += "\u00e9";
  const struct {
    std::string given;
    std::string shown;
  } cases[] = {
      {"service-12", "service-12"},
      {std::string(512, 'w'), std::string(512, 'w')},
      {std::string(1 << 20, 'w'), std::string(512, 'w')},
      {accents, accents.substr(0, 1024)},
  };
  for (const auto& c : cases) {
    auto text = make_truncated_text(c.given);
    // Compared inside EXPECT_TRUE, so a failure prints the two sizes and not a megabyte of text.
    EXPECT_TRUE(*text.shown_text() == c.shown) << c.given.size() << " bytes given, " << text.shown_text()->size() << " shown";
  }
}

}  // namespace

// The width probe keeps the laid-out width for the next frame, says whether that frame is out of
// date, and lets go of the owner's cell.
TEST(RecordWidth, StoresTheWidthReportsAChangeAndLetsGoOfTheCell) {
  struct Case {
    float before, width;
    bool changed;
  };
  // A shift of 0.4 is not reported as a change, one of 0.5 is.
  for (const Case c : {Case{0, 240, true}, Case{240, 240.4f, false}, Case{240, 239.5f, true}, Case{300, 220, true}}) {
    auto owner = std::make_shared<float>(c.before);
    // A second reference to the same cell: the call must reset this one, leaving the owner's as
    // the only one.
    auto held = owner;
    EXPECT_EQ(views::ui::record_width(held, ui::Bounds{{0, 0}, {c.width, 20}}), c.changed) << c.before << " " << c.width;
    // The new width is stored even when the change was too small to report.
    EXPECT_EQ(*owner, c.width);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(owner.use_count(), 1);
  }
}
