// Windows keeps its trusted roots in the certificate store "ROOT", not in
// files: each certificate there is added to OpenSSL's store.
#include <windows.h>
// after windows.h
#include <wincrypt.h>

#include <openssl/x509.h>

#include "client/tls.h"
#include "client/trust_store.h"

namespace client {

base::Status AddSystemTrust(SSL_CTX* ctx) {
  X509_STORE* store = SSL_CTX_get_cert_store(ctx);
  HCERTSTORE system = CertOpenSystemStoreW(0, L"ROOT");
  if (system == nullptr) return {};  // no store: the default paths alone
  PCCERT_CONTEXT cert = nullptr;
  while ((cert = CertEnumCertificatesInStore(system, cert)) != nullptr) {
    const unsigned char* der = cert->pbCertEncoded;
    X509* x = d2i_X509(nullptr, &der, static_cast<long>(cert->cbCertEncoded));
    if (x == nullptr) continue;     // a certificate OpenSSL cannot read is passed over
    X509_STORE_add_cert(store, x);  // a duplicate is no error worth stopping for
    X509_free(x);
  }
  CertCloseStore(system, 0);
  TakeSslErrors();
  return {};
}

}  // namespace client
