// The system's own trust anchors, where they are not files that OpenSSL
// reads by itself.
#pragma once

#include <openssl/ssl.h>

#include "base/result.h"

namespace client {

// Adds the system's trusted root certificates to ctx's store, beside those
// OpenSSL loads from its default paths (SSL_CERT_FILE, SSL_CERT_DIR). On
// systems whose trust anchors are such files, adds nothing.
base::Status AddSystemTrust(SSL_CTX* ctx);

}  // namespace client
