#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/shell_socket.hpp"
#include "core/channel.hpp"
#include "records/tabs.hpp"
#include "term/term.hpp"
#include "views/terminal/detail/terminal_listener.hpp"

// The terminal core of one view and the step that takes the host's output into it, event by
// event as the view's socket receiver hands them over. The core is read and changed under its
// lock, which the taking-in lets go of between pieces of a few tens of kilobytes.
namespace views::terminal {

// Where the output stream stood: the stream id and the offset counted in UTF-16 code units.
struct ResumePoint {
  std::string stream;
  std::uint64_t offset = 0;
  bool operator==(const ResumePoint&) const = default;
};

// The core held under its lock for as long as this lives. The lock may be taken again by the
// thread that holds it (a handler reading the core while a step up the stack holds it too).
template <typename T>
class Locked {
 public:
  Locked(std::recursive_mutex& mutex, T& held) : lock_(mutex), held_(&held) {}
  T* operator->() const { return held_; }
  T& operator*() const { return *held_; }

 private:
  std::unique_lock<std::recursive_mutex> lock_;
  T* held_;
};

// What taking in output found that the view acts on, in the order it was found.
struct OutputNote {
  // The first piece of a link: its attach header, when it had one that read.
  struct Header {
    bool split = false;
    bool resumed = false;
    std::optional<records::PtySize> size;
    // The screen started over: the link does not continue the stream shown.
    bool restarted = false;
  };
  // Output taken into the core, pieces that followed one another added together.
  struct Output {
    std::size_t bytes = 0;
    std::size_t lines = 0;
    // Whether it switched the colour scheme reports (mode 2031), and the last switch's way.
    bool scheme_switched = false;
    bool scheme_on = false;
    // The bytes themselves, kept only for the benchmark probe.
    std::string kept;
    // Pieces over 4 KiB and how long each took to take in.
    std::vector<std::pair<std::size_t, std::chrono::nanoseconds>> timed;
  };
  enum class Kind : std::uint8_t { Header, Output, Ended };
  Kind kind = Kind::Output;
  Header header;
  Output output;
  api::shell_socket::ShellEvent::Ended ended;
};

class OutputFeed {
 public:
  OutputFeed(std::shared_ptr<TerminalListener> listener, std::size_t cols, std::size_t rows);

  Locked<term::Term> lock() { return {mutex_, core_}; }
  Locked<const term::Term> lock() const { return {mutex_, core_}; }

  // A new link whose first piece carries the attach header: its number. Output of the links
  // before it is no longer taken in.
  std::uint64_t start_link();
  // Takes one event of link `link` in, adding its notes; false once a newer link started.
  bool take_in(std::uint64_t link, api::shell_socket::ShellEvent event);
  // Output the view writes itself (a notice, a clear), taken in at once: the colour scheme
  // switch found in it, if any.
  std::optional<bool> feed(std::string_view bytes);
  // The notes so far and the core's requests, both handed over at once.
  struct Taken {
    std::vector<OutputNote> notes;
    std::vector<TerminalRequest> requests;
  };
  Taken take();
  // The core's requests alone, the notes left for the view's next take.
  std::vector<TerminalRequest> take_requests();
  // Where the stream taken in so far stands.
  std::optional<ResumePoint> resume_point() const;
  void keep_bytes() { keep_bytes_ = true; }

 private:
  void add_output(std::size_t lines, std::optional<bool> scheme, std::string_view bytes);
  std::optional<bool> feed_locked(std::string_view bytes);

  mutable std::recursive_mutex mutex_;
  std::shared_ptr<TerminalListener> listener_;
  term::Term core_;
  // The last bytes fed, for a scheme switch split across pieces.
  std::string query_tail_;
  std::uint64_t link_ = 0;
  bool awaiting_header_ = false;
  bool attached_once_ = false;
  bool keep_bytes_ = false;
  std::optional<ResumePoint> resume_;
  std::vector<OutputNote> notes_;
};

}  // namespace views::terminal
