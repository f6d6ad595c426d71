// What the hosts' icons are drawn from: their record, or this computer's profile.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/image.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "views/common/host_profile.hpp"

namespace {

namespace ei = views::entity_icon;
namespace hp = views::host_profile;
using ei::IconKind;
using views_test::glyph_appearance;

constexpr const char* kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><rect width="8" height="8" fill="#3a7"/></svg>)";

TEST(EntityIdentity, HostsAreNamedAndDrawnFromTheirRecordOrThisComputersProfile) {
  views_test::ViewHarness h;
  ui::App& app = h.app();
  records::Host local;
  local.id = "local";
  local.name = "This computer";
  local.custom_name = "Ignored";
  records::Host remote;
  remote.id = "h1";
  remote.name = "Build box";

  struct Case {
    std::optional<std::string> custom_name;
    const char* shown;
  };
  for (const Case& c : {Case{std::nullopt, "Build box"}, Case{std::string(), "Build box"}, Case{std::string("CI"), "CI"}}) {
    remote.custom_name = c.custom_name;
    EXPECT_EQ(hp::get_display_name(app, remote), c.shown);
  }

  // Before the profile is known, this computer is its registry name, whatever its custom name.
  EXPECT_EQ(hp::get_display_name(app, local), "This computer");
  auto before = hp::describe_host_identity(app, local);
  EXPECT_EQ(before.kind, IconKind::Host);
  EXPECT_FALSE(before.appearance || before.picture);
  EXPECT_EQ(ei::plan_icon(before).draw, ei::IconPlan::Draw::Default);

  hp::HostProfile profile;
  profile.id = "srv-1";
  profile.name = "Dana's desk";
  profile.appearance = glyph_appearance("monitor", "#0d9488");
  profile.image = ui::ImageData{std::make_shared<const std::string>(kSvg), "svg", 77};
  hp::set_local_profile(app, profile);
  EXPECT_EQ(hp::get_display_name(app, local), "Dana's desk");
  auto after = hp::describe_host_identity(app, local);
  EXPECT_EQ(after.name, "Dana's desk");
  EXPECT_EQ(after.appearance, profile.appearance);
  EXPECT_TRUE(after.picture);
  // A later profile replaces the whole of it: a server whose picture went shows none.
  profile.image.reset();
  profile.appearance.reset();
  hp::set_local_profile(app, profile);
  EXPECT_FALSE(hp::describe_host_identity(app, local).picture);
  EXPECT_FALSE(hp::describe_host_identity(app, local).appearance);

  // Another host: its own appearance, and its stored picture when that decodes.
  remote.custom_name.reset();
  remote.appearance = glyph_appearance("server");
  remote.icon = std::string(kSvg);
  auto drawn = hp::describe_host_identity(app, remote);
  EXPECT_EQ(drawn.appearance, remote.appearance);
  EXPECT_TRUE(drawn.picture);
  EXPECT_TRUE(hp::icon_image_for(app, "png:" + std::string("not base64 at all!")) == std::nullopt);
  remote.icon = "gif:AAAA";
  EXPECT_FALSE(hp::describe_host_identity(app, remote).picture);
}

}  // namespace
