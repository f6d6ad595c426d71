#include "views/terminal/detail/output_feed.hpp"

#include <algorithm>
#include <cstring>

#include "state/terminal_attach.hpp"
#include "views/terminal/terminal_view.hpp"

namespace views::terminal {

using api::shell_socket::ShellEvent;

namespace {

// Output is taken in pieces of this size, the lock let go between them: a frame waiting for the
// core waits for one piece at most (a few hundred microseconds).
constexpr std::size_t kFeedPiece = 32 * 1024;
// The tail kept for a scheme switch split across pieces.
constexpr std::size_t kSchemeTail = 16;
// Pieces at least this long have their taking-in timed for the switch trace.
constexpr std::size_t kTimedPiece = 4096;

std::size_t count_line_feeds(std::string_view bytes) {
  std::size_t n = 0;
  for (const char *p = bytes.data(), *end = p + bytes.size();
       (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr; ++p)
    ++n;
  return n;
}

}  // namespace

OutputFeed::OutputFeed(std::shared_ptr<TerminalListener> listener, std::size_t cols, std::size_t rows)
    : listener_(listener), core_(term::Config{}, cols, rows, std::move(listener)) {}

std::uint64_t OutputFeed::start_link() {
  const std::lock_guard lock(mutex_);
  awaiting_header_ = true;
  // An older link's end is no concern of the new one's; what its output changed stays noted.
  std::erase_if(notes_, [](const OutputNote& n) { return n.kind == OutputNote::Kind::Ended; });
  return ++link_;
}

std::optional<bool> OutputFeed::feed_locked(std::string_view bytes) {
  std::string joined = query_tail_;
  joined.append(bytes.substr(0, std::min<std::size_t>(bytes.size(), 64)));
  // A switch split across pieces shows in the tail plus the head; a whole one in the bytes.
  std::optional<bool> scheme = scan_color_scheme_mode(joined);
  if (bytes.size() > 64) {
    if (auto later = scan_color_scheme_mode(bytes)) scheme = later;
  }
  if (bytes.size() >= kSchemeTail) {
    query_tail_.assign(bytes.substr(bytes.size() - kSchemeTail));
  } else {
    query_tail_ += bytes;
    if (query_tail_.size() > kSchemeTail) query_tail_.erase(0, query_tail_.size() - kSchemeTail);
  }
  core_.feed(bytes);
  return scheme;
}

std::optional<bool> OutputFeed::feed(std::string_view bytes) {
  const std::lock_guard lock(mutex_);
  return feed_locked(bytes);
}

void OutputFeed::add_output(std::size_t lines, std::optional<bool> scheme, std::string_view bytes) {
  if (notes_.empty() || notes_.back().kind != OutputNote::Kind::Output) notes_.emplace_back().kind = OutputNote::Kind::Output;
  auto& out = notes_.back().output;
  out.lines += lines;
  out.bytes += bytes.size();
  if (scheme) {
    out.scheme_switched = true;
    out.scheme_on = *scheme;
  }
  if (keep_bytes_) out.kept.append(bytes);
}

bool OutputFeed::take_in(std::uint64_t link, ShellEvent event) {
  std::unique_lock lock(mutex_);
  if (link != link_) return false;
  if (auto* ended = std::get_if<ShellEvent::Ended>(&event.event)) {
    auto& note = notes_.emplace_back();
    note.kind = OutputNote::Kind::Ended;
    note.ended = std::move(*ended);
    return true;
  }
  auto& data = std::get<ShellEvent::Data>(event.event);
  std::string_view output = data.bytes;
  bool counted = true;
  if (awaiting_header_) {
    awaiting_header_ = false;
    counted = false;
    const auto split = state::terminal_attach::read_attach_marker(output);
    OutputNote::Header header;
    header.split = split.has_value();
    header.resumed = split && split->header.resumed;
    if (!header.resumed && attached_once_) {
      // Back to a new screen, as the stream starts over: screens, modes, the half-read sequence
      // and the requests of what came before.
      core_.reset();
      listener_->clear();
      query_tail_.clear();
      header.restarted = true;
    }
    if (split) {
      output = split->output;
      resume_ = ResumePoint{split->header.stream, split->header.offset};
      header.size = split->header.size;
    } else {
      resume_.reset();
    }
    attached_once_ = true;
    auto& note = notes_.emplace_back();
    note.kind = OutputNote::Kind::Header;
    note.header = std::move(header);
  }
  std::optional<bool> scheme;
  std::size_t lines = 0;
  std::chrono::nanoseconds spent{0};
  for (std::size_t at = 0;;) {
    const std::string_view piece = output.substr(at, kFeedPiece);
    const auto started = std::chrono::steady_clock::now();
    // The resume point counts what was taken in, piece by piece: a link replaced halfway through
    // a message resumes after the last piece shown.
    if (counted && resume_) resume_->offset += utf16_length(piece);
    if (auto found = feed_locked(piece)) scheme = found;
    lines += count_line_feeds(piece);
    spent += std::chrono::steady_clock::now() - started;
    at += piece.size();
    if (at >= output.size()) break;
    lock.unlock();
    lock.lock();
    if (link != link_) {
      add_output(lines, scheme, output.substr(0, at));
      return false;
    }
  }
  add_output(lines, scheme, output);
  if (output.size() > kTimedPiece)
    notes_.back().output.timed.emplace_back(output.size(), spent);
  return true;
}

OutputFeed::Taken OutputFeed::take() {
  const std::lock_guard lock(mutex_);
  return {std::exchange(notes_, {}), listener_->take()};
}

std::vector<TerminalRequest> OutputFeed::take_requests() {
  const std::lock_guard lock(mutex_);
  return listener_->take();
}

std::optional<ResumePoint> OutputFeed::resume_point() const {
  const std::lock_guard lock(mutex_);
  return resume_;
}

}  // namespace views::terminal
