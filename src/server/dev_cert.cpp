/*
 * Hands out the paths of a certificate and key in the data directory, making both when they cannot
 * be reused. EnsureDevCertificate decides on reuse, makeCertificate builds and signs the pair in
 * memory, and writePem puts each file in place by renaming a finished temporary one. OpenSSL
 * failures go through tlsError, which also empties the thread's error queue.
 */
#include "server/dev_cert.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string_view>

namespace server {
namespace {

constexpr const char* kDevOrganisation = "poker-server development";

base::Error tlsError(const std::string& what) {
  char buf[256] = "";
  // Reports the earliest queued error; the rest are dropped so that they cannot turn up in a
  // later, unrelated message.
  ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
  ERR_clear_error();
  return base::Error(base::ErrorCode::kTls, "Zertifikat: " + what + ": " + buf);
}

bool addExtension(X509* x, int nid, const char* value) {
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  // The certificate is both issuer and subject here. The "hash" key identifier is computed from
  // the subject's public key, so that key must be set before extensions are added.
  X509V3_set_ctx(&v3, x, x, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
  if (ext == nullptr) return false;
  const bool added = X509_add_ext(x, ext, -1) == 1;
  // X509_add_ext stores a copy, so this one is freed whether or not adding worked.
  X509_EXTENSION_free(ext);
  return added;
}

// Writes a PEM file through a BIO callback, creating it with the given mode.
template <class WritePem>
base::Status writePem(const std::string& path, mode_t mode, WritePem&& write) {
  const std::string tmp = path + ".tmp";
  // The mode given to open is reduced by the umask and ignored for a leftover temporary file; the
  // fchmod that follows sets it exactly in both cases.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return base::Error(base::ErrorCode::kIo, "kann " + tmp + " nicht anlegen");
  ::fchmod(fd, mode);
  FILE* f = ::fdopen(fd, "w");
  if (f == nullptr) {
    ::close(fd);
    return base::Error(base::ErrorCode::kIo, "kann " + tmp + " nicht schreiben");
  }
  const bool ok = write(f) == 1;
  // Flushing hands the buffered text to the kernel and fsync pushes it to disk, both before the
  // rename, so the final name does not come to stand for a half-written file.
  const bool flushed = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  std::fclose(f);
  if (!ok || !flushed || std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return base::Error(base::ErrorCode::kIo, "kann " + path + " nicht schreiben");
  }
  return {};
}

base::Status makeCertificate(const CertFiles& files) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  if (!key || !cert) return tlsError("Schlüssel");
  X509* x = cert.get();
  // Versions count from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(x, 2);
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) return tlsError("Seriennummer");
  // With the top bit clear, the encoded integer needs no leading zero byte and stays within 16
  // bytes.
  serial[0] &= 0x7f;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x));
  BN_free(bn);
  // Starting an hour in the past tolerates clients whose clocks run somewhat behind.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 365L * 24 * 3600);
  X509_set_pubkey(x, key.get());
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(kDevOrganisation), -1, -1, 0);
  X509_set_issuer_name(x, name);
  if (!addExtension(x, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1") ||
      !addExtension(x, NID_basic_constraints, "critical,CA:FALSE") ||
      !addExtension(x, NID_key_usage, "critical,digitalSignature") ||
      !addExtension(x, NID_ext_key_usage, "serverAuth") ||
      !addExtension(x, NID_subject_key_identifier, "hash")) {
    return tlsError("Erweiterungen");
  }
  // The signature covers all fields set above, so signing has to come last.
  if (X509_sign(x, key.get(), EVP_sha256()) <= 0) return tlsError("Signatur");
  if (auto st = writePem(files.key, 0600,
                         [&](FILE* f) {
                           return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr,
                                                       nullptr);
                         });
      !st) {
    return st;
  }
  return writePem(files.cert, 0644, [&](FILE* f) { return PEM_write_X509(f, x); });
}

// Whether the file holds a development certificate of an earlier version,
// which called itself a certificate authority; it is made again as a leaf.
bool madeAsAuthority(const std::string& certFile) {
  FILE* f = std::fopen(certFile.c_str(), "r");
  if (f == nullptr) return false;
  std::unique_ptr<X509, decltype(&X509_free)> cert(PEM_read_X509(f, nullptr, nullptr, nullptr),
                                                   X509_free);
  std::fclose(f);
  // A failed parse leaves entries in the error queue that a later tlsError would report as its
  // own.
  ERR_clear_error();
  if (!cert) return false;
  char org[128] = "";
  X509_NAME_get_text_by_NID(X509_get_subject_name(cert.get()), NID_organizationName, org,
                            sizeof org);
  // Both conditions matter: a certificate with another organisation name is kept even if it is an
  // authority. Without an organisation, org stays empty and does not match.
  return std::string_view(org) == kDevOrganisation && X509_check_ca(cert.get()) != 0;
}

}  // namespace

base::Result<CertFiles> EnsureDevCertificate(const std::string& dir) {
  CertFiles files{dir + "/cert.pem", dir + "/key.pem"};
  // One unreadable file is enough to make both again, since a certificate is of use only with its
  // own key.
  if (::access(files.cert.c_str(), R_OK) == 0 && ::access(files.key.c_str(), R_OK) == 0 &&
      !madeAsAuthority(files.cert)) {
    return files;
  }
  if (auto st = makeCertificate(files); !st) return st.error();
  return files;
}

}  // namespace server
