#include <gtest/gtest.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "records/unreadable.hpp"
#include "remote/http.hpp"
#include "remote/http_stream.hpp"
#include "support/fake_host.hpp"
#include "support/wait.hpp"
#include "support/scripted_server.hpp"

namespace {

using namespace std::chrono_literals;
using remote::http_stream::BodyDecoder;
using remote::http_stream::Finished;
using remote::http_stream::Refused;
using test_support::ScriptedServer;

void linger_until_closed(int fd) {
  char buf[4096];
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) return;
  }
}

TEST(HttpAgent, AnswersEveryStatus) {
  test_support::FakeHost host;
  host.route("POST", "/api/echo/{word}", [](const test_support::Request& r) {
    return test_support::Response::json(
        "{\"word\":\"" + r.params.at("word") + "\",\"body\":" + r.body + ",\"type\":\"" +
        r.header("content-type") + "\"}");
  });
  remote::http::Agent agent;
  auto ok = agent.send("GET", host.url() + "/api/server", {}, std::nullopt);
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->content_type, "application/json");
  EXPECT_NE(ok->body.find("\"fake-host\""), std::string::npos);

  auto missing = agent.send("GET", host.url() + "/api/nothing", {}, std::nullopt);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);

  auto posted = agent.send("POST", host.url() + "/api/echo/a%20b",
                           {{"content-type", "application/json"}}, std::string("[1]"));
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->body, R"({"word":"a b","body":[1],"type":"application/json"})");

  auto refused = agent.send("GET", "http://127.0.0.1:1/api/server", {}, std::nullopt);
  EXPECT_FALSE(refused);
}

TEST(HttpAgent, ContentTypeIsCutAtTheFirstSemicolon) {
  EXPECT_EQ(remote::http::content_type_of(nullptr), "text/plain");
  EXPECT_EQ(remote::http::content_type_of("text/html; charset=utf-8"), "text/html");
  EXPECT_EQ(remote::http::content_type_of("application/json"), "application/json");
}

TEST(HttpAgent, TimesOutAServerThatNeverAnswers) {
  ScriptedServer server([](int fd) { linger_until_closed(fd); });
  remote::http::Agent agent;
  const auto start = std::chrono::steady_clock::now();
  auto r = agent.send("GET", server.url() + "/api/server", {}, std::nullopt, 300ms);
  EXPECT_FALSE(r);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(HttpStream, PreparesTheRequestHeadByteForByte) {
  struct Case {
    std::string base, path;
    std::optional<std::string> body;
    std::string target, head;
  };
  const Case cases[] = {
      {"http://127.0.0.1:4780", "/api/events", std::nullopt, "127.0.0.1:4780",
       "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:4780\r\nConnection: close\r\naccept: "
       "text/event-stream\r\n\r\n"},
      {"http://127.0.0.1:4780/", "/api/events", std::nullopt, "127.0.0.1:4780",
       "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:4780\r\nConnection: close\r\naccept: "
       "text/event-stream\r\n\r\n"},
      {"http://example", "/a", std::string(), "example:80",
       "GET /a HTTP/1.1\r\nHost: example\r\nConnection: close\r\naccept: "
       "text/event-stream\r\nContent-Length: 0\r\n\r\n"},
      {"http://[::1]", "/a", std::nullopt, "[::1]:80", ""},
      {"http://[::1]:4780/h/x//", "/a", std::nullopt, "[::1]:4780",
       "GET /h/x/a HTTP/1.1\r\nHost: [::1]:4780\r\nConnection: close\r\naccept: "
       "text/event-stream\r\n\r\n"},
  };
  for (const auto& c : cases) {
    remote::http_stream::Request r;
    r.base = c.base;
    r.method = "GET";
    r.path = c.path;
    r.headers = {{"accept", "text/event-stream"}};
    r.body = c.body;
    auto p = remote::http_stream::prepare(r);
    ASSERT_TRUE(p) << c.base;
    EXPECT_EQ(p->connect_target, c.target) << c.base;
    if (!c.head.empty()) {
      EXPECT_EQ(p->head, c.head) << c.base;
    }
  }
  for (const char* bad : {"https://x", "http://", "HTTP://x"}) {
    remote::http_stream::Request r;
    r.base = bad;
    auto p = remote::http_stream::prepare(r);
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().message(), std::string("not an http:// address: ") + bad);
  }
}

