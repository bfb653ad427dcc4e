// The socket BIO: Windows raises no signal on a closed connection, so
// OpenSSL's own serves.
#include <openssl/bio.h>

#include "client/tls.h"

namespace client {

BIO* NewSocketBio(int fd) {
  InitTls();
  return BIO_new_socket(fd, BIO_NOCLOSE);
}

}  // namespace client
