#pragma once

// The pieces of the test host shared by its source files.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "json/json.hpp"
#include "remote/noise.hpp"
#include "support/fake_host.hpp"
#include "support/fake_host_contract.hpp"
#include "support/fake_host_faults.hpp"

namespace test_support {

std::string percent_decode(std::string_view s);
bool match_pattern(std::string_view pattern, std::string_view path,
                   std::map<std::string, std::string>& params);

void install_builtin_routes(FakeHost& host);
unsigned short size_from_query(const Request& r, std::string_view key, unsigned short fallback);

// A message of the terminal socket: typed input or a new size.
struct TerminalCommand {
  bool resize = false;
  std::string input;
  unsigned short cols = 0, rows = 0;
};
std::optional<TerminalCommand> parse_terminal_message(std::string_view text);

struct FakeHost::Impl {
  struct Route {
    std::string method, pattern;
    Handler handler;
  };

  FakeHostOptions options;
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::acceptor acceptor{ioc};
  std::thread thread;
  remote::relay::Key static_private{};
  remote::relay::Key static_public{};

  mutable std::mutex mutex;  // routes, log, relay messages
  std::vector<Route> routes;
  std::vector<std::string> log;
  std::vector<SeenRequest> seen;
  std::vector<std::string> relay_log;
  std::map<std::string, std::shared_ptr<json::Value>, std::less<>> records;  // collection name -> JSON value
  // The collections being changed where they are stored (`change_records_in_place`): their
  // readers wait on `records_idle` until the change ends.
  std::set<std::string, std::less<>> changing;
  std::condition_variable records_idle;
  std::map<std::string, std::string> pairing_codes;  // code -> token
  std::vector<Fault> faults;

  std::atomic<bool> relay_silent{false};
  std::atomic<int> relay_refusal{-1};
  std::atomic<std::size_t> relay_answer_payload{0};
  std::atomic<std::size_t> accepted{0};  // connections, of every kind
  std::string relay_after_answer;  // under mutex

  // io thread only
  std::list<std::function<bool(const std::string&)>> event_listeners;  // false: gone
  std::atomic<std::size_t> listener_count{0};
  std::set<std::shared_ptr<void>> keep;  // sessions that must outlive their handlers
  std::list<std::function<void()>> on_stop;
  std::list<std::function<void()>> relay_droppers;
  std::list<std::function<void()>> event_droppers;  // one per open "/api/events" stream
  std::vector<std::weak_ptr<void>> unanswered;  // connections held by a "never" answer
  // The answers a "held" fault keeps back: the connection (in `keep` until then) and what sends
  // its answer.
  struct HeldAnswer {
    std::shared_ptr<void> connection;
    std::function<void()> send;
  };
  std::vector<HeldAnswer> held_answers;
  bool holding = true;  // false once the client goes: a "never" answer then closes at once

  void note(std::string line) {
    std::lock_guard lock(mutex);
    log.push_back(std::move(line));
  }

  Response dispatch(Request& req) {
    // The faults are read as the request is noted: a test that changes them once it sees the
    // request has it answered under the rules it was seen with.
    std::optional<Fault> fault;
    {
      std::lock_guard lock(mutex);
      log.push_back(fmt::format("{}{} {}", req.via_relay ? "relay " : "", req.method, req.target));
      seen.push_back(SeenRequest{req.method, req.target, req.body, req.header("content-type")});
      fault = fault_for_locked(req);
    }
    if (options.token && req.path.starts_with("/api/") && req.path != "/api/server" &&
        req.path != "/api/pair" && req.header("authorization") != "Bearer " + *options.token)
      return Response::error(401, "this device is not paired");
    if (req.path.starts_with("/h/")) return answer_for_listed_host(req);
    if (auto refusal = contract_refusal(req)) return Response::error(400, *refusal);
    // A fault that stands for the whole answer spares the route: a host that failed changed nothing.
    if (fault && (fault->kind == Fault::Kind::Never || fault->kind == Fault::Kind::Status ||
                  fault->kind == Fault::Kind::NotJson || fault->kind == Fault::Kind::Huge))
      return apply_fault(*fault, Response{});
    Handler handler;
    {
      std::lock_guard lock(mutex);
      for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
        if (it->method != req.method) continue;
        if (match_pattern(it->pattern, req.path, req.params)) {
          handler = it->handler;
          break;
        }
      }
    }
    Response res =
        handler ? handler(req) : Response::error(404, fmt::format("no route for {} {}", req.method, req.path));
    return fault ? apply_fault(*fault, std::move(res)) : res;
  }
  // A hub answers at "/h/<id>/..." for the hosts of its list ("hosts"), as it forwards their
  // requests (fake_host_routes.cpp).
  Response answer_for_listed_host(Request& req);
  // The first fault whose rule matches the request.
  std::optional<Fault> fault_for(const Request& req) const;
  std::optional<Fault> fault_for_locked(const Request& req) const;  // `mutex` held

  void publish(const std::string& json) {
    const std::string data = "data: " + json + "\n\n";
    for (auto it = event_listeners.begin(); it != event_listeners.end();) {
      if ((*it)(data)) {
        ++it;
      } else {
        it = event_listeners.erase(it);
      }
    }
    listener_count = event_listeners.size();
  }

  std::list<std::function<bool(const std::string&)>>::iterator add_listener(
      std::function<bool(const std::string&)> f) {
    event_listeners.push_back(std::move(f));
    listener_count = event_listeners.size();
    return std::prev(event_listeners.end());
  }
  void remove_listener(std::list<std::function<bool(const std::string&)>>::iterator it) {
    event_listeners.erase(it);
    listener_count = event_listeners.size();
  }

  void accept();
  boost::asio::io_context& context() { return ioc; }
};


// A shell on a pseudo-terminal, read on the server's loop.
class PtyShell {
 public:
  using Output = std::function<void(std::string)>;
  using Exit = std::function<void()>;
  virtual ~PtyShell() = default;
  // Nothing when no pseudo-terminal could be made.
  static std::shared_ptr<PtyShell> start(boost::asio::io_context& ioc, const std::string& shell,
                                         unsigned short cols, unsigned short rows, Output output,
                                         Exit exit);
  virtual void write(std::string_view input) = 0;
  virtual void resize(unsigned short cols, unsigned short rows) = 0;
  virtual void stop() = 0;
};

// Attaches a socket to the host's terminal of the request's path (started by the first attach,
// kept while its shell runs): the attach header and the output to resume go to `output` first.
// Stopping the attachment leaves the terminal running. Nothing when no shell could be started.
std::shared_ptr<PtyShell> attach_terminal(FakeHost::Impl& host, const Request& request, PtyShell::Output output,
                                          PtyShell::Exit exit);

// The host's terminals as JSON, for "GET /test/terminals": each one's path, stream, output count,
// size, last output and the input it received.
std::string terminals_report(FakeHost::Impl& host);

// The host's end of a relay client after the handshake: reads tunnel frames and answers them.
class RelayPeer {
 public:
  RelayPeer();
  virtual ~RelayPeer();
  // False when the stream of frames is broken; the connection then ends.
  bool tunnel_in(std::string_view plain);
  void end_tunnel();

 protected:
  virtual void send_plain(std::string_view frame) = 0;
  virtual FakeHost::Impl& host() = 0;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace test_support
