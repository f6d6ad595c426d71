/*
 * Tries remote pictures against the harness's fake host. Direct calls of fetch_remote_image()
 * settle which answers count as a picture, by type, size and status. Two windows of forty images
 * then ask for one address apiece, and the requests reaching the host are counted to show that a
 * result, good or bad, is shared.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base64.hpp"
#include "support/fake_host.hpp"
#include "views/view_harness.hpp"
#include "views/common/remote_image.hpp"

namespace {

using test_support::Response;

std::string one_pixel_png() {
  return *core::base64_decode(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
}

// Leaves the status at its default, which the window test relies on to mean success.
Response picture(std::string type, std::string body) {
  Response r;
  r.content_type = std::move(type);
  r.body = std::move(body);
  return r;
}

TEST(RemoteImages, OnlyTheFourPictureTypesUpToOneMebibyte) {
  struct Case {
    const char* name;
    std::string type;
    std::size_t size;  // the PNG padded to this many bytes (0: as it is)
    int status;
    bool image;
  };
  // The size limit is inclusive: 1 << 20 is 1,048,576 bytes and passes, one more is refused. Each
  // refused case spoils one thing, size, type or status.
  const Case cases[] = {
      {"png", "image/png", 0, 200, true},
      {"jpg named png", "image/jpg", 0, 200, true},  // the decoder reads what the bytes are
      {"exactly 1 MiB", "image/png", 1 << 20, 200, true},
      {"one byte over", "image/png", (1 << 20) + 1, 200, false},
      {"svg", "image/svg+xml", 0, 200, false},
      {"json", "application/json", 0, 200, false},
      {"missing", "image/png", 0, 404, false},
  };
  views_test::ViewHarness h;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body = one_pixel_png();
    if (c.size) body.resize(c.size, '\0');
    // The address stays the same while the expected result changes, so a direct fetch must ask the
    // host anew. The handler borrows body and c, which live for one round.
    h.host.route("GET", "/pictures/p.png", [&](auto&) {
      Response r = picture(c.type, body);
      r.status = static_cast<std::uint16_t>(c.status);
      return r;
    });
    EXPECT_EQ(views::ui::fetch_remote_image(h.host.url() + "/pictures/p.png").has_value(), c.image);
  }
  // The table sends none of these three types, so they are checked by the name they map to.
  EXPECT_EQ(views::ui::remote_image_format("image/jpeg"), "jpeg");
  EXPECT_EQ(views::ui::remote_image_format("image/webp"), "webp");
  EXPECT_EQ(views::ui::remote_image_format("image/gif"), "gif");
  EXPECT_FALSE(views::ui::fetch_remote_image("http://127.0.0.1:1/nothing.png").has_value());
}

struct Avatars {
  std::string url;
  ui::AnyElement render(ui::Window&, ui::Context<Avatars>&) {
    auto column = ui::div().size_full().flex_col();
    // Sources are made anew per row and per frame, so sharing a fetch has to work by address.
    for (int i = 0; i < 40; ++i)
      column = std::move(column).child(ui::img(views::ui::remote_image_source(url)).id("avatar-" + std::to_string(i)).size(ui::px(16)));
    return column;
  }
};

TEST(RemoteImages, APictureShownInManyRowsIsFetchedOnce) {
  views_test::ViewHarness h;
  h.host.route("GET", "/pictures/a.png", [](auto&) { return picture("image/png", one_pixel_png()); });
  h.host.route("GET", "/pictures/gone.png", [](auto&) { return Response::error(404, "no such picture"); });
  const std::string url = h.host.url() + "/pictures/a.png";
  auto [window, view] = h.open<Avatars>([&](auto&) { return Avatars{url}; });
  auto [other, view2] = h.open<Avatars>([&](auto&) { return Avatars{h.host.url() + "/pictures/gone.png"}; });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /pictures/gone.png") == 1 && h.requests_to("GET /pictures/a.png") == 1; }));
  // Both fetches end (the windows draw again by themselves once one has), then a few more frames.
  const auto state_of = [](ui::harness::TestWindow& w) {
    // A missing element, or one that is no Img, counts as NotYet, so the wait goes on.
    auto found = w.find("avatar-0");
    auto* image = found ? dynamic_cast<ui::Img*>(found->element) : nullptr;
    return image ? image->load_state().state : ui::ImageLoadResult::State::NotYet;
  };
  ASSERT_TRUE(h.run_until([&] {
    return state_of(window) != ui::ImageLoadResult::State::NotYet && state_of(other) != ui::ImageLoadResult::State::NotYet;
  }));
  // Extra frames give a repeated fetch the chance to happen: if the failure were not remembered,
  // these draws would ask for the missing picture again. Waiting for started work lets such a
  // request reach the host before the counts are read.
  for (int i = 0; i < 5; ++i) {
    window.draw();
    other.draw();
    ASSERT_TRUE(h.run_until_started_work_done());
  }
  EXPECT_EQ(h.requests_to("GET /pictures/a.png"), 1u);
  EXPECT_EQ(h.requests_to("GET /pictures/gone.png"), 1u);
  EXPECT_EQ(views::ui::remote_image_fetches(h.app()), 2u);
  // The picture now draws in every row; the one that could not be had draws nothing.
  for (const char* id : {"avatar-0", "avatar-39"}) {
    auto found = window.find(id);
    ASSERT_TRUE(found.has_value());
    auto* image = dynamic_cast<ui::Img*>(found->element);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->load_state().state, ui::ImageLoadResult::State::Ready);
    auto* missing = dynamic_cast<ui::Img*>(other.find(id)->element);
    EXPECT_EQ(missing->load_state().state, ui::ImageLoadResult::State::Failed);
  }
}

}  // namespace
