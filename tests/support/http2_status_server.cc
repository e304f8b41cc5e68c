/*
 * Answers HTTP/2 requests over TLS from one background thread that takes connections one at a
 * time. run() accepts a socket and hands it to serve(), which completes the handshake, checks the
 * client preface, sends SETTINGS and then handles frames until the peer leaves or a stop is
 * signalled. Each HEADERS frame gets the fixed status, without its header block being decoded. The
 * destructor's byte in the stop pipe is never read, so the pipe stays readable and ends both a
 * waiting Connection and the accept loop.
 */
#include "tests/support/http2_status_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_certificate.h"

namespace test {
namespace {

constexpr std::string_view kPreface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";
constexpr std::uint8_t kData = 0x0, kHeaders = 0x1, kSettings = 0x4, kPing = 0x6, kGoAway = 0x7;
// Flag bits depend on the frame type: 0x1 is ACK on SETTINGS and PING but END_STREAM on HEADERS.
constexpr std::uint8_t kAck = 0x1, kEndStream = 0x1, kEndHeaders = 0x4;

struct SslFree {
  void operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
  void operator()(SSL* p) const { SSL_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, SslFree>;

int select_h2(SSL*, const unsigned char** out, unsigned char* outlen, const unsigned char* in,
              unsigned int inlen, void*) {
  // ALPN names carry a length prefix, hence the leading 2. Static storage keeps the selected name
  // valid after the callback returns.
  static const unsigned char kH2[] = {2, 'h', '2'};
  unsigned char* selected = nullptr;
  if (SSL_select_next_proto(&selected, outlen, kH2, sizeof kH2, in, inlen) != OPENSSL_NPN_NEGOTIATED) {
    return SSL_TLSEXT_ERR_ALERT_FATAL;
  }
  *out = selected;
  return SSL_TLSEXT_ERR_OK;
}

// The context takes its own references to the certificate and key, so the local owners may free
// theirs on return.
Owned<SSL_CTX> make_context() {
  const auto& certificate = TestCertificate::shared();
  Owned<SSL_CTX> ctx(SSL_CTX_new(TLS_server_method()));
  Owned<BIO> cert_bio(
      BIO_new_mem_buf(certificate.cert_pem.data(), static_cast<int>(certificate.cert_pem.size())));
  Owned<X509> cert(PEM_read_bio_X509(cert_bio.get(), nullptr, nullptr, nullptr));
  Owned<BIO> key_bio(
      BIO_new_mem_buf(certificate.key_pem.data(), static_cast<int>(certificate.key_pem.size())));
  Owned<EVP_PKEY> key(PEM_read_bio_PrivateKey(key_bio.get(), nullptr, nullptr, nullptr));
  if (!ctx || !cert || !key || SSL_CTX_use_certificate(ctx.get(), cert.get()) != 1 ||
      SSL_CTX_use_PrivateKey(ctx.get(), key.get()) != 1) {
    throw std::runtime_error("HTTP/2 stand-in: TLS set-up failed");
  }
  SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
  SSL_CTX_set_alpn_select_cb(ctx.get(), select_h2, nullptr);
  return ctx;
}

// Prepends the 9-byte header, big-endian: 24-bit length, type, flags and 31-bit stream id. A
// 17-byte HEADERS payload on stream 1 with flags 0x5 starts 00 00 11 01 05 00 00 00 01.
std::string frame(std::uint8_t type, std::uint8_t flags, std::uint32_t stream, const std::string& payload) {
  std::string f;
  const auto n = payload.size();
  f += static_cast<char>((n >> 16) & 0xFF);
  f += static_cast<char>((n >> 8) & 0xFF);
  f += static_cast<char>(n & 0xFF);
  f += static_cast<char>(type);
  f += static_cast<char>(flags);
  f += static_cast<char>((stream >> 24) & 0x7F);
  f += static_cast<char>((stream >> 16) & 0xFF);
  f += static_cast<char>((stream >> 8) & 0xFF);
  f += static_cast<char>(stream & 0xFF);
  return f + payload;
}

// ":status" as a literal header field without indexing, name from the
// static table (index 8), then "content-type: text/html" likewise (31).
std::string status_block(int status) {
  // For 413 the field is 08 03 followed by the characters "413": index 8, length 3, plain text.
  const std::string code = std::to_string(status);
  std::string block;
  block += static_cast<char>(0x08);
  block += static_cast<char>(code.size());
  block += code;
  // Index 31 does not fit the 4-bit prefix: 15 fills it, and the remaining 16 goes in the next
  // byte.
  block += static_cast<char>(0x0F);
  block += static_cast<char>(31 - 15);
  const std::string type = "text/html";
  block += static_cast<char>(type.size());
  block += type;
  return block;
}

// Borrows the SSL object and both descriptors, so it must not outlive them; serve() and run()
// release them.
class Connection {
 public:
  Connection(SSL* ssl, int fd, int stop_fd) : ssl_(ssl), fd_(fd), stop_fd_(stop_fd) {}

  // Reads exactly n bytes; false on close, error or stop.
  bool read(std::string& out, std::size_t n) {
    out.clear();
    while (out.size() < n) {
      // Bytes OpenSSL has already decrypted no longer show up in poll(), so waiting while some are
      // pending could stall.
      if (SSL_pending(ssl_) == 0 && !wait_readable()) return false;
      char buf[16384];
      // Capped at what is still missing, so the start of the next frame stays in OpenSSL for the
      // next read.
      const int want = static_cast<int>(std::min(sizeof buf, n - out.size()));
      const int got = SSL_read(ssl_, buf, want);
      if (got <= 0) {
        const int err = SSL_get_error(ssl_, got);
        if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) continue;
        return false;
      }
      out.append(buf, static_cast<std::size_t>(got));
    }
    return true;
  }

  bool write(const std::string& bytes) {
    return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) > 0;
  }

