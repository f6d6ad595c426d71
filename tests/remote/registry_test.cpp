#include "remote/registry.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <sys/stat.h>

#include "core/base64.hpp"
#include "core/fs.hpp"
#include "json/describe.hpp"
#include "json/json.hpp"
#include "remote/connection.hpp"
#include "remote/encoding.hpp"
#include "remote/icon.hpp"
#include "remote/pair.hpp"
#include "support/fake_host.hpp"
#include "support/test_folder.hpp"

namespace registry_test {

namespace {

using namespace remote::registry;
using test_support::FakeHost;
using test_support::Response;

// The host part ends at the first "/" after the scheme, even when another "://" comes first.
TEST(Registry, LoopbackAddresses) {
  for (const char* yes : {"http://[::1]:4780", "http://LOCALHOST", "https://127.0.0.2/x", "http://localhost:5000",
                          "http://127.0.0.1://x"})
    EXPECT_TRUE(remote::pair::is_loopback_url(yes)) << yes;
  for (const char* no : {"localhost:4780", "http://10.0.0.7:4780", "http://", "http://[::2]", "http://[::1://x"})
    EXPECT_FALSE(remote::pair::is_loopback_url(no)) << no;
}

TEST(Registry, SetupTakesTheAddressOverrideOnce) {
  test_support::TestFolder dir{"vasdel-registry"};
  const auto folder = dir.path / "new" / "folder";
  auto plain = setup("app", folder, std::nullopt);
  EXPECT_EQ(plain.local_address, "http://127.0.0.1:4780");
  EXPECT_EQ(plain.hosts_file, folder / "app-hosts.json");
  EXPECT_FALSE(std::filesystem::exists(plain.hosts_file)) << "nothing changed, nothing written";

  auto loop = setup("app", folder, std::string("http://localhost:5000/"));
  EXPECT_EQ(loop.local_address, "http://localhost:5000");
  EXPECT_FALSE(std::filesystem::exists(loop.hosts_file));

  auto remote = setup("app", folder, std::string("http://10.0.0.7:4780"));
  EXPECT_EQ(remote.local_address, "http://127.0.0.1:4780");
  auto file = load_host_list(remote.hosts_file);
  ASSERT_EQ(file.hosts.size(), 1u);
  EXPECT_EQ(file.hosts[0].name, "10.0.0.7:4780");
  EXPECT_EQ(file.selected, std::optional<std::string>("http://10.0.0.7:4780"));
  EXPECT_EQ(file.migrated_url, std::optional<std::string>("http://10.0.0.7:4780"));
  const auto written = std::filesystem::last_write_time(remote.hosts_file);
  auto text = core::read_file(remote.hosts_file);
  EXPECT_NE(text->find("\"selected\": \"http://10.0.0.7:4780\""), std::string::npos) << *text;

  // The next start with the same value writes nothing, even after the user forgot the host.
  ASSERT_TRUE(forget_host(remote.hosts_file, "http://10.0.0.7:4780"));
  const std::string after_forget = core::read_file(remote.hosts_file).value_or("");
  setup("app", folder, std::string("http://10.0.0.7:4780"));
  EXPECT_EQ(core::read_file(remote.hosts_file).value_or(""), after_forget);
  (void)written;
}

TEST(Registry, SelectionStatePathsAndHostList) {
  test_support::TestFolder dir{"vasdel-registry"};
  HostRegistry reg{"app", dir.path / "app-hosts.json", "http://127.0.0.1:4780"};
  Host h;
  h.id = "";
  h.name = "box";
  h.urls = {"http://10.0.0.5:4780"};
  ASSERT_TRUE(merge_paired_host(reg.hosts_file, h));
  ASSERT_TRUE(set_selected_host(reg, std::string_view("http://10.0.0.5:4780")));
  EXPECT_EQ(selected_host(reg).name, "box");
  ASSERT_TRUE(set_selected_host(reg, std::string_view("local")));
  EXPECT_EQ(selected_host(reg).id, "local");
  EXPECT_FALSE(load_host_list(reg.hosts_file).selected);
  const auto all = load_all_hosts(reg);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, "local");
  EXPECT_EQ(host_state_path(reg, all[0]), dir.path / "app.json");
  EXPECT_EQ(host_state_path(reg, h), dir.path / "app-host-http___10_0_0_5_4780.json");
  Host named = h;
  named.id = "10.0.0.5";
  EXPECT_EQ(host_state_path(reg, named), dir.path / "app-host-10_0_0_5.json") << "a host with an id is keyed by it";