std::string decode_all(BodyDecoder d, const std::vector<std::string>& pieces, bool* done = nullptr,
                       std::string* error = nullptr) {
  std::string out;
  for (const auto& p : pieces) {
    auto r = d.feed(p, [&](std::string_view b) { out.append(b); });
    if (!r) {
      if (error) *error = r.error().message();
      break;
    }
  }
  if (done) *done = d.done();
  return out;
}

TEST(HttpStream, BodyDecoderHandlesEveryCut) {
  bool done = false;
  std::vector<std::string> bytes;
  for (char c : std::string("4\r\nwiki\r\n0\r\n\r\n")) bytes.emplace_back(1, c);
  EXPECT_EQ(decode_all(BodyDecoder::chunked(), bytes, &done), "wiki");
  EXPECT_TRUE(done);
  EXPECT_EQ(decode_all(BodyDecoder::chunked(), {"4;name=value\r\nwiki\r\n0\r\nX-T: 1\r\n\r\n"}, &done),
            "wiki");
  EXPECT_TRUE(done);
  EXPECT_EQ(decode_all(BodyDecoder::chunked(), {"+A\r\n0123456789\r\n"}, &done), "0123456789");
  EXPECT_FALSE(done);
  std::string error;
  decode_all(BodyDecoder::chunked(), {"zz\r\n"}, &done, &error);
  EXPECT_EQ(error, "a bad chunk size: zz");
  decode_all(BodyDecoder::chunked(), {"\r\n"}, &done, &error);
  EXPECT_EQ(error, "a bad chunk size: ");
  EXPECT_EQ(decode_all(BodyDecoder::length(3), {"ab", "cdef"}, &done), "abc");
  EXPECT_TRUE(done);
  EXPECT_EQ(decode_all(BodyDecoder::until_close(), {"ab", "cd"}, &done), "abcd");
  EXPECT_FALSE(done);
}

