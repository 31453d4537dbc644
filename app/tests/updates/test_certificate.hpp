// A throw-away TLS certificate for a loopback test server, made at run time:
// an EC key and a self-signed certificate for 127.0.0.1 and localhost,
// written as PEM files into a folder of the test's. The client trusts it by
// naming the certificate file.
#pragma once

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace qvl::app::updates::testing {

struct TestCertificate {
  std::filesystem::path certificate;  //!< PEM certificate, also the client's trust file
  std::filesystem::path key;          //!< PEM private key
};

inline TestCertificate make_test_certificate(const std::filesystem::path& folder) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  if (!key || !cert) throw std::runtime_error("could not make a test certificate");
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
  for (const char* extension : {"subjectAltName=IP:127.0.0.1,DNS:localhost", "basicConstraints=critical,CA:TRUE"}) {
    const char* sep = std::strchr(extension, '=');
    std::string ext_name(extension, sep);
    X509_EXTENSION* ext = X509V3_EXT_conf(nullptr, &context, ext_name.c_str(), sep + 1);
    X509_add_ext(cert.get(), ext, -1);
    X509_EXTENSION_free(ext);
  }
  X509_sign(cert.get(), key.get(), EVP_sha256());

  TestCertificate files{folder / "cert.pem", folder / "key.pem"};
  std::unique_ptr<FILE, decltype(&std::fclose)> cert_file(std::fopen(files.certificate.c_str(), "w"), std::fclose);
  std::unique_ptr<FILE, decltype(&std::fclose)> key_file(std::fopen(files.key.c_str(), "w"), std::fclose);
  if (!cert_file || !key_file) throw std::runtime_error("could not write the test certificate");
  PEM_write_X509(cert_file.get(), cert.get());
  PEM_write_PrivateKey(key_file.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  return files;
}

}  // namespace qvl::app::updates::testing
