#include "client/tls_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "client/tls.h"

namespace client_test {

namespace {

int listenLoopback(int* port, int backlog = 16) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&sa), len) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    ADD_FAILURE() << "cannot listen on loopback";
  }
  *port = ntohs(sa.sin_port);
  return fd;
}

}  // namespace

Certificate MakeCertificate(const std::vector<std::string>& dns, const std::vector<std::string>& ips) {
  client::InitTls();
  static std::atomic<long> serial{1};
  Certificate c;
  c.key.reset(EVP_EC_gen("P-256"), EVP_PKEY_free);
  c.cert.reset(X509_new(), X509_free);
  X509* x = c.cert.get();
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
  X509_set_pubkey(x, c.key.get());
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("poker test server"), -1, -1, 0);
  X509_set_issuer_name(x, name);

  std::string san;
  for (const auto& d : dns) san += (san.empty() ? "" : ",") + std::string("DNS:") + d;
  for (const auto& ip : ips) san += (san.empty() ? "" : ",") + std::string("IP:") + ip;
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  X509V3_set_ctx(&v3, x, x, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, san},
                            std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value.c_str());
    EXPECT_NE(ext, nullptr) << value;
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  EXPECT_GT(X509_sign(x, c.key.get(), EVP_sha256()), 0);

  BIO* mem = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(mem, x);
  char* data = nullptr;
  const long n = BIO_get_mem_data(mem, &data);
  c.pem.assign(data, static_cast<size_t>(n));
  BIO_free(mem);
  return c;
}

void TrustOnly(const Certificate& cert) {
  static std::atomic<int> counter{0};
  const std::string path = ::testing::TempDir() + "poker-trust-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter++) + ".pem";
  std::ofstream(path) << cert.pem;
  ::setenv("SSL_CERT_FILE", path.c_str(), 1);
}

TlsPeer::~TlsPeer() {
  SSL_free(ssl_);
  if (fd_ >= 0) ::close(fd_);
}

bool TlsPeer::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    size_t n = 0;
    if (SSL_write_ex(ssl_, bytes.data(), bytes.size(), &n) != 1) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

std::optional<std::string> TlsPeer::ReadLine() {
  for (;;) {
    if (const size_t nl = buf_.find('\n'); nl != std::string::npos) {
      std::string line = buf_.substr(0, nl);
      buf_.erase(0, nl + 1);
      return line;
    }
    char chunk[4096];
    size_t n = 0;
    if (SSL_read_ex(ssl_, chunk, sizeof chunk, &n) != 1) {
      ERR_clear_error();
      return std::nullopt;
    }
    buf_.append(chunk, n);
  }
}

std::string TlsPeer::ServerName() const {
  const char* name = SSL_get_servername(ssl_, TLSEXT_NAMETYPE_host_name);
  return name != nullptr ? name : "";
}

void TlsPeer::CloseNotify() {
  SSL_shutdown(ssl_);
  CloseTcp();
}

void TlsPeer::CloseTcp() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TlsPeer::Reset() {
  linger l{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  CloseTcp();
}

TlsServer::TlsServer(const Certificate& cert) {
  client::InitTls();
  listen_fd_ = listenLoopback(&port_);
  ctx_ = SSL_CTX_new(TLS_server_method());
  EXPECT_EQ(SSL_CTX_use_certificate(ctx_, cert.cert.get()), 1);
  EXPECT_EQ(SSL_CTX_use_PrivateKey(ctx_, cert.key.get()), 1);
}

TlsServer::~TlsServer() {
  SSL_CTX_free(ctx_);
  ::close(listen_fd_);
}

std::string TlsServer::Addr() const { return "127.0.0.1:" + std::to_string(port_); }

std::unique_ptr<TlsPeer> TlsServer::Accept(std::chrono::milliseconds wait) {
  pollfd p{listen_fd_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) != 1) return nullptr;
  const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return nullptr;
  // A test that goes wrong must not hang here.
  timeval limit{20, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  SSL* ssl = SSL_new(ctx_);
  BIO* bio = client::NewSocketBio(fd);  // no SIGPIPE on this side either
  SSL_set_bio(ssl, bio, bio);
  auto peer = std::make_unique<TlsPeer>(fd, ssl);
  if (SSL_accept(ssl) != 1) {
    ERR_clear_error();
    return nullptr;
  }
  return peer;
}

SilentListener::SilentListener(Kind kind) {
  if (kind == kNeverSpeaks) {
    fd_ = listenLoopback(&port_);
    return;
  }
  // A queue of one, taken by a connection of our own: later SYNs are dropped.
  fd_ = listenLoopback(&port_, 0);
  filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(static_cast<uint16_t>(port_));
  EXPECT_EQ(::connect(filler_, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
}

SilentListener::~SilentListener() {
  if (filler_ >= 0) ::close(filler_);
  ::close(fd_);
}
std::string SilentListener::Addr() const { return "127.0.0.1:" + std::to_string(port_); }

}  // namespace client_test