  // A broken file reads as empty.
  ASSERT_TRUE(core::write_atomic(reg.hosts_file, "{ not json"));
  EXPECT_TRUE(load_host_list(reg.hosts_file).hosts.empty());
}

// Every edit loads the whole file, changes it and saves it: the first creates the file, a file
// that does not read is kept aside first, and edits from several threads never undo each other.
TEST(Registry, EditsAreWholeFilePasses) {
  test_support::TestFolder dir{"vasdel-registry"};
  const auto file = dir.path / "app-hosts.json";
  ASSERT_TRUE(save_selected_host(file, std::string_view("x")));
  EXPECT_EQ(load_host_list(file).selected, "x");
  // The edit stores what it is given; mapping this computer's own key to none is its caller's.
  ASSERT_TRUE(save_selected_host(file, std::string_view("local")));
  EXPECT_EQ(load_host_list(file).selected, "local");
  ASSERT_TRUE(save_selected_host(file, std::string_view("x")));

  ASSERT_TRUE(core::write_atomic(file, "{broken"));
  ASSERT_TRUE(save_selected_host(file, std::string_view("y")));
  EXPECT_EQ(*core::read_file(file.string() + ".broken"), "{broken");
  EXPECT_EQ(load_host_list(file).selected, "y");

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        Host h;
        h.id = std::to_string(t) + "-" + std::to_string(i);
        h.urls = {"http://10.0.0." + std::to_string(t) + ":" + std::to_string(4780 + i)};
        h.token = "tok";
        EXPECT_TRUE(merge_paired_host(file, h));
      }
    });
  }
  for (auto& th : threads) th.join();
  const HostFile all = load_host_list(file);
  EXPECT_EQ(all.hosts.size(), 20u);
  EXPECT_EQ(all.hosts.front().token, "tok");
}

// A name as it goes into file names: one "_" per character that is not an ASCII letter, a digit
// or "-", however many bytes the character takes.
TEST(Registry, FolderSafeNamesFoldEachOtherCharacterOnce) {
  const struct {
    std::string_view text, want;
  } cases[] = {
      {"my host.local", "my_host_local"}, {"\u00fc-1", "_-1"}, {"a\U0001F600b", "a_b"},
      {"Box-7", "Box-7"},                 {"", ""},              {"\xff\xfe", "__"},
  };
  for (const auto& c : cases) EXPECT_EQ(remote::registry::folder_safe_name(c.text), c.want) << c.text;
}

// The saved hosts the views list beside the hub's: one the hub carries (marked with this hub's
// server, or of an id a hub entry has) is left out; an empty id is matched by the mark alone.
TEST(Registry, SavedHostsOutsideTheHub) {
  const auto host = [](std::string id, std::optional<std::string> in_hub = std::nullopt) {
    Host h;
    h.id = std::move(id);
    h.name = h.id.empty() ? "no id" : h.id;
    h.in_hub = std::move(in_hub);
    return h;
  };
  const auto names = [](const std::vector<Host>& hosts) {
    std::vector<std::string> out;
    for (const auto& h : hosts) out.push_back(h.name);
    return out;
  };
  const std::vector<Host> saved{host("s1", "hubA"), host("s2"), host("", "hubA"), host(""), host("s3", "hubB"),
                                host("s2")};
  struct Case {
    const char* name;
    std::optional<std::string> hub_server;
    std::vector<Host> hub;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"no hub", std::nullopt, {}, {"s1", "s2", "no id", "no id", "s3", "s2"}},
      {"marked with this hub", "hubA", {}, {"s2", "no id", "s3", "s2"}},
      {"an id the hub lists, both copies", "hubB", {host("s2")}, {"s1", "no id", "no id"}},
      {"an id-less hub entry hides nothing", std::nullopt, {host("")}, {"s1", "s2", "no id", "no id", "s3", "s2"}},
  };
  for (const auto& c : cases) {
    HostFile file;
    file.hosts = saved;
    file.hub_server = c.hub_server;
    file.hub = c.hub;
    EXPECT_EQ(names(select_hosts_outside_hub(file.hosts, file)), c.kept) << c.name;
  }

  HostFile file;
  file.hosts = saved;
  file.hub_server = "hubA";
  file.hub = {host("s3")};
  file.hub[0].name = "from hub";
  EXPECT_EQ(names(combine_host_lists(Host::new_local("http://127.0.0.1:4780"), file)),
            (std::vector<std::string>{"This computer", "from hub", "s2", "no id", "s2"}));
  EXPECT_EQ(names(combine_host_lists(std::nullopt, file)), (std::vector<std::string>{"from hub", "s2", "no id", "s2"}));
}

