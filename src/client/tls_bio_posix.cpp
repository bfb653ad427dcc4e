// The socket BIO without SIGPIPE.
#include <openssl/bio.h>
#include <sys/socket.h>

#include <cerrno>

#include "client/tls.h"

namespace client {

namespace {

int sendNoSignal(BIO* bio, const char* data, int len) {
  int fd = -1;
  BIO_get_fd(bio, &fd);
  // BIO_sock_should_retry looks at errno when the result is 0 or -1, so a leftover EAGAIN must not
  // pass for the outcome of this send.
  errno = 0;
  const ssize_t n = ::send(fd, data, static_cast<size_t>(len), MSG_NOSIGNAL);
  // The retry flag tells a full socket buffer from a real failure: with it SSL_get_error answers
  // SSL_ERROR_WANT_WRITE, and the write can be repeated once there is room. A flag left by an
  // earlier write is cleared first.
  BIO_clear_retry_flags(bio);
  if (n <= 0 && BIO_sock_should_retry(static_cast<int>(n))) BIO_set_retry_write(bio);
  return static_cast<int>(n);
}

int putsNoSignal(BIO* bio, const char* text) {
  return sendNoSignal(bio, text, static_cast<int>(std::char_traits<char>::length(text)));
}

// OpenSSL's own socket BIO with the write replaced; reading, end-of-input
// tracking and the controls stay OpenSSL's.
const BIO_METHOD* noSignalSocketMethod() {
  // Built once, on first use, and never freed, since each BIO made from it points to it. A failed
  // build is kept as well: later calls return null again.
  static BIO_METHOD* const method = []() -> BIO_METHOD* {
    InitTls();
    const BIO_METHOD* socket = BIO_s_socket();
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                 "socket without SIGPIPE");
    if (m == nullptr) return nullptr;
    BIO_meth_set_write(m, sendNoSignal);
    BIO_meth_set_puts(m, putsNoSignal);
    BIO_meth_set_read(m, BIO_meth_get_read(socket));
    BIO_meth_set_ctrl(m, BIO_meth_get_ctrl(socket));
    BIO_meth_set_create(m, BIO_meth_get_create(socket));
    BIO_meth_set_destroy(m, BIO_meth_get_destroy(socket));
    return m;
  }();
  return method;
}

}  // namespace

// Returns null when the method or the BIO cannot be made. BIO_NOCLOSE leaves fd open when the BIO
// is freed, so closing it stays with the owner of fd.
BIO* NewSocketBio(int fd) {
  const BIO_METHOD* method = noSignalSocketMethod();
  if (method == nullptr) return nullptr;
  BIO* bio = BIO_new(method);
  if (bio != nullptr) BIO_set_fd(bio, fd, BIO_NOCLOSE);
  return bio;
}

}  // namespace client