 private:
  bool wait_readable() {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    while (true) {
      const int r = ::poll(fds, 2, 1000);
      if (r < 0) return false;
      // Checked before the socket, so a stop wins when both are ready. A timeout merely polls
      // again.
      if (fds[1].revents) return false;
      if (fds[0].revents) return true;
    }
  }

  SSL* ssl_;
  int fd_;
  int stop_fd_;
};

}  // namespace

Http2StatusServer::Http2StatusServer(int status) : status_(status) {
  if (::pipe(stop_pipe_) != 0) throw std::runtime_error("pipe");
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 8) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    throw std::runtime_error("HTTP/2 stand-in: cannot listen");
  }
  // The bind asked for port 0; getsockname() has since filled in the port the system chose.
  port_ = ntohs(addr.sin_port);
  // Started last, because run() uses the listening socket and the stop pipe at once.
  thread_ = std::thread([this] { run(); });
}

Http2StatusServer::~Http2StatusServer() {
  const char stop = 1;
  [[maybe_unused]] auto n = ::write(stop_pipe_[1], &stop, 1);
  // The thread still polls these descriptors, so they are closed only after it has ended.
  thread_.join();
  ::close(listen_fd_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

void Http2StatusServer::run() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 || fds[1].revents) return;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    serve(fd);
    ::close(fd);
  }
}

void Http2StatusServer::serve(int fd) {
  // An exception leaving the thread function would terminate the process; here a failure in
  // make_context() ends just this connection.
  try {
    auto ctx = make_context();
    Owned<SSL> ssl(SSL_new(ctx.get()));
    SSL_set_fd(ssl.get(), fd);
    if (SSL_accept(ssl.get()) != 1) return;
    Connection conn(ssl.get(), fd, stop_pipe_[0]);
    std::string bytes;
    if (!conn.read(bytes, kPreface.size()) || bytes != kPreface) return;
    if (!conn.write(frame(kSettings, 0, 0, ""))) return;
    for (;;) {
      std::string head;
      if (!conn.read(head, 9)) return;
      // Going through unsigned char stops bytes from 0x80 up being sign-extended and spoiling the
      // shifts below.
      const auto u = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(head[i])); };
      const std::uint32_t length = (u(0) << 16) | (u(1) << 8) | u(2);
      const std::uint8_t type = static_cast<std::uint8_t>(u(3));
      const std::uint8_t flags = static_cast<std::uint8_t>(u(4));
      const std::uint32_t stream = ((u(5) & 0x7F) << 24) | (u(6) << 16) | (u(7) << 8) | u(8);
      std::string payload;
      // Consumed whatever the frame type, so that the next 9 bytes are again a header. A zero
      // length succeeds at once.
      if (!conn.read(payload, length)) return;
      if (type == kSettings && !(flags & kAck)) {
        if (!conn.write(frame(kSettings, kAck, 0, ""))) return;
      } else if (type == kPing && !(flags & kAck)) {
        // A PING acknowledgement has to carry the same payload back.
        if (!conn.write(frame(kPing, kAck, 0, payload))) return;
      } else if (type == kHeaders) {
        // The request body that may follow is never read: the status is the whole answer.
        // Counted before it is sent: the client may read it before this thread runs on.
        ++answered_;
        // END_STREAM on the headers closes the reply with no body or trailers, so no gRPC status
        // can follow.
        if (!conn.write(frame(kHeaders, kEndHeaders | kEndStream, stream, status_block(status_)))) return;
      } else if (type == kGoAway) {
        return;
      } else if (type == kData) {
        // Ignored, like the request it belongs to.
      }
    }
  } catch (...) {
  }
}

}  // namespace test
