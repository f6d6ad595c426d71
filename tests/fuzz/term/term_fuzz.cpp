// Arbitrary output and resizes: the core must not crash or hang, and its storage rules hold
// after every step. Input format: the first byte of each 64-byte block may request a resize
// (when its low bit is set), the rest is output. One core serves every input, reset and sized
// anew before each, so a run costs what its bytes cost.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "term/term.hpp"

namespace {

struct Sink : term::Listener {
  void send_event(term::Event event) override {
    if (auto* c = std::get_if<term::ColorRequest>(&event)) (void)c->reply(term::Rgb{1, 2, 3});
  }
};

void check(const term::Term& t) {
  const std::string broken = t.check_invariants();
  if (!broken.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", broken.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static term::Term& t = *[] {
    term::Config config;
    config.scrolling_history = 50;
    return new term::Term(config, 20, 6, std::make_shared<Sink>());
  }();
  t.reset();
  t.resize(20, 6);
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t control = data[i++];
    if ((control & 1) != 0 && i + 2 <= size) {
      t.resize(data[i] % 40, data[i + 1] % 16);
      i += 2;
      check(t);
    }
    const std::size_t n = std::min<std::size_t>(63, size - i);
    t.feed(std::string_view(reinterpret_cast<const char*>(data + i), n));
    i += n;
    if ((control & 2) != 0) {
      const term::Point from{(control >> 2) % 8 - 4, static_cast<std::size_t>(control % 25)};
      const term::Point to{(control >> 3) % 6, static_cast<std::size_t>((control >> 1) % 30)};
      t.start_selection(static_cast<term::SelectionType>(control >> 6), from, term::Side::Left);
      t.update_selection(to, term::Side::Right);
      (void)t.selection_to_string();
    }
    if ((control & 4) != 0) t.scroll_display(term::Scroll::delta((control >> 3) % 9 - 4));
    for (const term::Indexed& cell : t.display_iter()) (void)cell.zerowidth();
    (void)t.damage();
    t.reset_damage();
    check(t);
  }
  t.stop_sync();
  check(t);
  return 0;
}
