/*
 * Feeds bytes to a terminal and gives a test what it compares: the visible text, single cells, and
 * the events the terminal sent, in order. The log is shared, so a test reads it, or clears it,
 * between feeds.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "term/term.hpp"

namespace term::testing {

struct EventLog : Listener {
  std::vector<Event> events;
  void send_event(Event e) override { events.push_back(std::move(e)); }

  // The concatenated replies meant for the program's input.
  std::string writes() const {
    std::string out;
    for (const auto& e : events) {
      // Other kinds of event are passed over.
      if (auto* w = std::get_if<PtyWrite>(&e)) out += w->text;
    }
    return out;
  }
};

struct Harness {
  explicit Harness(std::size_t cols = 80, std::size_t lines = 24, Config config = {})
      : log(std::make_shared<EventLog>()), term(std::move(config), cols, lines, log) {}

  Harness& feed(std::string_view bytes) {
    term.feed(bytes);
    return *this;
  }

  // The visible screen, one line per row, trailing blanks removed, trailing empty rows dropped.
  std::string screen() const {
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < term.screen_lines(); ++r) {
      rows.push_back(term.line_text(static_cast<int>(r) - static_cast<int>(term.display_offset())));
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i) out += '\n';
      out += rows[i];
    }
    return out;
  }

  const Cell& cell(int line, std::size_t col) const { return term.grid()[line].cells[col]; }

  // Must stay declared before `term`, whose initialiser copies it.
  std::shared_ptr<EventLog> log;
  Term term;
};

}  // namespace term::testing
