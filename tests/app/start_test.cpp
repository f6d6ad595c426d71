/*
 * Exercises what happens before the window appears: reading options from the environment, finding
 * a deep link among the arguments, and handing a second copy's request to the first over a Unix
 * socket. The last two tests cover the brand mark's SVG and random tokens. In the socket tests,
 * settle either delivers its line to a running copy or starts serving, and served lines come out
 * parsed on the channel passed to it. Socket names carry the process id, so test processes running
 * side by side do not meet. Where the socket lives depends on XDG_RUNTIME_DIR.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "app/brand.hpp"
#include "core/fs.hpp"
#include "app/single_instance.hpp"
#include "app/start_options.hpp"
#include "support/env_lookup.hpp"

namespace {

using test_support::env_of;

TEST(StartOptions, EnvironmentDecisions) {
  const auto start = core::now();
  EXPECT_TRUE(app::tray_flag(env_of({})));
  EXPECT_FALSE(app::tray_flag(env_of({{"KT_APP_ID", "demo"}})));
  // With KT_APP_ID set the tray is off unless KT_TRAY is exactly "1"; without KT_APP_ID it is on.
  EXPECT_TRUE(app::tray_flag(env_of({{"KT_APP_ID", "demo"}, {"KT_TRAY", "1"}})));
  // The value is compared whole and untrimmed, so " 1" and "11" both leave the tray off.
  for (const char* off : {"true", "11", " 1", ""}) {
    EXPECT_FALSE(app::tray_flag(env_of({{"KT_APP_ID", "demo"}, {"KT_TRAY", off}}))) << off;
  }
  EXPECT_TRUE(app::tray_flag(env_of({{"KT_APP_ID", "\xff"}})));  // not text: as if unset

  auto o = app::read_start_options(env_of({{"KT_WORKSPACE", "w1"}, {"KT_TIMING", "1"}}), start);
  EXPECT_EQ(o.workspace, "w1");
  EXPECT_EQ(o.space, std::nullopt);
  // The timing option carries the start instant passed in, not a mere flag, and stays empty when
  // timing is off.
  EXPECT_EQ(o.timing, start);
  for (const char* off : {"yes", "01", "1 "}) {
    EXPECT_EQ(app::read_start_options(env_of({{"KT_TIMING", off}}), start).timing, std::nullopt) << off;
  }
}

TEST(StartOptions, DeepLink) {
  using V = std::vector<std::string>;
  // The scheme matches in either case, the first match wins, and the link comes back as it was
  // typed.
  EXPECT_EQ(app::find_deep_link(V{"prog", "--x", "VasDel://pair?code=1", "vasdel://b"}), "VasDel://pair?code=1");
  // The colon is what makes it a link: nothing need follow it, but the bare word is not enough.
  EXPECT_EQ(app::find_deep_link(V{"prog", "vasdel:"}), "vasdel:");
  EXPECT_EQ(app::find_deep_link(V{"prog", "vasdel"}), std::nullopt);
  EXPECT_EQ(app::find_deep_link(V{"vasdel://self"}), std::nullopt);  // the program's own path
}

TEST(SingleInstance, ParsesPipeLines) {
  using M = app::InstanceMessage;
  EXPECT_EQ(single_instance::parse_line("show\n"), M::show());
  EXPECT_EQ(single_instance::parse_line("  show \r\n"), M::show());
  EXPECT_EQ(single_instance::parse_line("pair   vasdel://x  \n"), M::pair("vasdel://x"));
  EXPECT_EQ(single_instance::parse_line("pair VasDel:x\n"), M::pair("VasDel:x"));
  // Whatever follows "pair " is the link: the prompt it opens reads it like typed text.
  EXPECT_EQ(single_instance::parse_line("pair  https://example.com/x \n"), M::pair("https://example.com/x"));
  // Command words are case-sensitive and "show" takes no argument. "pair" needs a space and then a
  // link, so one followed only by blanks is ignored too.
  for (const char* ignored : {"pair", "pair    \n", "Show", "show now", "", "PAIR vasdel:x", "pairvasdel:x"}) {
    EXPECT_EQ(single_instance::parse_line(ignored), std::nullopt) << ignored;
  }
  EXPECT_EQ(single_instance::pipe_name("vasdel-desktop"), "vasdel-vasdel-desktop");
  EXPECT_EQ(single_instance::pipe_name(""), "vasdel-");
  // A slash would turn the name into a path through another folder, so no path is given.
  EXPECT_EQ(single_instance::pipe_path("vasdel-a/b"), std::nullopt);
  // At 207 characters the name alone exceeds what a Unix socket address can hold (108 bytes on
  // Linux).
  EXPECT_EQ(single_instance::pipe_path("vasdel-" + std::string(200, 'x')), std::nullopt);
}

TEST(SingleInstance, SecondCopyHandsItsRequestOver) {
  const std::string name = "vasdel-test-" + std::to_string(::getpid());
  auto [tx, rx] = core::channel<app::InstanceMessage>();
  EXPECT_FALSE(single_instance::send_message(name, "show"));  // nobody listens yet

  // The first copy settles with no one to hand over to, so it starts serving.
  EXPECT_FALSE(single_instance::settle(name, "show", tx));
  // A second copy finds it and hands its request over.
  EXPECT_TRUE(single_instance::settle(name, "pair vasdel://pair?code=abc", tx));
  EXPECT_EQ(rx.recv_for(std::chrono::seconds(5)), app::InstanceMessage::pair("vasdel://pair?code=abc"));
  // A true result means the line was delivered, not understood. The next message received is the
  // later "show", which proves that the garbage queued nothing.
  EXPECT_TRUE(single_instance::send_message(name, "garbage"));
  EXPECT_TRUE(single_instance::send_message(name, "show"));
  EXPECT_EQ(rx.recv_for(std::chrono::seconds(5)), app::InstanceMessage::show());
  // The test holds no handle on the server that settle started, so it removes the socket file
  // itself.
  std::filesystem::remove(*single_instance::pipe_path(name));
}

TEST(SingleInstance, RefusesAnOverlongLineWhole) {
  const std::string name = "vasdel-long-" + std::to_string(::getpid());
  auto [tx, rx] = core::channel<app::InstanceMessage>();
  EXPECT_FALSE(single_instance::settle(name, "show", tx));
  // One byte over the limit, line feed included: not acted on, not even cut down to a link.
  const std::string prefix = "pair vasdel://pair?code=";
  // The text is exactly kLineLimit bytes long, and the line feed added on sending is the one byte
  // too many.
  const std::string over = prefix + std::string(single_instance::kLineLimit - prefix.size(), 'a');
  ASSERT_EQ(over.size() + 1, single_instance::kLineLimit + 1);
  EXPECT_TRUE(single_instance::send_message(name, over));
  // One byte shorter, so text and line feed together come to exactly kLineLimit.
  const std::string fits = prefix + std::string(single_instance::kLineLimit - prefix.size() - 1, 'b');
  EXPECT_TRUE(single_instance::send_message(name, fits));
  // The refused line was sent first, so getting this one first shows that the other left nothing
  // behind. substr(5) drops "pair ".
  EXPECT_EQ(rx.recv_for(std::chrono::seconds(5)), app::InstanceMessage::pair(fits.substr(5)));
  std::filesystem::remove(*single_instance::pipe_path(name));
}

TEST(SingleInstance, EveryRuntimeFolderMustBeThisUsersAlone) {
  // The runtime folder comes back as it was, so that the socket tests after this one in the same
  // process find a usable folder.
  struct RestoreRuntimeDir {
    // Empty means the variable was not set at all, which is restored by unsetting it rather than
    // by setting an empty value.
    std::optional<std::string> saved;
    RestoreRuntimeDir() {
      // Copied into a string because a later setenv may invalidate the pointer that getenv
      // returned.
      if (const char* v = std::getenv("XDG_RUNTIME_DIR")) saved = v;
    }
    // As a destructor this also runs when a filesystem call throws out of the test.
    ~RestoreRuntimeDir() {
      if (saved) ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
      else ::unsetenv("XDG_RUNTIME_DIR");
    }
  } restore;
  const auto dir = std::filesystem::temp_directory_path() / ("vasdel-rt-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  // Only the owner may have any access: 0755 lets others read and enter, 0770 opens the folder to
  // the group, and either is enough to refuse it.
  for (const auto& [mode, usable] : {std::pair{0700, true}, std::pair{0755, false}, std::pair{0770, false}}) {
    ::chmod(dir.c_str(), static_cast<mode_t>(mode));
    EXPECT_EQ(single_instance::pipe_path("vasdel-x").has_value(), usable) << std::oct << mode;
  }
  const auto link = dir.string() + "-link";
  std::filesystem::remove(link);
  ::chmod(dir.c_str(), 0700);
  // The loop left the folder at 0770, so it was made private again above. The refusal can then
  // come only from the link.
  std::filesystem::create_directory_symlink(dir, link);
  ::setenv("XDG_RUNTIME_DIR", link.c_str(), 1);
  EXPECT_EQ(single_instance::pipe_path("vasdel-x"), std::nullopt) << "a link to a private folder is not one";
  // Removing a symlink leaves its target in place, so the folder needs its own removal.
  std::filesystem::remove(link);
  std::filesystem::remove_all(dir);
}

TEST(SingleInstance, TakesOverTheSocketOfACrashedCopy) {
  const std::string name = "vasdel-stale-" + std::to_string(::getpid());
  {
    auto first = single_instance::PipeServer::create(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(single_instance::PipeServer::create(name), nullptr);  // a live server keeps its name
    // Leak the socket file the way a crash would: close without the destructor's unlink.
    auto path = *single_instance::pipe_path(name);
    // The destructor's unlink frees the path. Without that, the bind below would fail because the
    // address is in use.
    first.reset();
    // Binding creates the socket file and closing the descriptor does not delete it. What stays is
    // a file with nobody listening behind it, as after a crash.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The struct is zeroed and the copy stops one byte short, so the path always ends in a null.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  EXPECT_NE(single_instance::PipeServer::create(name), nullptr);
}

// A listener whose socket stops listening ends its loop instead of spinning on the failed accepts.
TEST(SingleInstance, TheListenerLoopEndsWhenTheSocketNoLongerListens) {
  const std::string name = "vasdel-ends-" + std::to_string(::getpid());
  auto server = single_instance::PipeServer::create(name);
  ASSERT_NE(server, nullptr);
  const auto path = *single_instance::pipe_path(name);
  // The server's own socket is the one bound to its path.
  int listener = -1;
  // Descriptors 0 to 2 are the standard streams. getsockname fails on anything that is not an open
  // socket, so files and unused numbers are passed over.
  for (int fd = 3; fd < 1024 && listener < 0; ++fd) {
    sockaddr_un addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0 && addr.sun_family == AF_UNIX &&
        path == addr.sun_path)
      listener = fd;
  }
  ASSERT_GE(listener, 0);
  // A client that was served first still counts.
  auto [tx, rx] = core::channel<app::InstanceMessage>();
  // The loop owns both the server and the sender, and the future lets the test wait for its end
  // with a time limit.
  auto loop = std::async(std::launch::async, [server = std::move(server), tx = std::move(tx)]() mutable {
    single_instance::serve_pipe(std::move(server), std::move(tx));
  });
  ASSERT_TRUE(single_instance::send_message(name, "show"));
  // Receiving the message proves that the loop is already serving before its socket is shut down.
  ASSERT_TRUE(rx.recv().has_value());
  // Shutdown stops the listening but leaves the descriptor open, so the server still owns it and
  // closes it itself.
  ASSERT_EQ(::shutdown(listener, SHUT_RDWR), 0);
  EXPECT_EQ(loop.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

TEST(Brand, BlackensAndSplitsTheMark) {
  EXPECT_EQ(assets::blacken_hex_colours("fill=\"#DB2777\" stroke=\"#fff\""),
            "fill=\"#000000\" stroke=\"#000000\"");
  // The hash and the hex digits after it are replaced, however few there are. "g" is not a hex
  // digit, so here only the hash goes and "grad" stays, which breaks a reference by id.
  EXPECT_EQ(assets::blacken_hex_colours("url(#grad)"), "url(#000000grad)");
  EXPECT_EQ(assets::blacken_hex_colours("#"), "#000000");

  const std::string mark =
      "<?xml version=\"1.0\"?>\n<svg viewBox=\"0 0 125 125\" fill=\"#fff\">\n"
      "  <path d=\"M0 0\" fill=\"#DB2777\"/>\n  <path d=\"M1 1\"/>\n"
      "  <rect x=\"1\" fill=\"#abc\"/><rect x=\"2\"/>\n</svg>";
  // Both layers repeat the svg tag. The first gets only the first path, the second gets the rects,
  // and the XML declaration, the second path and the whitespace between elements are dropped.
  auto layers = assets::split_brand_mark(mark);
  ASSERT_TRUE(layers);
  EXPECT_EQ(layers->first,
            "<svg viewBox=\"0 0 125 125\" fill=\"#000000\"><path d=\"M0 0\" fill=\"#000000\"/></svg>");
  EXPECT_EQ(layers->second,
            "<svg viewBox=\"0 0 125 125\" fill=\"#000000\"><rect x=\"1\" fill=\"#000000\"/><rect x=\"2\"/></svg>");

  EXPECT_FALSE(assets::split_brand_mark("<svg><rect/><path d=\"\"/></svg>"));  // rects before the path
  EXPECT_FALSE(assets::split_brand_mark("<svg><path/><rect x=\"1\"></svg>"));   // unclosed rect
  EXPECT_FALSE(assets::split_brand_mark("<path/><rect/>"));
}

TEST(Brand, RandomHexTokens) {
  EXPECT_EQ(core::random_hex_token(0).value(), "");
  const auto t = core::random_hex_token(4).value();
  // The argument counts random bytes and each becomes two hex digits, so 4 bytes give 8
  // characters.
  EXPECT_EQ(t.size(), 8u);
  EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos);
  // With 16 random bytes a chance match is too unlikely to matter.
  EXPECT_NE(core::random_hex_token(16).value(), core::random_hex_token(16).value());
}

}  // namespace
