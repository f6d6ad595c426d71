// The icon picker: the picture intake's checks, the custom icon's body, each change sent to the
// host as its route wants it, and the dialog: cells, colours, a refused save kept open, Reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "json/json.hpp"
#include "state/icon_catalog.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "views/host_session.hpp"
#include "views/icon_picker/icon_picker.hpp"

namespace icon_picker_test {

namespace {

using namespace std::chrono;
using namespace views::icon_picker;

TEST(IconPickerRules, PicturesAreSniffedAndCheckedBeforeTheyAreChosen) {
  struct Case {
    std::string bytes;
    std::optional<ImageFormat> format;
  };
  const std::string xml_late = "<?xml version=\"1.0\"?>" + std::string(600, ' ') + "<svg/>";
  for (const auto& c : std::vector<Case>{
           {"\x89PNG broken inside", ImageFormat::Png},
           {"GIF", ImageFormat::Gif},
           {"GI", std::nullopt},
           {"\xFF\xD8\xFF\xE0", ImageFormat::Jpeg},
           {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), ImageFormat::Webp},
           {std::string("RIFF\x10\0\0\0WAVE", 12), std::nullopt},
           {std::string("\0\0\1\0\1\0", 6), ImageFormat::Ico},
           {"  \n\t<SVG xmlns='http://www.w3.org/2000/svg'/>", ImageFormat::Svg},
           {"<svg", ImageFormat::Svg},
           {"<?xml version=\"1.0\"?><svg/>", ImageFormat::Svg},
           {xml_late, std::nullopt},  // its <svg beyond the first 512 bytes
           {"plain text", std::nullopt},
       })
    EXPECT_EQ(detect_image_format(c.bytes), c.format) << c.bytes;

  const std::string png = "\x89PNG";
  EXPECT_FALSE(picture_problem(png + std::string(kMaxIconBytes - 4, 'x')));
  EXPECT_EQ(picture_problem(png + std::string(kMaxIconBytes - 3, 'x')), "Icons can be at most 512 KB.");
  EXPECT_EQ(picture_problem(std::string("BM bitmap")), "Use a PNG, JPEG, GIF, WebP, ICO or SVG image.");
  EXPECT_EQ(picture_problem(core::fail("No such file or directory")),
            "Could not read the file (No such file or directory).");
}

// An uploaded picture goes to the host as the file's own bytes, labelled an icon whatever its
// format; nothing is turned into another format on the way.
TEST(IconPickerRules, AnUploadGoesAsTheFileItselfLabelledAnIcon) {
  views_test::ViewHarness h;
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="6" height="4"/>)";
  const std::string png = "\x89PNG\r\n\x1a\n and the rest";
  const std::string ico("\0\0\1\0\1\0", 6);
  const std::string gif("GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02" "D\x01\0;", 35);
  const auto save = save_icon(0, "g1", views::host_api(h.app()));
  for (const auto& bytes : {svg, png, ico, gif}) {
    SCOPED_TRACE(bytes);
    h.host.clear_requests();
    const auto saved = save(IconChange{IconChange::Upload{bytes}});
    ASSERT_TRUE(saved) << saved.error().message();
    std::vector<test_support::SeenRequest> puts;
    for (const auto& r : h.host.seen_requests())
      if (r.method == "PUT") puts.push_back(r);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].target, "/api/groups/g1/icon");
    EXPECT_EQ(puts[0].content_type, "image/x-icon");
    EXPECT_EQ(puts[0].body, bytes);
  }
}

// The colour field is flagged only for a text that is neither empty nor a hex colour.
TEST(IconPickerRules, WhichColourTextsAreFlagged) {
  for (const auto& [text, invalid] : std::vector<std::pair<std::string_view, bool>>{
           {"#abc", false}, {"##a1b2c3", false}, {"  3b82f6  ", false}, {"", false}, {"   ", false},
           {"#12345", true}, {"xyz", true}, {"#ggg", true}})
    EXPECT_EQ(Picker::colour_text_is_invalid(text), invalid) << "'" << text << "'";
}

