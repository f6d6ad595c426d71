// Records and pieces of the client's preference files.

#include <limits>

#include "records/layout_keys.hpp"
#include "records/pref_docs.hpp"
#include "state/alerts/alert_prefs.hpp"
#include "records/sound_prefs.hpp"
#include "read_support.hpp"

namespace {

using namespace records;
using records_test::ErrorCase;
using records_test::read_error;
using records_test::read_ok;

// An enumeration value may be a bare word or an object with that word as its one key and null as
// the value, so "knock" and {"knock":null} both read as Knock. Words match by exact case: "Knock"
// is refused with the full list of words.
TEST(SoundPrefs, EnumerationForms) {
  EXPECT_EQ(read_ok<AlertSetting>(R"({"sound":"knock"})").sound, AlertSound::Knock);
  EXPECT_EQ(read_ok<AlertSetting>(R"({"sound":{"knock":null}})").sound, AlertSound::Knock);
  EXPECT_EQ(read_ok<SoundPrefs>(R"({"when":"not_on_screen"})").when, NotifyWhen::NotOnScreen);
  // The bad values sit one or two levels down, yet the message names neither the field nor its
  // parent. A payload other than null fails on the payload itself (`1`, expected unit), while a
  // number or an object with two keys fails with just "expected value".
  const ErrorCase cases[] = {
      {R"({"finished":{"sound":{"knock":1}}})", "invalid type: integer `1`, expected unit"},
      {R"({"finished":{"sound":"Knock"}})",
       "unknown variant `Knock`, expected one of `chime`, `pluck`, `drop`, `knock`, `custom`"},
      {R"({"finished":{"sound":3}})", "expected value"},
      {R"({"when":"never"})",
       "unknown variant `never`, expected one of `always`, `unfocused`, `not_on_screen`"},
      {R"({"when":{"always":null,"unfocused":null}})", "expected value"},
      {R"({"needs_you":{"custom":{"name":"bell.wav"}}})", "missing field `file`"},
      {R"({"muted":null})", "invalid type: null, expected a boolean"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<SoundPrefs>(c.input), c.error) << c.input;
}

// An empty object must read without an error and leave the record's own defaults in place.
// Changing a default changes what users with a short or empty preference file get, so the values
// are pinned here.
TEST(SoundPrefs, DefaultsOfTheFile) {
  const SoundPrefs empty = read_ok<SoundPrefs>("{}");
  EXPECT_EQ(empty.needs_you, (AlertSetting{true, AlertSound::Knock, 0.8f, std::nullopt}));
  EXPECT_EQ(empty.quiet, (QuietHours{false, "22:00", "08:00"}));
}

// Off until a nested record that is present is read from its own defaults: the reader now fills
// it over the defaults of the record that holds it.
TEST(SoundPrefs, PresentAlertTakesItsOwnDefaults) {
  EXPECT_EQ(read_ok<SoundPrefs>(R"({"needs_you":{}})").needs_you,
            (AlertSetting{true, AlertSound::Chime, 0.6f, std::nullopt}));
}

TEST(SoundPrefs, Written) {
  // An unset optional is written as null, not left out, and members follow the order of the
  // record. 0.5 is exact in a float, so its text carries no rounding digits.
  EXPECT_EQ(json::write_indented(AlertSetting{true, AlertSound::Drop, 0.5f, std::nullopt}),
            "{\n  \"on\": true,\n  \"sound\": \"drop\",\n  \"volume\": 0.5,\n"
            "  \"custom\": null\n}");
  // Times are kept as plain text: "7:30" goes out as it was given, without a leading zero.
  EXPECT_EQ(json::write_compact(QuietHours{true, "23:00", "7:30"}),
            R"({"on":true,"start":"23:00","end":"7:30"})");
  SoundPrefs prefs;
  prefs.finished.custom = CustomSound{"bell.wav", "1.wav"};
  prefs.finished.sound = AlertSound::Custom;
  const std::string written = json::write_indented(prefs);
  // Reading the written text back must give an equal record, which covers the nested custom sound
  // as well as the fields left at their defaults.
  EXPECT_EQ(read_ok<SoundPrefs>(written), prefs);
  // "quiet" is written last.
  EXPECT_LT(written.find("\"when\""), written.find("\"muted\""));
  EXPECT_LT(written.find("\"muted\""), written.find("\"quiet\""));
}

TEST(ClientLayout, KeysAndValues) {
  // Keys match by exact case, so "Zoom_percent" counts as unknown and its 80 is dropped, as is the
  // "unknown" array; zoom_percent ends at 120.
  const auto layout = read_ok<ClientLayout>(
      R"({"Zoom_percent":80,"zoom_percent":120,"sidebar_width":280,"details_open":null,
          "library_workspace":true,"unknown":[1]})");
  EXPECT_EQ(layout.zoom_percent, 120u);
  // A whole number in the JSON is accepted for a float field.
  EXPECT_EQ(layout.sidebar_width, 280.0f);
  // Null leaves the optional without a value, the same as a missing key would.
  EXPECT_FALSE(layout.details_open);
  EXPECT_TRUE(layout.library_workspace);
  EXPECT_EQ(read_ok<ClientLayout>(R"({"zoom_percent":null})").zoom_percent, std::nullopt);

  // Nothing is coerced: "280" in quotes is no number. A number of the right kind but out of range
  // is an "invalid value" instead of an "invalid type"; 4294967296 is 2^32, one past the largest
  // u32.
  const ErrorCase cases[] = {
      {R"({"sidebar_width":"280"})", "invalid type: string \"280\", expected f32"},
      {R"({"zoom_percent":-10})", "invalid value: integer `-10`, expected u32"},
      {R"({"zoom_percent":4294967296})", "invalid value: integer `4294967296`, expected u32"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<ClientLayout>(c.input), c.error) << c.input;

  ClientLayout written_back;
  written_back.zoom_percent = 110;
  const std::string text = json::write_indented(written_back);
  // The unset field goes out as null, which reads back as no value, so a written layout can be
  // read again.
  EXPECT_NE(text.find("\"details_open\": null"), std::string::npos);
  EXPECT_NE(text.find("\"zoom_percent\": 110"), std::string::npos);
}

// A missing key keeps its default, which is true for summary_open and false for quote_open. Null
// does not stand for a missing key here, because these are plain booleans.
TEST(DetailsPrefs, DefaultsAndUnknownKeys) {
  const auto prefs = read_ok<DetailsPrefs>(R"({"done_open":true,"other":1})");
  EXPECT_TRUE(prefs.summary_open);
  EXPECT_TRUE(prefs.done_open);
  EXPECT_FALSE(prefs.quote_open);
  EXPECT_EQ(read_error<DetailsPrefs>(R"({"summary_open":null})"), "invalid type: null, expected a boolean");
}

// Reading never fails: the fixed words are tried before the gallery's names, and whatever matches
// neither becomes the system mode. Matching is exact, so "Solar" misses "solar". The number in a
// mode is a place in the gallery, 2 for "solar". "default" is written back as "dark", so a round
// trip may change the word but not the mode.
TEST(ThemeMode, ReadLenientlyAndWrittenBack) {
  const std::vector<std::string> gallery{"dark", "nord", "solar"};
  struct Case {
    json::Value value;
    ThemeMode mode;
    std::string_view written;
  };
  const Case cases[] = {
      {"default", {ThemeMode::Kind::Dark, 0}, "dark"},
      {"dark", {ThemeMode::Kind::Dark, 0}, "dark"},  // never the gallery's "dark"
      {"light", {ThemeMode::Kind::Light, 0}, "light"},
      {"custom", {ThemeMode::Kind::Custom, 0}, "custom"},
      {"solar", ThemeMode::of_gallery(2), "solar"},
      {"Solar", ThemeMode::system(), "system"},
      {3, ThemeMode::system(), "system"},
      {nullptr, ThemeMode::system(), "system"},
  };
  for (const auto& c : cases) {
    const ThemeMode mode = ThemeMode::read_lenient(c.value, gallery);
    EXPECT_EQ(mode, c.mode) << c.written;
    EXPECT_EQ(mode.word(gallery), c.written);
  }
  // The gallery has places 0 to 2. A place past its end gives "system" instead of reading beyond
  // the list, as can happen when the gallery is shorter than when the mode was made.
  EXPECT_EQ(ThemeMode::of_gallery(3).word(gallery), "system");
}

TEST(PreferenceEnumerations, StrictWords) {
  EXPECT_EQ(read_ok<AccentSource>(R"({"system":null})"), AccentSource::System);
  EXPECT_EQ(read_error<SettingsScope>(R"("machine")"),
            "unknown variant `machine`, expected one of `workspace`, `host`, `computer`");
  EXPECT_EQ(json::write_compact(CodebaseGraphPaint::Imported), R"("imported")");
  EXPECT_EQ(json::write_compact(OverviewView::Kanban), R"("kanban")");
}

TEST(PreferenceEnumerations, ThemeBaseTakesTheOlderDarkWord) {
  struct Case {
    std::string_view text;
    std::optional<ThemeBase> base;
    std::string_view error;
  };
  // "vesper" reads as Dark in both forms. Unlike the general enumeration reader, this one reports
  // an object with a payload or with two keys as a map where an identifier was expected.
  const Case cases[] = {
      {R"("dark")", ThemeBase::Dark, ""},
      {R"("vesper")", ThemeBase::Dark, ""},
      {R"("light")", ThemeBase::Light, ""},
      {R"({"light":null})", ThemeBase::Light, ""},
      {R"({"vesper":null})", ThemeBase::Dark, ""},
      {R"("sepia")", std::nullopt, "unknown variant `sepia`, expected one of `dark`, `vesper`, `light`"},
      {R"("Dark")", std::nullopt, "unknown variant `Dark`, expected one of `dark`, `vesper`, `light`"},
      {"3", std::nullopt, "invalid type: integer `3`, expected variant identifier"},
      {R"({"light":1})", std::nullopt, "invalid type: map, expected variant identifier"},
      {R"({"dark":null,"light":null})", std::nullopt, "invalid type: map, expected variant identifier"},
  };
  for (const auto& c : cases) {
    // The text is first parsed into a generic value, since read_json takes one. Both checks run
    // for each row, so a success must have no message and a failure no value.
    const auto read = theme_base::read_json(read_ok<json::Value>(c.text));
    EXPECT_EQ(read ? std::optional(*read) : std::nullopt, c.base) << c.text;
    EXPECT_EQ(read ? std::string() : read.error().message(), c.error) << c.text;
  }
}

TEST(NotifyPrefs, CardsOnScreenLenient) {
  struct Case {
    json::Value value;
    std::uint32_t cards;
  };
  // Finite numbers are rounded and then held to 1 through 10: 4.5 gives 5, -4.5 gives 1 and 11
  // gives 10. Anything else falls back to 3, including the text "4" and infinity, which is not cut
  // down to 10.
  const Case cases[] = {
      {4.5, 5}, {-4.5, 1}, {0, 1},       {11, 10},           {7, 7},
      {-3, 1},  {"4", 3},  {nullptr, 3}, {json::Array{}, 3}, {std::numeric_limits<double>::infinity(), 3},
  };
  for (const auto& c : cases) EXPECT_EQ(state::alerts::NotifyPrefs::read_cards_on_screen(c.value), c.cards);
}

// Letters, digits, '-', '.' and '+' pass. A slash or a space is foreign, and so is a character
// outside ASCII, here the two UTF-8 bytes of an accented letter.
TEST(AppFolder, ForeignNameCharacters) {
  EXPECT_FALSE(app_folder::has_foreign_name_char("app-1.2.3+b4"));
  EXPECT_TRUE(app_folder::has_foreign_name_char("app-1.2/3"));
  EXPECT_TRUE(app_folder::has_foreign_name_char("app 1"));
  EXPECT_TRUE(app_folder::has_foreign_name_char("app-\xc3\xa9"));
}

}  // namespace
