#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "term/color.hpp"
#include "term/event.hpp"

// What the terminal core asks of its view while it takes in output: bytes to send to the program,
// or the colour of a palette entry. The core's other events are nothing the view acts on.
namespace views::terminal {

struct TerminalRequest {
  // Bytes the terminal must send to the program running in it (answers to status queries).
  struct Write {
    std::string text;
  };
  // The colour of a palette index, answered with the text `reply` makes of it.
  struct ColorQuery {
    std::size_t index = 0;
    std::function<std::string(term::Rgb)> reply;
  };
  std::variant<Write, ColorQuery> request;
};

// The listener the view gives its terminal core. Appending and taking happen under the core's
// lock and never overlap; an overlap would mean the view re-entered its own feed, and ends the
// program rather than hand out a queue being changed.
class TerminalListener : public term::Listener {
 public:
  void send_event(term::Event event) override;
  // The queued requests, oldest first; the queue is empty afterwards.
  std::vector<TerminalRequest> take();
  void clear();

 private:
  class Access;
  std::vector<TerminalRequest> queue_;
  bool busy_ = false;
};

}  // namespace views::terminal
