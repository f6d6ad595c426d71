/*
 * Checks how key text is parsed into keystrokes, printed for display and compared for collisions.
 * The flag passed to the parsing and formatting calls picks the platform style: with true, mod
 * means control and display names are joined by plus signs; with false, mod means the platform key
 * and modifiers print as symbols. The display test dereferences its parse results at once, so it
 * leans on the grammar that the first test pins down.
 */
#include <gtest/gtest.h>

#include "state/keymap/keymap.hpp"

namespace keymap_text_test {

namespace {

using namespace state::keymap;

// Every expected key carries nullopt as its third member, and a name given alone means no
// modifiers at all.
core::Keystroke key(std::string name, core::Modifiers modifiers = {}) { return {std::move(name), modifiers, std::nullopt}; }

struct ParseCase {
  const char* text;
  bool style;
  // nullopt means that the text must be refused as a whole.
  std::optional<core::Keystroke> want;
};

TEST(KeystrokeText, ParsesTheGrammar) {
  // A plus sign is the key only when it follows a separator or stands alone: "ctrl++" is control
  // with plus, while "ctrl+" names no key and "ctrl++k" is refused. Shift is dropped where the
  // symbol already implies it, so "shift+/" gives a bare "/", but "shift+a" and "shift+tab" keep
  // it.
  const ParseCase cases[] = {
      {"ctrl+shift+p", true, key("p", {.control = true, .shift = true})},
      {"Ctrl+K", true, key("k", {.control = true})},
      {"CTRL+k", true, key("k", {.control = true})},
      {"+", true, key("+")},
      {"++", true, key("+")},
      {"ctrl++", true, key("+", {.control = true})},
      {"ctrl+shift++", true, key("+", {.control = true})},
      {"shift+/", true, key("/")},
      {"shift+a", true, key("a", {.shift = true})},
      {"shift+tab", true, key("tab", {.shift = true})},
      {"+a", true, key("a")},
      {"mod+s", true, key("s", {.control = true})},
      {"mod+s", false, key("s", {.platform = true})},
      {"cmd+meta+super+x", true, key("x", {.platform = true})},
      {"option+alt+x", true, key("x", {.alt = true})},
      {"Esc", true, key("escape")},
      {"Return", true, key("enter")},
      {"ArrowUp", true, key("up")},
      {"\u3000 ctrl+del\t", true, key("delete", {.control = true})},
      {"shift+\u00C9", true, key("\u00E9")},
      {"ctrl+", true, std::nullopt},
      {"ctrl++k", true, std::nullopt},
      {"ctrl + k", true, std::nullopt},
      {"a++", true, std::nullopt},
      {"fn+f1", true, std::nullopt},
      {"ctrl", true, std::nullopt},
      {"shift", true, std::nullopt},
      {"option", true, std::nullopt},
      {"control", true, std::nullopt},
      {"ctrl+mod", true, std::nullopt},
      {"   ", true, std::nullopt},
      {"", true, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_keystroke(c.text, c.style), c.want) << c.text << " " << c.style;
}

TEST(KeystrokeText, ListsAreAllOrNone) {
  // One text that does not parse discards the good one beside it.
  EXPECT_EQ(parse_keystrokes({"ctrl+k", "bogus+x"}, true), std::nullopt);
  auto two = parse_keystrokes({"ctrl+k", "ctrl+s"}, true);
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[1].key, "s");
  // An empty list is a valid result with no keystrokes, not a failure.
  EXPECT_EQ(parse_keystrokes({}, true), std::vector<core::Keystroke>{});

  EXPECT_EQ(parse_key_sequence("g s", true)->size(), 2u);
  // The no-break space separates keystrokes too, and blanks around them count for nothing; three
  // keystrokes are one too many.
  EXPECT_EQ(parse_key_sequence("  ctrl+k\u00A0 ctrl+s ", true)->size(), 2u);
  EXPECT_FALSE(parse_key_sequence("a b c", true));
  EXPECT_FALSE(parse_key_sequence("  ", true));
}

TEST(KeystrokeText, DisplayTexts) {
  const auto k = *parse_keystroke("ctrl+shift+p", true);
  EXPECT_EQ(format_keystroke(k, true), "Ctrl+Shift+P");
  EXPECT_EQ(format_keystroke(k, false), "\u2303\u21E7P");
  EXPECT_EQ(format_keystroke(*parse_keystroke("alt+super+f5", true), true), "Alt+Super+F5");
  EXPECT_EQ(format_keystroke(*parse_keystroke("alt+super+f5", true), false), "\u2325\u2318F5");
  EXPECT_EQ(format_keystrokes(*parse_keystrokes({"esc", "return", "arrowup", "/", "space", "tab"}, true), true),
            (std::vector<std::string>{"Esc", "Enter", "\u2191", "/", "Space", "Tab"}));
  EXPECT_EQ(key_display_name("\u00E9"), "\u00C9");
  // Texts that do not parse as a sequence come back unchanged, so a bad stored binding still
  // shows.
  EXPECT_EQ(format_binding_texts({"ctrl+k ctrl+s", "a b c", "ctrl+"}, true),
            (std::vector<std::string>{"Ctrl+K then Ctrl+S", "a b c", "ctrl+"}));
  EXPECT_EQ(format_binding_text("mod+k", false), "\u2318K");
}

TEST(KeystrokeText, KeysCollideOnEqualityOrAChordPrefix) {
  EXPECT_TRUE(keys_conflict("ctrl+k", "ctrl+k"));
  EXPECT_TRUE(keys_conflict("ctrl+k", "ctrl+k ctrl+s"));
  EXPECT_TRUE(keys_conflict("g s", "g"));
  // The prefix is compared by whole keystrokes, not by characters.
  EXPECT_FALSE(keys_conflict("ctrl+k", "ctrl+kx"));
  EXPECT_FALSE(keys_conflict("g s", "g t"));
}

}  // namespace

}  // namespace keymap_text_test