// Only the user's own hosts that the hub took over are marked as served by it; one another hub
// already serves keeps its hub, and the hub's list replaces the one held.
TEST(Registry, AdoptingTheHubListMarksOnlyTheHostsItTookOver) {
  const auto host = [](std::string id) {
    records::Host h;
    h.id = std::move(id);
    return h;
  };
  records::HostFile adopt;
  adopt.hosts.push_back(host("a"));
  auto other_hub = host("b");
  other_hub.in_hub = "old";
  adopt.hosts.push_back(other_hub);
  adopt.hosts.push_back(host("kept"));
  adopt.hub.push_back(host("stale"));
  adopt_hub_hosts(adopt, "hub1", {host("c")}, {"a", "b"});
  EXPECT_EQ(adopt.hosts[0].in_hub, "hub1");
  EXPECT_EQ(adopt.hosts[1].in_hub, "old");
  EXPECT_FALSE(adopt.hosts[2].in_hub);
  ASSERT_EQ(adopt.hub.size(), 1u);
  EXPECT_EQ(adopt.hub[0].id, "c");
  EXPECT_EQ(adopt.hub_server, "hub1");
}

TEST(Registry, HubSyncHandsOverOwnHostsAndCopiesTheHubList) {
  FakeHost hub;
  hub.set_records("hosts", R"([{"id":"hub-self","name":"Hub","local":true,"urls":[]},
      {"id":"laptop","name":"Work laptop","defaultName":"Laptop","local":false,"urls":["http://10.1.1.1:4780"]}])");
  std::vector<std::string> posted;
  hub.route("POST", "/api/hosts", [&](const test_support::Request& r) {
    posted.push_back(r.body);
    if (r.body.find("\"fails\"") != std::string::npos) return Response::error(500, "no room");
    return Response::empty();
  });
  test_support::TestFolder dir{"vasdel-registry"};
  HostRegistry reg{"app", dir.path / "app-hosts.json", hub.url()};
  Host mine;
  mine.id = "mine";
  mine.name = "Mine";
  mine.urls = {"http://10.2.2.2:4780"};
  mine.token = "tok";
  Host fails = mine;
  fails.id = "fails";
  Host untokened = mine;
  untokened.id = "plain";
  untokened.token.reset();
  for (auto h : {mine, fails, untokened}) ASSERT_TRUE(merge_paired_host(reg.hosts_file, h));

  auto own = sync_hub(reg);
  ASSERT_TRUE(own) << own.error().message();
  EXPECT_EQ(own->id, "hub-self");
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0], R"({"id":"mine","name":"Mine","urls":["http://10.2.2.2:4780"],"token":"tok","publicKey":null,"relayUrl":null})");
  const auto file = load_host_list(reg.hosts_file);
  EXPECT_EQ(file.hub_server, std::optional<std::string>("hub-self"));
  ASSERT_EQ(file.hub.size(), 1u);
  EXPECT_EQ(file.hub[0].name, "Laptop");
  EXPECT_EQ(file.hub[0].custom_name, std::optional<std::string>("Work laptop"));
  EXPECT_EQ(file.hub[0].via, std::optional<std::string>(hub.url()));
  for (const auto& h : file.hosts)
    EXPECT_EQ(h.in_hub.has_value(), h.id == "mine") << h.id;

  hub.set_records("hosts", R"([{"id":"other","name":"Other","local":false,"urls":[]}])");
  auto missing = sync_hub(reg);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "the hub did not list this server");
}

}  // namespace

