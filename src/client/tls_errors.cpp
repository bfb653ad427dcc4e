// OpenSSL start-up and error texts.
#include <openssl/err.h>

#include "client/tls.h"

namespace client {

void InitTls() {
  // The function-local static makes the set-up run once, even when several threads arrive here
  // together.
  static const bool initialised = [] {
    return OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT | OPENSSL_INIT_LOAD_SSL_STRINGS |
                                OPENSSL_INIT_LOAD_CRYPTO_STRINGS,
                            nullptr) == 1;
  }();
  (void)initialised;
}

std::string TakeSslErrors() {
  std::string text;
  // ERR_get_error removes what it returns, so the loop leaves this thread's queue empty and later
  // failures report no stale reasons.
  while (const unsigned long e = ERR_get_error()) {
    const char* reason = ERR_reason_error_string(e);
    std::string one = reason != nullptr ? reason : "error " + std::to_string(ERR_GET_REASON(e));
    if (text.find(one) != std::string::npos) continue;
    if (!text.empty()) text += ": ";
    text += one;
  }
  return text;
}

}  // namespace client
