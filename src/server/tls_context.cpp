/*
 * Builds the server's TLS context from a certificate chain and a private key, both read from
 * files. Protocol and cipher limits come first, then the chain, then the key, since the last check
 * compares the key with the certificate already loaded. A passphrase is fetched only if the key's
 * decoder asks for one. A context is returned only when key and certificate match.
 */
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/ui.h>

#include <cstring>
#include <memory>

#include "server/tls_server.h"

namespace server {

namespace {

// TLS 1.2 offers only suites with authenticated encryption and forward
// secrecy; TLS 1.3 has nothing else.
constexpr const char* kTls12Ciphers = "ECDHE+AESGCM:ECDHE+CHACHA20";

std::string sslErrors() {
  char buf[256] = "";
  ERR_error_string_n(ERR_peek_last_error(), buf, sizeof buf);
  // OpenSSL queues errors per thread; entries left behind could be taken for the failure of a
  // later TLS call.
  ERR_clear_error();
  return buf;
}

// Asks on the terminal, without echo.
std::string askTerminal(const std::string& keyFile) {
  char buf[1024] = "";
  const std::string prompt = "Passphrase für " + keyFile + ": ";
  // Nonzero means the prompt failed or was cancelled; the empty answer then goes to the decoder
  // like any other.
  if (EVP_read_pw_string(buf, sizeof buf, prompt.c_str(), 0) != 0) return "";
  std::string out(buf);
  // A plain memset could be optimised away here, as buf is not read again.
  OPENSSL_cleanse(buf, sizeof buf);
  return out;
}

// The passphrase callback's state: the source is asked once, however often
// the decoder asks us.
struct Passphrase {
  PassphraseSource source;
  std::optional<std::string> answer;
};

int passphraseCallback(char* buf, int size, int /*rwflag*/, void* user) {
  auto* p = static_cast<Passphrase*>(user);
  if (!p->answer) p->answer = p->source();
  // The decoder goes by the returned length, so no terminator is written; an answer longer than
  // size is cut.
  const size_t n = std::min(p->answer->size(), static_cast<size_t>(size));
  std::memcpy(buf, p->answer->data(), n);
  return static_cast<int>(n);
}

}  // namespace

base::Result<std::shared_ptr<asio::ssl::context>> MakeTlsContext(const std::string& certFile,
                                                                 const std::string& keyFile,
                                                                 PassphraseSource passphrase) {
  auto ctx = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
  SSL_CTX* native = ctx->native_handle();
  SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
  SSL_CTX_set_options(native, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  // Idle connections give their read and write buffers back.
  SSL_CTX_set_mode(native, SSL_MODE_RELEASE_BUFFERS);
  if (SSL_CTX_set_cipher_list(native, kTls12Ciphers) != 1) {
    return base::Error(base::ErrorCode::kTls, "Cipher-Suiten: " + sslErrors());
  }
  asio::error_code ec;
  ctx->use_certificate_chain_file(certFile, ec);
  if (ec) {
    return base::Error(base::ErrorCode::kTls, "Zertifikat " + certFile + ": " + ec.message());
  }
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(keyFile.c_str(), "r"), BIO_free);
  if (!bio) return base::Error(base::ErrorCode::kTls, "Schlüssel " + keyFile + ": " + sslErrors());
  Passphrase pass{passphrase ? std::move(passphrase) : [keyFile] { return askTerminal(keyFile); },
                  std::nullopt};
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      PEM_read_bio_PrivateKey(bio.get(), nullptr, passphraseCallback, &pass), EVP_PKEY_free);
  // An unencrypted key never triggers the callback and leaves no answer. Wiping comes before the
  // error returns, so a failed decode is covered too.
  if (pass.answer) OPENSSL_cleanse(pass.answer->data(), pass.answer->size());
  if (!key) return base::Error(base::ErrorCode::kTls, "Schlüssel " + keyFile + ": " + sslErrors());
  // The context takes its own reference to the key, so ours can be freed on return.
  if (SSL_CTX_use_PrivateKey(native, key.get()) != 1 || SSL_CTX_check_private_key(native) != 1) {
    ERR_clear_error();
    return base::Error(base::ErrorCode::kTls, "Schlüssel passt nicht zum Zertifikat");
  }
  return ctx;
}

}  // namespace server