namespace {

// An icon file holding one PNG picture (icon files may carry PNG data as it is).
std::string icon_file(const std::string& png) {
  std::string ico("\0\0\1\0\1\0", 6);
  std::string entry(16, '\0');
  entry[0] = 16;
  entry[1] = 16;
  for (int i = 0; i < 4; ++i) entry[8 + i] = static_cast<char>((png.size() >> (8 * i)) & 0xFF);
  entry[12] = 22;
  return ico + entry + png;
}

TEST(Registry, HubPicturesAreStoredAsPngWhenTheHubAnswersWithAnIconFile) {
  FakeHost hub;
  hub.set_records("hosts", R"([{"id":"hub-self","name":"Hub","local":true,"urls":[]},
      {"id":"ico","name":"Ico","local":false,"urls":[],"icon":"/api/hosts/ico/icon"},
      {"id":"msico","name":"MsIco","local":false,"urls":[],"icon":"/api/hosts/msico/icon"},
      {"id":"broken","name":"Broken","local":false,"urls":[],"icon":"/api/hosts/broken/icon"},
      {"id":"plain","name":"Plain","local":false,"urls":[],"icon":"/api/hosts/plain/icon"}])");
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of the picture";
  auto picture = [](std::string type, std::string bytes) {
    Response r = Response::text(std::move(bytes));
    r.content_type = std::move(type);
    return r;
  };
  hub.route("GET", "/api/hosts/ico/icon", [&](const auto&) { return picture("image/x-icon", icon_file(png)); });
  hub.route("GET", "/api/hosts/msico/icon",
            [&](const auto&) { return picture("image/vnd.microsoft.icon", icon_file(png)); });
  hub.route("GET", "/api/hosts/broken/icon", [&](const auto&) { return picture("image/x-icon", "not an icon"); });
  // Only the two icon types are converted: a PNG answer is kept byte for byte.
  hub.route("GET", "/api/hosts/plain/icon", [&](const auto&) { return picture("image/png", png); });
  test_support::TestFolder dir{"vasdel-registry"};
  HostRegistry reg{"app", dir.path / "app-hosts.json", hub.url()};
  ASSERT_TRUE(sync_hub(reg));
  const auto file = load_host_list(reg.hosts_file);
  ASSERT_EQ(file.hub.size(), 4u);
  const std::string stored = "png:" + core::base64_encode(png);
  for (const auto& h : file.hub) {
    if (h.id == "broken") {
      EXPECT_FALSE(h.icon) << "an icon file that does not decode is no picture";
      EXPECT_FALSE(h.icon_url);
    } else {
      EXPECT_EQ(h.icon, std::optional<std::string>(stored)) << h.id;
      EXPECT_EQ(h.icon_url, std::optional<std::string>("/api/hosts/" + h.id + "/icon")) << h.id;
    }
  }
}

// The start of a PNG stream: its signature and header chunk with the given size.
std::string png_of(std::uint32_t width, std::uint32_t height) {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (auto v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>((v >> shift) & 0xFF));
  return png + std::string("\x08\x06\0\0\0", 5) + "crc and picture data";
}

