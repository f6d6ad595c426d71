/*
 * Runs a table of addresses through `ui::openable_url` and through a fresh `FakeOpener`, requiring
 * both to agree on which are refused and on the exact text that gets opened.
 */
#include <gtest/gtest.h>

#include "ui/services.hpp"

namespace {

TEST(UrlOpener, OpensOnlyWebAndMailAddresses) {
  struct Case {
    std::string url;
    std::optional<std::string> opened;  // none: refused
  };
  // The scheme matches in either case and keeps its spelling; a web address needs both slashes and
  // something after them, and a line break refuses the whole address.
  const Case cases[] = {
      {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d"},
      {"HTTP://example.com", "HTTP://example.com"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      // A mail program may attach the files a query names: the query never reaches it.
      {"mailto:someone@example.com?subject=hi&attach=/home/u/.ssh/id_ed25519", "mailto:someone@example.com"},
      {"MailTo:a@b?body=x", "MailTo:a@b"},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"vasdel://pair?code=1", std::nullopt},
      {"smb://host/share", std::nullopt},
      {"http:/example.com", std::nullopt},
      {"https://", std::nullopt},
      {"example.com", std::nullopt},
      {"", std::nullopt},
      {"https://example.com/\nHost: x", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto got = ui::openable_url(c.url);
    EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, c.opened);
    // The opener itself applies the check, whoever calls it.
    ui::FakeOpener opener;
    EXPECT_EQ(opener.open_url(c.url).has_value(), c.opened.has_value());
    if (c.opened) {
      // Stops the test here on a wrong count, since indexing an empty list below would be
      // undefined.
      ASSERT_EQ(opener.calls().size(), 1u);
      // For "MailTo:a@b?body=x" the recorded target must be "MailTo:a@b", not the text passed in.
      EXPECT_EQ(opener.calls()[0].target, *c.opened);
    } else {
      EXPECT_TRUE(opener.calls().empty());
    }
  }
}

}  // namespace
