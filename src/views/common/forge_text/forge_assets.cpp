// The app's cache of forge text pictures, highlights and diagrams, the one request step that fills
// it, and the picture loader. Entries are looked up on the UI thread and stored by the request's
// worker, a thread of its own with its own copies of what it needs, under the cache's lock; the
// worker then wakes the asking window, which draws again.
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "api/client_files.hpp"
#include "api/pictures.hpp"
#include "core/channel.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"
#include "core/url.hpp"
#include "ui/image.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/common/forge_text/detail/asset_cache.hpp"
#include "views/common/forge_text/forge_text.hpp"

namespace views::forge_text {

namespace {

// The entries, shared with the workers still running: one lock, held only to look up or store.
struct AssetStore {
  std::mutex lock;
  std::unordered_map<std::string, AssetSlot> slots;
};
struct AssetCache {
  std::shared_ptr<AssetStore> store = std::make_shared<AssetStore>();
  std::size_t requests = 0;
};

void store_slot(AssetStore& store, const std::string& key, AssetSlot slot) {
  const std::lock_guard held(store.lock);
  store.slots[key] = std::move(slot);
}
struct ConnectionSlot {
  std::optional<api::client::Client> connection;
};
struct ExpandedDetails {
  std::unordered_set<std::uint64_t> open;
  // Equal sections share their element id, so one click reaches the summary of each: the
  // section turns over once per click, and the next frame's sections clear the mark.
  std::unordered_set<std::uint64_t> turned;
};

std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

AssetSlot failed(std::string message) {
  AssetSlot s;
  s.state = AssetSlot::State::Failed;
  s.message = std::move(message);
  s.failed_at = core::now();
  return s;
}

AssetSlot image_slot(const std::string& bytes, const std::string& not_an_image) {
  const auto format = sniff_image_format(bytes);
  if (!format) return failed("not an image: " + not_an_image);
  auto image = ui::decode_image(bytes, *format);
  AssetSlot s;
  s.state = AssetSlot::State::Ready;
  // A picture the framework cannot decode shows nothing: it stays a ready entry without image.
  if (image) s.asset = ForgeAsset(ForgeAsset::Image(*image));
  return s;
}

}  // namespace

std::uint64_t hash_texts(const std::vector<std::string_view>& texts) {
  std::string bytes;
  for (const auto t : texts) {
    bytes.append(t);
    bytes.push_back(static_cast<char>(0xFF));
  }
  // SipHash-1-3, both keys zero.
  std::uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL, v2 = 0x6c7967656e657261ULL,
                v3 = 0x7465646279746573ULL;
  auto round = [&] {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  };
  const std::size_t n = bytes.size();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t m = 0;
    for (int k = 7; k >= 0; --k) m = (m << 8) | p[i + static_cast<std::size_t>(k)];
    v3 ^= m;
    round();
    v0 ^= m;
  }
  std::uint64_t last = static_cast<std::uint64_t>(n & 0xff) << 56;
  for (std::size_t k = 0; i + k < n; ++k) last |= static_cast<std::uint64_t>(p[i + k]) << (8 * k);
  v3 ^= last;
  round();
  v0 ^= last;
  v2 ^= 0xff;
  round();
  round();
  round();
  return v0 ^ v1 ^ v2 ^ v3;
}

std::optional<std::string> sniff_image_format(std::string_view b) {
  auto starts = [&](std::string_view prefix) { return b.substr(0, prefix.size()) == prefix; };
  if (b.size() >= 4) {
    if (starts("GIF8")) return "gif";
    if (starts("\x89PNG")) return "png";
    if (starts("\xFF\xD8\xFF")) return "jpeg";
    if (b.size() >= 12 && starts("RIFF") && b.substr(8, 4) == "WEBP") return "webp";
    if (starts("BM")) return "bmp";
  } else if (b.size() == 3) {
    if (starts("\xFF\xD8\xFF")) return "jpeg";
    if (starts("BM")) return "bmp";
  } else if (b.size() == 2 && starts("BM")) {
    return "bmp";
  }
  const std::string head = core::to_lower_ascii(core::lossy_utf8(b.substr(0, 512)));
  if (head.find("<svg") != std::string::npos) return "svg";
  return std::nullopt;
}

std::string decode_asset_path(std::string_view path) { return paths::percent_decode(path); }

AssetSlot failed_slot(std::string message) { return failed(std::move(message)); }

AssetSlot fetch_pane_image_job(const api::client::Client& connection, const std::string& pane_id, const std::string& path) {
  auto picture = api::client::fetch_pane_file_asset(connection, pane_id, path);
  if (!picture) return failed(picture.error().message());
  return image_slot(picture->bytes, path);
}

AssetSlot fetch_remote_image_job(const std::string& url) {
  auto body = api::pictures::fetch_web_image(url);
  if (!body) return failed(body.error().message());
  return image_slot(*body, url);
}

void install_connection(ui::App& app, api::client::Client connection) {
  app.global<ConnectionSlot>().connection = std::move(connection);
}

