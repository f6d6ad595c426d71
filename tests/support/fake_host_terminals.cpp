// The host's terminals outlive their sockets: one real shell on a pseudo-terminal per pane or
// conversation, started by the first attach and kept until it exits or the host stops. Its
// output is kept (the last 8 MiB) so that a socket that comes back with "&resume=<stream>:<offset>"
// gets exactly the bytes it missed; any other attach gets a replay of what is kept. Every attach
// starts with the header ESC "_vasdel-attach;" JSON ESC "\" that says where the output after it
// starts in the stream (offsets count UTF-16 code units).

#include <boost/asio/post.hpp>

#include <fmt/format.h>

#include "json/writer.hpp"
#include "support/fake_host_parts.hpp"

namespace test_support {

namespace {

constexpr std::size_t kKeep = std::size_t(8) << 20;

std::uint64_t utf16_units(std::string_view bytes) {
  std::uint64_t n = 0;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && b <= 0xBF) continue;
    n += b >= 0xF0 ? 2 : 1;
  }
  return n;
}

struct Attachment;

struct HostTerminal {
  std::string stream;
  std::shared_ptr<PtyShell> shell;
  std::string kept;             // the last bytes of the stream
  std::uint64_t kept_from = 0;  // the stream offset of kept[0]
  unsigned short cols = 80, rows = 24;
  std::vector<std::weak_ptr<Attachment>> attached;
  // For the end-to-end scripts: every byte of output so far, and each piece of input with the
  // output count at the moment it came (so a script can tell it came during a flood).
  std::uint64_t output_bytes = 0;
  std::vector<std::pair<std::string, std::uint64_t>> inputs;

  std::uint64_t end_offset() const { return kept_from + utf16_units(kept); }
  // The byte index in `kept` of a stream offset; none when it is no longer (or not yet) kept.
  std::optional<std::size_t> byte_at(std::uint64_t offset) const {
    if (offset < kept_from) return std::nullopt;
    std::uint64_t units = kept_from;
    for (std::size_t i = 0; i <= kept.size(); ++i) {
      if (i < kept.size()) {
        const auto b = static_cast<unsigned char>(kept[i]);
        if (b >= 0x80 && b <= 0xBF) continue;
      }
      if (units == offset) return i;
      if (i == kept.size()) break;
      units += static_cast<unsigned char>(kept[i]) >= 0xF0 ? 2 : 1;
    }
    return std::nullopt;
  }
  void append(std::string_view bytes) {
    kept.append(bytes);
    if (kept.size() <= kKeep + kKeep / 4) return;
    std::size_t cut = kept.size() - kKeep;
    while (cut < kept.size() && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) ++cut;
    kept_from += utf16_units(std::string_view(kept).substr(0, cut));
    kept.erase(0, cut);
  }
};

struct Attachment final : PtyShell {
  std::weak_ptr<HostTerminal> terminal;
  Output output;
  Exit exit;
  void write(std::string_view input) override {
    if (auto t = terminal.lock(); t && t->shell) {
      if (t->inputs.size() < 1000) t->inputs.emplace_back(std::string(input), t->output_bytes);
      t->shell->write(input);
    }
  }
  void resize(unsigned short cols, unsigned short rows) override {
    if (auto t = terminal.lock(); t && t->shell) {
      t->cols = cols;
      t->rows = rows;
      t->shell->resize(cols, rows);
    }
  }
  void stop() override {
    output = {};
    exit = {};
  }
};

struct Registry {
  std::map<std::string, std::shared_ptr<HostTerminal>> terminals;
  std::uint64_t next_stream = 0;
};

std::mutex g_mutex;
std::map<FakeHost::Impl*, std::shared_ptr<Registry>> g_registries;

std::shared_ptr<Registry> registry_of(FakeHost::Impl& host) {
  std::lock_guard lock(g_mutex);
  auto& r = g_registries[&host];
  if (!r) {
    r = std::make_shared<Registry>();
    host.on_stop.push_back([&host] {
      std::shared_ptr<Registry> gone;
      {
        std::lock_guard inner(g_mutex);
        gone = std::move(g_registries[&host]);
        g_registries.erase(&host);
      }
      if (gone)
        for (auto& [key, t] : gone->terminals)
          if (t->shell) t->shell->stop();
    });
  }
  return r;
}

}  // namespace

