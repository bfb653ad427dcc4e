#include "client/trust_store.h"

namespace client {

// OpenSSL's default paths are the system's trust anchors here.
base::Status AddSystemTrust(SSL_CTX* /*ctx*/) { return {}; }

}  // namespace client
