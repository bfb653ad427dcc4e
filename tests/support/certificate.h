// Self-signed certificates made on the spot, for TLS servers on loopback.
#pragma once

#include <openssl/ssl.h>

#include <memory>
#include <string>
#include <vector>

#include "base/result.h"

namespace test_support {

struct Certificate {
  std::shared_ptr<EVP_PKEY> key;
  std::shared_ptr<X509> cert;
  std::string pem;  // the certificate alone
};

// A P-256 key and a self-signed CA certificate for it, valid from an hour ago
// for a day, whose subject alternative names are the given DNS names and IP
// addresses.
base::Result<Certificate> MakeCertificate(const std::vector<std::string>& dns,
                                          const std::vector<std::string>& ips);

}  // namespace test_support