std::shared_ptr<PtyShell> attach_terminal(FakeHost::Impl& host, const Request& r, PtyShell::Output output,
                                          PtyShell::Exit exit) {
  auto registry = registry_of(host);
  const std::string key = r.path;
  const unsigned short cols = size_from_query(r, "cols", 80);
  const unsigned short rows = size_from_query(r, "rows", 24);
  auto& slot = registry->terminals[key];
  if (!slot) {
    auto t = std::make_shared<HostTerminal>();
    t->stream = fmt::format("s{}", ++registry->next_stream);
    t->cols = cols;
    t->rows = rows;
    std::weak_ptr<HostTerminal> weak = t;
    std::weak_ptr<Registry> weak_registry = registry;
    t->shell = PtyShell::start(
        host.ioc, host.options.shell, cols, rows,
        [weak](std::string out) {
          auto t = weak.lock();
          if (!t) return;
          t->output_bytes += out.size();
          t->append(out);
          for (auto& a : t->attached)
            if (auto live = a.lock(); live && live->output) live->output(out);
        },
        [weak, weak_registry, key] {
          auto t = weak.lock();
          if (!t) return;
          auto attached = t->attached;
          if (auto reg = weak_registry.lock()) reg->terminals.erase(key);
          for (auto& a : attached)
            if (auto live = a.lock(); live && live->exit) live->exit();
        });
    if (!t->shell) {
      registry->terminals.erase(key);
      return nullptr;
    }
    slot = t;
  }
  auto t = slot;
  std::erase_if(t->attached, [](const auto& a) { return a.expired(); });

  auto a = std::make_shared<Attachment>();
  a->terminal = t;
  a->output = std::move(output);
  a->exit = std::move(exit);
  std::optional<std::string> resume = r.query_value("resume");
  // The header goes out on the loop, after the socket has been opened, with what was kept up to
  // then; live output follows it.
  boost::asio::post(host.ioc, [a, t, resume = std::move(resume)] {
    if (!a->output) return;
    // Resume where the client stopped when that part of the stream is still kept.
    bool resumed = false;
    std::size_t from = 0;
    if (resume && !resume->empty()) {
      const auto colon = resume->rfind(':');
      if (colon != std::string::npos && resume->substr(0, colon) == t->stream) {
        const std::string digits = resume->substr(colon + 1);
        if (!digits.empty() && digits.size() < 20 && digits.find_first_not_of("0123456789") == std::string::npos) {
          if (auto at = t->byte_at(std::stoull(digits))) {
            resumed = true;
            from = *at;
          }
        }
      }
    }
    // The offset is where the stream stands after this first message.
    std::string first = fmt::format(
        "\x1b_vasdel-attach;{{\"stream\":\"{}\",\"offset\":{},\"resumed\":{},\"size\":{{\"cols\":{},\"rows\":{}}}}}\x1b\\",
        t->stream, t->end_offset(), resumed ? "true" : "false", t->cols, t->rows);
    first.append(t->kept, from);
    a->output(std::move(first));
    t->attached.push_back(a);
  });
  return a;
}

std::string terminals_report(FakeHost::Impl& host) {
  auto registry = registry_of(host);
  // Bytes outside printable ASCII are shown as "?", so the report stays valid JSON text.
  auto printable = [](std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out)
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    return out;
  };
  json::Array list;
  for (const auto& [key, t] : registry->terminals) {
    json::Object o;
    o.insert("path", key);
    o.insert("stream", t->stream);
    o.insert("outputBytes", static_cast<double>(t->output_bytes));
    o.insert("cols", static_cast<double>(t->cols));
    o.insert("rows", static_cast<double>(t->rows));
    const std::size_t tail = std::min<std::size_t>(t->kept.size(), 4096);
    o.insert("tail", printable(std::string_view(t->kept).substr(t->kept.size() - tail)));
    json::Array inputs;
    for (const auto& [text, at] : t->inputs) {
      json::Object i;
      i.insert("text", printable(text));
      i.insert("atOutputBytes", static_cast<double>(at));
      inputs.push_back(json::Value(std::move(i)));
    }
    o.insert("inputs", std::move(inputs));
    list.push_back(json::Value(std::move(o)));
  }
  return json::write_compact(json::Value(std::move(list)));
}

}  // namespace test_support