// Bytes past a body's end are told apart from a body that ends where its piece ends, whatever
// piece they come in: they belong to no answer of ours.
TEST(HttpStream, BodyDecoderTellsBytesPastTheBodysEnd) {
  struct Case {
    const char* what;
    BodyDecoder decoder;
    std::vector<std::string> pieces;
    std::string body;
    bool overran;
  };
  const Case cases[] = {
      {"a length met exactly", BodyDecoder::length(3), {"ab", "c"}, "abc", false},
      {"a length passed in its last piece", BodyDecoder::length(3), {"ab", "cd"}, "abc", true},
      {"a length passed in a later piece", BodyDecoder::length(3), {"abc", "d"}, "abc", true},
      {"no body, and a byte", BodyDecoder::length(0), {"x"}, "", true},
      {"a chunked body ended exactly", BodyDecoder::chunked(), {"2\r\nok\r\n0\r\n", "\r\n"}, "ok", false},
      {"a chunked body with bytes behind it", BodyDecoder::chunked(), {"2\r\nok\r\n0\r\n\r\nH"}, "ok", true},
      {"a chunked body, then a piece", BodyDecoder::chunked(), {"2\r\nok\r\n0\r\n\r\n", "HTTP"}, "ok", true},
      {"a body until the connection ends", BodyDecoder::until_close(), {"ab", "cd"}, "abcd", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BodyDecoder d = c.decoder;
    std::string body;
    for (const auto& piece : c.pieces) ASSERT_TRUE(d.feed(piece, [&](std::string_view b) { body.append(b); }));
    EXPECT_EQ(body, c.body);
    EXPECT_EQ(d.overran(), c.overran);
  }
}

struct Streamed {
  core::Result<remote::http_stream::StreamOutcome> outcome = core::fail("not run");
  std::vector<std::uint16_t> heads;
  std::string body;
};

void stream_into(Streamed& s, const std::string& base, std::chrono::milliseconds idle,
                 std::function<bool()> stop) {
  remote::http_stream::Request r;
  r.base = base;
  r.method = "GET";
  r.path = "/api/events";
  r.idle_limit = idle;
  remote::http_stream::Hooks hooks;
  hooks.should_stop = std::move(stop);
  hooks.on_head = [&](std::uint16_t status) { s.heads.push_back(status); };
  hooks.on_body = [&](std::string_view b) { s.body.append(b); };
  s.outcome = remote::http_stream::read_stream(r, hooks);
}

Streamed stream_from(const std::string& base, std::chrono::milliseconds idle = 45s,
                     std::function<bool()> stop = {}) {
  Streamed s;
  stream_into(s, base, idle, std::move(stop));
  return s;
}

ScriptedServer answering(std::string answer, std::chrono::milliseconds gap = 0ms) {
  return ScriptedServer([answer, gap](int fd) {
    ScriptedServer::read_head(fd);
    if (gap == 0ms) {
      ScriptedServer::write(fd, answer);
      return;
    }
    for (char c : answer) {
      ScriptedServer::write(fd, std::string_view(&c, 1));
      std::this_thread::sleep_for(gap);
    }
  });
}

TEST(HttpStream, ReadsAnswersOfEveryShape) {
  {
    auto server = answering("HTTP/1.1 204 No Content\r\ncontent-length: 0\r\n\r\n");
    auto s = stream_from(server.url());
    ASSERT_TRUE(s.outcome);
    EXPECT_TRUE(std::holds_alternative<Finished>(*s.outcome));
    EXPECT_EQ(s.heads, std::vector<std::uint16_t>{204});
  }
  {  // Chunked wins over a length, byte by byte.
    auto server = answering(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, Chunked\r\nContent-Length: 99\r\n\r\n"
        "4\r\ndata\r\n0\r\n\r\n",
        1ms);
    auto s = stream_from(server.url());
    ASSERT_TRUE(s.outcome) << s.outcome.error().message();
    EXPECT_EQ(s.body, "data");
  }
  {
    auto server = answering(
        "HTTP/1.1 404 Not Found\r\nContent-Type:  application/json \r\n\r\n{\"error\":\"no\"}");
    auto s = stream_from(server.url());
    ASSERT_TRUE(s.outcome);
    ASSERT_TRUE(std::holds_alternative<Refused>(*s.outcome));
    EXPECT_EQ(std::get<Refused>(*s.outcome), (Refused{404, "application/json", "{\"error\":\"no\"}"}));
    EXPECT_TRUE(s.body.empty());
  }
  {  // Cut in the middle of a chunk: the answer simply ends.
    auto server = answering("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\nabc");
    auto s = stream_from(server.url());
    ASSERT_TRUE(s.outcome);
    EXPECT_EQ(s.body, "abc");
  }
  {
    auto server = answering("garbage\r\n\r\n");
    auto s = stream_from(server.url());
    ASSERT_FALSE(s.outcome);
    EXPECT_EQ(s.outcome.error().message(), "not an HTTP answer: garbage");
  }
  {
    auto server = answering("HTTP/1.1 200 OK\r\n");
    auto s = stream_from(server.url());
    ASSERT_FALSE(s.outcome);
    EXPECT_EQ(s.outcome.error().message(), "the host closed the connection before answering");
  }
  {
    auto server = answering("HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'a'));
    auto s = stream_from(server.url());
    ASSERT_FALSE(s.outcome);
    EXPECT_EQ(s.outcome.error().message(), "the host's answer has no end to its headers");
  }
}

// Plain addresses are asked without the HTTP client library: every answer the library would give
// back comes back the same, and an answer cut short is a failure, not a shorter body.
TEST(HttpAgent, PlainAddressesGiveWholeAnswersOfEveryShape) {
  struct Case {
    const char* what;
    std::string method, answer;
    std::size_t limit;
    std::uint16_t status;
    std::string type, body, error;
  };
  const Case cases[] = {
      {"length", "GET", "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 3\r\n\r\nabcdef",
       100, 200, "text/html", "abc", ""},
      {"chunked, after an interim head", "GET",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
       100, 201, "text/plain", "abcde", ""},
      {"until the connection ends", "GET", "HTTP/1.1 500 Oops\r\nContent-Type: application/json\r\n\r\n{\"e\":1}", 100,
       500, "application/json", "{\"e\":1}", ""},
      {"no body for HEAD", "HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n", 100, 200, "text/plain", "", ""},
      {"no body for 204", "DELETE", "HTTP/1.1 204 No Content\r\n\r\n", 100, 204, "text/plain", "", ""},
      {"a length cut short", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", 100, 0, "", "",
       "the host closed the connection before the whole answer"},
      {"a chunk cut short", "GET", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\nabc", 100, 0, "", "",
       "the host closed the connection before the whole answer"},
      {"a stated length over the limit", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 101\r\n\r\n", 100, 0, "", "",
       "the host's answer is larger than 100\u00a0bytes"},
      {"chunks over the limit", "GET", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\n\r\n", 4, 0,
       "", "", "the host's answer is larger than 4\u00a0bytes"},
      {"no answer", "GET", "", 100, 0, "", "", "the host closed the connection before answering"},
      {"not HTTP", "GET", "SSH-2.0-x\r\n\r\n", 100, 0, "", "", "not an HTTP answer: SSH-2.0-x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto server = answering(c.answer);
    remote::http::Agent agent;
    auto r = agent.send(c.method, server.url() + "/x", {}, std::nullopt, std::nullopt, c.limit);
    if (!c.error.empty()) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), c.error);
      // A host that answered, but with an answer that cannot be taken, is never one that did
      // not answer: the views word the two apart.
      const bool answered = c.error != "the host closed the connection before answering";
      EXPECT_EQ(records::is_unreadable_answer(r.error()), answered);
      EXPECT_EQ(records::is_oversized_answer(r.error()), c.error.find("larger than") != std::string::npos);
      continue;
    }
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->content_type, c.type);
    EXPECT_EQ(r->body, c.body);
  }
}

