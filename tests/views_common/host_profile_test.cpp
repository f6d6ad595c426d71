/*
 * Checks how a picture's content type becomes a format name, and how the local server's profile is
 * read from its hub. A fake host serves the answers, a registry holds that host's URL as its local
 * address, and load_local_profile takes the registry and gives back either a profile or an error.
 * Routes have to be in place before the load. The failing cases look at both the returned error
 * and the line written to standard error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "api/failure.hpp"
#include "remote/registry.hpp"
#include "support/fake_host.hpp"
#include "views/common/host_profile.hpp"

namespace {

using test_support::Response;
namespace hp = views::host_profile;

TEST(HostProfile, IconFormatsByContentType) {
  // Letter case and anything after a semicolon do not matter: "Image/SVG+XML; charset=utf-8" gives
  // "svg". An empty type, or one without a format of its own such as image/x-icon, gives "png".
  const std::pair<const char*, const char*> cases[] = {
      {"image/gif", "gif"},         {"image/jpeg", "jpeg"}, {"image/webp", "webp"},
      {"image/svg+xml", "svg"},     {"Image/SVG+XML; charset=utf-8", "svg"},
      {"image/png", "png"},         {"image/x-icon", "png"}, {"application/octet-stream", "png"}, {"", "png"},
  };
  for (const auto& [type, format] : cases) EXPECT_EQ(hp::profile_image_format(type), format) << type;
}

// A fake host and a registry that knows it as the local server. Each case makes its own, so a
// route set in one case cannot answer in the next. The registry is destroyed before the host,
// being declared after it.
struct Hub {
  test_support::FakeHost host;
  remote::registry::HostRegistry registry;
  Hub() {
    registry.app_id = "vasdel-profile-test";
    // The path lies in the build tree, away from a user's own list of hosts.
    registry.hosts_file = std::filesystem::path(VASDEL_BINARY_DIR) / "host-profile-test" / "hosts.json";
    registry.local_address = host.url();
  }
};

// The local entry comes second, so taking simply the first one would give "Attic" and fail. Its
// icon is a path on the same hub, which the test's icon route answers.
constexpr const char* kHosts = R"({"hosts": [
  {"id": "h-attic", "name": "Attic", "local": false},
  {"id": "hub-7", "name": "Studio", "local": true, "defaultName": "studio-pc", "icon": "/api/hosts/hub-7/icon"}]})";

TEST(HostProfile, TheLocalEntryOfTheHubWithItsIcon) {
  struct Case {
    const char* name;
    Response icon;
    std::optional<std::string> format;
  };
  Response svg = Response::text("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  svg.content_type = "image/svg+xml";
  Response gif = Response::text("GIF89a");
  gif.content_type = "image/gif";
  // An icon that cannot be fetched does not fail the profile: with the 404, id and names still
  // load and only the image stays empty.
  const Case cases[] = {
      {"svg kept as svg", svg, "svg"},
      {"gif", gif, "gif"},
      {"icon not fetched", Response::error(404, "no icon"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hub hub;
    ASSERT_TRUE(hub.host.seed(kHosts));
    hub.host.route("GET", "/api/hosts/{id}/icon", [icon = c.icon](auto&) { return icon; });
    auto profile = hp::load_local_profile(hub.registry);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->id, "hub-7");
    EXPECT_EQ(profile->name, "Studio");
    EXPECT_EQ(profile->default_name, std::optional<std::string>("studio-pc"));
    EXPECT_EQ(profile->image ? std::optional<std::string>(profile->image->format) : std::nullopt, c.format);
  }
}

// The failure comes back to be told in the user's words: a hub that answered is never said not
// to have.
TEST(HostProfile, AHubThatDoesNotAnswerGivesNothingAndSaysWhyOnStandardError) {
  struct Case {
    const char* name;
    Response hosts;
    const char* reason;  // as a page that could not load says it
  };
  // The error status keeps the host's own word, "starting", in brackets. The answers that arrive
  // but yield no local entry all share one wording.
  const Case cases[] = {
      {"error status", Response::error(503, "starting"), "the host ran into an error (starting)"},
      {"malformed body", Response::json(R"([{"id": )"), "the host's answer could not be read"},
      {"wrong types", Response::json(R"([{"id": 7, "name": ["Attic"]}])"), "the host's answer could not be read"},
      {"this server not listed", Response::json(R"([{"id": "h-attic", "name": "Attic"}])"),
       "the host's answer could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hub hub;
    hub.host.route("GET", "/api/hosts", [r = c.hosts](auto&) { return r; });
    // The capture ends right after the load and before the first ASSERT, which could leave the
    // test early with standard error still captured.
    testing::internal::CaptureStderr();
    const auto profile = hp::load_local_profile(hub.registry);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(profile);
    EXPECT_EQ(api::load_failure_reason(profile.error()), c.reason);
    EXPECT_NE(err.find("vasdel: the local server's hub did not answer: "), std::string::npos) << err;
    EXPECT_TRUE(err.ends_with("\n"));
  }
}

}  // namespace
