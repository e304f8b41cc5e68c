// TLS material made at test time: a throw-away certificate authority and a
// server certificate it signed for 127.0.0.1 and localhost.
#pragma once

#include <filesystem>
#include <string>

namespace test {

struct TestCertificate {
  std::string ca_pem;    // the trust root clients are given
  std::string cert_pem;  // the server's certificate
  std::string key_pem;   // the server's private key (PKCS#8)

  // A fresh pair of certificates (EC P-256, valid from an hour ago for a day).
  static TestCertificate make();
  // One set made on first use and shared by the whole test process.
  static const TestCertificate& shared();

  // Writes the CA certificate to `path` and returns it.
  std::filesystem::path write_ca(const std::filesystem::path& path) const;
};

}  // namespace test
