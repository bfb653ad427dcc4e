// The development certificate and the loading of certificate and key.
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "server/dev_cert.h"
#include "server/tls_server.h"
#include "support/temp_dir.h"

namespace server {
namespace {

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;
using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Null if the file cannot be opened or holds no readable certificate. The unique_ptr does not call
// X509_free on null, so both cases share one return.
X509Ptr readCert(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  X509Ptr x(f != nullptr ? PEM_read_X509(f, nullptr, nullptr, nullptr) : nullptr, X509_free);
  if (f != nullptr) std::fclose(f);
  return x;
}

TEST(DevCertificate, IsALeafForServersSignedByItself) {
  test_support::TempDir dir;
  auto files = EnsureDevCertificate(dir.path());
  ASSERT_TRUE(files) << files.error().text();
  X509Ptr x = readCert(files->cert);
  ASSERT_TRUE(x);
  EXPECT_EQ(X509_check_ca(x.get()), 0) << "not an authority";
  // OpenSSL returns all bits set when the extension is absent. The check for KU_KEY_CERT_SIGN
  // below therefore also fails for a certificate without any key usage.
  const uint32_t usage = X509_get_key_usage(x.get());
  EXPECT_TRUE(usage & KU_DIGITAL_SIGNATURE);
  EXPECT_FALSE(usage & KU_KEY_CERT_SIGN);
  // Equality, not a bit test: server authentication must be the only extended usage.
  EXPECT_EQ(X509_get_extended_key_usage(x.get()), XKU_SSL_SERVER);
  // Equal names alone only claim self-signing; the signature check on the next line proves it.
  EXPECT_EQ(X509_NAME_cmp(X509_get_subject_name(x.get()), X509_get_issuer_name(x.get())), 0);
  EXPECT_EQ(X509_verify(x.get(), X509_get0_pubkey(x.get())), 1) << "signed by its own key";
  // Made once, then reused.
  auto again = EnsureDevCertificate(dir.path());
  ASSERT_TRUE(again);
  X509Ptr y = readCert(again->cert);
  EXPECT_EQ(X509_cmp(x.get(), y.get()), 0);
}

// Writes the key again, encrypted with the passphrase, in one of two formats.
void writeEncrypted(const std::string& from, const std::string& to, bool traditional,
                    const std::string& passphrase) {
  // The ASSERT macros return from the enclosing function without a value, so this helper has to be
  // void.
  FILE* in = std::fopen(from.c_str(), "r");
  ASSERT_NE(in, nullptr);
  KeyPtr key(PEM_read_PrivateKey(in, nullptr, nullptr, nullptr), EVP_PKEY_free);
  std::fclose(in);
  ASSERT_TRUE(key);
  // Freed at the end of the function, which closes the file and writes out what is buffered before
  // MakeTlsContext reads it.
  std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new_file(to.c_str(), "w"), BIO_free);
  // Pointer and length go to the writers directly, so they need no passphrase callback. The length
  // is in bytes: the ö counts as two.
  auto* pass = reinterpret_cast<unsigned char*>(const_cast<char*>(passphrase.data()));
  const int len = static_cast<int>(passphrase.size());
  // The traditional format notes the cipher in PEM header lines, the other wraps the key in an
  // encrypted PKCS#8 structure. Loading takes a different path for each, hence a right and a wrong
  // answer for both.
  const int ok = traditional
                     ? PEM_write_bio_PrivateKey_traditional(out.get(), key.get(), EVP_aes_256_cbc(),
                                                            pass, len, nullptr, nullptr)
                     : PEM_write_bio_PrivateKey(out.get(), key.get(), EVP_aes_256_cbc(), pass, len,
                                                nullptr, nullptr);
  ASSERT_EQ(ok, 1);
}

TEST(TlsContext, AnEncryptedKeyAsksForItsPassphraseOnce) {
  test_support::TempDir dir;
  auto files = EnsureDevCertificate(dir.path());
  ASSERT_TRUE(files);
  struct Case {
    const char* what;
    bool traditional;
    const char* answer;
    bool loads;
  };
  const Case kCases[] = {
      {"PKCS#8", false, "Sesam öffne dich", true},
      {"traditional PEM", true, "Sesam öffne dich", true},
      {"PKCS#8, wrong passphrase", false, "falsch", false},
      {"traditional PEM, wrong passphrase", true, "falsch", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string key = dir / "encrypted.pem";
    // Starts from the plain key each time and overwrites the file of the previous case.
    writeEncrypted(files->key, key, c.traditional, "Sesam öffne dich");
    int asked = 0;
    auto ctx = MakeTlsContext(files->cert, key, [&] {
      ++asked;
      return std::string(c.answer);
    });
    EXPECT_EQ(static_cast<bool>(ctx), c.loads) << (ctx ? "" : ctx.error().text());
    // Holds for the wrong answers too: a failed passphrase is reported as an error and not asked
    // for again.
    EXPECT_EQ(asked, 1);
  }
  // A key without a passphrase asks nothing.
  int asked = 0;
  EXPECT_TRUE(MakeTlsContext(files->cert, files->key, [&] {
    ++asked;
    return std::string();
  }));
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace server