std::optional<api::client::Client> installed_connection(ui::App& app) { return app.global<ConnectionSlot>().connection; }

std::optional<AssetSlot> cached_asset(ui::App& app, const std::string& key) {
  AssetStore& store = *app.global<AssetCache>().store;
  const std::lock_guard held(store.lock);
  const auto it = store.slots.find(key);
  if (it == store.slots.end()) return std::nullopt;
  return it->second;
}

std::size_t asset_requests(ui::App& app) { return app.global<AssetCache>().requests; }

std::optional<AssetSlot> look_up(ui::App& app, const std::string& key) {
  AssetStore& store = *app.global<AssetCache>().store;
  const std::lock_guard held(store.lock);
  const auto it = store.slots.find(key);
  if (it == store.slots.end()) return std::nullopt;
  if (it->second.state == AssetSlot::State::Failed && core::now() - it->second.failed_at >= kRetryAfter)
    return std::nullopt;
  return it->second;
}

void request_asset(ui::App& app, const std::string& key, ui::Window& window, std::function<AssetSlot()> job) {
  auto& cache = app.global<AssetCache>();
  std::shared_ptr<AssetStore> store = cache.store;
  store_slot(*store, key, AssetSlot{});
  ++cache.requests;
  auto [wake, woken] = core::channel<std::monostate>();
  // The worker's sender goes with the worker, which ends the channel even when it never sent.
  auto worker = [store, key, job = std::move(job), wake = std::move(wake)]() mutable {
    store_slot(*store, key, job());
    (void)wake.send(std::monostate{});
  };
  try {
    std::thread(std::move(worker)).detach();
  } catch (const std::system_error& e) {
    // No thread to run the request: said as its failure, asked again like any other.
    store_slot(*store, key, failed(e.code().message()));
  }
  app.spawn([woken = std::move(woken), handle = window.handle()](ui::AsyncApp a) mutable {
       return redraw_when_ready(std::move(woken), handle, a);
     })
      .detach();
}

ui::Task<> redraw_when_ready(core::Receiver<std::monostate> woken, ui::WindowHandle window, ui::AsyncApp app) {
  tasks::InFlight ticket;
  (void)co_await ui::recv(woken);
  // The window that asked draws again; others find the entry at their next frame. A window
  // closed meanwhile has nothing to draw.
  if (app.is_alive()) (void)app.update_window(window, [](ui::Window& w, ui::App&) { w.refresh(); });
}

std::optional<AssetSlot> look_up_or_request(ui::App& app, const std::string& key, ui::Window& window,
                                            std::function<AssetSlot()> job) {
  if (auto slot = look_up(app, key)) return slot;
  request_asset(app, key, window, std::move(job));
  return std::nullopt;
}

ui::ImageLoadResult load_image(const std::string& url, ui::Window& window, ui::App& app) {
  auto unsupported = [&] {
    ui::ImageLoadResult r;
    r.state = ui::ImageLoadResult::State::Failed;
    r.error = "unsupported image: " + url;
    return r;
  };
  std::function<AssetSlot()> job;
  if (url.starts_with("http://") || url.starts_with("https://")) {
    job = [url] { return fetch_remote_image_job(url); };
  } else if (url.starts_with("vasdel-asset:")) {
    const std::string_view rest = std::string_view(url).substr(std::strlen("vasdel-asset:"));
    const auto first = rest.find('/');
    const auto second = first == std::string_view::npos ? first : rest.find('/', first + 1);
    if (second == std::string_view::npos) return unsupported();
    auto connection = installed_connection(app);
    if (!connection) return {};  // not yet: the next frame asks again
    job = [connection = *connection, pane = std::string(rest.substr(0, first)),
           path = decode_asset_path(rest.substr(second + 1))] { return fetch_pane_image_job(connection, pane, path); };
  } else {
    return unsupported();
  }
  const auto slot = look_up_or_request(app, "img:" + url, window, std::move(job));
  ui::ImageLoadResult r;
  if (!slot || slot->state == AssetSlot::State::Loading) return r;
  if (slot->state == AssetSlot::State::Failed) {
    r.state = ui::ImageLoadResult::State::Failed;
    r.error = slot->message;
    return r;
  }
  if (slot->asset)
    if (const auto* image = std::get_if<ForgeAsset::Image>(&*slot->asset); image && *image) {
      r.state = ui::ImageLoadResult::State::Ready;
      r.image = *image;
    }
  return r;
}

bool details_open(ui::App& app, std::uint64_t id) {
  auto& details = app.global<ExpandedDetails>();
  details.turned.clear();
  return details.open.contains(id);
}

void toggle_details(ui::App& app, std::uint64_t id, ui::Window& window) {
  auto& details = app.global<ExpandedDetails>();
  if (!details.turned.insert(id).second) return;
  if (!details.open.erase(id)) details.open.insert(id);
  window.refresh();
}

}  // namespace views::forge_text
