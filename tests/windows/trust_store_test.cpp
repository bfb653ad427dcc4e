// Windows' trusted roots reach OpenSSL's store.
#include "client/trust_store.h"

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include "client/tls.h"

namespace client {
namespace {

TEST(TrustStoreTest, TheSystemRootsAreAdded) {
  InitTls();
  SslCtxPtr ctx(SSL_CTX_new(TLS_client_method()));
  ASSERT_TRUE(ctx);
  const auto count = [&] {
    return sk_X509_OBJECT_num(X509_STORE_get0_objects(SSL_CTX_get_cert_store(ctx.get())));
  };
  const int before = count();
  ASSERT_TRUE(AddSystemTrust(ctx.get()).ok());
  EXPECT_GT(count(), before + 10);  // wine's store alone holds more than a hundred
}

}  // namespace
}  // namespace client
