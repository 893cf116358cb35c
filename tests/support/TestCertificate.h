#pragma once
// A self-signed certificate made with OpenSSL for the loopback servers:
// subjectAltName IP 127.0.0.1 and DNS localhost, an EC P-256 key. The
// certificate is its own CA, so a client takes cert.pem as its CA file.
#include <string>

struct TestCertificate {
    // Writes `dir`/cert.pem and `dir`/key.pem; false on failure.
    static bool make(const std::string& dir, const std::string& commonName = "127.0.0.1");
};
