// What the sidebar draws an entity's icon from (its workspaces, groups and spaces), and the sidebar
// drawing them through the one renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "ui/image.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "views/host_session.hpp"
#include "views/sidebar/detail/icon_images.hpp"
#include "views/sidebar/row_helpers.hpp"
#include "views/sidebar/sidebar.hpp"

namespace {

namespace ei = views::entity_icon;
namespace sb = views::sidebar;
using ei::IconKind;
using views_test::glyph_appearance;

// The four types named exactly; every other answer, a near spelling included, is read as PNG (the
// decoder still goes by the bytes).
TEST(EntityIdentity, AnIconPicturesFormatComesFromItsExactContentType) {
  // The comparison is exact in case and in spelling: "Image/JPEG", "image/jpg" and "image/svg"
  // without its "+xml" all fall through to png, as does a type that is no picture at all.
  const struct {
    const char* content_type;
    const char* format;
  } cases[] = {{"image/jpeg", "jpeg"},    {"image/webp", "webp"}, {"image/gif", "gif"},
               {"image/svg+xml", "svg"},  {"image/png", "png"},   {"image/jpg", "png"},
               {"Image/JPEG", "png"},     {"image/svg", "png"},   {"application/octet-stream", "png"},
               {"", "png"}};
  for (const auto& c : cases) EXPECT_EQ(sb::icon_image_format(c.content_type), c.format) << c.content_type;
}

TEST(EntityIdentity, SidebarEntitiesCarryTheirAppearanceTheirCachedPictureAndTheirKind) {
  // One cache serves all three sorts of entity. Workspaces and groups are looked up with a prefix
  // before their id and spaces by the bare id, so a group and a space with the same id would not
  // share a picture. Empty images are enough, as the checks ask just whether one was found.
  sb::IconImages images{{"workspace:w1", std::make_shared<const ui::RenderImage>()},
                        {"group:g1", std::make_shared<const ui::RenderImage>()},
                        {"repo", std::make_shared<const ui::RenderImage>()}};
  // The first workspace has an appearance and a cached picture, the second neither, which covers
  // an entity with everything and one with nothing but its name.
  const std::vector<records::WorkspaceSummary> workspaces = {{"w1", "Main", 2, std::nullopt, glyph_appearance("rocket", "#2563eb")},
                                                             {"w2", "Side", 0, std::nullopt, std::nullopt}};
  auto main = sb::describe_workspace_identity(workspaces, images, "w1");
  EXPECT_EQ(main.kind, IconKind::Workspace);
  EXPECT_EQ(main.name, "Main");
  EXPECT_EQ(main.appearance, workspaces[0].appearance);
  EXPECT_TRUE(main.picture);
  auto side = sb::describe_workspace_identity(workspaces, images, "w2");
  EXPECT_EQ(side.name, "Side");
  EXPECT_FALSE(side.appearance || side.picture);
  // A workspace the list does not hold: no name, no appearance (its picture is still looked up).
  auto gone = sb::describe_workspace_identity(workspaces, images, "w9");
  EXPECT_TRUE(gone.name.empty());
  EXPECT_FALSE(gone.appearance);

  // The group's picture is found under "group:g1", though the listing's id is plain "g1".
  records::GroupListing group{"g1", "Product", glyph_appearance("layers"), {}};
  auto g = sb::describe_group_identity(group, images);
  EXPECT_EQ(g.kind, IconKind::Folder);
  EXPECT_EQ(g.name, "Product");
  EXPECT_EQ(g.appearance, group.appearance);
  EXPECT_TRUE(g.picture);

  struct Case {
    records::SpaceKind kind;
    bool draft;
    const char* id;
    IconKind expected;
    bool picture;
  };
  // A draft's kind overrides that of its folder: the last space is a Folder like the first, yet is
  // drawn as a terminal. Just "repo" has an entry in the cache, so the other three must come back
  // without a picture.
  const Case cases[] = {
      {records::SpaceKind::Folder, false, "repo", IconKind::Space, true},
      {records::SpaceKind::Worktree, false, "wt", IconKind::Worktree, false},  // its own id only
      {records::SpaceKind::Brain, false, "notes", IconKind::Brain, false},
      {records::SpaceKind::Folder, true, "draft", IconKind::Terminal, false},
  };
  for (const auto& c : cases) {
    // The name differs per space while the appearance is the same for all, so the checks show that
    // both are passed on whatever the kind, for drafts too.
    records::SpaceSummary space;
    space.id = c.id;
    space.kind = c.kind;
    space.name = std::string("name-") + c.id;
    space.appearance = glyph_appearance("server");
    // An empty draft record is enough: its presence makes the space a draft, not what it holds.
    if (c.draft) space.draft = records::DraftInfo{};
    auto identity = sb::describe_space_identity(space, images);
    EXPECT_EQ(identity.kind, c.expected) << c.id;
    EXPECT_EQ(identity.name, space.name) << c.id;
    EXPECT_EQ(identity.appearance, space.appearance) << c.id;
    EXPECT_EQ(identity.picture.has_value(), c.picture) << c.id;
  }
}

// The sidebar's switcher, group headers and space rows drawn from the host's appearances.
constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 3,
                  "appearance": {"source": "custom", "draw": {"type": "glyph", "glyph": "rocket"}, "color": "#2563eb"}}],
  "spaces": {"w1": {
    "groups": [{"id": "g1", "name": "Product",
                "appearance": {"source": "custom", "draw": {"type": "letter"}, "color": "#dc2626", "fill": "background"},
                "spaces": [
      {"id": "a", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
       "appearance": {"source": "detected", "draw": {"type": "glyph", "glyph": "server"}, "color": "#16a34a"},
       "agents": {"working": 0, "idle": 0, "blocked": 0}, "children": []}]}],
    "ungrouped": [], "order": ["g1"]}}})";

