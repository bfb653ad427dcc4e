// The client side of the TLS handshake: context, server name checks, and the
// handshake itself on a non-blocking socket, bounded by a deadline.
#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <string>

#include "client/socket_ops.h"
#include "client/tls.h"
#include "client/trust_store.h"

namespace client {

namespace {

base::Error tlsError(std::string_view text) {
  return base::Error(base::ErrorCode::kTls, "tls: " + std::string(text));
}

// The parser only reads the text and does no name lookup, so anything but a literal IPv4 or IPv6
// address comes back null and counts as a host name.
bool isIpLiteral(const std::string& host) {
  ASN1_OCTET_STRING* ip = a2i_IPADDRESS(host.c_str());
  if (ip == nullptr) return false;
  ASN1_OCTET_STRING_free(ip);
  return true;
}

// Sets up the names the server's certificate must carry: SNI and the host
// check for a name; the address check, and no SNI, for an IP literal.
base::Status setServerName(SSL* ssl, const TlsSettings& settings) {
  const std::string& name = settings.serverName;
  // NewTlsContext refuses an empty name when verify is set, so with the same settings this is the
  // unchecked case: no SNI and no name to match.
  if (name.empty()) return {};
  if (isIpLiteral(name)) {
    if (settings.verify && X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), name.c_str()) != 1) {
      return tlsError("cannot check the address " + name + ": " + TakeSslErrors());
    }
    return {};
  }
  if (SSL_set_tlsext_host_name(ssl, name.c_str()) != 1) {
    return tlsError("cannot use the server name " + name + ": " + TakeSslErrors());
  }
  // This only records the expected name. The comparison happens inside SSL_connect as part of
  // certificate verification, so it has to be set before the handshake starts.
  if (settings.verify && SSL_set1_host(ssl, name.c_str()) != 1) {
    return tlsError("cannot check the server name " + name + ": " + TakeSslErrors());
  }
  return {};
}

// code and sys must be taken right after the failed SSL_connect, since later calls can overwrite
// the socket error. A syscall failure with an empty queue and sys 0 means the peer ended the
// connection.
base::Error handshakeError(SSL* ssl, int code, int sys) {
  std::string text = "handshake failed: ";
  std::string reasons = TakeSslErrors();
  if (code == SSL_ERROR_SYSCALL && reasons.empty()) {
    text += sys != 0 ? SocketErrorText(sys) : "the server closed the connection";
  } else {
    text += reasons.empty() ? "error " + std::to_string(code) : reasons;
  }
  const long verify = SSL_get_verify_result(ssl);
  if (verify != X509_V_OK) {
    text += " (";
    text += X509_verify_cert_error_string(verify);
    text += ")";
  }
  return tlsError(text);
}

}  // namespace

base::Result<SslCtxPtr> NewTlsContext(const TlsSettings& settings) {
  InitTls();
  // Without a name, a trusted certificate issued for some other host would pass, so this
  // combination is refused before a context is built.
  if (settings.verify && settings.serverName.empty()) {
    return tlsError(
        "no server name to check the certificate against: give the address with a host name "
        "or turn certificate checking off");
  }
  ERR_clear_error();
  SslCtxPtr ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) return tlsError("cannot create the context: " + TakeSslErrors());
  if (SSL_CTX_set_min_proto_version(ctx.get(), settings.minVersion) != 1) {
    return tlsError("unsupported minimum version " + std::to_string(settings.minVersion));
  }
  // A server that drops TCP without close_notify at a record boundary ends
  // the input like a clean close. Renegotiation is refused.
  SSL_CTX_set_options(ctx.get(), SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION);
  if (settings.verify) {
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_set_default_verify_paths(ctx.get()) != 1) {
      return tlsError("cannot load the trusted certificates: " + TakeSslErrors());
    }
    if (auto added = AddSystemTrust(ctx.get()); !added) return added.error();
  } else {
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_NONE, nullptr);
  }
  return ctx;
}

base::Result<std::unique_ptr<Stream>> TlsHandshake(SSL_CTX* ctx, UniqueFd fd,
                                                   const TlsSettings& settings, Deadline deadline) {
  // Takes over fd: on an early return it is closed, on success it moves into the stream. The
  // socket must already be non-blocking, or SSL_connect could block past the deadline.
  ERR_clear_error();
  SslPtr ssl(SSL_new(ctx));
  if (!ssl) return tlsError("cannot create the session: " + TakeSslErrors());
  BIO* bio = NewSocketBio(fd.get());
  if (bio == nullptr) return tlsError("cannot create the socket BIO: " + TakeSslErrors());
  // Passing one BIO for both directions hands over its single reference, so it must not be freed
  // here. The descriptor itself still belongs to fd.
  SSL_set_bio(ssl.get(), bio, bio);
  if (auto named = setServerName(ssl.get(), settings); !named) return named.error();

  for (;;) {
    // SSL_get_error also looks at the thread's error queue, so a leftover entry could turn a plain
    // WANT_READ into a failure.
    ERR_clear_error();
    const int rc = SSL_connect(ssl.get());
    if (rc == 1) break;
    const int code = SSL_get_error(ssl.get(), rc);
    const int sys = LastSocketErrorCode();
    if (code != SSL_ERROR_WANT_READ && code != SSL_ERROR_WANT_WRITE) {
      return handshakeError(ssl.get(), code, sys);
    }
    // The remaining time is worked out anew in each round, so a server that sends its handshake in
    // small pieces cannot stretch the total beyond the deadline.
    const base::Result<bool> ready =
        WaitSocket(fd.get(), code == SSL_ERROR_WANT_WRITE, MsUntil(deadline));
    if (!ready) return tlsError(ready.error().text());
    if (!*ready) return base::Error(base::ErrorCode::kTimeout, "tls: handshake timed out");
  }
  return NewTlsStream(std::move(fd), std::move(ssl));
}

}  // namespace client