TEST(IconFiles, APngGoesInsideAnIconFileThatReadsBackAsTheSamePng) {
  struct Case {
    std::uint32_t width, height;
    unsigned char width_byte, height_byte;  // 0 stands for 256 and more
  };
  for (const Case c : {Case{16, 16, 16, 16}, Case{48, 255, 48, 255}, Case{256, 300, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::string png = png_of(c.width, c.height);
    auto ico = remote::icon::png_to_icon(png);
    ASSERT_TRUE(ico) << ico.error().message();
    ASSERT_EQ(ico->size(), 22 + png.size());
    EXPECT_EQ(ico->substr(0, 6), std::string("\0\0\1\0\1\0", 6));
    EXPECT_EQ(static_cast<unsigned char>((*ico)[6]), c.width_byte);
    EXPECT_EQ(static_cast<unsigned char>((*ico)[7]), c.height_byte);
    const std::string size_and_offset = ico->substr(14, 8);
    const auto n = png.size();
    EXPECT_EQ(size_and_offset, (std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF), 0, 0} +
                                std::string("\x16\0\0\0", 4)));
    EXPECT_EQ(ico->substr(22), png);
    auto back = remote::icon::icon_to_png(*ico);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, png);
  }
  for (const std::string& not_png : {std::string("\xFF\xD8\xFF\xE0 a jpeg", 11), std::string("\x89PNG\r\n\x1a\n", 8),
                                     png_of(0, 16), std::string()})
    EXPECT_FALSE(remote::icon::png_to_icon(not_png)) << not_png.size();
}

TEST(Registry, AHostHandedToTheHubTakesItsOwnPictureAlong) {
  FakeHost hub;
  const std::string own = R"({"id":"hub-self","name":"Hub","local":true,"urls":[]})";
  hub.set_records("hosts", "[" + own + "]");
  // The hub lists what it was handed, so the picture can be put on it.
  hub.route("POST", "/api/hosts", [&](const test_support::Request& r) {
    auto body = json::parse(r.body);
    const std::string id = body->find("id")->as_string();
    hub.set_records("hosts", "[" + own + R"(,{"id":")" + id + R"(","name":"Handed","local":false,"urls":[]}])");
    return Response::empty();
  });
  test_support::TestFolder dir{"vasdel-registry"};
  HostRegistry reg{"app", dir.path / "app-hosts.json", hub.url()};
  const std::string png = png_of(32, 32);
  const std::string jpeg("\xFF\xD8\xFF\xE0 a jpeg", 11);
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg"/>)";
  // Whatever the picture's format, its own bytes go, under the icon upload's type; an id is one
  // segment of the icon's path, whatever it holds.
  struct Case {
    const char* id;
    std::string picture;
    const char* segment;
  };
  for (const Case& c : {Case{"pictured", png, "pictured"}, Case{"a b/c", jpeg, "a%20b%2Fc"},
                        Case{"drawn", svg, "drawn"}}) {
    SCOPED_TRACE(c.id);
    hub.clear_requests();
    Host host;
    host.id = c.id;
    host.name = "Pictured";
    host.urls = {"http://10.2.2.2:4780"};
    host.token = "tok";
    host.icon = encode_host_picture(c.picture);
    ASSERT_TRUE(host.icon);
    ASSERT_TRUE(merge_paired_host(reg.hosts_file, host));
    ASSERT_TRUE(sync_hub(reg));
    EXPECT_EQ(hub.requests()[1], "POST /api/hosts");
    std::vector<test_support::SeenRequest> sent;
    for (const auto& seen : hub.seen_requests())
      if (seen.method == "PUT") sent.push_back(seen);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, std::string("/api/hosts/") + c.segment + "/icon");
    EXPECT_EQ(sent[0].content_type, "image/x-icon");
    EXPECT_EQ(sent[0].body, c.picture);
  }
  // Read back from the hub as the hub's own entry, the PNG is the picture it was.
  hub.clear_requests();
  Host back;
  back.id = "back";
  back.name = "Back";
  back.urls = {"http://10.2.2.3:4780"};
  back.token = "tok";
  back.icon = encode_host_picture(png);
  ASSERT_TRUE(merge_paired_host(reg.hosts_file, back));
  ASSERT_TRUE(sync_hub(reg));
  const auto file = load_host_list(reg.hosts_file);
  ASSERT_EQ(file.hub.size(), 1u);
  EXPECT_EQ(file.hub[0].icon, encode_host_picture(png));
}