TEST(IconPickerRules, TheCustomIconsBodyAndTheOwnersPathWord) {
  using records::IconShape;
  namespace shape = records::icon_shape;
  struct Case {
    IconShape shape;
    std::optional<std::string> colour;
    bool background;
    const char* body;
  };
  for (const auto& c : {
           Case{shape::Glyph{"rocket"}, std::nullopt, false,
                R"({"shape":{"type":"glyph","glyph":"rocket"},"color":null,"fill":"icon"})"},
           Case{shape::Glyph{"rocket"}, "#ef4444", true,
                R"({"shape":{"type":"glyph","glyph":"rocket"},"color":"#ef4444","fill":"background"})"},
           Case{shape::Letter{}, "#ef4444", false, R"({"shape":{"type":"letter"},"color":"#ef4444","fill":"icon"})"},
           // Emoji and pictures keep their own colours: no colour, no fill.
           Case{shape::Emoji{"\xF0\x9F\x9A\x80"}, "#ef4444", true,
                "{\"shape\":{\"type\":\"emoji\",\"emoji\":\"\xF0\x9F\x9A\x80\"},\"color\":null}"},
           Case{shape::Image{"/api/x/icon"}, "#ef4444", true, R"({"shape":{"type":"image"},"color":null})"},
       })
    EXPECT_EQ(json::write_compact(custom_icon_body(c.shape, c.colour, c.background)), c.body);

  for (const auto& [kind, word] : std::vector<std::pair<std::uint8_t, std::string_view>>{
           {0, "groups"}, {1, "spaces"}, {2, "spaces"}, {3, "workspaces"}, {4, "hosts"}, {9, "spaces"}})
    EXPECT_EQ(owner_word(kind), word) << int(kind);
}

// The search over the built-in catalog: every word anywhere in a glyph's label or id or an emoji's
// name, in any order; a non-ASCII text is an emoji matched whole, offered on its own when the
// catalog lacks it.
TEST(IconPickerSearch, WordsMatchGlyphsAndEmojiAndAnEmojiIsMatchedWhole) {
  const auto& catalog = state::icon_catalog::get_catalog();
  std::vector<std::size_t> all_glyphs(catalog.glyphs.size()), all_emoji(catalog.emoji.size());
  for (std::size_t i = 0; i < all_glyphs.size(); ++i) all_glyphs[i] = i;
  for (std::size_t i = 0; i < all_emoji.size(); ++i) all_emoji[i] = i;
  auto glyph = [&](std::string_view id) {
    for (std::size_t i = 0; i < catalog.glyphs.size(); ++i)
      if (catalog.glyphs[i].id == id) return i;
    ADD_FAILURE() << "no glyph " << id;
    return std::size_t{0};
  };
  auto emoji = [&](std::string_view name) {
    for (std::size_t i = 0; i < catalog.emoji.size(); ++i)
      if (catalog.emoji[i].name == name) return i;
    ADD_FAILURE() << "no emoji " << name;
    return std::size_t{0};
  };
  struct Case {
    std::string text;
    std::vector<std::size_t> glyphs, emoji;
    bool typed;
  };
  for (const auto& c : {
           Case{"", all_glyphs, all_emoji, false},
           Case{"rocket", {glyph("rocket")}, {emoji("rocket launch")}, false},
           Case{"ROCKET", {glyph("rocket")}, {emoji("rocket launch")}, false},
           Case{"heart blue", {}, {emoji("blue heart")}, false},
           Case{"git-branch", {glyph("git-branch")}, {}, false},
           Case{"rocketx", {}, {}, false},
           Case{"\xF0\x9F\x9A\x80", {}, {emoji("rocket launch")}, false},
           Case{"\xCE\xA9", {}, {}, true},
       }) {
    const auto answer = search_catalog(SearchQuery{c.text});
    EXPECT_EQ(answer.text, c.text);
    EXPECT_EQ(answer.glyphs, c.glyphs) << c.text;
    EXPECT_EQ(answer.emoji, c.emoji) << c.text;
    EXPECT_EQ(answer.typed_emoji, c.typed) << c.text;
  }
}

// The background step answers with the function's own answer for the captured text and lets go
// of the function before it returns, so a closed picker's search does not outlive it.
TEST(IconPickerSearch, TheStepAnswersAndLetsGoOfTheFunction) {
  std::vector<std::string> asked;
  auto search = std::make_shared<const SearchFunction>([&](const SearchQuery& q) {
    asked.push_back(q.text);
    return SearchAnswer{q.text + "!", {3}, {}, true};
  });
  const std::weak_ptr<const SearchFunction> held = search;
  const auto answer = run_search_step(std::move(search), SearchQuery{"bolt"});
  EXPECT_EQ(asked, std::vector<std::string>{"bolt"});
  EXPECT_EQ(answer, (SearchAnswer{"bolt!", {3}, {}, true}));
  EXPECT_TRUE(held.expired());
}

class IconPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::kit::init(h.app());
    ASSERT_TRUE(h.host.seed(R"({"workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 0}]})"));
    window.emplace(h.t.open_any({900, 800}, [&](ui::Window& win, ui::App& app) {
      root = ui::kit::make_root(win, app, ui::AnyView(app.new_view<Blank>([](auto&) { return Blank{}; })));
      return ui::AnyView(*root);
    }));
  }
  struct Blank {
    static constexpr std::string_view kTypeName = "Blank";
    ui::AnyElement render(ui::Window&, ui::Context<Blank>&) { return ui::div().size_full(); }
  };
  ui::harness::TestWindow& w() { return *window; }
  void draw() { w().draw(); }
  // Draws until `done` holds: for what a background step (a save, a file's check) brings.
  bool drawn_until(const std::function<bool()>& done) {
    return h.run_until([&] {
      w().draw();
      return done();
    });
  }
  bool shows(const std::string& id) {
    return h.run_until_shown(w(), id);
  }
  void click(const std::string& id) {
    ASSERT_TRUE(shows(id)) << id;
    ASSERT_TRUE(w().click(id)) << id;
    draw();
  }
  void open(EntityIcon target) {
    (void)h.app().update_window(w().window().handle(), [&](ui::Window& win, ui::App& app) {
      picker = open_picker(std::move(target), save_icon(3, "w1", views::host_api(app)),
                            [this](ui::Window&, ui::App&) { ++saved; }, win);
    });
    ASSERT_TRUE(shows("icon-picker"));
  }
  const Picker& p() { return picker.read(h.app()); }
  std::string last_body() {
    const auto seen = h.host.seen_requests();
    return seen.empty() ? "" : seen.back().body;
  }
  static EntityIcon workspace(std::optional<records::IconAppearance> appearance = std::nullopt) {
    EntityIcon t;
    t.name = "Acme";
    t.kind = views::entity_icon::IconKind::Workspace;
    t.appearance = std::move(appearance);
    return t;
  }

  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<ui::kit::Root>> root;
  ui::View<Picker> picker;
  int saved = 0;
};

