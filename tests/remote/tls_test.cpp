// Connections over TLS to a server whose certificate no trusted root signed: both the websocket
// client and the HTTP client must refuse it and say why.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/text.hpp"
#include "remote/http.hpp"
#include "remote/ws.hpp"

namespace {

using namespace std::chrono_literals;

// A loopback TLS server with a certificate made for 127.0.0.1 and signed by itself. It runs the
// server side of each handshake and then hangs up.
class SelfSignedServer {
 public:
  // Builds the key, certificate, context and listening socket in that order, and starts the thread
  // last, since serve() reads ctx_ and fd_ from its first turn.
  SelfSignedServer() {
    key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    cert_ = X509_new();
    // X.509 counts versions from zero, so 2 means version 3, the one that may carry extensions
    // such as the address added below.
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
    // Valid from a minute ago for one hour, so a small clock step or an expired date can't be what
    // the client refuses.
    X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(cert_, name);
    // The name matches, so the only fault left is the missing chain of trust.
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert_, cert_, nullptr, nullptr, 0);
    // An IP address is matched against the alternative names, so the CN alone would not do.
    // X509_add_ext stores a copy, which is why ext is freed here.
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1")) {
      X509_add_ext(cert_, ext, -1);
      X509_EXTENSION_free(ext);
    }
    // The signature covers all the fields above, so it has to come after the last change to the
    // certificate.
    X509_sign(cert_, key_, EVP_sha256());

    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, cert_);
    SSL_CTX_use_PrivateKey(ctx_, key_);

    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    // The port was left at zero, so the kernel picked a free one. Reading it back here is what
    // gives address() a port to connect to.
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~SelfSignedServer() {
    // The thread uses fd_ and ctx_ until it ends, so it is joined before either is released. An
    // idle thread sees the flag within one 50 ms poll.
    stop_ = true;
    thread_.join();
    ::close(fd_);
    SSL_CTX_free(ctx_);
    X509_free(cert_);
    EVP_PKEY_free(key_);
  }
  SelfSignedServer(const SelfSignedServer&) = delete;
  SelfSignedServer& operator=(const SelfSignedServer&) = delete;

  std::string address(std::string_view scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      // SSL_accept blocks on this socket. The limit ends a read from a client that sends nothing,
      // which would otherwise hold up the join in the destructor.
      timeval limit{5, 0};
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, c);
      SSL_accept(ssl);  // the client refuses the certificate: this fails, as it should
      SSL_free(ssl);
      // A failed handshake leaves entries in this thread's OpenSSL error queue, and they must not
      // be taken for errors of the next connection.
      ERR_clear_error();
      ::close(c);
    }
  }

  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
  SSL_CTX* ctx_ = nullptr;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(Tls, AWebsocketToAServerWithAnUntrustedCertificateFailsSayingWhy) {
  SelfSignedServer server;
  const auto started = std::chrono::steady_clock::now();
  auto ws = remote::ws::connect(server.address("wss") + "/api/panes/p1/shell?cols=80&rows=24",
                                {{"authorization", "Bearer secret"}}, {}, 5s);
  ASSERT_FALSE(ws) << "a self-signed certificate is not trusted";
  EXPECT_TRUE(core::icontains_ascii(ws.error().message(), "certificate verify failed")) << ws.error().message();
  // The limit given to connect is 5 s, so ending under 4 s shows that the certificate ended the
  // attempt and not the timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s) << "refused at once, not at the time limit";
}

TEST(Tls, AnHttpsRequestToAServerWithAnUntrustedCertificateFailsSayingWhy) {
  SelfSignedServer server;
  remote::http::Agent agent;
  auto answer = agent.send("GET", server.address("https") + "/api/server", {}, std::nullopt, 5000ms);
  ASSERT_FALSE(answer) << "a self-signed certificate is not trusted";
  EXPECT_TRUE(core::icontains_ascii(answer.error().message(), "certificate")) << answer.error().message();
}

}  // namespace