TEST(HttpAgent, PlainRequestsSayWhatTheLibraryWouldAndRefuseTextThatWouldSplitThem) {
  std::string head, host;
  {
    ScriptedServer server([&](int fd) {
      head = ScriptedServer::read_head(fd);
      ScriptedServer::write(fd, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    });
    host = "127.0.0.1:" + std::to_string(server.port());
    remote::http::Agent agent;
    auto r = agent.send("POST", server.url() + "/api/a%20b?x=1#part", {{"user-agent", "other"}}, std::string());
    ASSERT_TRUE(r) << r.error().message();
  }
  EXPECT_EQ(head, "POST /api/a%20b?x=1 HTTP/1.1\r\nHost: " + host +
                      "\r\nuser-agent: other\r\nAccept: */*\r\nContent-Length: 0\r\n\r\n");

  // Refused before anything is sent: nothing listens at port 1.
  remote::http::Agent agent;
  for (const auto& [url, headers] : std::vector<std::pair<std::string, remote::http::Headers>>{
           {"http://127.0.0.1:1/a b", {}},
           {"http://127.0.0.1:1/a\r\nX: y", {}},
           {"http://127.0.0.1:1/a", {{"x", "1\r\nInjected: yes"}}},
           {"http://127.0.0.1:1/a", {{"x:y", "1"}}},
       }) {
    SCOPED_TRACE(url);
    auto r = agent.send("GET", url, headers, std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message().find("Connection refused"), std::string::npos) << r.error().message();
  }
}
// Requests in a row to one host share one connection, also from several threads at once (each
// connection carrying one request at a time).
TEST(HttpAgent, KeepsConnectionsOpenForTheNextRequest) {
  test_support::FakeHost host;
  host.route("POST", "/api/echo", [](const test_support::Request& r) { return test_support::Response::text(r.body); });
  remote::http::Agent agent;
  for (int i = 0; i < 20; ++i) {
    auto r = i % 5 == 4 ? agent.send("POST", host.url() + "/api/echo", {}, std::to_string(i))
                        : agent.send("GET", host.url() + "/api/server", {}, std::nullopt);
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ(r->status, 200);
    if (i % 5 == 4) {
      EXPECT_EQ(r->body, std::to_string(i));
    }
  }
  EXPECT_EQ(host.connections_accepted(), 1u);
  EXPECT_EQ(agent.plain_connects(), 1u);

  constexpr int kThreads = 4;
  std::atomic<int> answered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        const std::string word = std::to_string(t * 100 + i);
        auto r = agent.send("POST", host.url() + "/api/echo", {}, word);
        if (r && r->body == word) ++answered;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(answered.load(), kThreads * 25);
  EXPECT_LE(host.connections_accepted(), std::size_t(kThreads));
}

// The library's streamed requests take their handles from the agent's pool: a stream read to its
// end leaves its connection for the next request; one stopped halfway does not hand the rest of
// its answer to the next.
TEST(HttpAgent, LibraryStreamsReadToTheirEndLeaveTheirConnectionForTheNext) {
  test_support::FakeHost host;
  host.route("GET", "/api/bytes/{n}", [](const test_support::Request& r) {
    return test_support::Response::text(std::string(std::stoul(r.params.at("n")), 'b'));
  });
  remote::http::Agent agent;
  // Stopped once `stop_after` bytes have come (never when 0).
  const auto read = [&](std::size_t n, std::size_t stop_after) {
    std::string body;
    remote::http_stream::Hooks hooks;
    hooks.should_stop = [&] { return stop_after > 0 && body.size() >= stop_after; };
    hooks.on_body = [&](std::string_view b) { body.append(b); };
    auto outcome = agent.stream("GET", host.url() + "/api/bytes/" + std::to_string(n), {}, std::nullopt, 5s, hooks);
    EXPECT_TRUE(outcome && std::holds_alternative<Finished>(*outcome));
    return body;
  };
  for (std::size_t n : {0u, 10u, 300000u}) EXPECT_EQ(read(n, 0), std::string(n, 'b'));
  EXPECT_EQ(host.connections_accepted(), 1u);
  EXPECT_LT(read(8000000, 1).size(), 8000000u);
  EXPECT_EQ(read(5, 0), "bbbbb");
}

// A connection is not asked again once the host has said it ends it, or has ended it: a read
// found on a closed connection is asked again over a fresh one, a write is not (the host may
// have taken it).
TEST(HttpAgent, ConnectionsTheHostEndsAreNotUsedAgain) {
  const std::string kept = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  enum class After { Linger, Close, CloseOnNextRequest };
  struct Case {
    const char* what;
    std::string first_answer;
    After after;
    std::string second_method;
    std::string error;  // of the second request; none: it is answered over a second connection
  };
  const Case cases[] = {
      {"the host says it closes", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok",
       After::Linger, "GET", ""},
      {"an HTTP/1.0 answer", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", After::Linger, "POST", ""},
      {"an answer that ends with its connection", "HTTP/1.1 200 OK\r\n\r\nok", After::Close, "GET", ""},
      {"closed while idle", kept, After::Close, "GET", ""},
      {"closed as a read arrives", kept, After::CloseOnNextRequest, "GET", ""},
      {"closed as a write arrives", kept, After::CloseOnNextRequest, "POST",
       "the host closed the connection before answering"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<int> accepted{0};
    ScriptedServer server(
        [&](int fd) {
          if (++accepted > 1) {
            ScriptedServer::read_head(fd);
            ScriptedServer::write(fd, kept);
            linger_until_closed(fd);
            return;
          }
          ScriptedServer::read_head(fd);
          ScriptedServer::write(fd, c.first_answer);
          if (c.after == After::Linger) linger_until_closed(fd);
          if (c.after == After::CloseOnNextRequest) ScriptedServer::read_head(fd);
        },
        2);
    remote::http::Agent agent;
    auto first = agent.send("GET", server.url() + "/a", {}, std::nullopt, 5s);
    ASSERT_TRUE(first) << first.error().message();
    EXPECT_EQ(first->body, "ok");
    auto second = agent.send(c.second_method, server.url() + "/b", {}, std::nullopt, 5s);
    if (!c.error.empty()) {
      ASSERT_FALSE(second);
      EXPECT_EQ(second.error().message(), c.error);
      EXPECT_EQ(accepted.load(), 1);
      continue;
    }
    ASSERT_TRUE(second) << second.error().message();
    EXPECT_EQ(second->body, "ok");
    EXPECT_EQ(accepted.load(), 2);
    EXPECT_EQ(agent.plain_connects(), 2u);
  }
}

// Bytes a host sends beyond an answer (a body longer than its stated length, a second answer
// nobody asked for, read with the answer or arriving while the connection is idle) are never
// taken for the answer of the next request: the connection is closed, and the next request is
// answered over a fresh one. The kept connection answers a second request with "stale", a fresh
// one with "fresh".
TEST(HttpAgent, BytesBeyondAnAnswerAreNeverTakenForTheNextRequestsAnswer) {
  const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  const std::string stale = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstale";
  struct Case {
    const char* what;
    std::string first_answer;
    std::string while_idle;   // sent once the first answer has been taken, before the second request
    std::string on_second;    // the kept connection's bytes for the second request
    std::string second_method;
  };
  const Case cases[] = {
      {"a body longer than its stated length", ok + "HTTP/1.1", "", stale, "GET"},
      {"a body longer than its stated length, then a write", ok + "xx", "", stale, "POST"},
      {"a second answer in the same write", ok + stale, "", stale, "GET"},
      {"a second answer after a chunked one",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n" + stale, "", stale, "GET"},
      {"a body after an answer that has none", "HTTP/1.1 204 No Content\r\n\r\nok", "", stale, "POST"},
      {"a second answer while the connection is idle", ok, stale, stale, "GET"},
      // The host (or a proxy) slips an answer of its own in ahead of the one asked for.
      {"an answer nobody asked for ahead of ours", ok, "", stale + "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nours",
       "GET"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<int> accepted{0};
    std::atomic<bool> first_taken{false};
    std::atomic<bool> idle_bytes_in{false};
    ScriptedServer server(
        [&](int fd) {
          if (++accepted > 1) {
            ScriptedServer::read_head(fd);
            ScriptedServer::write(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfresh");
            linger_until_closed(fd);
            return;
          }
          ScriptedServer::read_head(fd);
          ScriptedServer::write(fd, c.first_answer);
          if (!c.while_idle.empty()) {
            ASSERT_TRUE(test_support::wait_until([&] { return first_taken.load(); }));
            ScriptedServer::write(fd, c.while_idle);
            // Acknowledged on loopback: the bytes wait in the client's socket.
            ASSERT_TRUE(test_support::wait_until([&] {
              int unacknowledged = -1;
              return ::ioctl(fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
            }));
            idle_bytes_in = true;
          }
          if (ScriptedServer::read_head(fd).empty()) return;
          ScriptedServer::write(fd, c.on_second);
          linger_until_closed(fd);
        },
        2);
    remote::http::Agent agent;
    auto first = agent.send("GET", server.url() + "/a", {}, std::nullopt, 5s);
    ASSERT_TRUE(first) << first.error().message();
    EXPECT_EQ(first->body, c.first_answer.starts_with("HTTP/1.1 204") ? "" : "ok");
    first_taken = true;
    if (!c.while_idle.empty()) {
      ASSERT_TRUE(test_support::wait_until([&] { return idle_bytes_in.load(); }));
    }
    auto second = agent.send(c.second_method, server.url() + "/b", {}, std::nullopt, 5s);
    ASSERT_TRUE(second) << second.error().message();
    EXPECT_EQ(second->body, "fresh");
    EXPECT_EQ(accepted.load(), 2);
    EXPECT_EQ(agent.plain_connects(), 2u);
  }
}

// A streamed request says "Connection: close" and has a connection of its own, even when the
// host answered the last one whole and would have kept its connection for another request.
TEST(HttpStream, EveryCallHasAConnectionOfItsOwn) {
  const std::string kept = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  std::atomic<int> accepted{0};
  std::mutex heads_lock;
  std::vector<std::string> heads;
  ScriptedServer server(
      [&](int fd) {
        ++accepted;
        auto head = ScriptedServer::read_head(fd);
        {
          std::lock_guard lock(heads_lock);
          heads.push_back(head);
        }
        ScriptedServer::write(fd, kept);
        // A host that keeps the connection: a second request on it would be answered too.
        if (ScriptedServer::read_head(fd).empty()) return;
        ScriptedServer::write(fd, kept);
        linger_until_closed(fd);
      },
      3);
  for (const char* method : {"GET", "GET", "POST"}) {
    SCOPED_TRACE(method);
    remote::http_stream::Request r;
    r.base = server.url();
    r.method = method;
    r.path = "/stream";
    std::string body;
    remote::http_stream::Hooks hooks;
    hooks.on_body = [&](std::string_view b) { body.append(b); };
    auto outcome = remote::http_stream::read_stream(r, hooks);
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_TRUE(std::holds_alternative<Finished>(*outcome));
    EXPECT_EQ(body, "ok");
  }
  EXPECT_EQ(accepted.load(), 3);
  std::lock_guard lock(heads_lock);
  ASSERT_EQ(heads.size(), 3u);
  for (const auto& head : heads) EXPECT_NE(head.find("\r\nConnection: close\r\n"), std::string::npos) << head;
}

TEST(HttpStream, IdleLimitAndStopCheck) {
  {  // Silence after the head.
    ScriptedServer server([](int fd) {
      ScriptedServer::read_head(fd);
      ScriptedServer::write(fd, "HTTP/1.1 200 OK\r\n\r\n");
      linger_until_closed(fd);
    });
    auto s = stream_from(server.url(), 750ms);
    ASSERT_FALSE(s.outcome);
    EXPECT_EQ(s.outcome.error().message(), "the host stopped answering");
  }
  {  // A byte after each tick that brought nothing: no silence reaches the limit, though the whole
     // answer takes longer than it.
    std::atomic<int> server_fd = -1;
    std::atomic<bool> all_read = false;
    ScriptedServer server([&](int fd) {
      ScriptedServer::read_head(fd);
      ScriptedServer::write(fd, "HTTP/1.1 200 OK\r\n\r\n");
      server_fd = fd;
      (void)test_support::wait_until([&] { return all_read.load(); });
    });
    const std::string trickle = "abcd";
    std::size_t sent = 0, seen = 0;
    Streamed s;
    // The stream looks at the stop check before each read: finding nothing new since its last look,
    // it has just waited a tick in vain.
    stream_into(s, server.url(), 500ms, [&] {
      if (s.body.size() == seen && server_fd >= 0 && sent < trickle.size())
        ScriptedServer::write(server_fd, std::string_view(&trickle[sent++], 1));
      seen = s.body.size();
      if (s.body == trickle) all_read = true;
      return false;
    });
    ASSERT_TRUE(s.outcome) << s.outcome.error().message();
    EXPECT_EQ(s.body, trickle);
  }
  {
    std::atomic<bool> stop = false;
    ScriptedServer server([&](int fd) {
      ScriptedServer::read_head(fd);
      ScriptedServer::write(fd, "HTTP/1.1 200 OK\r\n\r\nx");
      stop = true;
      linger_until_closed(fd);
    });
    auto s = stream_from(server.url(), 45s, [&] { return stop.load(); });
    ASSERT_TRUE(s.outcome);
    EXPECT_TRUE(std::holds_alternative<Finished>(*s.outcome));
  }
}

// One call to a host that takes the request and says nothing until the client goes (or long
// after), abandoned while it waits; then one more call. Ends the process: 0 when the waiting call
// failed before the host gave up and the later one failed too.
using HostCall = std::function<bool(const std::string& url)>;  // true when the call failed
[[noreturn]] void abandon_while_waiting(const HostCall& call) {
  std::atomic<bool> asked = false;
  std::atomic<bool> gave_up = false;
  ScriptedServer server([&](int fd) {
    ScriptedServer::read_head(fd);
    asked = true;
    char buf[256];
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
    gave_up = true;
  });
  std::atomic<bool> failed = false;
  std::thread caller([&] { failed = call(server.url()); });
  const bool waiting = test_support::wait_until([&] { return asked.load(); });
  remote::http_stream::abandon_calls();
  caller.join();
  const bool ended_early = failed && !gave_up;
  const bool refused_after = call(server.url());
  std::_Exit(waiting && ended_early && refused_after ? 0 : 1);
}

// A quitting program ends the calls a silent host holds, and every later call fails at once.
// It cannot be undone, so each case runs in a child process of its own.
TEST(HttpAbandon, EndsCallsInFlightAndRefusesNewOnes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    HostCall call;
  };
  const std::vector<Case> cases = {
      {"whole answer",
       [](const std::string& url) {
         remote::http::Agent agent;
         return !agent.send("GET", url + "/api/conversations", {}, std::nullopt, 45s);
       }},
      {"streamed answer", [](const std::string& url) { return !stream_from(url, 45s).outcome; }},
  };
  for (const auto& c : cases) EXPECT_EXIT(abandon_while_waiting(c.call), ::testing::ExitedWithCode(0), "") << c.name;
}

TEST(HttpStream, FollowsTheFakeHostsEventStream) {
  test_support::FakeHost host;
  Streamed s;
  const auto until = std::chrono::steady_clock::now() + 10s;
  // The stop check runs on the reading thread, so it may look at what arrived.
  std::thread reader([&] {
    stream_into(s, host.url(), 45s,
                [&] { return !s.body.empty() || std::chrono::steady_clock::now() > until; });
  });
  const bool listening = test_support::wait_until([&] { return host.event_listeners() > 0; });
  if (listening) host.publish_event(R"({"type":"changed","topic":"tabs"})");
  reader.join();
  ASSERT_TRUE(listening) << "the stream never listened";
  ASSERT_TRUE(s.outcome) << s.outcome.error().message();
  EXPECT_EQ(s.heads, std::vector<std::uint16_t>{200});
  EXPECT_EQ(s.body, "data: {\"type\":\"changed\",\"topic\":\"tabs\"}\n\n");
}

}  // namespace