// A workspace without a custom icon: Automatic and Initial lead the glyphs, no Reset; a glyph in a
// swatch colour on a tile is saved as the host's custom icon and the picker closes.
TEST_F(IconPickerTest, AGlyphInAColourIsSavedAndThePickerCloses) {
  open(workspace());
  EXPECT_TRUE(w().find_text("Icon for Acme"));
  EXPECT_TRUE(w().find("icon-automatic"));
  EXPECT_TRUE(w().find("icon-letter"));
  EXPECT_FALSE(w().find("icon-reset"));
  // Cells in rows of eight, the automatic one first.
  const auto first = *w().bounds("icon-automatic");
  const auto sixth = *w().bounds("icon-glyph-globe");  // automatic, initial, box, code, terminal, globe
  EXPECT_FLOAT_EQ(first.origin.y, sixth.origin.y);
  EXPECT_FLOAT_EQ(first.size.width, 36);
  h.save_both_themes(w(), VASDEL_BINARY_DIR "/views-icon-picker-icons");

  // Only the shown tab sits on a tile; a tab not shown gets none, under the pointer neither (its
  // label brightens instead).
  const auto tile = [&](const char* id) {
    const auto box = *w().bounds(id);
    return w().pixels().at(static_cast<int>(box.left() + 3), static_cast<int>(box.center().y));
  };
  EXPECT_NE(tile("icon-tab-Emoji"), tile("icon-tab-Icons"));
  w().mouse_move({w().bounds("icon-tab-Emoji")->left() + 3, w().bounds("icon-tab-Emoji")->center().y});
  draw();
  EXPECT_NE(tile("icon-tab-Emoji"), tile("icon-tab-Icons"));
  EXPECT_EQ(tile("icon-tab-Emoji"), tile("icon-tab-Image"));

  click("icon-glyph-rocket");
  click("color-#ef4444");
  click("icon-fill-background");
  EXPECT_EQ(p().colour(), "#ef4444");
  EXPECT_TRUE(p().fill_background());
  click("icon-save");
  ASSERT_TRUE(h.run_until([&] { return saved == 1; }));
  EXPECT_EQ(h.requests_to("PATCH /api/workspaces/w1/icon"), 1u);
  EXPECT_EQ(last_body(), R"({"shape":{"type":"glyph","glyph":"rocket"},"color":"#ef4444","fill":"background"})");
  EXPECT_TRUE(drawn_until([&] { return !w().find("icon-picker"); }));
  // The host keeps it as the workspace's appearance.
  EXPECT_NE(h.host.records_text("workspaces")->find(R"("source":"custom")"), std::string::npos);
}

// A save the host refuses keeps the dialog and the choice with the host's reason; the next one
// goes through. An emoji searched by name takes no colour; typed colours are read as hex.
TEST_F(IconPickerTest, ARefusedSaveStaysOpenWithTheReasonAndEmojiKeepTheirColours) {
  open(workspace());
  click("icon-tab-Emoji");
  click("icon-search");
  w().type("rocket");
  // The search runs in the background: the whole catalog shows until its answer is in.
  ASSERT_TRUE(drawn_until([&] { return p().search_answer().text == "rocket"; }));
  ASSERT_TRUE(shows("emoji-0"));
  EXPECT_FALSE(w().find("emoji-1"));
  click("emoji-0");
  EXPECT_FALSE(p().choice_takes_colour());
  EXPECT_TRUE(w().find_text("Emoji and pictures keep their own colours."));
  // The colour controls decline every click while the emoji is chosen.
  for (const char* control : {"color-#ef4444", "color-default", "icon-fill-background", "icon-fill-icon"}) {
    click(control);
    EXPECT_FALSE(p().colour()) << control;
    EXPECT_FALSE(p().fill_background()) << control;
  }
  EXPECT_EQ(p().choice(), (IconChoice{IconChoice::Shape{records::icon_shape::Emoji{"\xF0\x9F\x9A\x80"}}}));

  h.host.route("PATCH", "/api/workspaces/{id}/icon", [](const test_support::Request&) {
    return test_support::Response::error(409, "the workspace is being moved");
  });
  click("icon-save");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("icon-message").has_value();
  }));
  EXPECT_TRUE(w().find_text("the workspace is being moved"));
  EXPECT_FALSE(p().busy());
  EXPECT_EQ(saved, 0);
  EXPECT_TRUE(w().find("icon-picker"));
  EXPECT_EQ(last_body(), "{\"shape\":{\"type\":\"emoji\",\"emoji\":\"\xF0\x9F\x9A\x80\"},\"color\":null}");
  h.save_both_themes(w(), VASDEL_BINARY_DIR "/views-icon-picker-refused");

  // Back to icons, the search kept: a colour typed without its hash in capitals reads as the
  // swatch's colour.
  click("icon-tab-Icons");
  EXPECT_FALSE(w().find("icon-automatic"));
  click("icon-glyph-rocket");
  click("icon-colour-field");
  w().type("EF4444");
  draw();
  EXPECT_EQ(p().colour(), "#ef4444");
  w().type("x");  // no longer a colour: the hint, and Save does nothing
  draw();
  EXPECT_TRUE(w().find_text("Use a hex colour such as #3b82f6."));
  EXPECT_EQ(p().colour(), "#ef4444");
}