// The share of the box's pixels that are close to `rgb`.
float share_of_colour(const ui::harness::Pixels& px, ui::Bounds b, std::uint32_t rgb) {
  // The colour is split into channels from 0 to 255, while the pixels hold theirs from 0 to 1 and
  // are scaled up before comparing.
  const int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, bl = rgb & 0xff;
  int hits = 0, all = 0;
  for (int y = static_cast<int>(b.top()); y < static_cast<int>(b.bottom()); ++y)
    for (int x = static_cast<int>(b.left()); x < static_cast<int>(b.right()); ++x) {
      // Each channel may be off by less than 24, which leaves room for blended edges. For
      // 0x2563eb, that is 37, 99 and 235, a red of 60 still matches and one of 61 does not; all
      // three channels must match for a pixel to count.
      const auto p = px.at(x, y);
      ++all;
      if (std::abs(p.r * 255 - r) < 24 && std::abs(p.g * 255 - g) < 24 && std::abs(p.b * 255 - bl) < 24) ++hits;
    }
  // A box without pixels gives 0 instead of dividing by zero, so the minimum shares asked for
  // below fail on it.
  return all ? static_cast<float>(hits) / static_cast<float>(all) : 0.f;
}

TEST(EntityIdentity, TheSidebarDrawsWorkspacesGroupsAndSpacesAsTheHostShowsThem) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  // The window is narrow like a sidebar.
  auto [window, view] = h.open<views::sidebar::Sidebar>(
      [&](ui::Context<views::sidebar::Sidebar>& cx) { return views::sidebar::Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); },
      {264, 480});
  // Rows can be found just once they are drawn, so the wait draws on each try until the listing
  // has come and both the group header and the space's row are there. The pixels are taken after
  // that, from the finished picture.
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find("row.a").has_value() && window.find("group-header:g1").has_value();
  }));
  const auto px = window.pixels();
  // The workspace's rocket on a square of its colour; the group's letter on red; the space's
  // detected glyph in green.
  auto switcher = window.bounds("workspace-switcher");
  ASSERT_TRUE(switcher);
  // Only the left end of the switcher is measured, where the icon is, so that the rest of its
  // width does not dilute the share. Were the switcher 30 high, the box would hold 840 pixels and
  // more than 84 of them would have to be blue.
  ui::Bounds icon_area{switcher->origin, {28, switcher->size.height}};
  EXPECT_GT(share_of_colour(px, icon_area, 0x2563eb), 0.1f);
  auto header = window.bounds("group-header:g1");
  ASSERT_TRUE(header);
  // The share asked for falls with how much the icon paints: a filled square covers a good part of
  // its box, while the space's glyph below is thin lines in a wider box and needs just over one
  // pixel in a hundred.
  EXPECT_GT(share_of_colour(px, {header->origin, {40, header->size.height}}, 0xdc2626), 0.05f);
  // The seed asks for a letter without saying which; it is taken from the group's name, "Product".
  EXPECT_TRUE(window.find_text("P"));
  auto row = window.bounds("row.a");
  ASSERT_TRUE(row);
  EXPECT_GT(share_of_colour(px, {row->origin, {48, row->size.height}}, 0x16a34a), 0.01f);
  // The pictures are saved for looking at, after the checks; nothing here compares them.
  h.save_both_themes(window, std::string(VASDEL_BINARY_DIR) + "/sidebar-entity-icons");
}

}  // namespace

