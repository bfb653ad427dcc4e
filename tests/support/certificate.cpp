/*
 * Builds an X.509 certificate in memory, signs it with a key generated on the spot, and returns
 * key, certificate and PEM text together. Everything the signature covers (dates, names, public
 * key, extensions) is set before X509_sign, and the PEM text is written last, from the signed
 * certificate. A step whose check fails ends the call with a kTls error that names the step.
 */
#include "support/certificate.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <utility>

#include "client/tls.h"

namespace test_support {
namespace {

base::Error sslError(const std::string& what) {
  return base::Error(base::ErrorCode::kTls, what + ": " + client::TakeSslErrors());
}

// The context names x as both issuer and subject, as fits a self-signed certificate. X509_add_ext
// appends a copy, so ext is freed here whether or not that worked.
bool addExtension(X509* x, int nid, const std::string& value) {
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  X509V3_set_ctx(&v3, x, x, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value.c_str());
  if (ext == nullptr) return false;
  const bool added = X509_add_ext(x, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return added;
}

}  // namespace

base::Result<Certificate> MakeCertificate(const std::vector<std::string>& dns,
                                          const std::vector<std::string>& ips) {
  // OpenSSL set up as the client under test sets it up, whoever comes first.
  client::InitTls();
  // Shared by all calls, so certificates made in one process get different serial numbers, even
  // from several threads.
  static std::atomic<long> serial{1};
  Certificate c;
  c.key.reset(EVP_EC_gen("P-256"), EVP_PKEY_free);
  c.cert.reset(X509_new(), X509_free);
  if (!c.key || !c.cert) return sslError("key");
  X509* x = c.cert.get();
  // The version field counts from zero: 2 means version 3, which extensions need.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
  X509_set_pubkey(x, c.key.get());
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("poker test server"), -1, -1,
                             0);
  X509_set_issuer_name(x, name);

  std::string san;
  for (const auto& d : dns) san += (san.empty() ? "DNS:" : ",DNS:") + d;
  for (const auto& ip : ips) san += (san.empty() ? "IP:" : ",IP:") + ip;
  if (!san.empty() && !addExtension(x, NID_subject_alt_name, san)) return sslError(san);
  if (!addExtension(x, NID_basic_constraints, "critical,CA:TRUE"))
    return sslError("basic constraints");
  if (X509_sign(x, c.key.get(), EVP_sha256()) <= 0) return sslError("signing");

  std::unique_ptr<BIO, decltype(&BIO_free)> mem(BIO_new(BIO_s_mem()), BIO_free);
  char* data = nullptr;
  if (!mem || PEM_write_bio_X509(mem.get(), x) != 1) return sslError("PEM");
  // data points into the BIO's own buffer, which has no terminating null, so the text is copied by
  // length while mem is still alive.
  const long n = BIO_get_mem_data(mem.get(), &data);
  c.pem.assign(data, static_cast<size_t>(n));
  return c;
}

}  // namespace test_support
