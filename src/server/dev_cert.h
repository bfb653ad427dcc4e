// The development certificate: made on first start in the data directory
// (a leaf signed by itself: no authority, for serverAuth only; EC P-256, one
// year, for localhost, 127.0.0.1 and ::1) and reused afterwards, so that a
// client can trust it through SSL_CERT_FILE.
#pragma once

#include <string>

#include "base/result.h"

namespace server {

struct CertFiles {
  std::string cert;
  std::string key;
};

// The files in dir ("cert.pem" and "key.pem", the key with mode 0600),
// written first when either is missing.
base::Result<CertFiles> EnsureDevCertificate(const std::string& dir);

}  // namespace server