namespace {

// A tab or pane entry is described by its agent's conversation when the sidebar holds it and the
// pane shows no file; anything else is a label, which carries its parts once a tab is given.
TEST(EntityIdentity, ATabEntryIsItsListedConversationElseALabel) {
  // No host records are seeded: the one conversation is handed to the sidebar directly, so c1 is
  // the sole id it can know.
  views_test::ViewHarness h;
  auto [window, view] = h.open<views::sidebar::Sidebar>(
      [&](ui::Context<views::sidebar::Sidebar>& cx) { return views::sidebar::Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); },
      {264, 480});
  records::ConversationSummary listed;
  listed.id = "c1";
  listed.title = "Fix login";
  view.update(h.app(), [&](sb::Sidebar& s, ui::Context<sb::Sidebar>& cx) {
    s.apply_conversations(std::vector<records::ConversationSummary>{listed}, cx);
  });

  records::TabSummary tab;
  tab.id = "t1";
  // The panes differ in two things, the conversation they name and whether they show a file; the
  // label "claude" is the same for all and must not turn up in the expected texts.
  const auto pane = [](std::optional<std::string> conversation, bool file) {
    records::PaneSummary p;
    p.id = "p1";
    p.label = "claude";
    p.conversation_id = std::move(conversation);
    if (file) p.file = records::PaneFileRef{"/src/app/main.cpp", "main.cpp"};
    return p;
  };
  // The third pane names the listed conversation c1 and shows a file as well. It must still come
  // out as a label, because the file takes precedence.
  const auto with_conversation = pane("c1", false), unlisted = pane("c9", false), showing_file = pane("c1", true);
  // A label's text is the prefix and the path with a dot between them, or the path alone when
  // there is no prefix. For a conversation the text is left empty, as that branch does not check
  // it.
  const struct {
    const char* name;
    const records::TabSummary* tab;
    const records::PaneSummary* pane;
    std::optional<std::string> prefix;
    std::optional<std::string> conversation;  // none: a label
    std::string text;
    bool parts;
  } cases[] = {
      {"no tab, a prefix", nullptr, nullptr, "main", std::nullopt, "main \u00B7 /src/app", false},
      {"no tab, no prefix", nullptr, nullptr, std::nullopt, std::nullopt, "/src/app", false},
      {"a listed conversation", &tab, &with_conversation, "main", "c1", "", true},
      {"a conversation not listed", &tab, &unlisted, "main", std::nullopt, "main \u00B7 /src/app", true},
      {"a pane showing a file", &tab, &showing_file, std::nullopt, std::nullopt, "/src/app", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto model = view.read(h.app()).describe_space_row(c.tab, c.pane, c.prefix, "/src/app");
    if (c.conversation) {
      // The pointer refers into the model, which therefore has to be kept in a variable for as
      // long as the row is looked at.
      const auto* shown = std::get_if<sb::SpaceRowModel::Conversation>(&model.row);
      ASSERT_TRUE(shown);
      EXPECT_EQ(shown->conversation.id, *c.conversation);
      // The conversation's place is built from the same path and prefix that a label would show,
      // by the shared formatter, so the two sorts of row name a location alike.
      EXPECT_EQ(shown->parts.place, sb::format_space_location("/src/app", c.prefix, std::nullopt));
      continue;
    }
    const auto* label = std::get_if<sb::SpaceRowModel::Label>(&model.row);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, c.text);
    // Whether there are parts depends on the tab alone: a label for an unlisted conversation has
    // them, and the same text without a tab does not.
    EXPECT_EQ(label->parts.has_value(), c.parts);
  }
}

}  // namespace
