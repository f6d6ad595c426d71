/*
 * Keeps one app-wide table of picture results by address and fills it from background tasks.
 * Drawing an image source and asking ahead for a list of addresses both go through `load`, which
 * answers from the table or enters a loading result and starts a task. The task fetches and
 * decodes without touching the table; its completion writes the outcome into the slot and
 * refreshes the windows.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/common/remote_image.hpp"

#include <unordered_map>

#include "api/pictures.hpp"
#include "ui/image.hpp"
#include "views/tasks/app_task.hpp"

namespace views::ui {

namespace {

constexpr std::size_t kLargestPicture = 1 << 20;

// The app's pictures by address: absent until first asked, then loading, then ready or failed.
struct AppImages {
  RemoteImages by_url;
  std::size_t fetches = 0;
};

ui::ImageLoadResult load(const std::string& url, ui::App& app) {
  auto& images = app.global<AppImages>();
  // An entry is returned whatever its state, so a failed address is not fetched again.
  if (auto it = images.by_url.find(url); it != images.by_url.end()) return it->second;
  // Entered before the task starts, so a second row asking meanwhile finds the loading entry and
  // starts no second fetch.
  images.by_url.emplace(url, ui::ImageLoadResult{});
  ++images.fetches;
  tasks::start_app_task(app, [url] { return fetch_remote_image(url); }, [url](auto picture, ui::App& a) {
    ui::ImageLoadResult& slot = a.global<AppImages>().by_url[url];
    if (picture) {
      slot.state = ui::ImageLoadResult::State::Ready;
      slot.image = std::move(*picture);
    } else {
      slot.state = ui::ImageLoadResult::State::Failed;
      slot.error = "the picture could not be fetched";
    }
    a.refresh_windows();
  });
  return ui::ImageLoadResult{};
}

}  // namespace

// Compares the whole text exactly: "image/png; q=1" or "IMAGE/PNG" gives none.
std::optional<std::string> remote_image_format(std::string_view content_type) {
  if (content_type == "image/png") return "png";
  if (content_type == "image/jpeg" || content_type == "image/jpg") return "jpeg";
  if (content_type == "image/webp") return "webp";
  if (content_type == "image/gif") return "gif";
  return std::nullopt;
}

std::optional<std::shared_ptr<const ui::RenderImage>> fetch_remote_image(const std::string& url) {
  auto picture = api::pictures::fetch_picture(url, kLargestPicture);
  if (!picture) return std::nullopt;
  const auto format = remote_image_format(picture->content_type);
  if (!format) return std::nullopt;
  auto image = ui::decode_image(picture->bytes, *format);
  if (!image) return std::nullopt;
  return *image;
}

ui::ImageSource remote_image_source(std::string url) {
  return ui::ImageSource::custom([url = std::move(url)](ui::Window&, ui::App& app) { return load(url, app); });
}

std::size_t remote_image_fetches(ui::App& app) { return app.global<AppImages>().fetches; }

const RemoteImages& remote_images(ui::App& app) { return app.global<AppImages>().by_url; }

void fetch_remote_images(const std::vector<std::string>& urls, ui::App& app) {
  for (const auto& url : urls) (void)load(url, app);
}

}  // namespace views::ui
