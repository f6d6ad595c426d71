/*
 * Table-driven checks on the rules behind the settings pages: reading typed input, wording the
 * status lines, and choosing the page for a section. Most tests fill a host record by hand, pass
 * it to one rule and compare the exact text or value returned, so a change of wording there has to
 * be made here too. Nothing is shared between tests; each builds its own records. Inside a table
 * the checks are non-fatal, so one failing row does not stop the rows after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "views/pages/app_settings/app_settings_page.hpp"
#include "views/pages/app_settings/settings_rules.hpp"
#include "views/sidebar/settings_nav.hpp"

namespace {

namespace as = views::pages::app_settings;

// The result carries a number even when it is not valid. Text that reads as a number but exceeds
// the maximum keeps its value, so "17" against 16 gives {false, 17}, while text that cannot be
// read gives {false, 0}. Surrounding spaces and one leading plus are accepted. "4294967296" is one
// more than 32 bits hold and must come back as 0 and invalid, not wrap round.
TEST(SettingsRules, AgentLimitReadsAWholeNumberUpToTheMachinesMaximum) {
  struct Case {
    const char* text;
    std::uint32_t maximum;
    bool valid;
    std::uint32_t value;
  };
  const std::vector<Case> cases = {
      {" 12 ", 16, true, 12}, {"+5", 16, true, 5},       {"16", 16, true, 16},       {"17", 16, false, 17},
      {"0", 16, false, 0},    {"", 16, false, 0},        {"+", 16, false, 0},        {"-3", 16, false, 0},
      {"4x", 16, false, 0},   {"64", 64, true, 64},      {"65", 64, false, 65},      {"4294967296", 64, false, 0},
      {"++4", 16, false, 0},  {"4294967295", 4294967295u, true, 4294967295u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(as::AppSettingsPage::parse_agent_limit_input(c.text, c.maximum), (as::AgentLimitInput{c.valid, c.value}));
  }
  // Without a reported capacity the ceiling falls back to 64; once the host reports one, its
  // max_limit is used instead.
  EXPECT_EQ(as::agent_limit_maximum(std::nullopt), 64u);
  records::MachineCapacity capacity;
  capacity.max_limit = 16;
  EXPECT_EQ(as::agent_limit_maximum(capacity), 16u);
  EXPECT_EQ(as::agent_limit_message(16), "A whole number from 1 to 16.");
}

// Six or eight hex digits after the hash are accepted and lowered in case. Anything else yields an
// empty optional, which lets a caller tell bad input from a colour.
TEST(SettingsRules, APickedColourIsStoredAsSixLowerCaseDigits) {
  EXPECT_EQ(as::stored_color_text("#FF00AA"), "#ff00aa");
  EXPECT_EQ(as::stored_color_text("#FF00AA80"), "#ff00aa");  // the alpha is dropped
  EXPECT_EQ(as::stored_color_text("#GG0000"), std::nullopt);
  EXPECT_EQ(as::stored_color_text(""), std::nullopt);
}

TEST(SettingsRules, ToolStatusesSayWhatTheHostFound) {
  struct Case {
    const char* state;
    std::optional<std::string> binary;
    const char* label;
    as::StatusKind kind;
    const char* text;
    bool hint;
  };
  // State words are matched exactly: "Ready" with a capital is not "ready" and ends up as not
  // installed. When no binary path is known, the not-running text names the bare command in its
  // place, giving "Found at ai-memory".
  const std::vector<Case> cases = {
      {"ready", "/bin/ai-memory", "Running", as::StatusKind::Ok,
       "ai-memory answers at http://m. Which agents it is wired into is up to ai-memory setup; vasdel does not run "
       "ai-memory doctor to check.",
       false},
      {"not-running", std::nullopt, "Installed, not running", as::StatusKind::Warning,
       "Found at ai-memory, but nothing answers at http://m.", true},
      {"other-service", std::nullopt, "Address taken", as::StatusKind::Warning,
       "Something that is not ai-memory answers at http://m. Free the port, or set AI_MEMORY_SERVER_URL for vasdel's server.",
       false},
      {"Ready", std::nullopt, "Not installed", as::StatusKind::Missing,
       "No ai-memory command on this host, and nothing answers at http://m.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    records::AgentMemoryStatus s;
    s.state = c.state;
    s.binary = c.binary;
    s.server_url = "http://m";
    const auto out = as::describe_ai_memory_status(s);
    EXPECT_EQ(out.label, c.label);
    EXPECT_EQ(out.kind, c.kind);
    EXPECT_EQ(out.text, c.text);
    // Only the presence of a hint is compared, so its wording can change without failing this
    // test.
    EXPECT_EQ(out.hint.has_value(), c.hint);
  }

  // A default record has no binary, and that alone makes it "Not installed". With a binary but no
  // stats, the text closes with the sentence about no savings yet.
  records::RtkStatus rtk;
  EXPECT_EQ(as::describe_rtk_status(rtk).label, "Not installed");
  rtk.binary = "/usr/bin/rtk";
  EXPECT_EQ(as::describe_rtk_status(rtk).text,
            "rtk at /usr/bin/rtk; vasdel adds its hook to each Claude Code agent it launches. It has not reported any "
            "savings on this host yet.");
}

TEST(SettingsRules, RtkSavingsAreCountedAndShortened) {
  // The values are doubles, so the rule has to bring them into range before printing. Negative
  // counts and NaN become 0, and 1e30 is held at the largest unsigned 64-bit number. Tokens are
  // shortened and a zero decimal is dropped: 1500 reads 1.5k, 2000 reads 2k. The percentage is
  // rounded, 37.6 to 38, and its bracket is left out when it is 0.
  struct Case {
    double commands, tokens, percent;
    const char* sentence;
  };
  // A count the host reports beyond what 64 bits hold, or not a number, still reads as a count.
  const std::vector<Case> cases = {
      {1, 999, 0, " 1 command rewritten, 999 tokens kept out of the context, on this host."},
      {12345, 1500, 37.6, " 12,345 commands rewritten, 1.5k tokens kept out of the context (38% of their output), on this host."},
      {2, 2000, 0, " 2 commands rewritten, 2k tokens kept out of the context, on this host."},
      {-4, 2500000, 0, " 0 commands rewritten, 2.5M tokens kept out of the context, on this host."},
      {1e30, -1, 0, " 18,446,744,073,709,551,615 commands rewritten, 0 tokens kept out of the context, on this host."},
      {std::nan(""), 0, 0, " 0 commands rewritten, 0 tokens kept out of the context, on this host."},
  };
  records::RtkStatus rtk;
  rtk.binary = "/usr/bin/rtk";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    rtk.stats = records::RtkStats{c.commands, c.tokens, c.percent};
    const auto status = as::describe_rtk_status(rtk);
    // Only the end is compared, because the text opens with the part about the binary. The leading
    // space in each expected sentence also pins the gap between the two parts.
    EXPECT_TRUE(status.text.ends_with(c.sentence)) << status.text;
    EXPECT_EQ(status.kind, as::StatusKind::Ok);
  }
}

TEST(SettingsRules, CavemanLevelsAreExactWords) {
  using Stored = std::optional<std::optional<std::string>>;
  EXPECT_EQ(as::caveman_level(Stored{}), std::nullopt);
  // Here the outer optional holds a value and the inner one is empty, unlike the line above where
  // the outer is empty too. Both must read as no level.
  EXPECT_EQ(as::caveman_level(Stored{std::optional<std::string>{}}), std::nullopt);
  EXPECT_EQ(as::caveman_level(Stored{std::string("Caveman")}), std::nullopt);
  EXPECT_EQ(as::caveman_level(Stored{std::string("caveman")}), "caveman");
  EXPECT_EQ(as::caveman_level(Stored{std::string("ultracave")}), "ultracave");
}

TEST(SettingsRules, InstallLineAndPhaseWords) {
  struct Case {
    bool enabled;
    std::optional<std::string> mode;
    bool checked;
    bool latest;
    bool available;
    const char* line;
  };
  // The order of the decisions shows in the rows. Only the exact word "checkout" counts as a
  // source checkout; "Checkout" is treated as a package. For a package, a missing check time wins
  // even if a release is present, then a missing release, then the available flag.
  const std::vector<Case> cases = {
      {true, "checkout", true, true, false, "Source checkout \u00b7 up to date"},
      {false, std::nullopt, true, true, false, "Source checkout \u00b7 update it with git"},
      {true, std::nullopt, false, true, false, "Installed package \u00b7 not checked yet"},
      {true, "Checkout", true, false, false,
       "Installed package \u00b7 no release could be read: checking needs the GitHub CLI (gh) signed in on the host with "
       "access to vasdel"},
      {true, std::nullopt, true, true, true, "Installed package \u00b7 2.0.0 is available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    records::UpdateStatus s;
    s.enabled = c.enabled;
    s.install_mode = c.mode;
    if (c.checked) s.checked_at = 1;
    if (c.latest) s.latest = records::LatestRelease{"2.0.0", "u", std::nullopt, false, ""};
    s.update_available = c.available;
    EXPECT_EQ(s.describe_install(), c.line);
  }

  struct Phase {
    const char* phase;
    double received, total;
    bool prompt;
    const char* text;
  };
  // Amounts appear only when a total is known, so 5 received of 0 reads just "Downloading". A
  // megabyte is 1048576 bytes: 3145728 shows as 3.0 MB. Received is capped at the total, so
  // 20971520 of 10485760 reads 10.0 of 10.0. A phase word that is not recognised, such as
  // "Waiting", gets the failure text.
  const std::vector<Phase> phases = {
      {"waiting", 0, 0, false, "Waiting for the command below"},
      {"verifying", 0, 0, false, "Checking the files against the release's SHA256SUMS"},
      {"installing", 0, 0, true, "Installing: enter your password in the prompt"},
      {"installing", 0, 0, false, "Installing"},
      {"restarting", 0, 0, false, "Restarting into 2.0.0"},
      {"downloading", 5, 0, false, "Downloading"},
      {"downloading", 3145728, 10485760, false, "Downloading 3.0 MB of 10.0 MB"},
      {"downloading", 20971520, 10485760, false, "Downloading 10.0 MB of 10.0 MB"},
      {"failed", 0, 0, false, "Updating to 2.0.0 failed"},
      {"Waiting", 0, 0, false, "Updating to 2.0.0 failed"},
  };
  for (const Phase& p : phases) {
    SCOPED_TRACE(p.text);
    records::SelfUpdateProgress progress;
    progress.version = "2.0.0";
    progress.phase = p.phase;
    progress.received = p.received;
    progress.total = p.total;
    progress.prompt = p.prompt;
    EXPECT_EQ(progress.describe_phase(), p.text);
  }
}

TEST(SettingsRules, UpdateConditionsAndReleaseDates) {
  // A null status is a permitted argument and means no check can be made.
  EXPECT_FALSE(as::update_conditions(nullptr).can_check);
  records::UpdateStatus s;
  s.enabled = true;
  EXPECT_TRUE(as::update_conditions(&s).can_check);
  // A checkout cannot check even while enabled is true, and below a package can check even while
  // it is false.
  s.install_mode = "checkout";
  EXPECT_FALSE(as::update_conditions(&s).can_check);
  s.install_mode = "package";
  s.enabled = false;
  EXPECT_TRUE(as::update_conditions(&s).can_check);
  // The outer optional must be filled before its progress is assigned, since reaching through an
  // empty optional is undefined.
  s.self_update = records::SelfUpdate{};
  s.self_update->progress = records::SelfUpdateProgress{};
  s.self_update->progress->phase = "failed";
  EXPECT_TRUE(as::update_conditions(&s).failed_install);
  EXPECT_FALSE(as::update_conditions(&s).installing);

  // A time of day is required: a date alone is refused. The separator may be T or a space, and
  // fractions of a second and a numeric offset are accepted.
  EXPECT_TRUE(as::release_date(std::string("2026-03-04T12:00:00Z")).has_value());
  EXPECT_TRUE(as::release_date(std::string("2026-03-04 12:00:00.250+02:00")).has_value());
  EXPECT_EQ(as::release_date(std::string("2026-03-04")), std::nullopt);
  EXPECT_EQ(as::release_date(std::string("yesterday")), std::nullopt);
  EXPECT_EQ(as::release_date(std::nullopt), std::nullopt);
}

TEST(SettingsRules, EverySectionHasItsCataloguePage) {
  // Each index is cast straight to an enumerator, so the loop relies on the section values
  // counting up from 0 alongside the id list. A section whose page has no label fails with its
  // index printed.
  for (std::size_t i = 0; i < views::kAppSettingsSectionIds.size(); ++i) {
    const auto section = views::AppSettingsSection(static_cast<views::AppSettingsSection::Value>(i));
    const auto page = as::page_for_section(section);
    EXPECT_FALSE(page.label.empty()) << i;
  }
  EXPECT_EQ(as::page_for_section(views::AppSettingsSection::general).label, "Basics");
  EXPECT_EQ(as::page_for_section(views::AppSettingsSection::vasdel).label, "Vasdel");
  const auto themes = as::page_for_section(views::AppSettingsSection::appearance_themes);
  EXPECT_EQ(themes.label, "Themes");
  EXPECT_EQ(themes.scope, records::SettingsScope::Computer);
  // The navigation's own lookup gives the gallery the appearance page as the catalogue has it.
  EXPECT_EQ(views::sidebar::settings_nav::page_for_section(views::AppSettingsSection::appearance_themes).label,
            "Appearance");
}

}  // namespace