// A custom icon: the picker starts on it, Reset sends the removal; a URL is sent for the host to
// fetch; a file too big or of another kind is refused in the picker.
TEST_F(IconPickerTest, ResetUrlAndPicturesGoToTheirRoutes) {
  records::IconAppearance custom;
  custom.custom = records::IconCustom{records::icon_shape::Glyph{"globe"}, "#ef4444", records::IconFill::Icon};
  custom.source = records::IconSource::Custom;
  custom.draw = records::icon_shape::Glyph{"globe"};
  open(workspace(custom));
  EXPECT_EQ(p().tab(), PickerTab::Icons);
  EXPECT_EQ(p().colour(), "#ef4444");
  EXPECT_FALSE(p().fill_background());
  click("icon-reset");
  ASSERT_TRUE(h.run_until([&] { return saved == 1; }));
  EXPECT_EQ(h.requests_to("DELETE /api/workspaces/w1/icon"), 1u);

  open(workspace());
  click("icon-tab-Image");
  auto prompts = std::make_shared<ui::FakePathPrompts>();
  h.app().services().path_prompts = prompts;
  const auto dir = std::filesystem::path(VASDEL_BINARY_DIR);
  const auto big = dir / "views-icon-picker-big.png", bitmap = dir / "views-icon-picker.bmp";
  std::ofstream(big, std::ios::binary) << "\x89PNG" << std::string(kMaxIconBytes, 'x');
  std::ofstream(bitmap, std::ios::binary) << "BM not an icon";
  for (const auto& [file, text] : {std::pair{big, "Icons can be at most 512 KB."},
                                   std::pair{bitmap, "Use a PNG, JPEG, GIF, WebP, ICO or SVG image."}}) {
    click("icon-upload");
    ASSERT_TRUE(prompts->answer(std::vector<std::filesystem::path>{file}));
    EXPECT_TRUE(drawn_until([&] { return w().find_text(text).has_value(); })) << text;
    EXPECT_FALSE(w().find("image-upload"));
  }
  click("icon-upload");
  ASSERT_TRUE(prompts->answer(std::nullopt));  // cancelled: nothing changes
  draw();
  EXPECT_TRUE(w().find_text("Use a PNG, JPEG, GIF, WebP, ICO or SVG image."));

  click("icon-url-field");
  w().type("  https://acme.example/logo.png ");
  click("icon-url");
  EXPECT_TRUE(w().find_text("Saving downloads https://acme.example/logo.png (or that site's favicon)."));
  // The preview stands for the address with a link icon as large as any other preview.
  const auto preview = *w().bounds("icon-preview");
  std::vector<ui::Bounds> icons;
  for (const auto& e : w().all())
    if (dynamic_cast<const ui::Svg*>(e.element) && preview.contains(e.bounds.center())) icons.push_back(e.bounds);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_FLOAT_EQ(icons[0].size.width, 20);
  EXPECT_FLOAT_EQ(icons[0].size.height, 20);
  EXPECT_FALSE(p().message());
  click("icon-save");
  ASSERT_TRUE(h.run_until([&] { return saved == 2; }));
  EXPECT_EQ(last_body(), R"({"url":"https://acme.example/logo.png"})");
  EXPECT_EQ(h.requests_to("POST /api/workspaces/w1/icon/url"), 1u);
}

// Without a custom icon and with Automatic chosen, Save closes the picker and sends nothing; a
// swatch on an automatic folder icon makes it the folder glyph in that colour.
TEST_F(IconPickerTest, NothingToSaveClosesAndAColourTurnsAutomaticIntoTheKindsGlyph) {
  open(workspace());
  click("icon-save");
  EXPECT_FALSE(w().find("icon-picker"));
  EXPECT_EQ(h.requests_to("PATCH /api/workspaces"), 0u);
  EXPECT_EQ(saved, 0);

  EntityIcon folder = workspace();
  folder.kind = views::entity_icon::IconKind::Folder;
  open(folder);
  EXPECT_FALSE(w().find("icon-letter"));  // the initial is for workspaces and hosts
  click("color-#ef4444");
  EXPECT_EQ(p().choice(), (IconChoice{IconChoice::Shape{records::icon_shape::Glyph{"folder"}}}));
  EXPECT_EQ(p().colour_input().read(h.app()).text(), "#ef4444");  // the swatch's colour is the field's text
  // The swatch without a colour empties the field and clears the colour; the glyph stays.
  click("color-default");
  EXPECT_FALSE(p().colour());
  EXPECT_EQ(p().colour_input().read(h.app()).text(), "");
  EXPECT_EQ(p().choice(), (IconChoice{IconChoice::Shape{records::icon_shape::Glyph{"folder"}}}));
  ui::kit::close_dialog(w().window());
  draw();

  // A colour on a workspace's automatic icon makes its initial the icon, so the colour is saved
  // rather than dropped as "nothing changed".
  open(workspace());
  click("color-#ef4444");
  EXPECT_EQ(p().choice(), (IconChoice{IconChoice::Shape{records::icon_shape::Letter{}}}));
  click("icon-save");
  ASSERT_TRUE(h.run_until([&] { return saved == 1; }));
  EXPECT_EQ(last_body(), R"({"shape":{"type":"letter"},"color":"#ef4444","fill":"icon"})");

  // A fill chosen on a repository's automatic icon makes its branch glyph the icon, and is saved.
  EntityIcon repository = workspace();
  repository.kind = views::entity_icon::IconKind::Worktree;
  open(repository);
  click("icon-fill-background");
  EXPECT_EQ(p().choice(), (IconChoice{IconChoice::Shape{records::icon_shape::Glyph{"git-branch"}}}));
  click("icon-save");
  ASSERT_TRUE(h.run_until([&] { return saved == 2; }));
  EXPECT_EQ(last_body(), R"({"shape":{"type":"glyph","glyph":"git-branch"},"color":null,"fill":"background"})");
}

// An automatic icon the host draws as a glyph of its own (a host shown as a server, not the kind's
// monitor): a typed colour or a fill recolours that glyph and never swaps it for another.
TEST_F(IconPickerTest, AColourOrFillOnAnAutomaticGlyphKeepsThatGlyph) {
  records::IconAppearance drawn;
  drawn.source = records::IconSource::Default;
  drawn.draw = records::icon_shape::Glyph{"server"};
  const IconChoice server{IconChoice::Shape{records::icon_shape::Glyph{"server"}}};
  const IconChoice monitor{IconChoice::Shape{records::icon_shape::Glyph{"monitor"}}};
  struct Case {
    std::optional<records::IconAppearance> appearance;
    bool by_fill;
    IconChoice expected;
  } cases[] = {
      {drawn, false, server},
      {drawn, true, server},
      {std::nullopt, false, monitor},  // nothing drawn yet: the kind's own glyph
  };
  int saves = 0;
  for (const auto& c : cases) {
    EntityIcon host = workspace(c.appearance);
    host.kind = views::entity_icon::IconKind::Host;
    open(host);
    if (c.by_fill) {
      click("icon-fill-background");
    } else {
      click("icon-colour-field");
      w().type("#ff0000");
      draw();
    }
    EXPECT_EQ(p().choice(), c.expected) << c.by_fill;
    click("icon-save");
    ASSERT_TRUE(h.run_until([&] { return saved == saves + 1; }));
    ++saves;
    const auto* glyph = std::get_if<records::icon_shape::Glyph>(&std::get<IconChoice::Shape>(c.expected.value).shape);
    EXPECT_NE(last_body().find("\"glyph\":\"" + glyph->glyph + "\""), std::string::npos) << last_body();
  }
}

// Typing searches in the background: the grid follows the field's text once its answer is in, an
// answer for a text the field no longer holds never replaces it, and an emptied field brings the
// whole catalog back with Automatic first.
TEST_F(IconPickerTest, TheGridFollowsTheSearchFieldsLatestText) {
  open(workspace());
  click("icon-search");
  w().type("rocket");
  ASSERT_TRUE(drawn_until([&] { return p().search_answer().text == "rocket"; }));
  EXPECT_TRUE(w().find("icon-glyph-rocket"));
  EXPECT_FALSE(w().find("icon-glyph-box"));
  EXPECT_FALSE(w().find("icon-automatic"));
  // Two more keystrokes before any answer is drawn: only the last text's answer is shown.
  w().type("xy");
  ASSERT_TRUE(drawn_until([&] { return w().find_text("No icon matches.").has_value(); }));
  EXPECT_EQ(p().search_answer().text, "rocketxy");
  EXPECT_FALSE(w().find("icon-glyph-rocket"));
  click("icon-tab-Emoji");
  EXPECT_TRUE(w().find_text("No emoji matches. Paste or type one."));
  click("icon-tab-Icons");
  click("icon-search");
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(w().key("backspace"));
  ASSERT_TRUE(shows("icon-automatic"));
  EXPECT_TRUE(w().find("icon-letter"));
  EXPECT_TRUE(w().find("icon-glyph-box"));
  EXPECT_EQ(p().search_answer().text, "");
}

// More cells than the grid's height scroll inside it: the rows below come into sight.
TEST_F(IconPickerTest, AGridTallerThanItsBoxScrollsToItsLastRows) {
  struct Case {
    const char* tab;
    const char* box;
    const char* cell_prefix;
  };
  const std::vector<Case> cases = {{"icon-tab-Icons", "icon-glyphs-scroll", "icon-glyph-"},
                                   {"icon-tab-Emoji", "icon-emoji-scroll", "emoji-"}};
  open(workspace());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    click(c.tab);
    ASSERT_TRUE(shows(c.box));
    const auto box = *w().bounds(c.box);
    // The cells in the box's sight, and how many there are.
    const auto in_sight = [&] {
      std::set<std::string> seen;
      std::size_t all = 0;
      for (const auto& e : w().all()) {
        if (!e.id.starts_with(c.cell_prefix)) continue;
        ++all;
        if (e.bounds.top() >= box.top() - 0.5f && e.bounds.bottom() <= box.bottom() + 0.5f) seen.insert(e.id);
      }
      return std::pair{seen, all};
    };
    const auto [before, all] = in_sight();
    ASSERT_LT(before.size(), all) << "the cells go past the box";
    w().scroll_pixels(box.center(), {0, -1e6f});
    draw();
    const auto after = in_sight().first;
    EXPECT_TRUE(std::ranges::any_of(after, [&](const std::string& id) { return !before.contains(id); }))
        << "cells from below came into sight";
  }
}

// The dialog keeps the top edge it opened at whatever the user picks or shows, so the tabs and
// swatches stay under the pointer, until the window changes size or the dialog outgrows it; the
// swatches sit in one row.
TEST_F(IconPickerTest, TheDialogStaysPutAsItsContentChanges) {
  open(workspace());
  const auto top = [&] { return w().bounds("icon-picker")->top(); };
  const float opened = top();
  for (const char* id : {"icon-glyph-rocket", "icon-automatic", "icon-tab-Image", "icon-tab-Icons", "icon-tab-Emoji", "icon-tab-Icons"}) {
    click(id);
    EXPECT_FLOAT_EQ(top(), opened) << id;
  }
  click("icon-tab-Image");
  click("icon-url-field");
  w().type("https://example.com/logo.png");
  click("icon-url");
  ASSERT_TRUE(w().find_text("Saving downloads https://example.com/logo.png (or that site's favicon)."));
  EXPECT_FLOAT_EQ(top(), opened);
  // A window of another size centres it afresh; a taller tab then grows it only as far as the
  // window's bottom edge.
  w().resize({900, 560});
  draw();
  draw();
  const auto dialog = *w().bounds("dialog-0");
  EXPECT_NEAR(dialog.top(), 560 - dialog.bottom(), 2.5f);
  const float recentred = top();
  click("icon-tab-Icons");
  EXPECT_LE(w().bounds("dialog-0")->bottom(), 560.5f);
  EXPECT_LE(top(), recentred);

  const float swatch_top = w().bounds("color-default")->top();
  for (const auto& colour : state::icon_catalog::get_catalog().colors)
    EXPECT_FLOAT_EQ(w().bounds("color-" + colour.hex)->top(), swatch_top) << colour.hex;
}

// At the smallest window the picker is taller than the room: its body scrolls under a footer that
// stays in sight, so a picked glyph and colour can be saved by Save or by Enter.
TEST_F(IconPickerTest, AtTheSmallestWindowSaveStaysInReach) {
  struct Case {
    const char* name;
    std::function<void()> commit;
  };
  const std::vector<Case> cases = {
      {"Save", [&] { click("icon-save"); }},
      {"Enter", [&] { ASSERT_TRUE(w().key("enter")); }},
  };
  int expected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w().resize({760, 480});
    draw();
    open(workspace());
    const auto dialog = *w().bounds("dialog-0");
    EXPECT_GE(dialog.top(), -0.5f);
    EXPECT_LE(dialog.bottom(), 480.5f);
    ASSERT_TRUE(shows("icon-save"));
    const auto save = *w().bounds("icon-save");
    EXPECT_LE(save.bottom(), dialog.bottom() + 0.5f) << "Save sits inside the dialog";
    EXPECT_GE(save.top(), dialog.top());

    click("icon-glyph-star");
    // The swatches below the grid come into sight by a wheel over the body.
    const auto body = *w().bounds("icon-picker");
    w().scroll_pixels({body.center().x, body.top() + 8}, {0, -1e6f});
    draw();
    const auto swatch = *w().bounds("color-#ef4444");
    EXPECT_LE(swatch.bottom(), w().bounds("icon-picker")->bottom() + 0.5f) << "the swatches scrolled into sight";
    click("color-#ef4444");
    EXPECT_LE(w().bounds("icon-save")->bottom(), 480.5f) << "Save kept in sight";

    c.commit();
    ++expected;
    ASSERT_TRUE(h.run_until([&] { return saved == expected; }));
    EXPECT_NE(last_body().find(R"("glyph":"star")"), std::string::npos) << last_body();
    EXPECT_NE(last_body().find(R"("color":"#ef4444")"), std::string::npos) << last_body();
    EXPECT_TRUE(drawn_until([&] { return !w().find("icon-picker"); }));
  }
}

}  // namespace

}  // namespace icon_picker_test