TEST(Registry, HubEntriesKeepOnlyWebAddressesAndPathIcons) {
  FakeHost hub;
  hub.set_records("hosts", R"([{"id":"hub-self","name":"Hub","local":true,"urls":[]},
      {"id":"odd","name":"Odd","local":false,
       "urls":["file:///etc/passwd","HTTPS://odd.example","ftp://odd.example","http://10.0.0.9:4780","gopher://x"],
       "lastUrl":"smb://odd.example/share","relayUrl":"file:///tmp/relay",
       "icon":"@evil.example/icon.png"},
      {"id":"fine","name":"Fine","local":false,"urls":["http://10.0.0.8:4780"],
       "lastUrl":"http://10.0.0.8:4780","relayUrl":"wss://relay.example","icon":"/api/hosts/fine/icon"}])");
  hub.route("GET", "/api/hosts/fine/icon", [](const auto&) {
    Response r = Response::text(std::string("\x89PNG\r\n\x1a\n", 8) + "rest");
    r.content_type = "image/png";
    return r;
  });
  test_support::TestFolder dir{"vasdel-registry"};
  HostRegistry reg{"app", dir.path / "app-hosts.json", hub.url()};
  ASSERT_TRUE(sync_hub(reg));
  const auto file = load_host_list(reg.hosts_file);
  ASSERT_EQ(file.hub.size(), 2u);
  const auto& odd = file.hub[0].id == "odd" ? file.hub[0] : file.hub[1];
  const auto& fine = file.hub[0].id == "odd" ? file.hub[1] : file.hub[0];
  EXPECT_EQ(odd.urls, (std::vector<std::string>{"HTTPS://odd.example", "http://10.0.0.9:4780"}));
  EXPECT_FALSE(odd.last_url);
  EXPECT_FALSE(odd.relay_url);
  EXPECT_FALSE(odd.icon) << "an icon that is not a path is not fetched";
  for (const auto& line : hub.requests()) EXPECT_EQ(line.find("evil"), std::string::npos) << line;
  EXPECT_EQ(fine.urls, (std::vector<std::string>{"http://10.0.0.8:4780"}));
  EXPECT_EQ(fine.relay_url, std::optional<std::string>("wss://relay.example"));
  EXPECT_TRUE(fine.icon);
}

// The hub's list as entries: the local host gets none, the others keep the hub's order, and an
// entry keeps the picture of the current entry with its id while its icon path is unchanged; a
// host new to the registry has its icon fetched from the hub.
TEST(Registry, HubEntriesFollowTheHubsOrderAndKeepUnchangedPictures) {
  FakeHost hub;
  std::atomic<int> fetched = 0;
  hub.route("GET", "/api/hosts/new/icon", [&](const auto&) {
    ++fetched;
    Response r = Response::text(std::string("\x89PNG\r\n\x1a\n", 8) + "new");
    r.content_type = "image/png";
    return r;
  });
  auto local = remote::connection::build_api_client({}, Host::new_local(hub.url()));
  const auto hub_host = [](std::string id, bool is_local, std::optional<std::string> icon) {
    HubHost h;
    h.id = id;
    h.name = "Host " + id;
    h.local = is_local;
    h.icon = std::move(icon);
    return h;
  };
  Host known;
  known.id = "kept";
  known.icon_url = "/api/hosts/kept/icon";
  known.icon = "png:a2VwdA==";
  const auto entries = make_hub_entries({hub_host("new", false, "/api/hosts/new/icon"), hub_host("self", true, std::nullopt),
                                         hub_host("kept", false, "/api/hosts/kept/icon")},
                                        {known}, hub.url(), &local);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, "new");
  EXPECT_EQ(entries[1].id, "kept");
  EXPECT_TRUE(entries[0].icon) << "a host new to the registry has its icon fetched";
  EXPECT_EQ(fetched.load(), 1);
  EXPECT_EQ(entries[1].icon, known.icon) << "an unchanged icon path keeps the picture without a request";
}

