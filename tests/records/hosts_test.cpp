/*
 * Covers the rules for telling hosts apart and for changing the host list in memory, without
 * touching the disk. A host is known by its key, which is its id or, without one, its first
 * address. "selected" holds such a key, so an edit that changes or removes a host's key has to
 * bring "selected" along. Pairing and hub entries also compare addresses, to find older entries
 * for the same server. Separate tests cover the error positions of the stream reader and the
 * address override, which may add a host to the list.
 */
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "records/hosts.hpp"
#include "remote/registry.hpp"

namespace records {
namespace {

// Token, custom name, icon and the other optional members stay unset. The tests that need one set
// it afterwards, which matters most for the token, as it decides whether a shared address makes
// two entries the same host.
Host make_host(std::string id, std::vector<std::string> urls, std::string name = "n") {
  Host h;
  h.id = std::move(id);
  h.name = std::move(name);
  h.urls = std::move(urls);
  return h;
}

TEST(HostKeys, KeyCollectUrlsAndViaUrl) {
  EXPECT_EQ(make_host("abc", {"http://a"}).key(), "abc");
  // Without an id the first address serves as the key, so putting the addresses in another order
  // would change the key of such a host.
  EXPECT_EQ(make_host("", {"http://a", "http://b"}).key(), "http://a");
  EXPECT_EQ(make_host("", {}).key(), "");

  Host h = make_host("x", {"http://a", "http://b", "http://a"});
  h.last_url = "http://b";
  // The address used last goes first, then the listed ones in order, each only once: b is taken
  // from last_url, a is added, and the second b and a are dropped.
  EXPECT_EQ(h.collect_urls(), (std::vector<std::string>{"http://b", "http://a"}));
  h.last_url = "";
  // An empty last_url is still a set value, so it takes the first place.
  EXPECT_EQ(h.collect_urls(), (std::vector<std::string>{"", "http://a", "http://b"}));

  Host via = make_host("a b/c", {});
  EXPECT_EQ(via.via_url(), std::nullopt);
  via.via = "http://127.0.0.1:4780//";
  // The trailing slashes of `via` are dropped before "/h/" is added, and the id is
  // percent-encoded: the blank becomes %20 and the slash %2F, so an id cannot add a path segment
  // of its own.
  EXPECT_EQ(via.via_url(), "http://127.0.0.1:4780/h/a%20b%2Fc");

  const Host local = Host::new_local("http://127.0.0.1:4780");
  EXPECT_EQ(local.id, "local");
  EXPECT_EQ(local.name, "This computer");
  EXPECT_EQ(local.urls, std::vector<std::string>{"http://127.0.0.1:4780"});
}

TEST(HostKeys, DisplayName) {
  struct Case {
    std::string id;
    std::optional<std::string> custom;
    std::optional<std::string> profile;
    std::string shown;
  };
  // The "local" host goes by the profile name and ignores its custom name. Other hosts ignore the
  // profile and use the custom name, unless it is empty or unset, in which case the stored name is
  // shown.
  const Case cases[] = {
      {"local", std::nullopt, "Studio mac", "Studio mac"},  // this computer, as its server names it
      {"local", "Mine", std::nullopt, "n"},                 // no profile yet: the stored name
      {"h1", "Build box", "Studio mac", "Build box"},
      {"h1", "", std::nullopt, "n"},
      {"h1", std::nullopt, std::nullopt, "n"},
  };
  for (const auto& c : cases) {
    Host h = make_host(c.id, {});
    h.custom_name = c.custom;
    EXPECT_EQ(h.get_display_name(c.profile), c.shown) << c.id << " " << c.custom.value_or("-");
  }
}

// The server description is read from the answer's bytes as they come: what each answer gives,
// or the reader's error with the line and column counted on the stream.
TEST(ServerDescription, ReadFromTheAnswersBytes) {
  struct Bytes : json::ByteStream {
    std::string data;
    std::size_t pos = 0;
    // The byte is converted to uint8_t before it is returned, so one above 0x7f does not turn into
    // a negative char. An empty optional means the end.
    std::expected<std::optional<std::uint8_t>, std::string> next_byte() override {
      if (pos == data.size()) return std::optional<std::uint8_t>();
      return static_cast<std::uint8_t>(data[pos++]);
    }
  };
  // A case with `read` set has to give exactly that value, and one without it has to fail with the
  // text in `error`.
  struct Case {
    std::string_view answer;
    std::optional<ServerInfo> read;
    std::string_view error;
  };
  const Case cases[] = {
      {R"({"id":"s","name":"Box"})", ServerInfo{"s", "Box", std::nullopt, std::nullopt}, ""},
      {R"({"id":"s","name":"Box","publicKey":null,"relay":null})", ServerInfo{"s", "Box", std::nullopt, std::nullopt}, ""},
      {R"({"relay":{"url":"wss://r","x":1},"publicKey":"k","version":"2.1","caps":[1,{"a":2}],"name":"Box","id":"s"})",
       ServerInfo{"s", "Box", "k", RelayInfo{"wss://r"}}, ""},
      {R"(["s","Box"])", ServerInfo{"s", "Box", std::nullopt, std::nullopt}, ""},
      {R"(["s","Box","k",["wss://r"]])", ServerInfo{"s", "Box", "k", RelayInfo{"wss://r"}}, ""},
      {R"(["s","Box","k",null,1])", std::nullopt, "trailing characters at line 1 column 21"},
      {R"(["s"])", std::nullopt, "invalid length 1, expected struct ServerInfo with 4 elements at line 1 column 5"},
      {R"({"name":"Box"})", std::nullopt, "missing field `id` at line 1 column 14"},
      {R"({"id":"s"})", std::nullopt, "missing field `name` at line 1 column 10"},
      {R"({"id":"s","id":"t","name":"Box"})", std::nullopt, "duplicate field `id` at line 1 column 14"},
      {R"({"id":"s","name":"Box","relay":{}})", std::nullopt, "missing field `url` at line 1 column 33"},
      {R"({"id":"s","name":"Box","relay":{"url":"x","url":"y"}})", std::nullopt,
       "duplicate field `url` at line 1 column 47"},
      {"{\"id\":\"s\",\n\"name\":7}", std::nullopt, "invalid type: integer `7`, expected a string at line 2 column 8"},
      {R"({"id":"s","name":"Box"} {"id":"t"})", std::nullopt, "trailing characters at line 1 column 25"},
      {R"({"id":"s","name":"Bo)", std::nullopt, "EOF while parsing a string at line 1 column 20"},
  };
  for (const auto& c : cases) {
    // Reading uses the stream up, so each case gets a new one that starts at position 0.
    Bytes bytes;
    bytes.data = std::string(c.answer);
    auto read = json::read_stream<ServerInfo>(bytes);
    if (c.read) {
      ASSERT_TRUE(read) << c.answer << ": " << read.error().text();
      EXPECT_EQ(*read, *c.read) << c.answer;
    } else {
      ASSERT_FALSE(read) << c.answer;
      EXPECT_EQ(read.error().text(), c.error) << c.answer;
    }
  }
}

TEST(HostFileOverride, LocalAndRemoteAddresses) {
  // `local` is the address expected back for this computer's own server, and `moved` says whether
  // the value was stored as a remote host instead.
  struct Case {
    std::optional<std::string_view> value;
    std::string local;
    bool moved;
  };
  // Blanks around the value and slashes at its end are removed first, so "/" counts as empty. The
  // host name is compared without regard to case but handed back as written. Without a scheme even
  // "localhost:4780" is not taken as local, so it becomes a host entry and the default address is
  // returned.
  const Case cases[] = {
      {std::nullopt, "http://127.0.0.1:4780", false},
      {"http://LOCALHOST:5000//", "http://LOCALHOST:5000", false},
      {" http://LOCALHOST:5000/ ", "http://LOCALHOST:5000", false},
      {"http://[::1]:4780", "http://[::1]:4780", false},
      {"http://127.0.0.2", "http://127.0.0.2", false},
      // Set to nothing, the variable selects no host without an address.
      {"", "http://127.0.0.1:4780", false},
      {"/", "http://127.0.0.1:4780", false},
      {"  \t", "http://127.0.0.1:4780", false},
      {"localhost:4780", "http://127.0.0.1:4780", true},
      {"https://10.0.0.5:4780/", "http://127.0.0.1:4780", true},
  };
  for (const auto& c : cases) {
    // A new file for each case: the override remembers the address it moved, and that would
    // influence the next case.
    HostFile file;
    EXPECT_EQ(remote::registry::apply_url_override(file, c.value), c.local) << c.value.value_or("<none>");
    EXPECT_EQ(file.hosts.size(), c.moved ? 1u : 0u) << c.value.value_or("<none>");
    EXPECT_EQ(file.migrated_url.has_value(), c.moved);
  }

  HostFile file;
  remote::registry::apply_url_override(file, "https://10.0.0.5:4780/");
  ASSERT_EQ(file.hosts.size(), 1u);
  // The server has not told its id yet, so the address is the key, and that is why "selected"
  // holds the address too.
  EXPECT_EQ(file.hosts[0].id, "");
  EXPECT_EQ(file.hosts[0].name, "10.0.0.5:4780");
  EXPECT_EQ(file.hosts[0].urls, std::vector<std::string>{"https://10.0.0.5:4780"});
  EXPECT_EQ(file.selected, "https://10.0.0.5:4780");
  EXPECT_EQ(file.migrated_url, "https://10.0.0.5:4780");
  // The name is what follows the scheme, up to a further "://".
  HostFile odd;
  remote::registry::apply_url_override(odd, "http://a://b");
  ASSERT_EQ(odd.hosts.size(), 1u);
  EXPECT_EQ(odd.hosts[0].name, "a");

  // The next start changes nothing, and a removed host does not come back.
  const HostFile copy = file;
  // The address is given without its final slash this time and still matches migrated_url, as that
  // was stored in the trimmed form.
  remote::registry::apply_url_override(file, "https://10.0.0.5:4780");
  EXPECT_EQ(file, copy);
  // Forgetting removes the entry but not migrated_url. That memory is what stops the next call
  // from adding the host again.
  file.forget_host("https://10.0.0.5:4780");
  remote::registry::apply_url_override(file, "https://10.0.0.5:4780");
  EXPECT_TRUE(file.hosts.empty());

  // An address some host already lists is only remembered.
  HostFile listed;
  listed.hosts.push_back(make_host("h", {"http://x:1"}));
  remote::registry::apply_url_override(listed, "http://x:1");
  EXPECT_EQ(listed.hosts.size(), 1u);
  EXPECT_EQ(listed.migrated_url, "http://x:1");
  // As nothing was added, the user's selection is left alone.
  EXPECT_EQ(listed.selected, std::nullopt);
}

TEST(HostFileLookup, HiddenEntriesAndHubAdoption) {
  HostFile file;
  Host mine = make_host("s1", {"http://s1"});
  mine.in_hub = "hubA";
  file.hosts.push_back(mine);
  file.hosts.push_back(make_host("s2", {"http://s2"}));
  file.hosts.push_back(make_host("", {}));
  file.hub_server = "hubA";
  // The entry is hidden because its in_hub equals the file's hub_server. Nothing is deleted: with
  // another hub server, as below, it can be found again.
  EXPECT_EQ(file.find_host("s1"), nullptr);
  file.hub_server = "hubB";
  ASSERT_NE(file.find_host("s1"), nullptr);

  // A hub entry with the same id hides the user's entry and is found first.
  Host hubbed = make_host("s2", {"http://s2"}, "from hub");
  hubbed.via = "http://127.0.0.1:4780";
  file.hub.push_back(hubbed);
  ASSERT_NE(file.find_host("s2"), nullptr);
  EXPECT_EQ(file.find_host("s2")->name, "from hub");
  ASSERT_NE(file.find_host(""), nullptr);  // the empty key names the host without id or address

  file.selected = "nope";
  // A selection that names no known host falls back to this computer, built from the address
  // passed in.
  EXPECT_EQ(file.selected_host("http://l").id, "local");
  file.selected = "s1";
  EXPECT_EQ(file.selected_host("http://l").id, "s1");

}

TEST(HostFileEdits, ReplaceAppearanceSelectAndForget) {
  HostFile file;
  file.hosts.push_back(make_host("", {"http://a"}));
  file.selected = "http://a";
  Host learned = make_host("id-a", {"http://a"});
  learned.last_url = "http://a";
  file.replace_host("http://a", learned);
  EXPECT_EQ(file.hosts[0], learned);
  EXPECT_EQ(file.selected, "id-a");

  // No entry with the key: nothing added, but "selected" still follows.
  file.selected = "ghost";
  file.replace_host("ghost", make_host("new", {}));
  EXPECT_EQ(file.hosts.size(), 1u);
  EXPECT_EQ(file.selected, "new");

  file.hosts[0].custom_name = "mine";
  file.hosts[0].icon = "png:AAAA";
  // Each text has three possible changes: keep leaves it, clear makes it none, and set stores the
  // given text. Setting "" therefore stores an empty name, which is not the same as clearing it.
  file.update_host_appearance("id-a", TextChange::clear(), TextChange::keep());
  EXPECT_EQ(file.hosts[0].custom_name, std::nullopt);
  EXPECT_EQ(file.hosts[0].icon, "png:AAAA");
  file.update_host_appearance("id-a", TextChange::set(""), TextChange::clear());
  EXPECT_EQ(file.hosts[0].custom_name, "");
  EXPECT_EQ(file.hosts[0].icon, std::nullopt);
  const HostFile before = file;
  file.update_host_appearance("nobody", TextChange::set("x"), TextChange::set("y"));
  EXPECT_EQ(file, before);

  file.select("local");
  // This computer is not stored by name: choosing it is written as no selection.
  EXPECT_EQ(file.selected, std::nullopt);
  file.select("id-a");
  EXPECT_EQ(file.selected, "id-a");
  file.forget_host("id-a");
  EXPECT_TRUE(file.hosts.empty());
  // The forgotten host was the selected one, so the selection goes with it.
  EXPECT_EQ(file.selected, std::nullopt);

  file.hub.push_back(make_host("h", {}));
  file.hub.push_back(make_host("h", {}));
  file.selected = "h";
  // Both entries with this id are removed, not just the first.
  file.forget_hub_host("h");
  EXPECT_TRUE(file.hub.empty());
  EXPECT_EQ(file.selected, std::nullopt);
}

TEST(HostFileEdits, PairingKeepsOnlyTheFirstEntryOfTheSameHost) {
  // Two entries with the paired host's id: the first is updated, the second goes.
  HostFile twice;
  twice.hosts = {make_host("h1", {"http://a"}), make_host("h1", {"http://b"})};
  twice.merge_paired_host(make_host("h1", {"http://c"}));
  ASSERT_EQ(twice.hosts.size(), 1u);
  EXPECT_EQ(twice.hosts[0].urls, std::vector<std::string>{"http://c"});

  // An entry with a token of its own is the same host only by its key, never by an address.
  HostFile tokened;
  Host own = make_host("mine", {"http://u"});
  own.token = "t";
  tokened.hosts = {make_host("h2", {"http://u"}), own, make_host("", {"http://u"})};
  tokened.merge_paired_host(make_host("h2", {"http://u"}));
  ASSERT_EQ(tokened.hosts.size(), 2u);
  EXPECT_EQ(tokened.hosts[0].id, "h2");
  EXPECT_EQ(tokened.hosts[1].id, "mine");
}

TEST(HostFileEdits, SameHostCleanupKeepsTheFirstMatchOnly) {
  const Host paired = make_host("h", {"http://a"});
  // The identity is the key together with the addresses, since an entry may match by either one.
  const remote::registry::StoredHostIdentity stored{paired.key(), paired.urls};
  Host tokened = make_host("other", {"http://a"});
  tokened.token = "t";
  struct Case {
    Host entry;
    bool keep;
  };
  // In list order, with one `seen` flag: the first entry for the host stays, later ones go,
  // and an entry of another host (or one with its own token sharing only an address) stays.
  const std::vector<Case> cases = {
      {make_host("x", {"http://x"}), true}, {make_host("h", {"http://b"}), true},
      {make_host("", {"http://a"}), false}, {tokened, true},
      {make_host("h", {"http://c"}), false},
  };
  // The flag lives outside the loop and must start as false. The second entry matches by id, is
  // kept and sets the flag; the third matches by address and the fifth by id, and both go because
  // the flag is already set. Walking the entries in another order would keep a different one.
  bool seen = false;
  for (const auto& c : cases) EXPECT_EQ(remote::registry::keep_first_same_host(stored, seen, c.entry), c.keep) << c.entry.id;
  EXPECT_TRUE(seen);
}

TEST(HostFileEdits, PairingMergesAndSupersedes) {
  HostFile file;
  Host first = make_host("", {"http://a", "http://z"});
  first.custom_name = "office";
  first.icon = "svg";
  file.hosts.push_back(make_host("other", {"http://o"}));
  file.hosts.push_back(first);
  file.hosts.push_back(make_host("", {"http://b", "http://a"}));
  file.selected = "http://a";

  Host paired = make_host("srv", {"http://a"}, "Server");
  paired.token = "tok";
  file.merge_paired_host(paired);
  ASSERT_EQ(file.hosts.size(), 2u);
  EXPECT_EQ(file.hosts[0].id, "other");
  EXPECT_EQ(file.hosts[1].id, "srv");
  EXPECT_EQ(file.hosts[1].custom_name, "office");  // kept: the paired record has none
  EXPECT_EQ(file.hosts[1].icon, "svg");
  EXPECT_EQ(file.hosts[1].urls, std::vector<std::string>{"http://a"});
  EXPECT_EQ(file.selected, "srv");

  // Pairing again with the same id replaces it in place; an unrelated host is appended.
  Host again = paired;
  again.token = "tok2";
  again.custom_name = "renamed";
  file.merge_paired_host(again);
  ASSERT_EQ(file.hosts.size(), 2u);
  EXPECT_EQ(file.hosts[1].token, "tok2");
  // The kept name was only a stand-by: a custom name in the paired record wins over the stored
  // one.
  EXPECT_EQ(file.hosts[1].custom_name, "renamed");
  file.merge_paired_host(make_host("far", {"http://far"}));
  EXPECT_EQ(file.hosts.back().id, "far");

  HostFile hubfile;
  hubfile.hosts.push_back(make_host("", {"http://h1"}));
  Host tokened = make_host("t", {"http://h1"});
  tokened.token = "x";
  hubfile.hosts.push_back(tokened);
  hubfile.hosts.push_back(make_host("", {"http://h2", "http://h1"}));
  hubfile.hub.push_back(make_host("hub-srv", {}, "old"));
  hubfile.selected = "http://h2";
  Host via_hub = make_host("hub-srv", {"http://h1"}, "new");
  via_hub.via = "http://127.0.0.1:4780";
  hubfile.store_hub_host(via_hub);
  ASSERT_EQ(hubfile.hosts.size(), 1u);
  EXPECT_EQ(hubfile.hosts[0].id, "t");  // has a token: kept
  ASSERT_EQ(hubfile.hub.size(), 1u);
  EXPECT_EQ(hubfile.hub[0].name, "new");
  EXPECT_EQ(hubfile.selected, "hub-srv");
}

TEST(HubEntries, FromHubHost) {
  HubHost hh;
  hh.id = "s";
  hh.name = "Shown";
  hh.default_name = "Own";
  hh.icon = "/api/hosts/s/icon";
  hh.urls = {"http://s"};
  const Host entry = hub_entry_from_hub_host(hh, "http://127.0.0.1:4780", "png:AA");
  // When the hub gives a default name, that becomes the host's own name, and the name shown in the
  // hub becomes the custom one.
  EXPECT_EQ(entry.name, "Own");
  EXPECT_EQ(entry.custom_name, "Shown");
  EXPECT_EQ(entry.via, "http://127.0.0.1:4780");
  EXPECT_EQ(entry.icon_url, "/api/hosts/s/icon");
  EXPECT_EQ(entry.icon, "png:AA");
  EXPECT_EQ(entry.token, std::nullopt);

  const Host unfetched = hub_entry_from_hub_host(hh, "http://l", std::nullopt);
  // The icon's address is recorded only together with its data. If it were set without the data,
  // the entry would look as if this icon had been fetched already.
  EXPECT_EQ(unfetched.icon_url, std::nullopt);
  EXPECT_EQ(unfetched.icon, std::nullopt);

  // With an empty default name there is nothing to tell a custom name from, so the shown name
  // becomes the plain name and the custom name stays unset.
  hh.default_name = "";
  hh.icon.reset();
  const Host plain = hub_entry_from_hub_host(hh, "http://l", std::nullopt);
  EXPECT_EQ(plain.name, "Shown");
  EXPECT_EQ(plain.custom_name, std::nullopt);
  EXPECT_EQ(plain.icon, std::nullopt);
}

}  // namespace
}  // namespace records