TEST(Registry, TheHostsFileIsOwnerOnlyAndAPlainTokenIsSealedOnLoad) {
  test_support::TestFolder dir{"vasdel-registry"};
  const auto path = dir.path / "app-hosts.json";
  // A file as an older version wrote it: readable by all, with the token in the clear.
  records::Host old;
  old.id = "h1";
  old.name = "Old";
  old.urls = {"http://10.0.0.7:4780"};
  old.token = "plain-device-token";
  records::HostFile written;
  written.hosts.push_back(old);
  {
    std::ofstream out(path);
    out << json::write_indented(written);
  }
  ::chmod(path.c_str(), 0644);
  ASSERT_NE(core::read_file(path)->find("plain-device-token"), std::string::npos);

  const auto file = load_host_list(path);
  ASSERT_EQ(file.hosts.size(), 1u);
  EXPECT_EQ(file.hosts[0].token, std::optional<std::string>("plain-device-token")) << "still usable";
  EXPECT_EQ(core::read_file(path)->find("plain-device-token"), std::string::npos) << "sealed at once";
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(load_host_list(path).hosts[0].token, std::optional<std::string>("plain-device-token"));
  // Only the file is left in the folder: no temporary file stays behind.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    if (e.path().filename() != "host-token.key") names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"app-hosts.json"});
}

// A host's picture as it is kept: SVG markup as it stands, a raster picture by the signature of
// its first bytes, and back.
TEST(Registry, HostPicturesAreKeptAsMarkupOrTypedBase64) {
  using namespace std::string_literals;
  struct Encode {
    std::string bytes;
    std::optional<std::string> kept;
  };
  const std::vector<Encode> encodes = {
      {"<SVG viewBox='0 0 1 1'/>", "<SVG viewBox='0 0 1 1'/>"},  // the tag in any case
      {"\x89PNG", "png:iVBORw=="},
      {"\xFF\xD8"s, "jpeg:/9g="},  // two bytes are a JPEG start
      {"GIF8", "gif:R0lGOA=="},
      {"GIF", std::nullopt},  // three bytes of a GIF start are not
      {"RIFF\x01\x02\x03\x04WEBPV"s, "webp:UklGRgECAwRXRUJQVg=="},
      {"RIFF\x01\x02\x03\x04WEBP"s, std::nullopt},  // twelve bytes are too few
      {std::string(300, ' ') + "<svg/>", std::nullopt},  // the tag must stand in the first 256 bytes
      {"<svg>\xFF</svg>"s, std::nullopt},  // markup that is not UTF-8
      {"plain text", std::nullopt},
  };
  for (const auto& c : encodes) EXPECT_EQ(encode_host_picture(c.bytes), c.kept) << c.bytes;

  struct Decode {
    std::string kept;
    std::optional<HostPicture> picture;
  };
  const std::vector<Decode> decodes = {
      {"  \n<svg/>", HostPicture{"svg", "  \n<svg/>"}},  // white space before the markup stays
      {"png:iVBORw==", HostPicture{"png", "\x89PNG"}},
      {" png:iVBORw==", std::nullopt},
      {"jpg:/9g=", std::nullopt},
      {"gif:not base64!", std::nullopt},
      {"no colon", std::nullopt},
  };
  for (const auto& c : decodes) EXPECT_EQ(views::host_profile::decode_icon_image(c.kept), c.picture) << c.kept;
  EXPECT_EQ((HostPicture{"svg", ""}).content_type(), "image/svg+xml");
  EXPECT_EQ((HostPicture{"webp", ""}).content_type(), "image/webp");
}

TEST(RecordLists, HubHostIdsRemoteAndListed) {
  std::vector<records::HubHost> hosts(3);
  hosts[0].id = "h1", hosts[0].local = true;
  hosts[1].id = "h2";
  hosts[2].id = "h3";
  EXPECT_EQ(remote::registry::collect_remote_hub_host_ids(hosts), (std::vector<std::string>{"h2", "h3"}));
  EXPECT_EQ(remote::registry::collect_listed_hub_host_ids(hosts, {"h3", "h1", "h3"}), (std::vector<std::string>{"h1", "h3"}));
}

}  // namespace

}  // namespace registry_test
